// The death copy and the certificates' preview against the shared fault table (see document_faults.h).
#include "document_faults.h"
#include "test_registry.h"

class TestFaultsDeathCertificateDocuments : public QObject {
    Q_OBJECT

    static const QList<DocumentFaults::DocumentScreen>& screens() {
        static const QList<DocumentFaults::DocumentScreen> chosen = DocumentFaults::screensNamed({"apercu_deces_pdf", "apercu_celibat_pdf"});
        return chosen;
    }

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }
    void init() {
        DocumentFaults::debugLog().clear();
        qInstallMessageHandler(
            [](QtMsgType, const QMessageLogContext&, const QString& msg) { DocumentFaults::debugLog() << msg; });
    }
    void cleanup() { qInstallMessageHandler(nullptr); }

    void documentAnswers_data() { DocumentFaults::addAnswerRows(screens()); }
    void documentAnswers() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        DocumentFaults::documentAnswers(screens().at(request), fault);
    }

    void closedAndLeftWhileHeld_data() { DocumentFaults::addScreenRows(screens()); }
    void closedAndLeftWhileHeld() {
        QFETCH(int, request);
        DocumentFaults::closedAndLeftWhileHeld(screens().at(request));
    }
};

VELTARO_TEST_MAIN(TestFaultsDeathCertificateDocuments)
#include "test_faults_death_certificate_documents.moc"
