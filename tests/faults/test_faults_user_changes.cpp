// The agents' creation, edit and deletion against the shared fault table, and left while never answered.
#include "admin_changes.h"
#include "test_registry.h"

class TestFaultsUserChanges : public AdminChangeFaults::ChangeTests {
    Q_OBJECT

public:
    TestFaultsUserChanges() : ChangeTests({"create_user", "update_user", "delete_user"}) {}
};

VELTARO_TEST_MAIN(TestFaultsUserChanges)
#include "test_faults_user_changes.moc"
