// The mention dialog while its save is held: it stays open through Escape, "ANNULER" and a click beside it, its
// type and text are read-only, the list behind takes no click and leaving the list waits; then a success
// closes it and writes the row, a refusal or a failure keeps it open with its text, a time-out says so.
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/deces/liste_deces.h"
#include "screens/naissance/liste_naissances.h"
#include "services/mention_rules.h"
#include "test_registry.h"
#include "waits.h"

#include <QJsonArray>
#include <QTest>

namespace {
// Runs one mention save in each of eight rows, two register lists by four endings. A fake server
// lists a single record and holds the save request, so the dialog can be examined while no answer
// exists; the test then releases an answer, or lets the request expire, and checks the notice, the
// dialog and the row. The order matters: the hold precedes the save, and the notice history is
// emptied before the release because its first entry is read as the outcome.
const QJsonObject kBirth{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}, {"mention_mariage", ""}};
const QJsonObject kDeath{{"id", "0031/2024"}, {"id_sql", 31}, {"nom", "TRAORÉ Moussa"}, {"autres_mentions", ""}};
} // namespace

class TestMentionPending : public RegisterListTestBase {
    Q_OBJECT
    using RegisterListKit::mentionDialog;

    // A name other than the birth list's opens the death list, in step with the births flag in
    // saveHeld, which compares the same string.
    RegisterListPage* openList(Server& server, const QString& screen) {
        if (screen == "ListeNaissancesPage") return openRegisterList<ListeNaissancesPage>(server, "Administrateur");
        return openRegisterList<ListeDecesPage>(server, "Administrateur");
    }

private Q_SLOTS:
    void saveHeld_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("outcome");
        for (const char* screen : {"ListeNaissancesPage", "ListeDecesPage"})
            for (const char* outcome : {"success", "refusal", "failure", "timeout"})
                QTest::newRow(qPrintable(QString("%1 %2").arg(screen, outcome)))
                    << QString::fromLatin1(screen) << QString::fromLatin1(outcome);
    }
    void saveHeld() {
        QFETCH(QString, screen);
        QFETCH(QString, outcome);
        const bool births = screen == "ListeNaissancesPage";
        const QString list = births ? "get_naissance.php" : "get_deces.php";
        const QString script = births ? "save_mention.php" : "save_mention_deces.php";
        const QString id = births ? "0012/2024" : "0031/2024";
        const QString item = births ? "Autres mentions" : "Autre mention";
        const QString member = "autres_mentions";
        Server server;
        server.setJson(list, listAnswer({births ? kBirth : kDeath}));
        server.hold(script);
        // The timeout row gets no answer, so the shortened limit has to expire by itself within
        // the 20000 ms wait for a notice.
        if (outcome == "timeout") Api::setTimeoutScale(0.1);
        auto* page = openList(server, screen);
        standIn(page->descriptor().screens.print);

        act(page, id, "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        // QPointer turns null when the dialog is destroyed, which is how the later checks detect
        // that it closed.
        QPointer<MentionDialog> dialog = mentionDialog(page);
        writeMention(dialog, item, "  Jugement n° 12 du 1/3/2025  ");
        QVERIFY(server.waitForHeld(script));
        // The row is found by its register number but the request carries id_sql: 0012/2024 is
        // sent as 11. Both labels become the type Autre, and the typed text loses its outer spaces
        // and gains a bracketed date.
        QCOMPARE(server.last(script).fields, (Pairs{{births ? "id_naissance" : "id_deces", births ? "11" : "31"},
                                                    {"mairie_id", "42"},
                                                    {"type", "Autre"},
                                                    {"texte", "[5/3/2025] : Jugement n° 12 du 1/3/2025"}}));
        auto* type = dialog->findChild<QComboBox*>("mentionType");
        auto* detail = dialog->findChild<QPlainTextEdit*>("mentionDetail");
        QVERIFY(dialog->isSaving());
        QVERIFY(!type->isEnabled());
        QCOMPARE(type->currentText(), item);
        QVERIFY(detail->isReadOnly());
        QVERIFY(!dialog->findChild<QPushButton*>("cancelButton")->isEnabled());
        QVERIFY(!dialog->findChild<QPushButton*>("saveButton")->isEnabled());
        QVERIFY(Pending::awaitingOutcome(page));

        // Nothing closes it meanwhile, and the list behind takes no click.
        QTest::keyClick(dialog, Qt::Key_Escape);
        // These calls bypass the disabled cancel button, so the dialog itself has to refuse to
        // close while saving.
        dialog->reject();
        dialog->close();
        QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, page->actionRect(0, "printButton").center());
        QTest::mouseClick(page->findChild<QToolButton*>("backButton"), Qt::LeftButton);
        // Runs whatever the clicks queued, so that a late close or navigation would show in the
        // next checks.
        QCoreApplication::processEvents();
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(nav()->current(), page);
        // A second save sends nothing.
        dialog->save();
        QCOMPARE(server.count(script), 1);

        Notices::clearHistory();
        // The failure answer has status 200 but a body that is not JSON, which must not pass for a
        // success. The timeout row has no branch here because its request stays held.
        if (outcome == "success")
            QVERIFY(server.release(script, FakeServer::json(QJsonObject{{"status", "success"}})));
        else if (outcome == "refusal")
            QVERIFY(server.release(script, FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Refusé"}})));
        else if (outcome == "failure")
            QVERIFY(server.release(script, FakeAnswer{200, "<html>", "text/html", 0, false}));
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        const Notice said = Notices::history().first();
        if (outcome == "success") {
            QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
            QCOMPARE(said.text, QString("Mention enregistrée"));
            QCOMPARE(page->model()->member(0, member), QString("[5/3/2025] : Jugement n° 12 du 1/3/2025"));
        } else {
            QVERIFY(dialog && dialog->isVisible());
            // The outer spaces are still there: trimming touched only the text that was sent.
            QCOMPARE(detail->toPlainText(), QString("  Jugement n° 12 du 1/3/2025  "));
            QCOMPARE(type->currentText(), item);
            // The birth fixture has no autres_mentions key and the death one holds an empty
            // string; both compare equal to QString().
            QCOMPARE(page->model()->member(0, member), QString());
            // The notice alone does not prove that the saving state has ended, hence this wait.
            QTRY_VERIFY_WITH_TIMEOUT(!dialog->isSaving(), 20000);
            if (outcome == "refusal") {
                QCOMPARE(said.text, QString("Refusé"));
                QCOMPARE(said.color, Theme::warning);
            } else if (outcome == "failure") {
                QCOMPARE(said.text, QString("Erreur de connexion"));
                QCOMPARE(said.color, Theme::error);
            } else {
                QVERIFY(said.text.startsWith("Le serveur n'a pas répondu à temps"));
                QVERIFY(dialog->findChild<QLabel*>("mentionStatus")->isVisible());
            }
            // The dialog is the agent's again.
            QTRY_VERIFY_WITH_TIMEOUT(!detail->isReadOnly() && type->isEnabled(), 20000);
            QVERIFY(dialog->findChild<QPushButton*>("cancelButton")->isEnabled());
            // Its text is still typed: closing it asks first.
            Dialogs::answerNextWithButton("QUITTER");
            // The same call was refused during the save; now it goes through the question, whose
            // answer had to be queued first.
            dialog->reject();
            QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::awaitingOutcome(page), 20000);
        server.unhold(script);
        QVERIFY(waitForNetworkIdle());
        // Still one request: neither the time-out nor the closing made the dialog send again.
        QCOMPARE(server.count(script), 1);
    }
};

VELTARO_TEST_MAIN(TestMentionPending)
#include "test_mention_pending.moc"
