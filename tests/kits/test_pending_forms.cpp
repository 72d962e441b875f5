// The register forms while one of their requests is held by the server: nothing the agent does changes what is
// sent or hides what became of it; the answer, released as a success, a refusal or a failure, applies to what
// was sent.
#include "pending_form_world.h"
#include "screen_test_base.h"
#include "test_registry.h"

using namespace PendingForms;

class TestPendingForms : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void cleanup() { Dialogs::clearTestState(); }

    void heldRequest_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("outcome"); // success, refusal, failure (an answer that is not JSON)
        for (const QString& name : screens().keys())
            for (const char* outcome : {"success", "refusal", "failure"})
                QTest::newRow(qPrintable(name + ", " + outcome)) << name << QString::fromLatin1(outcome);
    }
    void heldRequest() {
        QFETCH(QString, screen);
        QFETCH(QString, outcome);
        const Screen s = screens().value(screen);
        const bool check = s.held != s.save;
        FormsWorld w;
        FormKit::FormPage* page = w.open(s);
        QVERIFY(page->isLoaded());
        const Fields expected = s.body(page);
        w.server.hold(s.held);
        // Marks a correction's request: the load went by the same script before.
        const int before = w.server.count(s.held);
        NewActChecks::saveButton(page)->click();
        QVERIFY(w.server.waitForHeld(s.held));
        QVERIFY(page->isSaving());

        tryEveryControl(page, s);
        RETURN_IF_FAILED();
        if (!check) {
            // Leaving asks while the outcome is pending; ATTENDRE stays.
            QString text;
            answerQuestion(&text, "ATTENDRE");
            pressBack(page);
            answerQuestion(&text, "ATTENDRE");
            pressEscape(page);
            QCOMPARE(Dialogs::shownTitles(), (QStringList{"Enregistrement en cours", "Enregistrement en cours"}));
            QCOMPARE(w.nav.current(), page);
        }
        QCOMPARE(w.server.count(s.held), before + 1);

        const QByteArray answer = outcome == "success" ? (check ? kNone : kSuccess)
                                  : outcome == "refusal"
                                      ? (check ? json({{"status", "found"}, {"records", QJsonArray{QJsonObject{}}}})
                                               : kRefusal)
                                      : kNotJson;
        if (check && outcome == "refusal") Dialogs::answerNextWithButton("FERMER");
        QVERIFY(w.server.release(s.held, FakeServer::jsonText(answer)));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);

        // What was sent is what the form held at the press, whatever was tried meanwhile.
        const bool sent = !(check && outcome == "refusal");
        QCOMPARE(w.server.count(s.save), (check ? 0 : before) + (sent ? 1 : 0));
        if (sent) QCOMPARE(w.server.last(s.save).fields, expected);
        if (check) QCOMPARE(valueOf(w.server.last(s.held).fields, s.nameKey), s.name);

        // The outcome shown applies to what was sent.
        const bool stored = outcome == "success" || (check && outcome == "failure");
        QCOMPARE(s.stored(page), stored);
        if (stored) {
            QCOMPARE(Notices::last().text, s.success);
            QCOMPARE(Notices::last().color, Theme::success);
        } else if (sent) {
            QCOMPARE(Notices::last().color, Theme::error);
            if (outcome == "refusal")
                QCOMPARE(Notices::last().text, s.refusal);
            else
                QVERIFY2(Notices::last().text.startsWith(s.failurePrefix), qPrintable(Notices::last().text));
        } else {
            QVERIFY(Notices::history().isEmpty());
        }
        // Thawed: the form takes input again and the actions are back.
        QLineEdit* name = edit(page, s.nameKey);
        QVERIFY(!name->isReadOnly());
        QTest::keyClicks(name, "X");
        QCOMPARE(name->text(), s.name + "X");
        for (FormKit::ActionButton* b : actions(page))
            QVERIFY2(b->isEnabled(), qPrintable(b->text()));
        QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
    }

};

VELTARO_TEST_MAIN(TestPendingForms)
#include "test_pending_forms.moc"
