// The signatories' push against the shared fault table: the save is local first, so whatever the push meets
// the rows stay stored and listed, none is marked synced, the first failure ends the push, and the notice
// says whether the server took them.
#include "fault_checks.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/admin/gestion_signataires.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

const QString kPushFailed =
    QStringLiteral("⚠️ Enregistré sur ce poste, mais la synchronisation avec le serveur a échoué : ");

// A signatory stored before the screen opens, so that a push has two rows to send.
GestionSignatairesPage* openWithOneRow(AdminWorld& w) {
    w.db()->insertOrReplace("signataires",
                            Row{{"nom", "SAWADOGO Paul"}, {"sexe", "M"}, {"fonction", "Maire"}, {"is_active", 1}});
    w.server.setJsonText("get_signataires.php", "[]");
    auto* page = w.open<GestionSignatairesPage>();
    if (!QTest::qWaitFor([&] { return w.server.count("get_signataires.php") >= 1 && !page->isLoading(); }, 20000))
        qFatal("signatories still loading");
    return page;
}

void saveNewSignatory(QWidget* page) {
    ScreenKit::type(page, "nom", "KABORE Awa");
    ScreenKit::type(page, "fonction", "Maire Adjoint");
    ScreenKit::press(page, "saveButton");
}

// Both rows stored as saved, marked synced only when the server took them.
void checkStored(AdminWorld& w, bool synced = false) {
    const QList<Row> rows = w.db()->select("SELECT nom, is_synced FROM signataires ORDER BY id");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].value("nom").toString(), QString("SAWADOGO Paul"));
    QCOMPARE(rows[1].value("nom").toString(), QString("KABORE Awa"));
    for (const Row& r : rows)
        QCOMPARE(r.value("is_synced").toInt(), synced ? 1 : 0);
}

void checkPushFailureSaid() {
    QVERIFY2(Notices::last().text.startsWith(kPushFailed) && Notices::last().text.size() > kPushFailed.size(),
             qPrintable(Notices::last().text));
    QCOMPARE(Notices::last().color, Theme::warning);
}

} // namespace

class TestFaultsSignatories : public FaultTestBase {
    Q_OBJECT

private Q_SLOTS:
    void push_data() { addFaultRows(); }
    void push() {
        QFETCH(QString, fault);
        AdminWorld w;
        auto* page = openWithOneRow(w);
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, "sync_signataires.php", fault);
        w.shortTimeoutsOnTimeoutRow();
        saveNewSignatory(page);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !Pending::awaitingOutcome(page), 20000);
        QVERIFY(waitForNetworkIdle());

        // The push reads only whether the server took the row: an odd success is a success.
        const bool fails = faultFails(fault, FaultReads::Status);
        QCOMPARE(Notices::history().size(), 1);
        if (fails) {
            checkPushFailureSaid();
        } else {
            QCOMPARE(lastNoticeText(), QString("✅ Opération réussie et synchronisée"));
            QCOMPARE(Notices::last().color, Theme::success);
        }
        RETURN_IF_FAILED();
        // Every row, newest first, until the first one refused.
        QCOMPARE(w.server.count("sync_signataires.php"), fault == "unreachable" ? 0 : fails ? 1 : 2);
        checkStored(w, !fails);
        RETURN_IF_FAILED();
        QCOMPARE(page->rows().size(), 2);
        QCOMPARE(ScreenKit::textOf(page, "nom"), QString());
        QVERIFY(!page->isLoading());
        QCOMPARE(w.nav.current(), page);
        QVERIFY(ScreenKit::button(page, "saveButton")->isEnabled());
    }

    // The push never answers and the agent leaves: asked first, the screen goes once the push ended, and the
    // push's failure is told on the window; the rows stay stored, unsynced, and no later row is sent.
    void pushLeftWhileHeld() {
        AdminWorld w;
        auto* page = openWithOneRow(w);
        bool asked = false;
        leaveWhileHeld(
            w.server, "sync_signataires.php", page, [page] { saveNewSignatory(page); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        checkPushFailureSaid();
        RETURN_IF_FAILED();
        QCOMPARE(w.server.count("sync_signataires.php"), 1);
        checkStored(w);
    }
};

VELTARO_TEST_MAIN(TestFaultsSignatories)
#include "test_faults_signatories.moc"
