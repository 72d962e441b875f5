// The marriage correction's update and the act's load against the shared fault table, and left while a request of it
// never answers.
#include "register_corrections.h"

class TestFaultsMarriageCorrections : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { PendingForms::startProcess(); }
    void cleanup() { CorrectionFaults::cleanup(); }
    void faults_data() { CorrectionFaults::addRows("marriage", true); }
    void faults() { CorrectionFaults::run(); }
};

QTEST_MAIN(TestFaultsMarriageCorrections)
#include "test_faults_marriage_corrections.moc"
