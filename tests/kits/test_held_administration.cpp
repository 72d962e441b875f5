// The administration screens' reads and changes while their answer is held (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldAdministration : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("administration")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldAdministration)
#include "test_held_administration.moc"
