// The death correction's update against the shared fault table, and left while a request of it never
// answers.
#include "register_corrections.h"
#include "test_registry.h"

class TestFaultsDeathCorrections : public CorrectionFaults::CorrectionTests {
    Q_OBJECT

public:
    TestFaultsDeathCorrections() : CorrectionTests(QStringLiteral("death"), false) {}
};

VELTARO_TEST_MAIN(TestFaultsDeathCorrections)
#include "test_faults_death_corrections.moc"
