// The steps of the correction of a family-booklet extract against the shared fault table.
#include "certificate_step_saves.h"
#include "test_registry.h"

class TestFaultsBookletSteps : public QObject, CertificateWorld {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void init() { begin(); }
    void cleanup() { end(); }

    void stepSaves_data() {
        FaultChecks::addRequestRows(CertificateStepFaults::stepSaveNames(),
                                    {"mod_extrait_livretE1", "mod_extrait_livretE2", "mod_extrait_livretE3"});
    }
    void stepSaves() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        CertificateStepFaults::run(*this, request, fault);
    }
};

VELTARO_TEST_MAIN(TestFaultsBookletSteps)
#include "test_faults_booklet_steps.moc"
