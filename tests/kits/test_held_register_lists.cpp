// The register lists' reads, deletions and mentions while their answer is held (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldRegisterLists : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("register lists")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldRegisterLists)
#include "test_held_register_lists.moc"
