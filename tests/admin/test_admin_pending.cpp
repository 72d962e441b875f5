// The administration screens while a change is held: the users and centres lists turn "+", ⟳ and the rows'
// buttons off until the outcome; the signatory and extract-layout pushes run one at a time and only the newest
// one speaks for the screen.
#include "admin_dialogs.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"
#include "waits.h"

#include "app/my_app.h"
#include "machinery/pending.h"
#include "screens/admin/centre.h"
#include "screens/admin/format_extraits.h"
#include "screens/admin/gestion_signataires.h"
#include "screens/admin/gestion_utilisateurs.h"
#include "widgets/theme.h"

#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

namespace {

// The users list serves this row alone, so a row button found by name can only be this one's.
const QJsonObject kAwa{
    {"id", 12}, {"nom", "OUEDRAOGO Awa"}, {"identifiant", "awa"}, {"role", "Utilisateur"}, {"code_user", "A01"}};
const QJsonObject kCentre{
    {"id", 5}, {"nom_centre", "Mairie centrale"}, {"type_centre", "Mairie"}, {"code_centre", "MC"}};

// One list screen: its list script and answer, and per change its script and notices.
struct Change {
    // Script name under which the change is held, released and counted on the fake server.
    QString script;
    QString done;
    // Notice expected when the answer isn't usable JSON. A refusal needs no field here: its text
    // comes from the server.
    QString failure;
};

} // namespace

// Each test holds a change's request at the fake server, inspects the screen while the outcome is
// unknown, then releases an answer and checks what the screen says and how often it asked. The
// hold stays in force after a release, so a following request to the same script is caught too.
class TestAdminPending : public ScreenTestBase {
    Q_OBJECT

    static bool controlsOn(AdminListPage* page) {
        // Call it only once the list has loaded with its row: findChild() returns null for a
        // button that isn't there, and the results are used directly.
        return page->findChild<QAbstractButton*>("addButton")->isEnabled() &&
               page->findChild<QAbstractButton*>("refreshButton")->isEnabled() &&
               page->findChild<QAbstractButton*>("editButton")->isEnabled() &&
               page->findChild<QAbstractButton*>("deleteButton")->isEnabled();
    }
    // The function is the same for both signatories, so only the name tells their pushes apart.
    static void fillSignatory(QWidget* page, const QString& nom) {
        page->findChild<QLineEdit*>("nom")->setText(nom);
        page->findChild<QLineEdit*>("fonction")->setText("Maire");
    }

private Q_SLOTS:
    // Crosses 2 screens, 3 changes and 3 outcomes into 18 rows, named like "users edit refusal".
    void changeHeld_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("outcome");
        for (const char* screen : {"users", "centres"})
            for (const char* change : {"create", "edit", "delete"})
                for (const char* outcome : {"success", "refusal", "failure"})
                    QTest::newRow(qPrintable(QString("%1 %2 %3").arg(screen, change, outcome)))
                        << QString::fromLatin1(screen) << QString::fromLatin1(change) << QString::fromLatin1(outcome);
    }
    // One body serves all rows: it picks scripts, texts and buttons from the row, stops the change
    // halfway, checks that the screen is locked, then releases the outcome and checks that it is
    // unlocked.
    void changeHeld() {
        QFETCH(QString, screen);
        QFETCH(QString, change);
        QFETCH(QString, outcome);
        const bool users = screen == "users";
        AdminWorld w;
        const QString list = users ? "get_users.php" : "get_centres.php";
        if (users)
            w.server.setJson(list, QJsonObject{{"status", "success"}, {"users", QJsonArray{kAwa}}});
        else
            w.server.setJson(list, QJsonArray{kCentre});
        // The expected texts differ by screen and change: a deletion has its own success text, and
        // a centre that can't be saved has another failure text than a user.
        const QHash<QString, Change> changes =
            users ? QHash<QString, Change>{{"create", {"create_user.php", "Opération réussie", "Erreur de connexion"}},
                                           {"edit", {"update_user.php", "Opération réussie", "Erreur de connexion"}},
                                           {"delete", {"delete_user.php", "Agent supprimé", "Erreur de connexion"}}}
                  : QHash<QString, Change>{
                        {"create", {"create_centre.php", "Opération réussie", "Erreur lors de l'enregistrement"}},
                        {"edit", {"update_centre.php", "Opération réussie", "Erreur lors de l'enregistrement"}},
                        {"delete", {"delete_centre.php", "Centre supprimé", "Erreur de connexion"}}};
        const Change c = changes.value(change);
        // Held before the page can send anything, otherwise the change could be answered before
        // the locked state is inspected.
        w.server.hold(c.script);
        AdminListPage* page = users ? static_cast<AdminListPage*>(w.open<GestionUtilisateursPage>())
                                    : static_cast<AdminListPage*>(w.open<CentrePage>());
        // The buttons are checked after loading so that the later "off" state is known to come
        // from the change and not from the opening read.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(controlsOn(page));

        // Receives the text of the question while the dialog runs, so it has to outlive the click
        // below.
        QString question;
        const QHash<QString, QString> texts =
            users ? QHash<QString, QString>{{"nom", "KABORE Issa"},
                                            {"identifiant", "issa"},
                                            {"code_user", "K07"},
                                            {"password", "Secret1"},
                                            {"confirm_password", "Secret1"}}
                  : QHash<QString, QString>{{"nom_centre", "CSPS de Pô"}, {"code_centre", "CS1"}};
        // Choice boxes are filled through choose() and not setText(), hence a map apart from the
        // texts.
        const QHash<QString, QString> choices = users ? QHash<QString, QString>{{"role", "Administrateur"}}
                                                      : QHash<QString, QString>{{"type_centre", "CSPS"}};
        if (change == "delete") {
            answerQuestion(&question, "OUI, SUPPRIMER");
            page->findChild<QAbstractButton*>("deleteButton")->click();
        } else {
            // The answer is queued before the click, so that the form finds it as soon as it
            // opens. Creation and edit type the same values; only the button and the expected
            // script differ.
            Dialogs::answerNext(AdminDialogs::fillAndSave(texts, choices));
            page->findChild<QAbstractButton*>(change == "create" ? "addButton" : "editButton")->click();
        }
        // From here the request has reached the server and has no answer: the window that the next
        // checks need.
        QVERIFY(w.server.waitForHeld(c.script));
        QVERIFY(page->isChanging());
        QVERIFY(Pending::awaitingOutcome(page));
        // Baseline for the dialog counts below. It also serves as the index of the next title:
        // with 1 dialog shown so far, the next one is at index 1.
        const qsizetype asked = Dialogs::shownTitles().size();

        // "+", ⟳ and the rows' buttons are off: no second form, deletion or reading starts.
        for (const char* name : {"addButton", "refreshButton", "editButton", "deleteButton"}) {
            auto* b = page->findChild<QAbstractButton*>(name);
            QVERIFY2(!b->isEnabled(), name);
            // click() on a disabled button emits nothing, so the counts below must stay as they
            // are.
            b->click();
        }
        // Lets anything the clicks may have queued run before the counts are read.
        QCoreApplication::processEvents();
        QCOMPARE(Dialogs::shownTitles().size(), asked);
        // The single reading is the one made when the screen opened.
        QCOMPARE(w.server.count(list), 1);
        QCOMPARE(w.server.count(c.script), 1);
        // The back arrow asks; waiting keeps the screen.
        QString waiting;
        answerQuestion(&waiting, "ATTENDRE");
        page->findChild<QAbstractButton*>("backButton")->click();
        // value() gives an empty string when no dialog came, so the comparison fails instead of
        // reading past the end.
        QCOMPARE(Dialogs::shownTitles().value(asked), QString("Enregistrement en cours"));
        QCOMPARE(w.nav.current(), page);

        // Cleared so that the first notice found later belongs to the outcome.
        Notices::clearHistory();
        // A refused or failed save opens the form again with what was typed, the agent's typing still: leaving it
        // asks first.
        const bool formAgain = change != "delete" && outcome != "success";
        // Queued before the release, because the answer is what reopens the form. Inside, the
        // reply to the leave question is queued before reject(), which raises that question.
        if (formAgain)
            Dialogs::answerNext([](QDialog* d) {
                Dialogs::answerNextWithButton("QUITTER");
                d->reject();
            });
        // A refusal is valid JSON with its own message. The failure is an HTML page sent with
        // status 200, so it must be recognised by its body and not by the HTTP status.
        if (outcome == "success")
            QVERIFY(w.server.release(c.script, FakeServer::json(QJsonObject{{"status", "success"}})));
        else if (outcome == "refusal")
            QVERIFY(
                w.server.release(c.script, FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Refusé"}})));
        else
            QVERIFY(w.server.release(c.script, FakeAnswer{200, "<html>Fatal error</html>", "text/html", 0, false}));
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        // The first notice is taken, so one that might follow during the reload can't replace it.
        const Notice said = Notices::history().first();
        if (outcome == "success") {
            QCOMPARE(said.text, c.done);
            QCOMPARE(said.color, Theme::success);
            // Only a success reads the list again: request 1 was the opening, request 2 shows the
            // changed rows.
            QVERIFY(w.server.waitForRequest(list, 2));
        } else if (outcome == "refusal") {
            // The server's own words are shown unchanged, in the refusal colour and not the error
            // colour.
            QCOMPARE(said.text, QString("Refusé"));
            QCOMPARE(said.color, Theme::warning);
        } else {
            QCOMPARE(said.text, c.failure);
            QCOMPARE(said.color, Theme::error);
        }
        // Both flags matter: after a success the change is over while the list may still be
        // loading.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !page->isChanging(), 20000);
        QVERIFY(!Pending::awaitingOutcome(page));
        // A stray late request would have to arrive before this ends, so the counts below are
        // final.
        QVERIFY(waitForNetworkIdle());
        QVERIFY(controlsOn(page));
        QCOMPARE(w.server.count(list), outcome == "success" ? 2 : 1);
        // Zero proves that the reopened form and its leave question really appeared and used up
        // their queued answers.
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::pendingAnswers(), 0, 20000);
        // The one added is the back arrow's question; the two are the reopened form and its leave
        // question. Starting from 1, a success ends at 2 and a refused edit at 4.
        QCOMPARE(Dialogs::shownTitles().size(), asked + 1 + (formAgain ? 2 : 0));
        if (formAgain) QCOMPARE(Dialogs::shownTitles().last(), QString("Quitter sans enregistrer ?"));
        // Reopening and leaving the form didn't send the change a second time.
        QCOMPARE(w.server.count(c.script), 1);
    }

    // Two saves in a row: the second push waits for the first, whose late acceptance says nothing; the newer
    // push's refusal is the last notice.
    void signatoryPushesOneAtATimeNewestSpeaks() {
        AdminWorld w;
        // The server knows no signatory, so the rows counted later come from the two saves.
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.hold("sync_signataires.php");
        auto* page = w.open<GestionSignatairesPage>();
        // The request count keeps the wait from ending before the opening read has even been
        // asked.
        QTRY_VERIFY_WITH_TIMEOUT(w.server.count("get_signataires.php") == 1 && !page->isLoading(), 20000);

        fillSignatory(page, "KABORE Awa");
        page->findChild<QPushButton*>("saveButton")->click();
        QVERIFY(w.server.waitForHeld("sync_signataires.php"));
        QVERIFY(Pending::awaitingOutcome(page));
        QString waiting;
        // Choosing to wait keeps the page open, which the second save needs.
        answerQuestion(&waiting, "ATTENDRE");
        page->findChild<QAbstractButton*>("backButton")->click();
        QCOMPARE(Dialogs::shownTitles().last(), QString("Enregistrement en cours"));
        // Unlike the list screens, this one accepts another save while a push is held.
        fillSignatory(page, "ZONGO Ali");
        page->findChild<QPushButton*>("saveButton")->click();
        // Once the second save has shown its rows, its push has been asked: it waits behind the first.
        QTRY_VERIFY_WITH_TIMEOUT(page->rows().size() == 2 && !page->isLoading(), 20000);
        // Two rows are shown but one request was sent, so the save itself doesn't depend on the
        // push.
        QCOMPARE(w.server.count("sync_signataires.php"), 1);

        // The first answer lets the second push leave; it is held in turn, which separates the two
        // outcomes.
        QVERIFY(w.server.release("sync_signataires.php", FakeServer::json(QJsonObject{{"status", "success"}})));
        QVERIFY(w.server.waitForHeld("sync_signataires.php"));
        QCOMPARE(w.server.count("sync_signataires.php"), 2);
        // The request that follows carries the newly saved name, so it is the second push and not
        // a repeat of the first.
        QCOMPARE(w.server.last("sync_signataires.php").field("nom"), QString("ZONGO Ali"));
        QVERIFY(w.server.release("sync_signataires.php",
                                 FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Refusé"}})));
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::awaitingOutcome(page), 20000);
        // The refusal ends the newer push at its first row; the older push's success was never said.
        QCOMPARE(w.server.count("sync_signataires.php"), 2);
        // The notice joins a fixed sentence, saying the row is kept locally, to the server's
        // message.
        QCOMPARE(
            lastNoticeText(),
            QString("⚠️ Enregistré sur ce poste, mais la synchronisation avec le serveur a échoué : Refusé"));
        QCOMPARE(Notices::last().color, Theme::warning);
        // The whole history is searched, since a success notice from the older push would have
        // come before the last one.
        for (const Notice& n : Notices::history())
            QVERIFY2(n.color != Theme::success, qPrintable(n.text));
    }

    // The extract layout: two pushes, the second waiting for the first; only the newest decides the indicator.
    void extractPushesNewestDecidesTheIndicator_data() {
        QTest::addColumn<int>("olderStatus");
        QTest::addColumn<int>("newerStatus");
        QTest::addColumn<bool>("synced");
        // The two pushes end in opposite ways in both rows, so an indicator that followed the
        // older one would fail: 200 then 500 must give false, 500 then 200 must give true.
        QTest::newRow("older accepted, newer refused") << 200 << 500 << false;
        QTest::newRow("older refused, newer accepted") << 500 << 200 << true;
    }
    void extractPushesNewestDecidesTheIndicator() {
        QFETCH(int, olderStatus);
        QFETCH(int, newerStatus);
        QFETCH(bool, synced);
        AdminWorld w;
        // With no settings from the server the page starts unsynced, so a true at the end can only
        // come from a push.
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.hold("sync_extrait_config.php");
        auto* page = w.open<FormatExtraitsPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(!page->isSynced());
        page->findChild<QPushButton*>("saveButton")->click();
        QVERIFY(w.server.waitForHeld("sync_extrait_config.php"));
        // Loading ends although the push is still held, which leaves the page free for the second
        // save.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Changed between the saves; the second push is recognised by this value below.
        page->findChild<FormKit::ChoiceBox*>("format_extrait")->choose("A4");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The second save has ended, yet its push hasn't reached the server: it is queued behind
        // the held one.
        QCOMPARE(w.server.count("sync_extrait_config.php"), 1);
        QVERIFY(Pending::awaitingOutcome(page));

        // The body is an empty object in both cases, so the HTTP status alone makes the push
        // accepted or refused.
        QVERIFY(w.server.release("sync_extrait_config.php", FakeServer::json(QJsonObject{}, olderStatus)));
        // In the second data row the older push has just failed with 500: a failure must also let
        // the next one go.
        QVERIFY(w.server.waitForHeld("sync_extrait_config.php"));
        QCOMPARE(w.server.count("sync_extrait_config.php"), 2);
        QCOMPARE(w.server.last("sync_extrait_config.php").field("format_extrait"), QString("A4"));
        // The older push's outcome has not touched the indicator.
        QVERIFY(!page->isSynced());
        QVERIFY(w.server.release("sync_extrait_config.php", FakeServer::json(QJsonObject{}, newerStatus)));
        // The indicator is read only once nothing is awaited, when the newer push has had its say.
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::awaitingOutcome(page), 20000);
        QCOMPARE(page->isSynced(), synced);
    }
};

VELTARO_TEST_MAIN(TestAdminPending)
#include "test_admin_pending.moc"
