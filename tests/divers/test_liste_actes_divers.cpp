// The list of miscellaneous acts: load, search, routing to the correction screens, deletion.
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/mod_celibat.h"
#include "screens/divers/liste_actes_divers.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The identifier is a QJsonValue because it may arrive as a number or as text, and the rows below
// use both. The date is the same for every act, as no test depends on it varying.
QJsonObject acte(const QJsonValue& id, const QString& type, const QString& numero, const QString& nom) {
    return {{"id_acte", id},
            {"type_acte", type},
            {"numero_identifiant", numero},
            {"date_delivrance", "2025-01-05"},
            {"nom_complet", nom}};
}

QJsonObject listAnswer(const QJsonArray& rows) {
    return {{"status", "success"}, {"data", rows}};
}

// The second act has its identifier as text, "2", and the others have numbers. Two acts share the
// type CELIBAT so that a search by type can match more than one row, and the numbers differ enough
// for a search to single one out.
const QJsonArray kRows{acte(1, "CELIBAT", "C-001", "Kaboré Awa"), acte("2", "RESIDENCE", "R-002", "Zongo Ali"),
                       acte(3, "NON_DIVORCE", "ND-003", "Ouédraogo Issa"), acte(4, "CELIBAT", "C-004", "Somé Ida")};

const QString kList = QStringLiteral("get_actes_divers.php");
const QString kDelete = QStringLiteral("delete_acte_divers.php");

} // namespace

// Most tests set the server's answers first, then open the window and the list, since the page
// loads as it opens. They act through the search field, the refresh button or a row's action, and
// read the result from the acts shown, the painted table, the card or the notices. When a reload
// is expected, its request is waited for before its result is read.
class TestListeActesDivers : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server, std::optional<int> localMairieId = std::nullopt) {
        // 42 is the workstation's town hall. A local town-hall row, when given, is added with its
        // own identifier, and loadsTheTownHallsActs shows that it then takes precedence.
        open(server.address(), 42);
        if (localMairieId) addTownHallRow(*localMairieId);
        // The correction screen needs this signatory: the row in
        // reloadsWhenACorrectionScreenCloses names the same officer.
        addSignatory("ZONGO Marc", "Maire");
    }
    ListeActesDiversPage* openList() {
        auto* page = new ListeActesDiversPage;
        nav()->open(page);
        // A load that never ends stops the run through qFatal. QVERIFY cannot be used here,
        // because it leaves with a plain return and this function has to return a page.
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("list still loading");
        return page;
    }
    // The painted table read like a table of items: headings, cell texts, its header.
    struct CellText {
        QString value;
        // Returning the object itself lets a value be written with an arrow, as in t->item(0,
        // 1)->text(), without allocating an item or leaving one to be freed.
        const CellText* operator->() const { return this; }
        QString text() const { return value; }
    };
    struct TableProbe {
        QTableView* view;
        const TableProbe* operator->() const { return this; }
        // This conversion lets the probe stand where a widget is expected; cardShows relies on it
        // to compare the card's current widget with the table.
        operator QWidget*() const { return view; }
        int rowCount() const { return view->model()->rowCount(); }
        int columnCount() const { return view->model()->columnCount(); }
        CellText horizontalHeaderItem(int c) const { return {view->model()->headerData(c, Qt::Horizontal).toString()}; }
        // Reads the display role, the text that the model offers for painting, which can differ
        // from the value the server sent.
        CellText item(int r, int c) const { return {view->model()->index(r, c).data().toString()}; }
        QHeaderView* horizontalHeader() const { return view->horizontalHeader(); }
    };
    static TableProbe table(QWidget* page) {
        auto* view = page->findChild<QTableView*>("actesTable");
        if (!view) qFatal("no table");
        return {view};
    }
    static QStringList numbersShown(ListeActesDiversPage* page) {
        QStringList out;
        // Reads the acts left by the search in the order shown, so the positions in this list are
        // also the row numbers of the table.
        for (const QJsonObject& a : page->shownActes())
            out << a.value("numero_identifiant").toString();
        return out;
    }
    // What the card shows: "table", or the text in its place.
    static QString cardShows(QWidget* page) {
        auto* card = page->findChild<QStackedWidget*>("actesCard");
        // The table is tested first, then a label, whose text is either the empty-list message or
        // the error. Any other widget on the card is reported as "loading".
        if (card->currentWidget() == table(page)) return "table";
        if (auto* label = qobject_cast<QLabel*>(card->currentWidget())) return label->text();
        return "loading";
    }
    static int rowOf(ListeActesDiversPage* page, const QString& numero) {
        // Gives -1 when the act is not shown; deletionOutcomes uses that to see whether the row
        // has gone.
        return int(numbersShown(page).indexOf(numero));
    }

private Q_SLOTS:
    void loadsTheTownHallsActs_data() {
        QTest::addColumn<int>("localMairieId"); // 0 = no local town-hall row
        QTest::addColumn<QString>("asked");
        QTest::newRow("no local row: the workstation's town hall") << 0 << "42";
        QTest::newRow("the local row's town hall") << 7 << "7";
    }
    void loadsTheTownHallsActs() {
        QFETCH(int, localMairieId);
        QFETCH(QString, asked);
        Server server;
        server.setJson(kList, listAnswer(kRows));
        // 0 in the data stands for no local row and becomes an empty optional, so no row with the
        // identifier 0 is ever written.
        openWindow(server, localMairieId ? std::optional<int>(localMairieId) : std::nullopt);
        auto* page = openList();
        QCOMPARE(server.last(kList).method, QString("GET"));
        QCOMPARE(server.last(kList).queryValue("mairie_id"), asked);
        QCOMPARE(cardShows(page), QString("table"));
        const auto t = table(page);
        QCOMPARE(t->rowCount(), 4);
        QStringList headings;
        // The headings are gathered and compared as one list, which checks their number and order
        // along with their texts.
        for (int c = 0; c < t->columnCount(); ++c)
            headings << t->horizontalHeaderItem(c)->text();
        QCOMPARE(headings, (QStringList{"DATE", "N° ACTE", "TYPE D'ACTE", "BÉNÉFICIAIRE", "ACTIONS"}));
        QCOMPARE(t->item(0, 0)->text(), QString("2025-01-05"));
        QCOMPARE(t->item(0, 1)->text(), QString("C-001"));
        QCOMPARE(t->item(0, 2)->text(), QString("CELIBAT"));
        // The table shows the name in capitals although the server sent "Kaboré Awa". The act
        // itself keeps its spelling, as the deletion question shows.
        QCOMPARE(t->item(0, 3)->text(), QString("KABORÉ AWA"));
        QVERIFY(!page->actionRect(0, "editButton").isEmpty());
        QVERIFY(!page->actionRect(0, "deleteButton").isEmpty());
    }

    // The two widths stand on either side of the switch: up to 900 the table's least width is 900,
    // and from 901 it is 1120.
    void tableKeepsItsLeastWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("least");
        QTest::newRow("900: narrow") << 900 << 900;
        QTest::newRow("901: wide") << 901 << 1120;
    }
    void tableKeepsItsLeastWidth() {
        QFETCH(int, width);
        QFETCH(int, least);
        Server server;
        server.setJson(kList, listAnswer(kRows));
        openWindow(server);
        auto* page = openList();
        // The window's layout sizes the page: size the window so that the page gets the width wanted.
        QTRY_VERIFY(page->width() > 0 && page->isVisible());
        // What the window takes beside the page is measured once the page is visible and added to
        // the width wanted, so that the page itself gets exactly 900 or 901.
        const int frame = window->width() - page->width();
        window->resize(width + frame, 900);
        QTRY_COMPARE(page->width(), width);
        QTRY_VERIFY(table(page)->horizontalHeader()->length() >= least);
        QVERIFY(table(page)->horizontalHeader()->length() >= least);
        // The upper bound keeps the two cases apart. At 900 the length must stay under 940, so a
        // table using the wide minimum of 1120 would fail here, while up to 39 pixels more than
        // the minimum are allowed.
        QVERIFY(table(page)->horizontalHeader()->length() < least + 40);
    }

    void emptyListAndFailedLoadsAreToldApart_data() {
        addFaultRows();
        // This row joins the shared fault rows so that the empty list goes through the same test
        // as the failures it must not be confused with.
        QTest::newRow("empty data") << "empty";
    }
    void emptyListAndFailedLoadsAreToldApart() {
        QFETCH(QString, fault);
        Server server;
        // Only the delayed answer gets a short time-out (15 s become 750 ms, under the fault's delay): on a
        // loaded machine the other answers would time out too.
        if (fault == "timeout") Api::setTimeoutScale(0.05);
        if (fault == "empty")
            server.setJson(kList, listAnswer({}));
        else
            applyFault(server, kList, fault);
        openWindow(server);
        auto* page = openList();
        // A success without its list is an empty list; with a list of the wrong kind it failed.
        if (fault == "empty" || faultCase(fault).kind == FaultCase::Kind::UnusableId) {
            QCOMPARE(cardShows(page), QString("Aucun acte trouvé dans la base."));
            QVERIFY(Notices::history().isEmpty());
            return;
        }
        // On a first load there are no earlier rows to fall back on, so the error text takes the
        // table's place on the card.
        QVERIFY2(cardShows(page).startsWith("❌ Erreur : "), qPrintable(cardShows(page)));
        // Failed requests and unreadable answers are logged; refusals by the server are not.
        const bool refused =
            fault == "status_error_no_message" || fault == "json_wrong_kinds" || fault.startsWith("http500");
        // A refusal must leave no log entry and the other failures must leave one. For "timeout",
        // refused is false, so an entry is expected; names starting with "http500" all count as
        // refusals here.
        QCOMPARE(logged("Erreur API : "), !refused);
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(page->shownActes().isEmpty());
    }

    void failedReloadKeepsTheRows() {
        Server server;
        // The first request gets the rows and the second a refusal with a message, so the same
        // page goes through a good load and then a failed one.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)),
                                   FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Base occupée"}})});
        openWindow(server);
        auto* page = openList();
        QCOMPARE(page->shownActes().size(), 4);
        page->findChild<QToolButton*>("refreshButton")->click();
        // The second request is awaited before the end of loading. Otherwise the page, idle after
        // its first load, could satisfy the later wait too soon.
        QVERIFY(server.waitForRequest(kList, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(Notices::last().text, QString("❌ Erreur : Base occupée"));
        // The four acts and the table stay, and the error appears only as a notice. A failed first
        // load puts the error on the card instead.
        QCOMPARE(page->shownActes().size(), 4);
        QCOMPARE(cardShows(page), QString("table"));
    }

    void searchFiltersAndSurvivesReloads() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        openWindow(server);
        auto* page = openList();
        auto* search = page->findChild<QLineEdit*>("searchField");
        QCOMPARE(search->placeholderText(), QString("Rechercher par nom, numéro ou type..."));
        // "celib" appears in neither the names nor the numbers, so the two rows found must come
        // from the type CELIBAT. Typing it in capitals next must give the same rows.
        search->setText("celib");
        QCOMPARE(numbersShown(page), (QStringList{"C-001", "C-004"}));
        QCOMPARE(table(page)->rowCount(), 2);
        search->setText("CELIB");
        QCOMPARE(numbersShown(page), (QStringList{"C-001", "C-004"}));
        // An accented name in lower case must find "Ouédraogo", so the comparison ignores case
        // beyond plain ASCII letters.
        search->setText("ouédraogo");
        QCOMPARE(numbersShown(page), (QStringList{"ND-003"}));
        search->setText("zzz");
        // A search without a match shows the same message as an empty list, though four acts are
        // still loaded.
        QCOMPARE(cardShows(page), QString("Aucun acte trouvé dans la base."));
        // The search is applied again to every accepted load.
        search->setText("r-00");
        page->findChild<QToolButton*>("refreshButton")->click();
        QVERIFY(server.waitForRequest(kList, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // "r-00" matches the number R-002 alone. Finding one row after the reload shows that the
        // new answer was filtered instead of shown whole.
        QCOMPARE(numbersShown(page), (QStringList{"R-002"}));
        // Emptying the field brings the four acts back without a further request being set up or
        // awaited.
        search->clear();
        QCOMPARE(page->shownActes().size(), 4);
    }

    void supersededLoadIsIgnored() {
        Server server;
        FakeAnswer slow = FakeServer::json(listAnswer({acte(9, "CELIBAT", "OLD-9", "Ancien")}));
        slow.delayMs = 800;
        // The answers go out in the order of the requests: the first rows, then OLD-9 held for 800
        // ms, then NEW-5 at once. The third answer thus comes back before the second, and NEW-5
        // must be what remains when loading ends.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)), slow,
                                   FakeServer::json(listAnswer({acte(5, "RESIDENCE", "NEW-5", "Nouveau")}))});
        openWindow(server);
        auto* page = openList();
        auto* refresh = page->findChild<QToolButton*>("refreshButton");
        refresh->click(); // slow answer
        QVERIFY(server.waitForRequest(kList, 2));
        refresh->click(); // quick answer, asked later
        QVERIFY(server.waitForRequest(kList, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 5000);
        QCOMPARE(numbersShown(page), (QStringList{"NEW-5"}));
    }

    // The type must match to the letter: a change of case or a trailing blank already means that
    // no correction screen is found.
    void routingByExactType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("opens");
        QTest::newRow("CELIBAT") << "CELIBAT" << true;
        QTest::newRow("lower case") << "celibat" << false;
        QTest::newRow("trailing blank") << "CELIBAT " << false;
        QTest::newRow("NON_DIVORCE in lower case") << "non_divorce" << false;
        QTest::newRow("unknown type") << "INCONNU" << false;
        QTest::newRow("no type") << "" << false;
    }
    void routingByExactType() {
        QFETCH(QString, type);
        QFETCH(bool, opens);
        // The lookup is asked directly first, then the same type goes through the list and its
        // edit button, so the function and the click are held to the same answer.
        QCOMPARE(bool(ListeActesDiversPage::correctionScreenFor(type)), opens);
        Server server;
        QJsonObject row = acte(1, type, "A-1", "Kaboré Awa");
        // For the row without a type the key itself is taken out of the act. The lookup above was
        // given an empty text, so both forms of a missing type are covered.
        if (type.isEmpty()) row.remove("type_acte");
        server.setJson(kList, listAnswer({row}));
        openWindow(server);
        auto* page = openList();
        clickRowAction(page, 0, "editButton");
        if (!opens) {
            QCOMPARE(Notices::last().text, QString("Module de modification non trouvé"));
            // An act without a screen must leave the list in front, with the notice as its only
            // effect.
            QCOMPARE(nav()->current(), page);
            return;
        }
        auto* correction = qobject_cast<ModCelibatPage*>(nav()->current());
        QVERIFY(correction);
        QTRY_VERIFY_WITH_TIMEOUT(!correction->isLoading(), 20000);
        // The server sent the number 1 and the correction screen holds it as text. The name beside
        // it is the original spelling, not the capitals of the table.
        QCOMPARE(correction->idActe(), QString("1"));
        QCOMPARE(correction->findChild<QLineEdit*>("nom_complet")->text(), QString("Kaboré Awa"));
    }

    void reloadsWhenACorrectionScreenCloses_data() {
        QTest::addColumn<bool>("saved");
        QTest::newRow("back arrow") << false;
        QTest::newRow("closed after an update") << true;
    }
    void reloadsWhenACorrectionScreenCloses() {
        QFETCH(bool, saved);
        Server server;
        QJsonObject row = acte(1, "CELIBAT", "C-001", "KABORÉ Awa");
        // These fields get a filler so that the form is filled from the row. In the saved case the
        // test changes the name alone, and the rest of what is sent comes from here.
        for (const char* key :
             {"date_naissance", "lieu_naissance", "profession", "domicile", "piece_num", "temoin1_nom", "temoin2_nom"})
            row.insert(key, "x");
        row.insert("civilite", "Madame");
        row.insert("type_piece", "CNIB");
        row.insert("officier_signataire", "ZONGO Marc");
        row.insert("qualite_signataire", "Officier de l'Etat Civil");
        QJsonObject corrected = row;
        corrected.insert("nom_complet", "KABORÉ Awa Marie");
        // The corrected name is served to the second request in both cases. With the back arrow
        // nothing is typed, so the new name can reach the table only through a reload.
        server.setSequence(kList, {FakeServer::json(listAnswer({row})), FakeServer::json(listAnswer({corrected}))});
        server.setJson("update_celibat.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openList();
        clickRowAction(page, 0, "editButton");
        auto* correction = qobject_cast<ModCelibatPage*>(nav()->current());
        QVERIFY(correction);
        QTRY_VERIFY_WITH_TIMEOUT(!correction->isLoading(), 20000);
        if (saved) {
            correction->findChild<QLineEdit*>("nom_complet")->setText("KABORÉ Awa Marie");
            // Saving is expected to close the correction screen by itself: no back button is
            // pressed in this branch, yet the list must be in front again below.
            press(correction, "updateButton");
        } else {
            correction->findChild<QToolButton*>("backButton")->click();
        }
        QVERIFY(server.waitForRequest(kList, 2));
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current(), page, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(table(page)->item(0, 3)->text(), QString("KABORÉ AWA MARIE"));
    }

    // Only a success reloads the list; a refusal or a time-out leaves it as it was. The row with
    // HTTP 500 expects the message from the body, so the code alone does not decide the text.
    void deletionOutcomes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice"); // "" = none
        QTest::addColumn<bool>("reloads");
        QTest::newRow("cancelled") << "cancel"
                                   << "" << false;
        QTest::newRow("success") << "success"
                                 << "✅ Acte supprimé avec succès" << true;
        QTest::newRow("refused with message") << "message"
                                              << "❌ Erreur : Acte lié à un livret" << false;
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur : Erreur lors de la suppression" << false;
        QTest::newRow("refusal read whatever the code") << "http500_json"
                                                        << "❌ Erreur : Erreur serveur" << false;
        QTest::newRow("time-out") << "timeout"
                                  << "❌ Erreur : Délai d'attente dépassé" << false;
    }
    void deletionOutcomes() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        Server server;
        QJsonArray after = kRows;
        // The copy loses its second act, R-002, while kRows keeps its four. This shorter list is
        // served only if a second load is made, so the row can vanish only through a reload.
        after.removeAt(1);
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)), FakeServer::json(listAnswer(after))});
        if (outcome == "success")
            server.setJson(kDelete, QJsonObject{{"status", "success"}});
        else if (outcome == "message")
            server.setJson(kDelete, QJsonObject{{"status", "error"}, {"message", "Acte lié à un livret"}});
        else if (outcome != "cancel")
            applyFault(server, kDelete, outcome);
        openWindow(server);
        auto* page = openList();
        QString question;
        // The answer is set up before the click because the question is compared straight after
        // it. The text shown is stored through the pointer, and the flag says whether the deletion
        // is confirmed.
        answerDeletion(&question, outcome != "cancel");
        // Only the delayed answer gets a short time-out (10 s become 500 ms), until its notice shows.
        if (outcome == "timeout") Api::setTimeoutScale(0.05);
        // The row is looked up by the act's number and not assumed, so the right act is clicked
        // whatever the order of the table.
        clickRowAction(page, rowOf(page, "R-002"), "deleteButton");
        QCOMPARE(question, QString("Voulez-vous vraiment supprimer définitivement l'acte de Zongo Ali ?\n\n"
                                   "Cette action est irréversible."));
        if (outcome == "cancel") {
            // The short wait gives a request sent by mistake the time to arrive; a count taken at
            // once could be 0 too early.
            QTest::qWait(50);
            QCOMPARE(server.count(kDelete), 0);
            QVERIFY(Notices::history().isEmpty());
            return;
        }
        QVERIFY(server.waitForRequest(kDelete));
        // The comparison covers the whole list of fields, so the identifier must be the sole one
        // posted. It is "2", as this act's identifier came as text.
        QCOMPARE(server.last(kDelete).fields, (QList<QPair<QString, QString>>{{"id_acte", "2"}}));
        QVERIFY(server.last(kDelete).contentType.startsWith("application/x-www-form-urlencoded"));
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        // The normal time-out returns as soon as the notice is there, so that nothing asked for
        // later is cut at a twentieth of its time.
        Api::setTimeoutScale(1.0);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The first notice is the deletion's own. Reading the first and not the last keeps the
        // check independent of anything a later reload might add.
        QCOMPARE(Notices::history().first().text, notice);
        // A successful deletion is announced in the warning colour, not in a colour of its own for
        // success; failures use the error colour.
        QCOMPARE(Notices::history().first().color, reloads ? Theme::warning : Theme::error);
        QCOMPARE(server.count(kList), reloads ? 2 : 1);
        QCOMPARE(rowOf(page, "R-002") >= 0, !reloads);
        QCOMPARE(page->shownActes().size(), reloads ? 3 : 4);
    }

    void registeredWithTheFactory() {
        Server server;
        server.setJson(kList, listAnswer({}));
        openWindow(server);
        // The page is created from its name, as a caller that does not know its type would do. The
        // cast that follows proves the type, which makes the static_cast further down valid.
        QWidget* page = ScreenFactory::create("ListeActesDiversPage");
        QVERIFY(qobject_cast<ListeActesDiversPage*>(page));
        nav()->open(page);
        QTRY_VERIFY_WITH_TIMEOUT(!static_cast<ListeActesDiversPage*>(page)->isLoading(), 20000);
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(), QString("LISTE DES ACTES DIVERS ÉTABLIS"));
    }
};

VELTARO_TEST_MAIN(TestListeActesDivers)
#include "test_liste_actes_divers.moc"
