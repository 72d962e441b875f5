// The first step of each step certificate against the shared fault table: only a whole id_acte above 0 names
// the act the later steps are sent for.
#include "certificate_step_saves.h"
#include "test_registry.h"

class TestFaultsFirstSteps : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void firstSteps_data() {
        FaultChecks::addRequestRows(CertificateStepFaults::stepSaveNames(),
                                    {"save_non_divorceE1", "save_vie_collectifE1", "save_extrait_livretE1"});
    }
    void firstSteps() { CertificateStepFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsFirstSteps)
#include "test_faults_first_steps.moc"
