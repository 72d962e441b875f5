// The step certificates' corrections and the deletion from a correction, against the shared fault table.
#include "certificate_corrections.h"
#include "test_registry.h"

class TestFaultsStepCorrections : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void updatesAndDeletion_data() {
        FaultChecks::addRequestRows(CertificateCorrectionFaults::correctionNames(),
                                    {"update_non_divorce", "update_vie_collectif", "delete_acte_divers"});
    }
    void updatesAndDeletion() { CertificateCorrectionFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsStepCorrections)
#include "test_faults_step_corrections.moc"
