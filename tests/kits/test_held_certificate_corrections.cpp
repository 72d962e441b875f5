// The certificates' corrections: their reads, updates and deletion while the answer is held (rows:
// support/screen_requests.h).
#include "held_requests.h"
#include "test_registry.h"

class TestHeldCertificateCorrections : public HeldRequestsTestBase {
    Q_OBJECT

private Q_SLOTS:
    void request_data() { addRows(QStringLiteral("certificate corrections")); }
    void request() { run(); }
};

VELTARO_TEST_MAIN(TestHeldCertificateCorrections)
#include "test_held_certificate_corrections.moc"
