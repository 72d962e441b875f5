// A list's deletion while its answer is held: the act's row is busy and takes no action, a second press sends
// nothing, the other rows and "Actualiser" stay usable; then a success, a refusal or a failure, each applied
// to the act that was sent. The deletion question's danger look.
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/divers/liste_actes_divers.h"
#include "test_registry.h"
#include "waits.h"

#include <QJsonArray>
#include <QTest>


namespace {

// One list as the test drives it: where it reads and deletes, two rows, and what its deletion sends and says.
struct ListCase {
    QString screen;
    QString listScript;
    QString deleteScript;
    QJsonArray rows;   // the first is deleted, the second stays
    QString deletedId; // the first row's `id` (the misc list: its numero_identifiant)
    QString otherId;
    Pairs sent;
    QString question;
    QString done;
    QColor doneColour;
    QString refusedPrefix; // before the server's message
    QString failure;       // "" when only the prefix is fixed
};

QList<ListCase> listCases() {
    const QJsonObject birthA{
        {"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}, {"pere", "P"}, {"mere", "M"}};
    const QJsonObject birthB{{"id", "0112/2024"}, {"id_sql", "12"}, {"nom", "KABORÉ Ali"}};
    const QJsonObject marriageA{
        {"id", "0007/2024"}, {"id_sql", 21}, {"epoux_nom_prenoms", "ZONGO Paul"}, {"epouse_nom_prenoms", "SANOU Awa"}};
    const QJsonObject marriageB{{"id", "0008/2024"}, {"id_sql", 22}, {"epoux_nom_prenoms", "BONKOUNGOU Issa"}};
    const QJsonObject deathA{{"id", "0031/2024"}, {"id_sql", 31}, {"nom", "TRAORÉ Moussa"}, {"lieu", "Pô"}};
    const QJsonObject deathB{{"id", "0032/2024"}, {"id_sql", 32}, {"nom", "COMPAORÉ Ali"}};
    const QJsonObject miscA{{"id_acte", 41},
                            {"type_acte", "CELIBAT"},
                            {"numero_identifiant", "C-41"},
                            {"nom_complet", "Kaboré Awa"},
                            {"date_delivrance", "2025-03-05"}};
    const QJsonObject miscB{
        {"id_acte", "42"}, {"type_acte", "CELIBAT"}, {"numero_identifiant", "C-42"}, {"nom_complet", "Zongo Ali"}};
    return {
        {"ListeNaissancesPage",
         "get_naissance.php",
         "delete_naissance.php",
         {birthA, birthB},
         "0012/2024",
         "0112/2024",
         Pairs{{"id_naissance", "11"}, {"mairie_id", "42"}},
         "Voulez-vous vraiment supprimer l'acte N° 0012/2024 ?",
         "Acte supprimé",
         Theme::success,
         "",
         "Erreur de connexion"},
        {"ListeMariagesPage",
         "get_liste_mariages.php",
         "delete_mariage.php",
         {marriageA, marriageB},
         "0007/2024",
         "0008/2024",
         Pairs{{"id_mariage", "21"}, {"mairie_id", "42"}},
         "Voulez-vous vraiment supprimer cet acte de mariage ?",
         "Acte supprimé",
         Theme::success,
         "",
         "Erreur de connexion"},
        {"ListeDecesPage",
         "get_deces.php",
         "delete_deces.php",
         {deathA, deathB},
         "0031/2024",
         "0032/2024",
         Pairs{{"id_deces", "31"}, {"mairie_id", "42"}},
         "Voulez-vous vraiment supprimer l'acte N° 0031/2024 ?",
         "Acte supprimé",
         Theme::success,
         "",
         "Erreur de connexion"},
        {"ListeActesDiversPage",
         "get_actes_divers.php",
         "delete_acte_divers.php",
         {miscA, miscB},
         "C-41",
         "C-42",
         Pairs{{"id_acte", "41"}},
         "Voulez-vous vraiment supprimer définitivement l'acte de Kaboré Awa ?\n\nCette action "
         "est irréversible.",
         "✅ Acte supprimé avec succès",
         Theme::warning,
         "❌ Erreur : ",
         ""},
    };
}

ListCase listCase(const QString& screen) {
    for (const ListCase& c : listCases())
        if (c.screen == screen) return c;
    qFatal("no list %s", qPrintable(screen));
}

} // namespace

class TestListPending : public WorldTestBase<RegisterListWorld> {
    Q_OBJECT

    // The list's key of the number shown in its rows.
    static QString numberKey(RegisterListPage* page) {
        return qobject_cast<ListeActesDiversPage*>(page) ? QStringLiteral("numero_identifiant") : QStringLiteral("id");
    }
    static bool busy(RegisterListPage* page, const QString& number) {
        const int row = int(idsShown(page, numberKey(page)).indexOf(number));
        return page->model()->data(page->model()->index(row, 0), RegisterList::Model::BusyRole).toBool();
    }
    static QJsonObject rowOfNumber(RegisterListPage* page, const QString& number) {
        return page->model()->rowAt(int(idsShown(page, numberKey(page)).indexOf(number)));
    }

    RegisterListPage* openList(Server& server, const ListCase& c) {
        open(server.address(), 42);
        Params::userRole = QStringLiteral("Administrateur");
        auto* page = qobject_cast<RegisterListPage*>(ScreenFactory::create(c.screen));
        if (!page) qFatal("no list %s", qPrintable(c.screen));
        nav()->open(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("list still loading");
        return page;
    }
    // Stand-ins for every screen a row of these lists opens: a press that gets through shows one.
    static void standInsForRowScreens(RegisterListPage* page) {
        for (const QString& s : {page->descriptor().screens.print, page->descriptor().screens.edit})
            if (!s.isEmpty()) standIn(s);
        standIn(ScreenFactory::screenForType(QStringLiteral("CELIBAT")));
    }
    // Presses an action of a row like the agent; the misc list hides its table while it deletes, so the press
    // goes through its handler as the glyph's click would.
    void press(RegisterListPage* page, const QString& number, const char* action) {
        if (auto* misc = qobject_cast<ListeActesDiversPage*>(page)) {
            const QJsonObject row = rowOfNumber(page, number);
            if (QByteArray(action) == "deleteButton") misc->_handleDelete(row);
            if (QByteArray(action) == "editButton") misc->_handleEdit(row);
            QCoreApplication::processEvents();
            return;
        }
        act(page, number, action);
    }

private Q_SLOTS:
    void deletionHeld_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("outcome");
        for (const ListCase& c : listCases())
            for (const char* outcome : {"success", "refusal", "failure", "left"})
                QTest::newRow(qPrintable(c.screen + QStringLiteral(" ") + QLatin1String(outcome)))
                    << c.screen << QString::fromLatin1(outcome);
    }
    void deletionHeld() {
        QFETCH(QString, screen);
        QFETCH(QString, outcome);
        const ListCase c = listCase(screen);
        Server server;
        // The opening's fetch, the one "Actualiser" asks during the deletion, then the list without the act.
        server.setSequence(c.listScript, {FakeServer::json(listAnswer(c.rows)), FakeServer::json(listAnswer(c.rows)),
                                          FakeServer::json(listAnswer({c.rows.at(1)}))});
        server.hold(c.deleteScript);
        auto* page = openList(server, c);
        standInsForRowScreens(page);
        const bool misc = qobject_cast<ListeActesDiversPage*>(page) != nullptr;

        QString question;
        if (misc)
            answerDeletion(&question, true);
        else
            answerQuestion(&question, "SUPPRIMER");
        press(page, c.deletedId, "deleteButton");
        QVERIFY(server.waitForHeld(c.deleteScript));
        QCOMPARE(question, c.question);
        QCOMPARE(server.last(c.deleteScript).fields, c.sent);
        QVERIFY(busy(page, c.deletedId));
        QVERIFY(!busy(page, c.otherId));
        QVERIFY(Pending::awaitingOutcome(page));

        // Every other action of the act: nothing asked, nothing opened, nothing sent.
        const qsizetype asked = Dialogs::shownTitles().size();
        for (const char* action : {"deleteButton", "printButton", "editButton", "mentionButton"}) {
            if (misc && QByteArray(action) != "deleteButton" && QByteArray(action) != "editButton") continue;
            press(page, c.deletedId, action);
        }
        QCOMPARE(Dialogs::shownTitles().size(), asked);
        QCOMPARE(nav()->current(), page);
        QVERIFY(!mentionDialog(page));
        if (misc) QCOMPARE(cardShows(page), QString("loading"));

        // "Actualiser" reads the list again; the act stays busy through it.
        page->findChild<QToolButton*>("refreshButton")->click();
        QVERIFY(server.waitForRequest(c.listScript, 2));
        if (!misc) {
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
            QVERIFY(busy(page, c.deletedId));
            // Another act is deleted on its own: its question comes (and is cancelled here).
            QString other;
            answerQuestion(&other, "ANNULER");
            press(page, c.otherId, "deleteButton");
            QTRY_VERIFY_WITH_TIMEOUT(!other.isEmpty(), 20000);
        }
        QCOMPARE(server.heldCount(c.deleteScript), 1);
        QCOMPARE(server.count(c.deleteScript), 1);

        // The back arrow asks: waiting keeps the list; quitting takes it off screen until the answer.
        QPointer<RegisterListPage> alive(page);
        QString waiting;
        answerQuestion(&waiting, outcome == "left" ? "QUITTER" : "ATTENDRE");
        page->findChild<QToolButton*>("backButton")->click();
        QCoreApplication::processEvents();
        QCOMPARE(Dialogs::shownTitles().last(), QString("Enregistrement en cours"));
        QCOMPARE(nav()->current() == page, outcome != "left");
        QVERIFY(alive);

        Notices::clearHistory();
        if (outcome == "success" || outcome == "left")
            QVERIFY(server.release(c.deleteScript, FakeServer::json(QJsonObject{{"status", "success"}})));
        else if (outcome == "refusal")
            QVERIFY(server.release(c.deleteScript,
                                   FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}})));
        else
            QVERIFY(server.release(c.deleteScript, FakeAnswer{200, "<html>Fatal error</html>", "text/html", 0, false}));
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        const Notice said = Notices::history().first();
        if (outcome == "left") {
            // The outcome is said on the window; the list reads nothing more and goes.
            QCOMPARE(said.text, c.done);
            QCOMPARE(said.color, c.doneColour);
            QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
            QVERIFY(waitForNetworkIdle());
            QCOMPARE(server.count(c.listScript), 2);
            QCOMPARE(server.count(c.deleteScript), 1);
            return;
        }
        if (outcome == "success") {
            QCOMPARE(said.text, c.done);
            QCOMPARE(said.color, c.doneColour);
            QVERIFY(server.waitForRequest(c.listScript, 3));
        } else if (outcome == "refusal") {
            QCOMPARE(said.text, c.refusedPrefix + "Acte verrouillé");
            QCOMPARE(said.color, Theme::error);
        } else {
            QVERIFY(said.text.startsWith(c.failure.isEmpty() ? QStringLiteral("❌ Erreur : ") : c.failure));
            QCOMPARE(said.color, Theme::error);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(!Pending::awaitingOutcome(page));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(c.deleteScript), 1);
        QCOMPARE(server.count(c.listScript), outcome == "success" ? 3 : 2);
        const QStringList shown = idsShown(page, numberKey(page));
        QCOMPARE(shown.contains(c.deletedId), outcome != "success");
        if (outcome == "success") return;
        // Its answer came: the act takes its actions again.
        QVERIFY(!busy(page, c.deletedId));
        ScreenKit::clickRowAction(page, int(shown.indexOf(c.deletedId)), misc ? "editButton" : "printButton");
        QTRY_VERIFY_WITH_TIMEOUT(standInShown(), 20000);
    }

    // A correction left while its update is pending: the list is shown again with the act busy, reads nothing
    // before the answer, and after it reads itself again as its register says.
    void correctionLeftMidUpdate_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariant>("result"); // what the correction hands back once its answer came
        QTest::addColumn<bool>("reloads");
        QTest::newRow("births, saved") << "ListeNaissancesPage" << QVariant(true) << true;
        QTest::newRow("births, refused") << "ListeNaissancesPage" << QVariant() << false;
        QTest::newRow("marriages, saved") << "ListeMariagesPage" << QVariant(true) << true;
        QTest::newRow("deaths, refused") << "ListeDecesPage" << QVariant() << true;
        QTest::newRow("miscellaneous acts, refused") << "ListeActesDiversPage" << QVariant() << true;
    }
    void correctionLeftMidUpdate() {
        QFETCH(QString, screen);
        QFETCH(QVariant, result);
        QFETCH(bool, reloads);
        const ListCase c = listCase(screen);
        Server server;
        server.setJson(c.listScript, listAnswer(c.rows));
        auto* page = openList(server, c);
        standInsForRowScreens(page);
        ScreenKit::clickRowAction(page, 0, "editButton");
        QTRY_VERIFY_WITH_TIMEOUT(standInShown(), 20000);
        QPointer<StandInScreen> correction = standInShown();
        QVERIFY(busy(page, c.deletedId));
        auto update = std::make_unique<Pending::Token>(correction.data(), Pending::Kind::Outcome);
        QString text;
        answerQuestion(&text, "QUITTER");
        QVERIFY(nav()->leave(correction));
        QCOMPARE(nav()->current(), page);
        QVERIFY(correction);
        QVERIFY(busy(page, c.deletedId));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(c.listScript), 1);

        if (result.isValid()) correction->setProperty("screenResult", result);
        update.reset();
        QTRY_VERIFY_WITH_TIMEOUT(!correction, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!busy(page, c.deletedId), 20000);
        if (reloads) QVERIFY(server.waitForRequest(c.listScript, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(c.listScript), reloads ? 2 : 1);
    }

    // The register deletion asks in the danger look: a red bold title, "SUPPRIMER" white on red, "ANNULER" the
    // default.
    void deletionQuestionLooksDangerous_data() {
        QTest::addColumn<QString>("screen");
        for (const char* s : {"ListeNaissancesPage", "ListeMariagesPage", "ListeDecesPage"})
            QTest::newRow(s) << QString::fromLatin1(s);
    }
    void deletionQuestionLooksDangerous() {
        QFETCH(QString, screen);
        const ListCase c = listCase(screen);
        Server server;
        server.setJson(c.listScript, listAnswer(c.rows));
        auto* page = openList(server, c);
        struct Seen {
            QString title, titleStyle, text, acceptStyle, defaultButton;
            bool rejectFlat = false;
        };
        auto seen = std::make_shared<Seen>();
        Dialogs::answerNext([seen](QDialog* d) {
            auto* title = d->findChild<QLabel*>("confirmTitle");
            auto* text = d->findChild<QLabel*>("confirmText");
            if (title) {
                seen->title = title->text();
                seen->titleStyle = title->styleSheet();
            }
            if (text) seen->text = text->text();
            for (QPushButton* b : d->findChildren<QPushButton*>()) {
                if (b->text() == "SUPPRIMER") seen->acceptStyle = b->styleSheet();
                if (b->text() == "ANNULER") seen->rejectFlat = b->isFlat();
                if (b->isDefault()) seen->defaultButton = b->text();
            }
            d->reject();
        });
        act(page, c.deletedId, "deleteButton");
        QTRY_VERIFY_WITH_TIMEOUT(!seen->title.isEmpty(), 20000);
        QCOMPARE(seen->title, QString("Confirmer la suppression"));
        QVERIFY(seen->titleStyle.contains(Theme::error.name()));
        QVERIFY(seen->titleStyle.contains("font-weight:bold"));
        QCOMPARE(seen->text, c.question);
        QVERIFY(seen->acceptStyle.contains("background:" + Theme::error.name()));
        QVERIFY(seen->acceptStyle.contains("color:white"));
        QVERIFY(seen->rejectFlat);
        QCOMPARE(seen->defaultButton, QString("ANNULER"));
        QCOMPARE(Dialogs::shownTitles().last(), QString("Confirmer la suppression"));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(c.deleteScript), 0);
    }
};

VELTARO_TEST_MAIN(TestListPending)
#include "test_list_pending.moc"
