// From a new birth act to paper, against the trial server: the copy and the extract open as PDFs,
// print into a file and save as document.pdf.
#include "machinery/navigator.h"
#include "screen_test_base.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"

#include <QPdfDocument>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Drives the real new birth page against a trial server process and follows the copy and the
// extract from button click to printed and saved PDF. The test fills the page, queues the handler
// made by printAndSave, then clicks a document button; the handler works inside the preview dialog
// and leaves its findings in an Outcome that the test checks afterwards. The local tables must
// hold the town hall's reference rows before the page opens, which init takes care of.
struct Outcome {
    // Stays false when the dialog is not a preview or loading exceeds the wait, and then nothing
    // is printed or saved.
    bool shown = false;
    QString title;
    QString error;
    int printedPages = 0; // pages printed into the file
    QString savedText;    // the words of the saved file's first page
};

// Returns an empty text when the file cannot be loaded or has no page, so the caller's search for
// a name fails instead of reading a missing page.
QString firstPageText(const QString& path) {
    QPdfDocument pdf;
    if (pdf.load(path) != QPdfDocument::Error::None || pdf.pageCount() < 1) return {};
    return pdf.getAllText(0).text();
}

// Waits for the document, prints it into `printFile`, saves it as `saveFile`, then closes.
Dialogs::Answer printAndSave(Outcome& out, QString printFile, QString saveFile) {
    // The paths are captured by value but `out` by reference, because the handler runs later, when
    // the dialog opens. The Outcome must still exist then.
    return [&out, printFile, saveFile](QDialog* d) {
        auto* p = qobject_cast<DocumentPreview*>(d);
        out.title = d->windowTitle();
        if (p && QTest::qWaitFor([p] { return !p->isLoading(); }, 15000)) {
            out.shown = p->hasDocument();
            out.error = p->errorText();
        }
        if (out.shown) {
            // The print target is set for this one click and cleared at once, so that later
            // printing does not reuse the file.
            DocumentPreview::setTestPrintFile(printFile);
            QTest::mouseClick(d->findChild<QPushButton*>("printButton"), Qt::LeftButton);
            DocumentPreview::setTestPrintFile(QString());
            // Queued before the click, since the click itself opens the file dialog that needs the
            // answer.
            Dialogs::answerNextFile(saveFile);
            QTest::mouseClick(d->findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
            QPdfDocument printed;
            // A file that fails to load leaves the count at 0, which the test's check for at least
            // one page then catches.
            if (printed.load(printFile) == QPdfDocument::Error::None) out.printedPages = printed.pageCount();
            // The saved file is the server's own PDF, its text still readable.
            out.savedText = firstPageText(saveFile);
        }
        // Placed outside the condition so that the dialog is closed after a failed load too.
        QTest::mouseClick(d->findChild<QWidget*>("closeButton"), Qt::LeftButton);
    };
}

} // namespace

class TestBirthDocumentsRoad : public ScreenTestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    // Declared before the server that works in it, so the directory is also destroyed after the
    // process.
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<TrialServerProcess> m_server;

private slots:

    void init() {
        m_env = std::make_unique<TestEnv>();
        m_serverDir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_serverDir->path());
        // The process's own error output becomes the failure message, and init stops here if the
        // server did not start.
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorOutput()));
        Params::resetAll();
        AppConfig::resetForTests();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(m_server->address())));
        // Identifier 1 must agree with the mairie_id of the rows inserted below.
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Mairie de Koudougou")));
        Params::nomMairieEntete = QStringLiteral("Mairie de Koudougou");
        Params::logoMairie = QByteArray("\xfb\xef\xbe\xff\x10", 5);
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);

        // The reference data a login leaves in the local tables.
        Database* db = DatabaseHelper::instance().open();
        db->exec(QStringLiteral("INSERT INTO mairie_config (mairie_id, region, province, departement, commune, "
                                "nom_mairie) VALUES (1, 'Centre-Ouest', 'Boulkiemdé', 'Koudougou', 'Koudougou', "
                                "'Mairie de Koudougou')"));
        // The doubled quote is SQL escaping; the stored text reads "l'Etat".
        db->exec(QStringLiteral("INSERT INTO signataires (mairie_id, nom, fonction) VALUES (1, 'KABORE Awa', "
                                "'Officier de l''Etat Civil Délégué')"));
        db->exec(QStringLiteral("INSERT INTO centres (nom_centre, code_centre, localisation, mairie_id) "
                                "VALUES ('Centre principal', 'C1', 'Koudougou', 1)"));
        // Format 'a5' and 'Modèle 2' produce the title "EXTRAIT A5 - Modèle 2" checked at the end
        // of the test.
        db->exec(QStringLiteral("INSERT INTO extrait_config (id, mairie_id, format_extrait, modele_selectionne, "
                                "afficher_sexe, marge_haut) VALUES (1, 1, 'a5', 'Modèle 2', 1, 20)"));
    }

    void cleanup() {
        DocumentPreview::setTestPrintFile(QString());
        Api::resetNetwork();
        m_server.reset();
        m_serverDir.reset();
        DatabaseHelper::instance().closeForTests();
        AppConfig::resetForTests();
        Params::resetAll();
        m_env.reset();
    }

    void copyAndExtractFromANewAct() {
        QStackedWidget stack;
        Navigator navigator(&stack);
        stack.resize(1000, 800);
        stack.show();
        auto* page = new NouvelleNaissancePage(false);
        navigator.open(page);
        // The fields are filled after the page has finished loading, so its initial load is over
        // when the values are set.
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 10000));
        page->form()->setValue("nom_prenoms", QStringLiteral("OUÉDRAOGO Awa"));
        page->form()->setValue("identifiant_acte", QStringLiteral("0025/2025"));
        page->form()->setValue("lieu_naissance", QStringLiteral("Koudougou"));

        const QString docs = m_env->documents();
        Outcome copy;
        Dialogs::answerNext(printAndSave(copy, docs + "/copie_imprimee.pdf", docs + "/document.pdf"));
        // The click returns once the preview has closed, which is why `copy` can be read on the
        // next line.
        QTest::mouseClick(page->findChild<QWidget*>("copieButton"), Qt::LeftButton);
        QCOMPARE(copy.title, QStringLiteral("Aperçu de la Copie Intégrale"));
        QVERIFY2(copy.shown, qPrintable(copy.error));
        QVERIFY(copy.printedPages >= 1);
        QVERIFY2(copy.savedText.contains(QStringLiteral("OUÉDRAOGO Awa")), qPrintable(copy.savedText));
        QVERIFY(copy.savedText.contains(QStringLiteral("0025/2025")));

        Outcome extract;
        // Both documents are saved under the same name. Without this removal the copy's file,
        // which holds the same person's name, could satisfy the extract's checks.
        QFile::remove(docs + "/document.pdf");
        Dialogs::answerNext(printAndSave(extract, docs + "/extrait_imprime.pdf", docs + "/document.pdf"));
        QTest::mouseClick(page->findChild<QWidget*>("extraitButton"), Qt::LeftButton);
        QCOMPARE(extract.title, QStringLiteral("EXTRAIT A5 - Modèle 2"));
        QVERIFY2(extract.shown, qPrintable(extract.error));
        QVERIFY2(extract.savedText.contains(QStringLiteral("OUÉDRAOGO Awa")), qPrintable(extract.savedText));
        QVERIFY(extract.printedPages >= 1);
        QVERIFY(QFile::exists(docs + "/document.pdf"));
    }
};

VELTARO_TEST_MAIN(TestBirthDocumentsRoad)
#include "test_birth_documents_road.moc"
