// Leaving a register form: during its duplicate check (at once, nothing saved), during its save or update (the
// list that opened it hears of it only after the answer), with typed work (asks; RESTER keeps it); and the
// checked act is the one the trial server stores.
#include "pending_form_world.h"
#include "screen_test_base.h"
#include "test_registry.h"
#include "trial_client.h"

using namespace PendingForms;

class TestPendingFormLeaving : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Dialogs::clearTestState(); }

    // The new birth's example, on the trial server: the name and the type edited while the duplicate check ran
    // change nothing; the act stored is the one that was checked.
    void checkedActIsTheStoredOne() {
        QTemporaryDir dir;
        TrialServerProcess trial(dir.path());
        QVERIFY2(trial.isRunning(), qPrintable(trial.errorOutput()));
        const Screen s = newBirth("verif_doublon_naissance.php");
        FormsWorld w(1); // the trial server's town hall
        w.server.forwardTo(trial.port());
        Screen forwarded = s;
        forwarded.answers.clear(); // every script answered by the trial server
        FormKit::FormPage* page = w.open(forwarded);
        type(page, "identifiant_acte", "0031/2025");
        type(page, "annee_naissance", "2025");
        w.server.hold(s.held);
        NewActChecks::saveButton(page)->click();
        QVERIFY(w.server.waitForHeld(s.held));
        tryEveryControl(page, s);
        RETURN_IF_FAILED();
        QVERIFY(w.server.release(s.held)); // the trial server's own answer
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QVERIFY(static_cast<FormKit::FormPage*>(page)->isSaved());
        QCOMPARE(valueOf(w.server.last(s.save).fields, "type_acte"), "Déclaration");

        trialclient::Client client(trial.port());
        const QJsonArray rows = client.getScript("get_naissance.php?mairie_id=1").json().value("data").toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().toObject().value("id").toString(), "0031/2025");
        QCOMPARE(rows.first().toObject().value("nom").toString(), "KABORÉ Ali");
    }

    // The agent left during the duplicate check: the screen goes at once and nothing is saved.
    void leftDuringTheCheck() {
        const Screen s = newBirth("verif_doublon_naissance.php");
        FormsWorld w;
        QPointer<FormKit::FormPage> page = w.open(s);
        w.server.hold(s.held);
        NewActChecks::saveButton(page)->click();
        QVERIFY(w.server.waitForHeld(s.held));
        pressBack(page);
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QTRY_VERIFY_WITH_TIMEOUT(w.resumed, 20000);
        QVERIFY(!page);
        QVERIFY(w.server.release(s.held, FakeServer::jsonText(kNone)));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(s.save), 0);
        QVERIFY(Notices::history().isEmpty());
    }

    // A correction left mid-update: the list that opened it hears of it only after the answer, with what the
    // answer decided, and the answer's notice is shown all the same.
    void correctionLeftMidUpdate_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<bool>("success");
        QTest::addColumn<QVariant>("handedBack");
        QTest::newRow("birth, success") << "birth correction, update" << true << QVariant(true);
        QTest::newRow("birth, refusal") << "birth correction, update" << false << QVariant();
        QTest::newRow("marriage, success") << "marriage correction, update" << true << QVariant(true);
        QTest::newRow("marriage, refusal") << "marriage correction, update" << false << QVariant();
        QTest::newRow("death, success") << "death correction, update" << true << QVariant();
        QTest::newRow("new birth, success") << "new birth, save" << true << QVariant();
    }
    void correctionLeftMidUpdate() {
        QFETCH(QString, screen);
        QFETCH(bool, success);
        QFETCH(QVariant, handedBack);
        const Screen s = screens().value(screen);
        FormsWorld w;
        QWidget* list = new QWidget;
        w.nav.open(list);
        QPointer<FormKit::FormPage> page = w.open(s);
        w.server.hold(s.held);
        NewActChecks::saveButton(page)->click();
        QVERIFY(w.server.waitForHeld(s.held));
        QString text;
        answerQuestion(&text, "QUITTER");
        pressBack(page);
        QCOMPARE(text, "Le serveur n'a pas encore répondu. Si vous quittez cet écran, le résultat s'affichera à son "
                       "arrivée.");
        QCOMPARE(w.nav.current(), list);
        QVERIFY(Notices::history().isEmpty());
        // Not before the answer.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(page && !w.resumed);

        QVERIFY(w.server.release(s.held, FakeServer::jsonText(success ? kSuccess : kRefusal)));
        QTRY_VERIFY_WITH_TIMEOUT(w.resumed, 20000);
        QVERIFY(!page);
        QCOMPARE(w.result, handedBack);
        QCOMPARE(Notices::last().text, success ? s.success : s.refusal);
        QCOMPARE(w.nav.current(), list);
    }

    // Work the agent typed asks before it is dropped; code fills, loads and saved work do not.
    void typedWork_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("edit"); // typed, chosen, ticked, filled by code, saved
        QTest::addColumn<bool>("asks");
        const QString birth = "new birth, save";
        QTest::newRow("typed") << birth << "typed" << true;
        QTest::newRow("chosen") << birth << "chosen" << true;
        QTest::newRow("ticked") << birth << "ticked" << true;
        QTest::newRow("filled by code") << birth << "code" << false;
        QTest::newRow("typed then saved") << birth << "saved" << false;
        QTest::newRow("correction loaded") << "birth correction, update" << "code" << false;
        QTest::newRow("correction typed") << "birth correction, update" << "typed" << true;
        QTest::newRow("correction typed then updated") << "birth correction, update" << "saved" << false;
        QTest::newRow("marriage typed") << "new marriage, save" << "typed" << true;
    }
    void typedWork() {
        QFETCH(QString, screen);
        QFETCH(QString, edit);
        QFETCH(bool, asks);
        const Screen s = screens().value(screen);
        FormsWorld w;
        QPointer<FormKit::FormPage> page = w.open(s);
        QLineEdit* name = ScreenKit::edit(page, s.nameKey);
        if (edit == "typed" || edit == "saved") QTest::keyClicks(name, " Ali");
        if (edit == "chosen") choice(page, s.choiceKey)->choose("Jugement");
        if (edit == "ticked") QTest::mouseClick(page->findChild<QCheckBox*>(s.tickKey), Qt::LeftButton);
        if (edit == "saved") {
            NewActChecks::saveButton(page)->click();
            QTRY_VERIFY_WITH_TIMEOUT(s.stored(page), 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        }
        if (asks) {
            // RESTER keeps the typing; QUITTER drops it.
            const QString typed = name->text();
            QString text;
            answerQuestion(&text, "RESTER");
            pressBack(page);
            QCOMPARE(Dialogs::shownTitles(), QStringList{"Quitter sans enregistrer ?"});
            QCOMPARE(text, "Les informations saisies seront perdues.");
            QCOMPARE(w.nav.current(), page.data());
            QCOMPARE(name->text(), typed);
            answerQuestion(&text, "QUITTER");
            pressEscape(name);
        } else {
            pressBack(page);
            QVERIFY(Dialogs::shownTitles().isEmpty());
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(w.resumed, 20000);
    }
};

VELTARO_TEST_MAIN(TestPendingFormLeaving)
#include "test_pending_form_leaving.moc"
