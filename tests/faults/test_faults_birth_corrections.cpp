// The birth correction's update against the shared fault table, and left while a request of it never
// answers.
#include "register_corrections.h"
#include "test_registry.h"

class TestFaultsBirthCorrections : public CorrectionFaults::CorrectionTests {
    Q_OBJECT

public:
    TestFaultsBirthCorrections() : CorrectionTests(QStringLiteral("birth"), false) {}
};

VELTARO_TEST_MAIN(TestFaultsBirthCorrections)
#include "test_faults_birth_corrections.moc"
