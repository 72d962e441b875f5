// The certificates' reads, searches and saves while their answer is held (rows: support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldCertificates : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("certificates")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldCertificates)
#include "test_held_certificates.moc"
