// The death correction's update against the shared fault table, and left while a request of it never
// answers.
#include "pending_form_world.h"
#include "register_corrections.h"
#include "test_registry.h"

class TestFaultsDeathCorrections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PendingForms::startProcess(); }
    void cleanup() { CorrectionFaults::cleanup(); }
    void faults_data() { CorrectionFaults::addRows("death", false); }
    void faults() { CorrectionFaults::run(); }
};

VELTARO_TEST_MAIN(TestFaultsDeathCorrections)
#include "test_faults_death_corrections.moc"
