// The marriage correction's update and the act's load against the shared fault table, and left while a request of it
// never answers.
#include "register_corrections.h"
#include "test_registry.h"

class TestFaultsMarriageCorrections : public CorrectionFaults::CorrectionTests {
    Q_OBJECT

public:
    TestFaultsMarriageCorrections() : CorrectionTests(QStringLiteral("marriage"), true) {}
};

VELTARO_TEST_MAIN(TestFaultsMarriageCorrections)
#include "test_faults_marriage_corrections.moc"
