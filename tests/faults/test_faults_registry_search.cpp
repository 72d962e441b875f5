// The certificate of non-registration against the shared fault table: its registry search in either mode
// (a search that could not be made stops a user who may not override it), then its save.
#include "certificate_saves.h"
#include "test_registry.h"

class TestFaultsRegistrySearch : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void searchThenSave_data() {
        FaultChecks::addRequestRows(CertificateSaveFaults::entryNames(),
                                    {"radar_deces", "radar_naissance", "save_non_inscription"});
    }
    void searchThenSave() { CertificateSaveFaults::run(*this); }
};

VELTARO_TEST_MAIN(TestFaultsRegistrySearch)
#include "test_faults_registry_search.moc"
