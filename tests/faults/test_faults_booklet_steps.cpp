// The steps of the correction of a family-booklet extract against the shared fault table.
#include "certificate_step_saves.h"
#include "test_registry.h"

class TestFaultsBookletSteps : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void stepSaves_data() {
        FaultChecks::addRequestRows(CertificateStepFaults::stepSaveNames(),
                                    {"mod_extrait_livretE1", "mod_extrait_livretE2", "mod_extrait_livretE3"});
    }
    void stepSaves() { CertificateStepFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsBookletSteps)
#include "test_faults_booklet_steps.moc"
