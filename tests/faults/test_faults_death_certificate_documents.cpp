// The death copy and the certificates' preview against the shared fault table (see document_faults.h).
#include "document_faults.h"
#include "test_registry.h"

class TestFaultsDeathCertificateDocuments : public DocumentFaults::DocumentTests {
    Q_OBJECT

public:
    TestFaultsDeathCertificateDocuments() : DocumentTests({"apercu_deces_pdf", "apercu_celibat_pdf"}) {}
};

VELTARO_TEST_MAIN(TestFaultsDeathCertificateDocuments)
#include "test_faults_death_certificate_documents.moc"
