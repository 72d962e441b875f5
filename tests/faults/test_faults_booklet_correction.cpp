// The correction of a family-booklet extract against the shared fault table: the load's read of the wives and
// children, and the screen left while the read or a step's save never answers (the saves' answered cases are
// in test_faults_booklet_steps).
#include "certificate_step_saves.h"
#include "test_registry.h"

namespace {
const QString kDetails = QStringLiteral("get_details_livret.php");
const QString kPreview = QStringLiteral("apercu_livret_pdf.php");

const CertificateStepFaults::StepSave& bookletSave(int step) {
    return CertificateStepFaults::stepSaves().at(
        CertificateStepFaults::stepSaveNames().indexOf(QStringLiteral("mod_extrait_livretE%1").arg(step + 1)));
}
} // namespace

class TestFaultsBookletCorrection : public FaultWorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    // The window against `server`, whose step saves all succeed.
    void openWindow(Server& server) {
        for (const QString& script : bookletSave(0).scripts)
            server.setJson(script, QJsonObject{{"status", "success"}});
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
    }

private Q_SLOTS:
    // No answer of the table carries both lists, and a list never read must not be sent over the stored one:
    // each leaves the load incomplete, said in red, with the head of family from the row still shown and every
    // step, save and document off.
    void detailsLoad_data() { addFaultRows(); }
    void detailsLoad() {
        QFETCH(QString, fault);
        Server server;
        openWindow(server);
        applyFault(server, kDetails, fault);
        auto* page = new ModExtraitLivretPage(CertificateRows::livretRow());
        nav()->open(page);
        waitLoaded(page);
        QVERIFY(!page->isLoadComplete());
        FaultChecks::checkLastNotice(true, {});
        RETURN_IF_FAILED();
        QCOMPARE(Notices::history().size(), 1);
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QCOMPARE(textOf(stepPage(page, 0), "nom_complet"), QString("OUÉDRAOGO Paul"));
        QCOMPARE(rows(page, "epouses")->rowCount(), 0);
        QCOMPARE(rows(page, "enfants")->rowCount(), 0);
        QVERIFY(!button(page, "saveButton")->isEnabled());
        page->_suivant();
        page->_afficherApercuPDF();
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(page->step(), 0);
        for (const QString& script : bookletSave(0).scripts + QStringList{kPreview})
            QCOMPARE(server.count(script), 0);
        QVERIFY(Dialogs::shownTitles().isEmpty());
    }

    // An answer that never comes, the screen left by its back arrow, then the server gone: the load's read
    // stops with its screen, unasked and silently; a step's save asks first and tells its failure on the window.
    void neverAnswers_data() {
        QTest::addColumn<int>("step"); // the step whose save is held; -1 for the load's read
        QTest::newRow(qPrintable(kDetails)) << -1;
        for (int step = 0; step < 3; ++step)
            QTest::newRow(qPrintable(bookletSave(step).name)) << step;
    }
    void neverAnswers() {
        QFETCH(int, step);
        Server server;
        server.setJson(kDetails, CertificateRows::livretDetails());
        openWindow(server);
        bool asked = false;
        if (step < 0) {
            // The read leaves with the screen's construction: held before it.
            server.hold(kDetails);
            auto* page = new ModExtraitLivretPage(CertificateRows::livretRow());
            leaveWhileHeld(
                server, kDetails, page, [this, page] { nav()->open(page); }, &asked);
            RETURN_IF_FAILED();
            QVERIFY(!asked);
            QVERIFY(Notices::history().isEmpty());
            return;
        }
        auto* page = new ModExtraitLivretPage(CertificateRows::livretRow());
        nav()->open(page);
        waitLoaded(page);
        QVERIFY(page->isLoadComplete());
        for (int i = 0; i < step; ++i) {
            press(page, "saveButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), i + 1, 20000);
        }
        leaveWhileHeld(
            server, bookletSave(step).scripts.at(step), page, [page] { press(page, "saveButton"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QVERIFY(FaultChecks::isRed(Notices::last().color));
    }
};

VELTARO_TEST_MAIN(TestFaultsBookletCorrection)
#include "test_faults_booklet_correction.moc"
