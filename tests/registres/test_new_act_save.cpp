// The new birth and death act screens' save against a fake server, one row a register: the body sent, the
// failures shown, a second press while saving and the screen closed while its save is on its way.
#include "faults.h"
#include "new_act_registers.h"
#include "screen_test_base.h"
#include "test_registry.h"
#include "waits.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>

using namespace NewActChecks;
using namespace NewActRegisters;

class TestNewActSave : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void saveBody_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<bool>("archive");
        forEachRegister([](const Register& r, const QString& p) {
            QTest::newRow(qPrintable(p + "new act")) << r.name << false;
            QTest::newRow(qPrintable(p + "archive act")) << r.name << true;
        });
    }
    void saveBody() {
        QFETCH(bool, archive);
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r, "Administrateur", archive);
        r.fill(o.page, archive);
        saveButton(o.page)->click();
        QTRY_COMPARE_WITH_TIMEOUT(o.server().count(r.scripts.save), 1, 20000);
        checkSavedWith(o.server(), r.scripts, o.page, r.body(archive), r.check, r.saved);
        RETURN_IF_FAILED();
        QVERIFY(!o.page->isSaving());
        if (r.savedId) QCOMPARE(r.savedId(o.page), 41);
        // A saved act is not sent again.
        saveButton(o.page)->click();
        QTest::qWait(50);
        QCOMPARE(o.server().count(r.scripts.save), 1);
    }

    void saveFailures_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<QString>("fault");
        forEachRegister([](const Register& r, const QString& p) {
            for (const FaultCase& c : faultCases())
                QTest::newRow(qPrintable(p + c.name)) << r.name << c.name;
        });
    }
    void saveFailures() {
        QFETCH(QString, fault);
        const Register r = fetchRegister();
        const QHash<QString, QString> expected{
            {"unreachable", "❌ Erreur: Connexion refusée par le serveur"},
            // The save has no time-out: the late answer is taken.
            {"timeout", r.saved},
            {"http500_html", "❌ Erreur: Erreur HTTP 500"},
            {"empty_body", "❌ Erreur: Réponse invalide du serveur"},
            {"not_json", "❌ Erreur: Réponse invalide du serveur"},
            {"json_null", "❌ Erreur: Réponse invalide du serveur"},
            {"json_array", "❌ Erreur: Réponse invalide du serveur"},
            {"json_wrong_kinds", r.noMessage},
            {"status_error_no_message", r.noMessage},
            {"http500_json", "❌ Erreur: Erreur serveur"},
            // The save reads no id it needs: an odd success is the server's word that the act is stored.
            {"success_id_empty", r.saved},
            {"success_id_zero", r.saved},
            {"success_id_true", r.saved},
            {"success_id_list", r.saved},
            {"success_wrong_kinds", r.saved},
        };
        QVERIFY2(expected.contains(fault), qPrintable(fault));
        const Opened o = openLoadedScreen(r);
        checkSaveFault(o.server(), r.scripts, o.page, fault, expected.value(fault));
        RETURN_IF_FAILED();
        const bool saved = fault == "timeout" || !faultFails(fault, FaultReads::Status);
        QVERIFY(!o.page->findChild<QWidget*>("savingBar")->isVisible());
        if (!saved && fault != "unreachable") {
            // Not saved: the agent may press again.
            QJsonObject success{{"status", "success"}};
            if (!r.savedIdKey.isEmpty()) success.insert(r.savedIdKey, 3);
            o.server().setJsonText(r.scripts.save, QJsonDocument(success).toJson(QJsonDocument::Compact));
            saveButton(o.page)->click();
            QTRY_VERIFY_WITH_TIMEOUT(o.page->isSaved(), 20000);
            if (r.savedId) QCOMPARE(r.savedId(o.page), 3);
        }
    }

    void refusalShowsServerMessageAsPlainText_data() { addEachRegisterRow(); }
    void refusalShowsServerMessageAsPlainText() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        checkRefusalAsPlainText(o.server(), r.scripts, o.page);
        RETURN_IF_FAILED();
        QCOMPARE(saveButton(o.page)->text(), QString("ENREGISTRER"));
    }

    void secondPressSendsNothing_data() { addEachRegisterRow(); }
    void secondPressSendsNothing() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        checkSavingWithSlowCheck(o.server(), r.scripts, o.page);
        RETURN_IF_FAILED();
        // In view whatever the scrolling, and the pressed button visibly off until the save ends.
        QVERIFY(!o.page->findChild<QScrollArea*>("formScroll")->isAncestorOf(o.page->findChild<QWidget*>("savingBar")));
        QVERIFY(!saveButton(o.page)->isEnabled());
        saveButton(o.page)->click();
        QTRY_VERIFY_WITH_TIMEOUT(o.page->isSaved(), 20000);
        QVERIFY(saveButton(o.page)->isEnabled());
        QTest::qWait(50);
        saveButton(o.page)->click();
        QTest::qWait(100);
        QCOMPARE(o.server().count(r.scripts.verif), 1);
        QCOMPARE(o.server().count(r.scripts.save), 1);
        QCOMPARE(Notices::history().size(), 1);
    }

    void closedDuringSaveShowsNothing_data() { addEachRegisterRow(); }
    void closedDuringSaveShowsNothing() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        FakeAnswer slow = FakeServer::jsonText(R"({"status":"success"})");
        slow.delayMs = 300;
        o.server().setAnswer(r.scripts.save, slow);
        saveButton(o.page)->click();
        // Closed while the save's answer is on its way; then that answer reaches a screen that is gone.
        QVERIFY(o.server().waitForRequest(r.scripts.save));
        o.world->nav.pop(o.page);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(o.server().count(r.scripts.save), 1);
        QVERIFY(Notices::history().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestNewActSave)
#include "test_new_act_save.moc"
