// The birth and marriage copies against the shared fault table (see document_faults.h).
#include "document_faults.h"
#include "test_registry.h"

class TestFaultsBirthMarriageDocuments : public DocumentFaults::DocumentTests {
    Q_OBJECT

public:
    TestFaultsBirthMarriageDocuments() : DocumentTests({"apercu_naissance_pdf", "apercu_mariage_pdf"}) {}
};

VELTARO_TEST_MAIN(TestFaultsBirthMarriageDocuments)
#include "test_faults_birth_marriage_documents.moc"
