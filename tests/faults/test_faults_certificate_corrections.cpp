// The one-form certificates' corrections against the shared fault table.
#include "certificate_corrections.h"
#include "test_registry.h"

// Runs the updates of four one-form certificates through the shared runner, which does the
// checking for each row.
class TestFaultsCertificateCorrections : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test pairs this with updates() by name, so the two must be renamed together.
    void updates_data() {
        FaultChecks::addRequestRows(CertificateCorrectionFaults::correctionNames(),
                                    {"update_residence", "update_non_inscription", "update_non_remariage",
                                     "update_vie_individuel"});
    }
    void updates() { CertificateCorrectionFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsCertificateCorrections)
#include "test_faults_certificate_corrections.moc"
