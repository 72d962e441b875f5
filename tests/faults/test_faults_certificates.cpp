// The one-form certificates' saves against the shared fault table.
#include "certificate_saves.h"
#include "test_registry.h"

// Qt Test pairs the two slots by name, so the shared save check runs once for each row the _data
// slot adds.
class TestFaultsCertificates : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void oneFormSaves_data() {
        // The same entry names also serve TestFaultsRegistrySearch, which lists
        // save_non_inscription and the two radar_ entries instead.
        FaultChecks::addRequestRows(CertificateSaveFaults::entryNames(),
                                    {"save_certificat_vie_individuel", "save_certificat_residence",
                                     "save_certificat_celibat", "save_non_remariage"});
    }
    void oneFormSaves() { CertificateSaveFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsCertificates)
#include "test_faults_certificates.moc"
