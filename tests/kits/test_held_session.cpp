// The sign-in, the password change, the first administrator, the menu and the statistics while their answer is held
// (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldSession : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("session")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldSession)
#include "test_held_session.moc"
