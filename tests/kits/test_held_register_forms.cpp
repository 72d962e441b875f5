// The register forms' loads, checks, saves and updates while their answer is held (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldRegisterForms : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("register forms")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldRegisterForms)
#include "test_held_register_forms.moc"
