// The centres' creation, edit and deletion against the shared fault table, and left while never answered.
#include "admin_changes.h"
#include "test_registry.h"

class TestFaultsCentreChanges : public AdminChangeFaults::ChangeTests {
    Q_OBJECT

public:
    TestFaultsCentreChanges() : ChangeTests({"create_centre", "update_centre", "delete_centre"}) {}
};

VELTARO_TEST_MAIN(TestFaultsCentreChanges)
#include "test_faults_centre_changes.moc"
