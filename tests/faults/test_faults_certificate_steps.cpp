// The later steps of the step certificates against the shared fault table.
#include "certificate_step_saves.h"
#include "test_registry.h"

// Runs the second and third step saves of three certificates through the same shared runner as the
// booklet's corrections.
class TestFaultsCertificateSteps : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    // The first steps are left out of this list, which starts at each certificate's E2.
    void laterSteps_data() {
        FaultChecks::addRequestRows(CertificateStepFaults::stepSaveNames(),
                                    {"save_non_divorceE2", "save_vie_collectifE2", "save_extrait_livretE2",
                                     "save_extrait_livretE3"});
    }
    void laterSteps() { CertificateStepFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsCertificateSteps)
#include "test_faults_certificate_steps.moc"
