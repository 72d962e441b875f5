// The document preview: what it asks the server, what it shows, printing and saving.
#include "fake_server.h"
#include "services/app_config.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "waits.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/notices.h"

#include <QBuffer>
#include <QDir>
#include <QLabel>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPdfWriter>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

// Returns the bytes of an A4 PDF with one numbered line of text on each page. initTestCase calls
// it with 2, and the tests later look for that page count on screen and in the printed file.
QByteArray makePdf(int pages) {
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QPdfWriter writer(&buffer);
    writer.setPageSize(QPageSize(QPageSize::A4));
    QPainter painter(&writer);
    for (int i = 0; i < pages; ++i) {
        // The writer already has its first page once the painter starts on it, so a new page is
        // asked for only between pages: two pages take one newPage call.
        if (i > 0) writer.newPage();
        painter.drawText(200, 400, QStringLiteral("Extrait d'acte de naissance, page %1").arg(i + 1));
    }
    // Ending the painter is what makes the writer finish the PDF. The buffer has to be read after
    // that: the painter's own destructor would run only once the return value had been copied, too
    // late for the closing part of the file.
    painter.end();
    return buffer.data();
}

FakeAnswer pdfAnswer(const QByteArray& pdf) {
    return FakeAnswer{200, pdf, "application/pdf"};
}

// The logo value holds "+", "/" and "=", and the town name an accent, because form encoding must
// escape all of these: a bare "+" would be read back as a space. There is no act number among the
// fields, which is why savesAsTheNameChosen expects the plain name copie_naissance.pdf.
const Fields kBody{{"mairie_nom", "Mairie de Pô"}, {"logo_base64", "ab+c/d=="}, {"nom_prenoms", "KABORE Awa"}};

// The request shared by the tests. testAnswer is the one setting they vary; debugLabel is the
// prefix unreadableAnswerSaysSoInRed expects in the debug log when that setting is on.
// proposedNameSaysTheDocument replaces the script and the body before it builds its preview.
DocumentRequest request(bool testAnswer) {
    DocumentRequest r;
    r.title = QStringLiteral("Aperçu de la Copie Intégrale");
    r.color = QColor(0x1B, 0x5E, 0x20);
    r.script = QStringLiteral("apercu_naissance_pdf.php");
    r.body = DocumentRequest::fixed(kBody);
    r.testAnswer = testAnswer;
    r.debugLabel = QStringLiteral("🚨 ERREUR SERVEUR : ");
    return r;
}

// Rendering a PDF under the sanitizers on a loaded machine is slow: the bound only means "it never ended".
bool waitLoaded(DocumentPreview& p) {
    // Runs the event loop until loading ends and returns false if it has not after a minute, so
    // callers wrap it in QVERIFY. It returns true at once when nothing is loading: call it after
    // reload() or setOrientation(), not before.
    return QTest::qWaitFor([&] { return !p.isLoading(); }, 60000);
}

} // namespace

// Each test tells the fake server what to answer, builds a preview, starts it with reload() and
// waits, then looks at the widgets by object name and at what the server recorded. Dialog answers
// are queued before the click that opens the dialog, since the click does not return until the
// dialog is done. Environment and server are new for every test and every data row; only the PDF
// is shared.
class TestDocumentPreview : public TestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<FakeServer> m_server;
    // Made once and only read afterwards, so tests can compare the shown and saved bytes with it
    // exactly.
    QByteArray m_pdf;

private slots:
    // Overriding the base class's version keeps Qt Test from running that one by itself, hence the
    // explicit call before the PDF is made.
    void initTestCase() override {
        TestBase::initTestCase();
        m_pdf = makePdf(2);
    }

    // Qt Test runs this before each test and each data row. The environment comes first, then the
    // server, whose address must be saved before a preview sends its request. Dialog answers and
    // the print file are static state, so they are cleared here or they would leak from one test
    // into the next.
    void init() {
        m_env = std::make_unique<TestEnv>();
        m_server = std::make_unique<FakeServer>();
        // saveIP is a coroutine: without the wait, a preview could start before the address of
        // this test's server is in place.
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(m_server->address())));
        Dialogs::clearTestState();
        // A dialog with no queued answer is rejected instead of waiting for a person. The tests
        // that cancel the file picker rely on this: they simply queue nothing.
        Dialogs::setRejectUnanswered(true);
        DocumentPreview::setTestPrintFile(QString());
    }

    // Runs after a failed test too, so a print file set by a test that stopped halfway is cleared
    // as well. The network is reset while the server still exists, and the environment goes last,
    // after everything set up on top of it.
    void cleanup() {
        DocumentPreview::setTestPrintFile(QString());
        Api::resetNetwork();
        m_server.reset();
        AppConfig::resetForTests();
        m_env.reset();
    }

    void pdfAnswerIsShown() {
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));

        QVERIFY(preview.hasDocument());
        QCOMPARE(preview.errorText(), QString());
        QCOMPARE(preview.documentBytes(), m_pdf);
        auto* view = preview.findChild<QPdfView*>("pdfView");
        // The null check comes first, so a missing view fails the test here instead of crashing
        // it.
        QVERIFY(view && view->isVisible());
        QCOMPARE(view->document()->pageCount(), 2);
        QVERIFY(!preview.findChild<QLabel*>("previewError")->isVisible());
        QVERIFY(preview.findChild<QPushButton*>("saveAsButton")->isEnabled());
        QCOMPARE(preview.findChild<QLabel*>("appBarTitle")->text(), QStringLiteral("Aperçu de la Copie Intégrale"));

        // One form-encoded POST with the body in its order, "+" intact.
        QCOMPARE(m_server->count("apercu_naissance_pdf.php"), 1);
        const RecordedRequest req = m_server->last("apercu_naissance_pdf.php");
        QCOMPARE(req.method, QStringLiteral("POST"));
        // Only the start is compared, which leaves room for a parameter such as a charset after
        // the type.
        QVERIFY(req.contentType.startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(req.fields, kBody);
    }

    // Each row gives an answer that cannot be shown as a PDF and the exact text expected in its
    // place. The HTTP status appears only when the body has no readable text and the status is not
    // 200: the empty body with 500 ends in "(HTTP 500)", the empty one with 200 does not, and the
    // 404 with a readable sentence shows the sentence alone.
    void unreadableAnswerSaysSoInRed_data() {
        QTest::addColumn<bool>("testAnswer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("shown");

        QTest::newRow("text, test on") << true << 200 << QByteArray("Erreur SQL : table absente\nsuite")
                                       << QByteArray("text/plain") << "❌ Erreur : Erreur SQL : table absente";
        // The content type says PDF, but the body starts with a newline instead of %PDF, so it is
        // handled as text. The empty first line is skipped and the next one is shown.
        QTest::newRow("blank line before %PDF, test on")
            << true << 200 << QByteArray("\n%PDF-1.4 reste") << QByteArray("application/pdf")
            << "❌ Erreur : %PDF-1.4 reste";
        // Tags are dropped, the line left empty by the first <br /> is skipped and the two spaces
        // after "Fatal error:" become one.
        QTest::newRow("PHP error page, test off")
            << false << 500
            << QByteArray("<br />\n<b>Fatal error</b>:  Uncaught Error in <b>/srv/a.php</b> on line <b>3</b><br />")
            << QByteArray("text/html; charset=UTF-8")
            << "❌ Erreur : Fatal error: Uncaught Error in /srv/a.php on line 3";
        QTest::newRow("empty body, test off") << false << 500 << QByteArray() << QByteArray("text/html")
                                              << "❌ Erreur : réponse vide du serveur (HTTP 500)";
        QTest::newRow("empty body, test on")
            << true << 200 << QByteArray() << QByteArray("application/pdf") << "❌ Erreur : réponse vide du serveur";
        // This body does start with %PDF, so it gets past that test and fails only when the
        // document is loaded; the message then speaks of the PDF and not of the server's text.
        QTest::newRow("broken PDF, test on") << true << 200 << QByteArray("%PDF-1.4\nrien d'autre")
                                             << QByteArray("application/pdf") << "❌ Erreur : document PDF illisible";
        // The message member is taken out of the JSON and shown as sent, tags included, unlike the
        // HTML page above whose tags are removed.
        QTest::newRow("JSON, test off") << false << 200
                                        << QByteArray(R"({"status":"error","message":"<b>Acte</b> absent"})")
                                        << QByteArray("application/json") << "❌ Erreur : <b>Acte</b> absent";
        QTest::newRow("control bytes, test on")
            << true << 200 << QByteArray("\x01\x02\x1b[31m\x7f", 7) << QByteArray("text/plain")
            << "❌ Erreur : document illisible (text/plain, 7 octets)";
        // The length is given because the data ends in two zero bytes: without it QByteArray would
        // stop at the first one and hold 8 bytes, not the 10 the message must state.
        QTest::newRow("an image, test off")
            << false << 500 << QByteArray("\x89PNG\r\n\x1a\n\0\0", 10) << QByteArray("image/png")
            << "❌ Erreur : document illisible (image/png, 10 octets, HTTP 500)";
        // The two invisible characters switch the reading direction and would make the sentence
        // display backwards, so they must be gone from the text shown.
        QTest::newRow("direction override, test off")
            << false << 404 << QString("Acte \u202Eabsent\u202C du registre").toUtf8() << QByteArray("text/plain")
            << "❌ Erreur : Acte absent du registre";
        // With no message to take out, the JSON itself is shown as plain text.
        QTest::newRow("JSON without message, test off")
            << false << 200 << QByteArray(R"({"status":"error"})") << QByteArray("application/json")
            << R"(❌ Erreur : {"status":"error"})";
    }

    // ignoreMessage is also a check: Qt Test fails the test if the announced message never comes.
    // Rows with the test on must therefore log the whole body, even an empty one, though the label
    // shows only one line of it. The broken PDF is left out because it starts with %PDF.
    void unreadableAnswerSaysSoInRed() {
        QFETCH(bool, testAnswer);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, shown);
        m_server->setAnswer("apercu_naissance_pdf.php", FakeAnswer{status, body, contentType});
        // Only the screens with the test write the server's text to the debug log.
        if (testAnswer && !body.startsWith("%PDF"))
            QTest::ignoreMessage(QtDebugMsg,
                                 qPrintable(QStringLiteral("🚨 ERREUR SERVEUR : ") + QString::fromUtf8(body)));

        DocumentPreview preview(request(testAnswer));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));

        QVERIFY(!preview.hasDocument());
        QCOMPARE(preview.errorText(), shown);
        auto* label = preview.findChild<QLabel*>("previewError");
        QVERIFY(label->isVisible());
        // Plain text keeps Qt from reading server text as markup; the JSON row, whose message
        // holds <b> tags, would otherwise lose them on screen.
        QCOMPARE(label->textFormat(), Qt::PlainText);
        QVERIFY(label->styleSheet().contains(QStringLiteral("#d32f2f")));
        QVERIFY(!preview.findChild<QPdfView*>("pdfView")->isVisible());
        QVERIFY(!preview.findChild<QPushButton*>("saveAsButton")->isEnabled());
        QVERIFY(!preview.findChild<QPushButton*>("printButton")->isEnabled());
    }

    // The reason for the failure comes from the network layer and can differ between systems, so
    // the test asks only for the usual prefix and for something after it.
    void unreachableServerSaysSo() {
        Api::resetNetwork();
        m_server->stop();
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        QVERIFY(preview.errorText().startsWith(QStringLiteral("❌ Erreur : ")));
        QVERIFY(preview.errorText().size() > QStringLiteral("❌ Erreur : ").size());
    }

    void orientationChangeAsksAgain() {
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));

        QTest::mouseClick(preview.findChild<QPushButton*>("landscapeButton"), Qt::LeftButton);
        // Waiting for the second request to reach the server proves that the click sent one;
        // waitLoaded alone would also succeed if nothing had started.
        QVERIFY(m_server->waitForRequest("apercu_naissance_pdf.php", 2));
        QVERIFY(waitLoaded(preview));
        QCOMPARE(preview.orientation(), QPageLayout::Landscape);
        QVERIFY(preview.hasDocument());
        // The same body each time.
        const QList<RecordedRequest> sent = m_server->requests("apercu_naissance_pdf.php");
        QCOMPARE(sent.at(1).fields, sent.at(0).fields);

        // Choosing the orientation already in force asks nothing (a request is counted as it starts).
        QTest::mouseClick(preview.findChild<QPushButton*>("landscapeButton"), Qt::LeftButton);
        QCOMPARE(preview.requestCount(), 2);
        QVERIFY(!preview.isLoading());
        QCOMPARE(m_server->count("apercu_naissance_pdf.php"), 2);
        // A second click on a checked button could uncheck it; here the pair must still show
        // landscape as the choice in force.
        QVERIFY(preview.findChild<QPushButton*>("landscapeButton")->isChecked());
        QVERIFY(!preview.findChild<QPushButton*>("portraitButton")->isChecked());
    }

    void supersededAnswerIsIgnored() {
        // The first answer is slow and unreadable, the one asked after the switch is the PDF.
        FakeAnswer slow{200, "Erreur lente", "text/plain", 600};
        // Answers are handed out in the order requests arrive. The wait for request 1 below makes
        // sure the slow answer goes to the first request before the switch sends the second.
        m_server->setSequence("apercu_naissance_pdf.php", {slow, pdfAnswer(m_pdf)});
        DocumentPreview preview(request(false));
        preview.show();
        preview.reload();
        QVERIFY(m_server->waitForRequest("apercu_naissance_pdf.php", 1));
        preview.setOrientation(QPageLayout::Landscape);
        // This waits for the document and not for the end of loading, then lets the late answer
        // come in and checks again: neither the document nor the empty error text may change.
        QVERIFY(QTest::qWaitFor([&] { return preview.hasDocument(); }, 20000));
        QVERIFY(waitForNetworkIdle()); // the slow answer arrives meanwhile
        QVERIFY(preview.hasDocument());
        QCOMPARE(preview.errorText(), QString());
    }

    void printsIntoAPdfFile() {
        const QString out = m_env->documents() + "/imprime.pdf";
        // With a print file set, the button is offered even on a machine without a printer. It is
        // set before the preview is built, because printIsOfferedOnlyWhereThereIsAPrinter finds
        // the button already hidden right after construction.
        DocumentPreview::setTestPrintFile(out);
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        auto* print = preview.findChild<QPushButton*>("printButton");
        QVERIFY(print->isVisible() && print->isEnabled());

        preview.setOrientation(QPageLayout::Landscape);
        QVERIFY(waitLoaded(preview));
        QTest::mouseClick(print, Qt::LeftButton);

        QPdfDocument printed;
        QCOMPARE(printed.load(out), QPdfDocument::Error::None);
        QCOMPARE(printed.pageCount(), 2);
        QCOMPARE(printed.metaData(QPdfDocument::MetaDataField::Title).toString(), QStringLiteral("Document"));
        const QSizeF page = printed.pagePointSize(0);
        QVERIFY2(page.width() > page.height(), "landscape paper");
        // Landscape A4 is as wide as portrait A4 is high, about 842 points; the margin of 2 allows
        // for rounding. The server sends the same portrait PDF both times, so the landscape paper
        // comes from the preview's orientation.
        QVERIFY(qAbs(page.width() - QPageSize(QPageSize::A4).sizePoints().height()) < 2);
    }

    void printIsOfferedOnlyWhereThereIsAPrinter() {
        if (!QPrinterInfo::availablePrinters().isEmpty()) QSKIP("this machine has a printer");
        DocumentPreview preview(request(true));
        // isHidden, not !isVisible: the preview is never shown here, so isVisible would be false
        // for every child and prove nothing.
        QVERIFY(preview.findChild<QPushButton*>("printButton")->isHidden());
    }

    void savesAsTheNameChosen() {
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        const QString target = m_env->documents() + "/document.pdf";
        Dialogs::answerNextFile(target);
        QTest::mouseClick(preview.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        QFile saved(target);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        QCOMPARE(saved.readAll(), m_pdf);
        QCOMPARE(Dialogs::shownTitles().last(), QStringLiteral("Enregistrer sous…"));
        // No act number was sent: the name says what the document is.
        QCOMPARE(Dialogs::proposedFiles(), QStringList{m_env->documents() + "/copie_naissance.pdf"});

        // Cancelling the file picker writes nothing.
        QFile::remove(target);
        // No answer is queued this time, so the picker is rejected. The file from the first save
        // was removed just before, so finding it again would mean that cancelling wrote it.
        QTest::mouseClick(preview.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        QVERIFY(!QFile::exists(target));
    }

    // A name typed without ".pdf" is completed, so that the file opens in a PDF reader; a file already under the
    // completed name is replaced only when the agent says so.
    void savedNameEndsInPdf_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QString>("replace"); // the answer to the question on a file already there; "" none
        QTest::addColumn<bool>("written");
        QTest::newRow("no suffix") << "acte_kabore"
                                   << "acte_kabore.pdf"
                                   << "" << true;
        QTest::newRow(".pdf") << "acte_kabore.pdf"
                              << "acte_kabore.pdf"
                              << "" << true;
        // The suffix is recognised whatever its case; otherwise this would be saved as
        // ACTE_KABORE.PDF.pdf.
        QTest::newRow(".PDF") << "ACTE_KABORE.PDF"
                              << "ACTE_KABORE.PDF"
                              << "" << true;
        // What follows the last dot, "2025", is part of the name: .pdf is added after it and does
        // not replace it.
        QTest::newRow("dots in the name") << "acte 12.05.2025"
                                          << "acte 12.05.2025.pdf"
                                          << "" << true;
        QTest::newRow("completed name there, replaced") << "acte_kabore"
                                                        << "acte_kabore.pdf"
                                                        << "REMPLACER" << true;
        // "ANNULER" goes back to the picker, which the agent closes.
        QTest::newRow("completed name there, kept") << "acte_kabore"
                                                    << "acte_kabore.pdf"
                                                    << "ANNULER" << false;
    }
    // When the row has an answer for the question, a file holding "earlier" is first put under the
    // completed name. What that file contains afterwards tells whether it was replaced or kept.
    void savedNameEndsInPdf() {
        QFETCH(QString, typed);
        QFETCH(QString, saved);
        QFETCH(QString, replace);
        QFETCH(bool, written);
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        const QString target = m_env->documents() + "/" + saved;
        if (!replace.isEmpty()) {
            QFile earlier(target);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("earlier");
            earlier.close();
            Dialogs::answerNextWithButton(replace);
        }
        Dialogs::answerNextFile(m_env->documents() + "/" + typed);
        QTest::mouseClick(preview.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        // No answer may be left over: a button still queued would mean the question about the
        // existing file was never asked.
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        // The folder is new for each row, so exactly one file also proves that nothing was written
        // under the name without its suffix.
        QCOMPARE(QDir(m_env->documents()).entryList(QDir::Files), QStringList{saved});
        QFile file(target);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), written ? m_pdf : QByteArray("earlier"));
        if (written) QCOMPARE(Notices::last().text, "✅ Document enregistré : " + target);
    }

    // "ANNULER" on the question about a file already there goes back to the picker, on the name typed, and the
    // document is saved under the name chosen then; the earlier file stays as it was.
    void annulerGoesBackToThePicker() {
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        DocumentPreview preview(request(true));
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        const QString docs = m_env->documents();
        QFile earlier(docs + "/acte_kabore.pdf");
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.write("earlier");
        // Closing writes the content to disk before the save looks at the file, and lets the same
        // QFile be opened again for reading at the end.
        earlier.close();
        Dialogs::answerNextFile(docs + "/acte_kabore");
        Dialogs::answerNextWithButton("ANNULER");
        Dialogs::answerNextFile(docs + "/acte_kabore_bis");
        QTest::mouseClick(preview.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        // Three dialogs, all with the same title: the picker, the question, the picker again. Only
        // the two pickers propose a file, and the second proposes the typed name with .pdf already
        // added.
        QCOMPARE(Dialogs::shownTitles(), QStringList(3, QStringLiteral("Enregistrer sous…")));
        QCOMPARE(Dialogs::proposedFiles(), (QStringList{docs + "/copie_naissance.pdf", docs + "/acte_kabore.pdf"}));
        QCOMPARE(QDir(docs).entryList(QDir::Files), (QStringList{"acte_kabore.pdf", "acte_kabore_bis.pdf"}));
        QVERIFY(earlier.open(QIODevice::ReadOnly));
        QCOMPARE(earlier.readAll(), QByteArray("earlier"));
        QCOMPARE(Notices::last().text, "✅ Document enregistré : " + docs + "/acte_kabore_bis.pdf");
    }

    // The name proposed says the document's kind and its act's number, as sent.
    void proposedNameSaysTheDocument_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("birth copy") << "apercu_naissance_pdf.php"
                                    << "0012/2024"
                                    << "copie_naissance_0012-2024.pdf";
        QTest::newRow("marriage extract A5") << "modele3_mariage_A5.php"
                                             << "7/2025"
                                             << "extrait_mariage_7-2025.pdf";
        QTest::newRow("birth extract") << "modele1.php"
                                       << "15"
                                       << "extrait_naissance_15.pdf";
        QTest::newRow("celibacy") << "apercu_celibat_pdf.php"
                                  << "C-8/2025"
                                  << "certificat_celibat_C-8-2025.pdf";
        QTest::newRow("booklet") << "apercu_livret_pdf.php"
                                 << "3/2025"
                                 << "extrait_livret_famille_3-2025.pdf";
        // The leading dots and slashes disappear and the space becomes a hyphen, so the proposed
        // file stays in the documents folder.
        QTest::newRow("a number that would climb folders") << "apercu_deces_pdf.php"
                                                           << "../../x y"
                                                           << "copie_deces_x-y.pdf";
    }
    void proposedNameSaysTheDocument() {
        QFETCH(QString, script);
        QFETCH(QString, number);
        QFETCH(QString, proposed);
        // The celibacy and booklet scripts carry their number under another field name than the
        // acts do, and the proposal must find it under either.
        const QString key = script.startsWith("apercu_celibat") || script.startsWith("apercu_livret")
                                ? "numero_identifiant"
                                : "identifiant_acte";
        m_server->setAnswer(script, pdfAnswer(m_pdf));
        DocumentRequest r = request(false);
        r.script = script;
        r.body = DocumentRequest::fixed(Fields{{"nom_prenoms", "KABORE Awa"}, {key, number}});
        DocumentPreview preview(r);
        preview.show();
        preview.reload();
        QVERIFY(waitLoaded(preview));
        // The picker has no queued answer and is rejected, but the name it proposed is recorded
        // all the same, and that is all this test needs.
        QTest::mouseClick(preview.findChild<QPushButton*>("saveAsButton"), Qt::LeftButton);
        QCOMPARE(Dialogs::proposedFiles(), QStringList{m_env->documents() + "/" + proposed});
    }

    void opensModallyOverTheWindowAndCloses() {
        m_server->setAnswer("apercu_naissance_pdf.php", pdfAnswer(m_pdf));
        QWidget window;
        window.resize(900, 700);
        window.show();
        bool shown = false;
        QSize size;
        // The callback runs while open() is still waiting on the dialog, so it only stores what it
        // sees and the checks follow once open() has returned. A QVERIFY inside would leave just
        // the lambda, before the click that closes the dialog.
        Dialogs::answerNext([&](QDialog* d) {
            auto* p = qobject_cast<DocumentPreview*>(d);
            shown = p && waitLoaded(*p) && p->hasDocument();
            size = d->size();
            QTest::mouseClick(d->findChild<QWidget*>("closeButton"), Qt::LeftButton);
        });
        DocumentPreview::open(&window, request(true));
        QVERIFY(shown);
        QCOMPARE(size, window.size());
        QCOMPARE(Dialogs::shownTitles().value(0), QStringLiteral("Aperçu de la Copie Intégrale"));
        // The preview must be destroyed on closing, not just hidden, or each one opened would stay
        // in the window's children.
        QVERIFY(window.findChildren<DocumentPreview*>().isEmpty());
    }

    void closedBeforeTheAnswerArrives() {
        FakeAnswer slow = pdfAnswer(m_pdf);
        slow.delayMs = 300;
        m_server->setAnswer("apercu_naissance_pdf.php", slow);
        {
            DocumentPreview preview(request(true));
            preview.reload();
            // The request has to reach the server before the block ends and destroys the preview;
            // the 300 ms delay then makes the answer arrive after that.
            QVERIFY(m_server->waitForRequest("apercu_naissance_pdf.php", 1));
        }
        QVERIFY(waitForNetworkIdle()); // the answer finds the preview gone
    }
};

VELTARO_TEST_MAIN(TestDocumentPreview)
#include "test_document_preview.moc"
