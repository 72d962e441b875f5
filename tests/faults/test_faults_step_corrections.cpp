// The step certificates' corrections and the deletion from a correction, against the shared fault table.
#include "certificate_corrections.h"
#include "test_registry.h"

class TestFaultsStepCorrections : public QObject, CertificateWorld {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void init() { begin(); }
    void cleanup() {
        Api::setTimeoutScale(1.0);
        end();
    }

    void updatesAndDeletion_data() {
        FaultChecks::addRequestRows(CertificateCorrectionFaults::correctionNames(),
                                    {"update_non_divorce", "update_vie_collectif", "delete_acte_divers"});
    }
    void updatesAndDeletion() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        CertificateCorrectionFaults::run(*this, request, fault);
    }
};

VELTARO_TEST_MAIN(TestFaultsStepCorrections)
#include "test_faults_step_corrections.moc"
