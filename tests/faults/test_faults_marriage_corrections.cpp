// The marriage correction's update and the act's load against the shared fault table, and left while a request of it
// never answers.
#include "pending_form_world.h"
#include "register_corrections.h"
#include "test_registry.h"

class TestFaultsMarriageCorrections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PendingForms::startProcess(); }
    void cleanup() { CorrectionFaults::cleanup(); }
    void faults_data() { CorrectionFaults::addRows("marriage", true); }
    void faults() { CorrectionFaults::run(); }
};

VELTARO_TEST_MAIN(TestFaultsMarriageCorrections)
#include "test_faults_marriage_corrections.moc"
