// The later steps of the step certificates against the shared fault table.
#include "certificate_step_saves.h"
#include "test_registry.h"

class TestFaultsCertificateSteps : public QObject, CertificateWorld {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void init() { begin(); }
    void cleanup() { end(); }

    void laterSteps_data() {
        FaultChecks::addRequestRows(CertificateStepFaults::stepSaveNames(),
                                    {"save_non_divorceE2", "save_vie_collectifE2", "save_extrait_livretE2",
                                     "save_extrait_livretE3"});
    }
    void laterSteps() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        CertificateStepFaults::run(*this, request, fault);
    }
};

VELTARO_TEST_MAIN(TestFaultsCertificateSteps)
#include "test_faults_certificate_steps.moc"
