// The shared "never_answers" case: a save whose answer never comes, the screen left meanwhile, then the server
// gone. Nothing crashes; the screen is gone once its request ended, and a screen that asked before leaving
// still says what became of its save.
#include "birth_world.h"
#include "certificate_saves.h"
#include "death_world.h"
#include "fault_checks.h"
#include "test_registry.h"

class TestFaultsLeftScreens : public FaultTestBase, CertificateWorld {
    Q_OBJECT

    // After the question, the save's failure is told on the window; without it, the screen went silently.
    static void checkOutcomeTold(bool asked) {
        if (asked)
            QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        if (!Notices::history().isEmpty()) QVERIFY(FaultChecks::isRed(Notices::last().color));
    }

private Q_SLOTS:
    void newBirthSave() {
        NewBirth::BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        bool asked = false;
        leaveWhileHeld(w.server, NewBirth::kSave, page, [page] { NewBirth::saveButton(page)->click(); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        checkOutcomeTold(asked);
    }

    void newDeathSave() {
        NewDeath::DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        NewDeath::fillForm(page, false);
        bool asked = false;
        leaveWhileHeld(w.server, NewDeath::kSave, page, [page] { ScreenKit::press(page, "saveButton"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        checkOutcomeTold(asked);
    }

    // Each certificate save through the one-form table's entries.
    void certificateSaves_data() {
        QTest::addColumn<int>("request");
        const QStringList names = CertificateSaveFaults::entryNames();
        for (int i = 0; i < names.size(); ++i)
            if (!names.at(i).startsWith("radar_")) QTest::newRow(qPrintable(names.at(i))) << i;
    }
    void certificateSaves() {
        QFETCH(int, request);
        const CertificateSaveFaults::Entry& e = CertificateSaveFaults::entries().at(request);
        begin();
        {
            Server server;
            for (const auto& [script, answer] : e.otherAnswers)
                server.setJsonText(script, answer.toUtf8());
            openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
            auto* page = e.make();
            nav()->open(page);
            waitLoaded(page);
            CertificateSaveFaults::fill(page, e);
            bool asked = false;
            leaveWhileHeld(server, e.script, page, [page] { ScreenKit::press(page, "saveButton"); }, &asked);
            if (!QTest::currentTestFailed()) checkOutcomeTold(asked);
        }
        end();
    }
};

VELTARO_TEST_MAIN(TestFaultsLeftScreens)
#include "test_faults_left_screens.moc"
