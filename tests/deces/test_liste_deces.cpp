// The death register list: what it asks, its five filters with the place hidden in narrow windows, the death
// notices, the correction closing (whatever it did) reading the list again, and the death mention dialog.
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/deces/liste_deces.h"
#include "screens/registres/mention_dialog.h"
#include "services/mention_rules.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// One row as the list script returns it. The mother is the same in every row and the father is by
// default, which lets a filter test tell a match in one member from a match in another.
QJsonObject death(const QJsonValue& idSql, const QString& id, const QString& nom, const QString& lieu,
                  const QString& pere = QStringLiteral("ZONGO Paul")) {
    QJsonObject row{{"id", id},
                    {"date_deces", "3 Mars 2025"},
                    {"nom", nom},
                    {"lieu", lieu},
                    {"pere", pere},
                    {"mere", "KABORÉ Awa"},
                    {"mention_mort_bf", ""},
                    {"autres_mentions", ""},
                    {"mention_rectification", ""}};
    // An undefined id leaves the member out altogether, which is how a row without a server id is
    // made; a null would still be a member of the object.
    if (!idSql.isUndefined()) row.insert("id_sql", idSql);
    return row;
}

// The server ids differ from the register numbers, and names recur in different members: "Awa" is
// a first name in the first row and the mother's name in all three, and KABORÉ is a surname, a
// father and a mother. A filter reading the wrong member therefore shows the wrong rows.
const QJsonArray kRows{death(11, "0012/2025", "OUÉDRAOGO Awa Marie", "Ziniaré"),
                       death(412, "0113/2025", "KABORÉ Ali", "OUAGADOUGOU", "KABORÉ Issa"),
                       death(13, "2012/2024", "ZONGO Rasmata", "Koudougou")};

const QString kList = QStringLiteral("get_deces.php");
const QString kMention = QStringLiteral("save_mention_deces.php");

} // namespace

// A test first sets the fake server's answers, then calls openList() or openRows(), which return
// only when the first fetch is over. From there it acts on the page and checks the recorded
// requests, the notices and the rows.
class TestListeDeces : public RegisterListTestBase {
    Q_OBJECT

    ListeDecesPage* openList(Server& server, const QString& role = QStringLiteral("Administrateur")) {
        // 42 is the town hall that the requests below must carry as mairie_id.
        open(server.address(), 42);
        // The role is a shared setting, so it is written at every opening, before the page is
        // created, and never left over from the previous test.
        Params::userRole = role;
        auto* page = qobject_cast<ListeDecesPage*>(ScreenFactory::create("ListeDecesPage", {{"isArchive", false}}));
        // The helper returns a pointer, so QVERIFY, which leaves its function with a bare return,
        // cannot be used here; qFatal ends the run instead.
        if (!page) qFatal("ListeDecesPage is not registered");
        nav()->open(page);
        // The page fetches by itself on opening. Waiting for it here lets a test count requests or
        // clear notices without that first fetch interfering.
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("list still loading");
        return page;
    }
    // The list opened on the usual rows.
    ListeDecesPage* openRows(Server& server, const QString& role = QStringLiteral("Administrateur")) {
        server.setJson(kList, listAnswer(kRows));
        return openList(server, role);
    }
    // Finds a filter's index by its label, so the tests do not depend on the order of the filters.
    // An unknown label stops the run, as no index could stand for it.
    static int filterOf(ListeDecesPage* page, const QString& label) {
        const QList<RegisterList::Filter>& filters = page->model()->filters();
        for (int i = 0; i < filters.size(); ++i)
            if (filters.at(i).label == label) return i;
        qFatal("no filter %s", qPrintable(label));
    }

private Q_SLOTS:
    void asksForEveryDeathAndShowsThem() {
        Server server;
        ListeDecesPage* page = openRows(server);
        const RecordedRequest r = server.last(kList);
        QCOMPARE(r.method, QString("GET"));
        QCOMPARE(r.queryValue("mairie_id"), QString("42"));
        QCOMPARE(r.queryValue("is_archive"), QString("0"));
        QCOMPARE(title(page), QString("REGISTRE DES DÉCÈS"));
        QCOMPARE(idsShown(page), (QStringList{"0012/2025", "0113/2025", "2012/2024"}));
        // The name is split into two lines, the surname and then the first names, where only the
        // very first letter keeps its capital: "Awa Marie" is shown as "Awa marie".
        QCOMPARE(page->model()->cellLines(0, 2), (QStringList{"OUÉDRAOGO", "Awa marie"}));
        QStringList headings;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            headings << page->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"N° ACTE", "DATE DÉCÈS", "NOM & PRÉNOMS", "LIEU DÉCÈS", "PARENTS", "ACTIONS"}));
        QCOMPARE(page->actionsShown(), (QStringList{"Imprimer", "Modifier", "Mention", "Supprimer"}));
    }

    void agentOnlyPrints() {
        Server server;
        ListeDecesPage* page = openRows(server, "Utilisateur");
        // The same rows with another role leave only the printing; correcting, adding a mention
        // and deleting are for the administrator.
        QCOMPARE(page->actionsShown(), QStringList{"Imprimer"});
    }

    // Lower case, anywhere in the member, untrimmed; "N° Acte" is the register number, not id_sql.
    void filters_data() {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("act number part") << "N° Acte"
                                         << "/2025" << QStringList{"0012/2025", "0113/2025"};
        // 412 is the server id of the second row and occurs in no register number, so any row
        // shown would mean that the filter reads id_sql.
        QTest::newRow("not the server id") << "N° Acte"
                                           << "412" << QStringList{};
        // Every mother is called Awa too, so a single result proves that only the deceased's name
        // is searched.
        QTest::newRow("name, any case") << "Nom du défunt"
                                        << "awa" << QStringList{"0012/2025"};
        // The typed text is in lower case and the stored place in capitals, so both sides have to
        // be brought to one case.
        QTest::newRow("place in capitals") << "Lieu du décès"
                                           << "ouaga" << QStringList{"0113/2025"};
        QTest::newRow("father") << "Nom du Père"
                                << "issa" << QStringList{"0113/2025"};
        // "KABORÉ Awa" has no blank before it, so the leading space finds nothing. If the text
        // were trimmed, all three rows would show, as they do for the next entry.
        QTest::newRow("mother, blanks count") << "Nom de la Mère"
                                              << " kaboré" << QStringList{};
        QTest::newRow("mother") << "Nom de la Mère"
                                << "kaboré" << QStringList{"0012/2025", "0113/2025", "2012/2024"};
    }
    void filters() {
        QFETCH(QString, filter);
        QFETCH(QString, text);
        QFETCH(QStringList, shown);
        Server server;
        ListeDecesPage* page = openRows(server);
        // The filter is set on the model directly, which tests the matching apart from the input
        // fields; widthBreak() goes through a field.
        page->model()->setFilter(filterOf(page, filter), text);
        QCOMPARE(idsShown(page), shown);
    }

    // The place's column and filter go below 1100 px; a place typed before keeps filtering.
    void widthBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("place");
        // The two widths sit on either side of the limit: 1099 is narrow and 1100 already counts
        // as wide.
        QTest::newRow("1099: narrow") << 1099 << false;
        QTest::newRow("1100: wide") << 1100 << true;
    }
    void widthBreak() {
        QFETCH(int, width);
        QFETCH(bool, place);
        Server server;
        ListeDecesPage* page = openRows(server);
        // isVisible() is true only if all the parents are visible as well, so the filter panel is
        // opened before the place box is checked.
        page->findChild<QToolButton*>("filterToggle")->click();
        // Typed while the field is on show and before the resize, so that at 1099 px the filter
        // has to outlive its own field.
        page->findChild<QLineEdit*>("filterLieu")->setText("ziniaré");
        // The window is made 200 px wider than the page, 1299 for 1099, so that the page can take
        // exactly the width under test.
        window->resize(width + 200, 900);
        page->resize(width, 800);
        QCOMPARE(page->isNarrow(), !place);
        // Column 3 is "LIEU DÉCÈS" in the list of headings checked above.
        QCOMPARE(!page->view()->isColumnHidden(3), place);
        QCOMPARE(page->findChild<QWidget*>("filterLieuBox")->isVisible(), place);
        QCOMPARE(idsShown(page), QStringList{"0012/2025"});
        // "Réinitialiser" shows every row again.
        clickButton(page, "Réinitialiser");
        // At the narrow width this also proves that the reset clears a filter whose field cannot
        // be seen.
        QCOMPARE(idsShown(page).size(), 3);
    }

    void fetchNotices_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        // The notices fall into three groups: a refusal shows the server's message, or "Erreur
        // serveur" without one; an HTTP error shows its code; and an answer that cannot be read as
        // a list is reported like a lost connection.
        QTest::newRow("refused with a message") << "message"
                                                << "Mairie inconnue";
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "Erreur serveur";
        QTest::newRow("http 500") << "http500_json"
                                  << "Erreur HTTP : 500";
        QTest::newRow("data not a list") << "data_object"
                                         << "Erreur de connexion au serveur";
        QTest::newRow("not json") << "not_json"
                                  << "Erreur de connexion au serveur";
        QTest::newRow("unreachable") << "unreachable"
                                     << "Erreur de connexion au serveur";
    }
    void fetchNotices() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        // The list is opened on good rows first, so that there is something to keep when the next
        // fetch fails.
        ListeDecesPage* page = openRows(server);
        // These two answers are written out here because they are refusals or shapes particular to
        // the list; the other names are passed to applyFault().
        if (fault == "message")
            server.setJsonText(kList, R"({"status":"error","message":"Mairie inconnue"})");
        else if (fault == "data_object")
            server.setJsonText(kList, R"({"status":"success","data":{"id":"1"}})");
        else
            applyFault(server, kList, fault);
        // Emptied just before the fetch, so the notice awaited below can only come from it.
        Notices::clearHistory();
        page->_fetchDeces();
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        checkErrorNotice(notice);
        // A failed comparison inside checkErrorNotice() leaves that helper only, so the test has
        // to be stopped here.
        RETURN_IF_FAILED();
        // The rows of the last good fetch stay.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(idsShown(page).size(), 3);
    }

    // The correction hands nothing back; the list is read again whenever it closes.
    void correctionClosedReadsTheListAgain() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        // The correction screen cannot load its act, so nothing gets corrected. The list must be
        // read again all the same once that screen closes.
        server.setJsonText("sync_deces.php", R"({"status":"error","message":"introuvable"})");
        ListeDecesPage* page = openList(server);
        const int before = server.count(kList);
        clickRowAction(page, 1, "editButton");
        QWidget* correction = nullptr;
        // The assignment is inside the condition so that each retry looks at the current screen
        // afresh; on success the variable holds the correction page.
        QTRY_VERIFY_WITH_TIMEOUT((correction = nav()->current()) && correction->objectName() == "ModDecesPage", 20000);
        // The correction receives the row's server id, 412, and not its number 0113/2025.
        QCOMPARE(server.last("sync_deces.php").queryValue("id_deces"), QString("412"));
        // A QPointer becomes null when its widget is destroyed, so the wait below ends when the
        // screen is really gone and not just hidden.
        QPointer<QWidget> gone(correction);
        QTest::mouseClick(correction->findChild<QWidget*>("backButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), 20000);
        QVERIFY(server.waitForRequest(kList, before + 1));

        // The consultation does not.
        clickRowAction(page, 0, "printButton");
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current()->objectName() == "ImprDecesPage", 20000);
        QPointer<QWidget> print(nav()->current());
        QTest::mouseClick(print->findChild<QWidget*>("backButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(print.isNull(), 20000);
        // A request started by closing the consultation gets the chance to go out before the count
        // is compared; the count must still be the one left by the correction.
        QCoreApplication::processEvents();
        QCOMPARE(server.count(kList), before + 1);
    }

    void deletionSendsTheServerId() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        // A success body under a 500 code: the page has to believe the JSON and announce the
        // deletion.
        server.setJsonText("delete_deces.php", R"({"status":"success"})", 500);
        ListeDecesPage* page = openList(server);
        QString question;
        // The reply is prepared before the click that brings up the question, and the text of the
        // question is kept for the check below.
        answerQuestion(&question, "SUPPRIMER");
        clickRowAction(page, 1, "deleteButton");
        QVERIFY(server.waitForRequest("delete_deces.php"));
        // The user is asked about the register number, 0113/2025, while the request below carries
        // the server id, 412.
        QCOMPARE(question, QString("Voulez-vous vraiment supprimer l'acte N° 0113/2025 ?"));
        const RecordedRequest r = server.last("delete_deces.php");
        QCOMPARE(r.fields, (Pairs{{"id_deces", "412"}, {"mairie_id", "42"}}));
        // Decoded whatever the status code.
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Acte supprimé"), 20000);
    }

    // A row without id_sql asks nothing of the server, neither a deletion nor a mention.
    void aRowWithoutServerIdSendsNothing() {
        Server server;
        server.setJson(kList, listAnswer({death(QJsonValue::Undefined, "0007/2025", "SANS Identifiant", "Pô")}));
        ListeDecesPage* page = openList(server);
        const QString said = noServerIdSaid();
        // No reply to a question is prepared here, so the refusal has to come without the user
        // being asked to confirm.
        clickRowAction(page, 0, "deleteButton");
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), said, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        // Both attempts give the same text, so the first notice must be cleared or it would
        // satisfy the second wait.
        Notices::clearHistory();
        QVERIFY(writeMentionOnRow(page, 0, "Rectification", "Lire Pô"));
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), said, 20000);
        // A short pause gives a wrongly sent request time to reach the server before the counts
        // are read.
        QTest::qWait(50);
        QCOMPARE(server.count("delete_deces.php") + server.count(kMention), 0);
    }

    // Each kind has four texts that are easily confused: the item offered in the dialog, the value
    // posted, the row member it fills and a caption. For the last kind, "Autre mention" is chosen,
    // "Autre" is posted and autres_mentions receives the text. The lists are compared in order, so
    // a reordering fails as well.
    void mentionKinds() {
        const MentionRules::Register& r = MentionRules::deaths();
        QStringList items, values, members, captions;
        for (const MentionRules::Kind& k : r.kinds) {
            items << k.item;
            values << k.value;
            members << k.member;
            captions << k.caption;
        }
        QCOMPARE(items, (QStringList{"Rectification", "Mort pour le Burkina Faso", "Autre mention"}));
        QCOMPARE(values, (QStringList{"Rectification", "Mort pour le Burkina Faso", "Autre"}));
        QCOMPARE(members, (QStringList{"mention_rectification", "mention_mort_bf", "autres_mentions"}));
        QCOMPARE(captions, (QStringList{"Rectification", "Mort pour le Burkina Faso", "Autre"}));
        QCOMPARE(r.script, QString("save_mention_deces.php"));
        QCOMPARE(r.idField, QString("id_deces"));
        QCOMPARE(r.timeoutMs, 10000);
        const MentionDialogConfig c = ListeDecesPage::mentionDialog();
        QCOMPARE(c.title, QString("Mentions en marge — Décès"));
        // The heading is computed from the row, whose "nom" member supplies the name.
        QCOMPARE(c.heading(QJsonObject{{"nom", "ZONGO Rasmata"}}), QString("Défunt : ZONGO Rasmata"));
        QCOMPARE(c.savedColour, Theme::success);
    }

    void mentionIsSavedAndShown() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        server.setJsonText(kMention, R"({"status":"success"})");
        ListeDecesPage* page = openList(server);
        clickRowAction(page, 2, "mentionButton");
        MentionDialog* dialog = nullptr;
        // The dialog may appear some time after the click, so it is searched for again on each
        // retry, under the page's window.
        QTRY_VERIFY_WITH_TIMEOUT((dialog = page->window()->findChild<MentionDialog*>()), 20000);
        auto* type = dialog->findChild<QComboBox*>("mentionType");
        QCOMPARE(type->currentText(), QString("Rectification"));
        // Picked by its visible text, so the request below shows the step from "Autre mention" to
        // the posted "Autre".
        type->setCurrentIndex(type->findText("Autre mention"));
        // The blanks and the line break around the text must be trimmed and a date put in front:
        // the result is "[5/3/2025] : Transcrit à Ouagadougou", with day and month unpadded.
        dialog->findChild<QPlainTextEdit*>("mentionDetail")->setPlainText("  Transcrit à Ouagadougou \n");
        dialog->findChild<QPushButton*>("saveButton")->click();
        QVERIFY(server.waitForRequest(kMention));
        // 13 is the server id of the third row; the pairs are compared as a whole, so an extra
        // field would fail.
        QCOMPARE(server.last(kMention).fields, (Pairs{{"id_deces", "13"},
                                                      {"mairie_id", "42"},
                                                      {"type", "Autre"},
                                                      {"texte", "[5/3/2025] : Transcrit à Ouagadougou"}}));
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Mention enregistrée"), 20000);
        QCOMPARE(Notices::last().color, Theme::success);
        // The fake server's list still has this member empty, so the text can only have been put
        // into the row by the page itself after the save.
        QCOMPARE(page->model()->member(2, "autres_mentions"), QString("[5/3/2025] : Transcrit à Ouagadougou"));
    }
};

VELTARO_TEST_MAIN(TestListeDeces)
#include "test_liste_deces.moc"
