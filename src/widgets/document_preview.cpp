/*
 * Fetches a PDF from the server, shows it in a modal dialog and lets the agent print or save it.
 * reload() sends the request and passes the answer to showDocument() or showError(); after a load,
 * checkLoadStatus() decides whether the bytes count as a document. Printing and saving both depend
 * on m_hasDocument, while m_awaitingLoad lets one load be concluded only once. Building the dialog
 * sends nothing: the caller must start reload() itself, as open() does just before running the
 * dialog.
 */
#include "widgets/document_preview.h"

#include "machinery/pending.h"
#include "machinery/screen.h"
#include "services/document_names.h"
#include "services/json_read.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QBuffer>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// While this is not empty, print() writes to that path without a dialog, and canPrint() answers
// true even on a machine with no printer.
QString g_testPrintFile;

// Pages are rasterised for the printer at this resolution at most.
constexpr int kPrintDpi = 300;
// Counted in QChar units, before the "…" that marks a cut: a message of 450 is shown as 300 plus
// that mark.
constexpr int kMaxErrorLength = 300;

// Asked once, when the dialog is built, so a printer added or a test path set afterwards does not
// bring the button back.
bool canPrint() {
    return !g_testPrintFile.isEmpty() || !QPrinterInfo::availablePrinters().isEmpty();
}

// Control bytes, or bytes that are mostly no UTF-8, would show as nothing the agent can read. A page in another
// charset that it does not name keeps its few accents as replacement marks and stays readable.
bool readable(const QString& text) {
    // Tab, line feed and carriage return are ordinary in text; the other codes below 0x20, and
    // 0x7F to 0x9F, condemn the whole text even if they occur once.
    const bool control = std::any_of(text.cbegin(), text.cend(), [](QChar c) {
        const char16_t u = c.unicode();
        return (u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || (u >= 0x7F && u < 0xA0);
    });
    // Up to a quarter of the text may be replacement marks: 10 in 40 characters pass (40 <= 40),
    // 11 do not (44 > 40). An empty text passes, so callers handle emptiness themselves.
    return !control && text.count(QChar::ReplacementCharacter) * 4 <= text.size();
}

// What can be said of an answer that is no text: its type, its size and its HTTP status.
QString unreadableSummary(const HttpResult& r) {
    // The type is also the server's text, so it is cut at the first semicolon and left out if
    // unreadable. For 512 bytes of application/zip with status 500 the result is "document
    // illisible (application/zip, 512 octets, HTTP 500)".
    QStringList parts;
    const QString type = r.contentType.section(u';', 0, 0).trimmed();
    if (!type.isEmpty() && readable(type)) parts << type;
    parts << QStringLiteral("%1 octets").arg(QLocale().toString(qlonglong(r.body.size())));
    if (r.status != 200) parts << QStringLiteral("HTTP %1").arg(r.status);
    return QStringLiteral("document illisible (") + parts.join(QStringLiteral(", ")) + u')';
}
} // namespace

DocumentPreview::DocumentPreview(DocumentRequest request, QWidget* parent)
    : QDialog(parent), m_request(std::move(request)) {
    setObjectName(QStringLiteral("documentPreview"));
    setWindowTitle(m_request.title);
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setModal(true);
    if (parent) setGeometry(parent->window()->geometry());
    // The preview is no screen of the navigator: it sends through one of its own, which goes with it.
    m_sender = new ScreenBase(this);
    // A child widget would otherwise appear on top of the dialog when the dialog is shown.
    m_sender->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The shared title bar, its back arrow replaced by a control that closes this dialog.
    AppBar appBar = makeAppBar(this, m_request.title, m_request.color, false);
    auto* close = new QToolButton(appBar.bar);
    close->setObjectName(QStringLiteral("closeButton"));
    close->setText(QStringLiteral("✕"));
    close->setToolTip(QStringLiteral("Fermer"));
    connect(close, &QToolButton::clicked, this, &QDialog::reject);
    if (auto* row = qobject_cast<QHBoxLayout*>(appBar.bar->layout())) row->insertWidget(0, close);
    layout->addWidget(appBar.bar);

    // The loading page must be added first, because showLoading() selects it by index 0; the view
    // and the error label are selected by pointer.
    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("previewPages"));

    auto* loadingPage = new QWidget(m_pages);
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    loadingLayout->addStretch();
    m_progress = FormKit::loadingIndicator(loadingPage);
    m_progress->setObjectName(QStringLiteral("previewProgress"));
    m_progress->setMaximumWidth(320);
    loadingLayout->addWidget(m_progress, 0, Qt::AlignHCenter);
    auto* loadingText = new QLabel(QStringLiteral("Chargement du document…"), loadingPage);
    loadingText->setObjectName(QStringLiteral("previewLoadingText"));
    loadingText->setTextFormat(Qt::PlainText);
    loadingLayout->addWidget(loadingText, 0, Qt::AlignHCenter);
    loadingLayout->addStretch();
    m_pages->addWidget(loadingPage);

    m_document = new QPdfDocument(this);
    m_view = new QPdfView(m_pages);
    m_view->setObjectName(QStringLiteral("pdfView"));
    m_view->setPageMode(QPdfView::PageMode::MultiPage);
    m_view->setZoomMode(QPdfView::ZoomMode::FitToWidth);
    m_view->setDocument(m_document);
    m_pages->addWidget(m_view);

    m_error = new QLabel(m_pages);
    m_error->setObjectName(QStringLiteral("previewError"));
    // The label shows words that come from the server: as plain text, any markup in them is
    // displayed and not interpreted.
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setAlignment(Qt::AlignCenter);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setStyleSheet(
        QStringLiteral("color:%1;font-weight:bold;font-size:15px;padding:24px;").arg(Theme::error.name()));
    m_pages->addWidget(m_error);
    layout->addWidget(m_pages, 1);

    auto* actions = new QWidget(this);
    actions->setObjectName(QStringLiteral("previewActions"));
    auto* actionRow = new QHBoxLayout(actions);
    actionRow->setContentsMargins(12, 8, 12, 8);
    m_printButton = new QPushButton(QStringLiteral("Imprimer"), actions);
    m_printButton->setObjectName(QStringLiteral("printButton"));
    m_saveButton = new QPushButton(QStringLiteral("Enregistrer sous…"), actions);
    m_saveButton->setObjectName(QStringLiteral("saveAsButton"));
    m_portraitButton = new QPushButton(QStringLiteral("Portrait"), actions);
    m_portraitButton->setObjectName(QStringLiteral("portraitButton"));
    m_portraitButton->setCheckable(true);
    m_portraitButton->setChecked(true);
    m_landscapeButton = new QPushButton(QStringLiteral("Paysage"), actions);
    m_landscapeButton->setObjectName(QStringLiteral("landscapeButton"));
    m_landscapeButton->setCheckable(true);
    actionRow->addStretch();
    actionRow->addWidget(m_printButton);
    actionRow->addWidget(m_saveButton);
    actionRow->addSpacing(24);
    actionRow->addWidget(m_portraitButton);
    actionRow->addWidget(m_landscapeButton);
    actionRow->addStretch();
    layout->addWidget(actions);
    m_printButton->setVisible(canPrint());

    connect(m_printButton, &QPushButton::clicked, this, &DocumentPreview::print);
    connect(m_saveButton, &QPushButton::clicked, this, &DocumentPreview::saveAs);
    connect(m_portraitButton, &QPushButton::clicked, this, [this] { setOrientation(QPageLayout::Portrait); });
    connect(m_landscapeButton, &QPushButton::clicked, this, [this] { setOrientation(QPageLayout::Landscape); });
    connect(m_document, &QPdfDocument::statusChanged, this, &DocumentPreview::checkLoadStatus);

    // Must come after the pages and buttons exist, since it switches the stack and updateActions()
    // reads both button pointers.
    showLoading();
}

DocumentPreview::~DocumentPreview() {
    // The document reads from the buffer: close it first.
    m_document->close();
}

void DocumentPreview::open(QWidget* parent, DocumentRequest request) {
    // On the heap and guarded: the window that owns it may go while it is open.
    QPointer<DocumentPreview> preview = new DocumentPreview(std::move(request), parent ? parent->window() : nullptr);
    // While it is open its screen is not closed under it (a close after a success waits for it).
    const Pending::PreviewMark mark(parent);
    // The coroutine runs up to its first wait and returns here; the answer is then handled by the
    // event loop that the dialog runs.
    preview->reload();
    Dialogs::exec(preview);
    // If the parent's window was destroyed meanwhile, the dialog went with it and the guarded
    // pointer is null, which makes this delete do nothing.
    delete preview.data();
}

// The order matters: print() takes the first entry as its initial paper size.
QList<QPageSize> DocumentPreview::pageFormats() {
    return {QPageSize(QPageSize::A4), QPageSize(QPageSize::Letter)};
}

void DocumentPreview::setTestPrintFile(const QString& path) {
    g_testPrintFile = path;
}

QString DocumentPreview::errorText() const {
    // The visible page decides, so the text of an earlier error is not returned while a new
    // request is loading.
    return m_pages->currentWidget() == m_error ? m_error->text() : QString();
}

void DocumentPreview::setOrientation(QPageLayout::Orientation orientation) {
    // A checkable button toggles itself when clicked. Setting both before the early return keeps
    // the current orientation's button checked when the agent clicks it again.
    m_portraitButton->setChecked(orientation == QPageLayout::Portrait);
    m_landscapeButton->setChecked(orientation == QPageLayout::Landscape);
    if (orientation == m_orientation) return;
    m_orientation = orientation;
    reload();
}

QCoro::Task<void> DocumentPreview::reload() {
    // Counts requests as they start, including those that a newer one overtakes.
    ++m_requests;
    showLoading();
    Send::Request<HttpResult> request;
    request.script = m_request.script;
    request.method = Send::Method::Form;
    // The body is built anew for each request; a request without a body function sends empty
    // fields.
    request.body = m_request.body ? m_request.body() : Fields();
    // A newer request takes over: the answer that counts is the last one asked for.
    request.order = Send::Order::Latest;
    // The answer is passed through whole, so that its status, type and bytes are judged below.
    request.read = [](const HttpResult& answer) { return answer; };
    // The page layout is the server's: the orientation only decides when to ask again.
    const std::optional<HttpResult> sent = co_await m_sender->send(request);
    // Without a result nothing is changed: the page, the flags and the file name stay as they are.
    if (!sent) co_return;
    // Set even if the answer turns out to be an error; saveAs() cannot use the name until a
    // document is shown.
    m_fileName = DocumentNames::proposedFileName(request.script, request.body);
    const HttpResult& r = *sent;
    if (!r.answered()) {
        showError(r.describe());
        co_return;
    }
    // This check refuses an answer before the PDF loader sees it. When testAnswer is off, such
    // bytes go to the loader, and its failure leads to the same summary.
    if (m_request.testAnswer && !r.body.startsWith("%PDF")) {
        qDebug().noquote() << m_request.debugLabel + r.text();
        showError(answerSummary(r));
        co_return;
    }
    // Prepared before loading because checkLoadStatus() has no access to the answer and may run
    // from a signal.
    m_pendingError = answerSummary(r);
    showDocument(r.body);
}

void DocumentPreview::showLoading() {
    m_loading = true;
    m_hasDocument = false;
    // Status changes of an earlier load are ignored from here on. m_bytes keeps the old content,
    // but m_hasDocument hides it from saving and from documentBytes().
    m_awaitingLoad = false;
    m_pages->setCurrentIndex(0);
    updateActions();
}

void DocumentPreview::showDocument(const QByteArray& bytes) {
    // The order is strict: the document lets go of the old buffer before it is deleted.
    // m_awaitingLoad is still false here, so the status change caused by closing is not taken for
    // a result.
    m_document->close();
    delete m_buffer;
    m_buffer = new QBuffer(this);
    m_buffer->setData(bytes);
    m_buffer->open(QIODevice::ReadOnly);
    // Saving writes these bytes, so the file is exactly what the server sent and not a new
    // rendering.
    m_bytes = bytes;
    // Raised before load(), which may emit statusChanged before it returns. The direct call below
    // catches a status already settled; whichever call sees the end first lowers the flag, and the
    // other returns at once.
    m_awaitingLoad = true;
    m_document->load(m_buffer);
    checkLoadStatus();
}

void DocumentPreview::checkLoadStatus() {
    if (!m_awaitingLoad) return;
    const QPdfDocument::Status status = m_document->status();
    if (status == QPdfDocument::Status::Ready) {
        // Lowered before anything else, since showError() closes the document and so triggers this
        // slot again. A status that is neither Ready nor Error leaves the flag up and the wait
        // goes on.
        m_awaitingLoad = false;
        // A file that loads but has no page would leave an empty view with active buttons, so it
        // counts as an error.
        if (m_document->pageCount() < 1) {
            showError(m_pendingError);
            return;
        }
        m_hasDocument = true;
        m_loading = false;
        m_pages->setCurrentWidget(m_view);
        updateActions();
        Q_EMIT loadFinished();
    } else if (status == QPdfDocument::Status::Error) {
        m_awaitingLoad = false;
        showError(m_pendingError);
    }
}

void DocumentPreview::showError(const QString& detail) {
    m_loading = false;
    m_hasDocument = false;
    // Cleared before close(), whose status change would otherwise be read as the outcome of a
    // load.
    m_awaitingLoad = false;
    m_document->close();
    m_error->setText(QStringLiteral("❌ Erreur : ") + TextUtils::displayed(detail));
    m_pages->setCurrentWidget(m_error);
    updateActions();
    Q_EMIT loadFinished();
}

// The orientation buttons are left out on purpose of this gate: they stay usable during loading
// and after an error, where changing the orientation asks again.
void DocumentPreview::updateActions() {
    m_printButton->setEnabled(m_hasDocument);
    m_saveButton->setEnabled(m_hasDocument);
}

QString DocumentPreview::answerSummary(const HttpResult& r) {
    const auto clipped = [](const QString& words) {
        return words.size() > kMaxErrorLength ? words.left(kMaxErrorLength) + QStringLiteral("…") : words;
    };
    // Such an answer gets here only as the message kept for a failed load; its bytes would tell
    // the agent nothing.
    if (r.body.startsWith("%PDF")) return QStringLiteral("document PDF illisible");
    // A script that refuses answers in JSON: its message is what the agent reads, not the JSON around it.
    if (const std::optional<QJsonObject> o = r.jsonObject(); o && !Json::isSuccess(*o)) {
        const QString said = Json::message(*o, QString()).simplified();
        if (!said.isEmpty()) return readable(said) ? clipped(said) : unreadableSummary(r);
    }
    const QString text = r.text();
    if (!readable(text)) return unreadableSummary(r);
    // An error page's markup is dropped line by line, so that its first line stays its first line.
    const bool html = r.contentType.contains(u"html", Qt::CaseInsensitive) || text.trimmed().startsWith(u'<');
    // A CR LF pair splits into an extra empty piece, which the loop skips like a blank line.
    static const QRegularExpression lineBreak(QStringLiteral("[\\n\\r]"));
    for (const QString& line : text.split(lineBreak)) {
        // The first line that says something: error pages often begin with a blank line.
        const QString words = (html ? QTextDocumentFragment::fromHtml(line).toPlainText() : line).simplified();
        if (words.isEmpty()) continue;
        return clipped(words);
    }
    // Reached when no line held any words: an empty body, blank lines or markup alone.
    if (r.status != 200) return QStringLiteral("réponse vide du serveur (HTTP %1)").arg(r.status);
    return QStringLiteral("réponse vide du serveur");
}

void DocumentPreview::print() {
    if (!m_hasDocument) return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(QStringLiteral("Document"));
    // Zero margins and full-page mode make the whole sheet the drawing area, so the server's page
    // keeps the margins it already has.
    printer.setPageLayout(QPageLayout(pageFormats().first(), m_orientation, QMarginsF(0, 0, 0, 0)));
    printer.setFullPage(true);
    if (!g_testPrintFile.isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(g_testPrintFile);
    } else {
        QPrintDialog dialog(&printer, this);
        dialog.setWindowTitle(QStringLiteral("Imprimer"));
        if (Dialogs::exec(&dialog) != QDialog::Accepted) return;
    }

    QPainter painter;
    if (!painter.begin(&printer)) {
        Notices::error(this, QStringLiteral("impossible d'imprimer le document"));
        return;
    }
    // Read after the dialog, where the agent may have changed the paper or the orientation.
    const QRectF target = printer.pageLayout().fullRectPixels(printer.resolution());
    // A 1200 dpi printer gets images at 300 dpi, which limits their memory; a 203 dpi printer gets
    // them at 203.
    const int dpi = qMin(printer.resolution(), kPrintDpi);
    for (int page = 0; page < m_document->pageCount(); ++page) {
        if (page > 0) printer.newPage();
        const QSizeF points = m_document->pagePointSize(page);
        // The sheet has already been started, so a page without a size comes out blank and the
        // following pages keep their places.
        if (points.isEmpty()) continue;
        // Fit the server's page into the paper, keeping its proportions.
        QSizeF fitted = points.scaled(target.size(), Qt::KeepAspectRatio);
        // Centres the page on the sheet. A Letter page (612 x 792 points) on A4 (595 x 842)
        // shrinks to 595 x 770, leaving 36 points above and 36 below.
        const QRectF rect(target.x() + (target.width() - fitted.width()) / 2,
                          target.y() + (target.height() - fitted.height()) / 2, fitted.width(), fitted.height());
        // Points are 1/72 inch: an A4 page of 595 x 842 points at 300 dpi is rendered as 2479 x
        // 3508 pixels.
        const QSize pixels = (points * dpi / 72.0).toSize();
        painter.drawImage(rect, m_document->render(page, pixels));
    }
    painter.end();
}

void DocumentPreview::saveAs() {
    if (!m_hasDocument) return;
    const QString docs = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Creates the folder if it is absent, so that the proposed path lies in one that exists.
    QDir().mkpath(docs);
    QString proposed = QDir(docs).filePath(m_fileName);
    QString named;
    for (;;) {
        const QString path = Dialogs::saveFile(this, QStringLiteral("Enregistrer sous…"), proposed,
                                               QStringLiteral("Documents PDF (*.pdf)"));
        if (path.isEmpty()) return;
        named = TextUtils::withPdfSuffix(path);
        // The picker asked about the name as typed: a file under the completed name is not replaced unasked,
        // and "ANNULER" there goes back to the picker for another name.
        if (named == path || !QFileInfo::exists(named) ||
            Dialogs::confirm(this, QStringLiteral("Enregistrer sous…"),
                             QStringLiteral("Le fichier « %1 » existe déjà. Voulez-vous le remplacer ?")
                                 .arg(QFileInfo(named).fileName()),
                             QStringLiteral("REMPLACER"), QStringLiteral("ANNULER"), Dialogs::Look::Danger))
            break;
        // The next round proposes the completed name, not the one first typed.
        proposed = named;
    }
    // QSaveFile writes to a temporary file and replaces the target only at commit(). A failed
    // opening, a short write or a failed commit therefore leaves an existing file as it was.
    QSaveFile file(named);
    if (!file.open(QIODevice::WriteOnly) || file.write(m_bytes) != m_bytes.size() || !file.commit()) {
        Notices::error(this, file.errorString());
        return;
    }
    Notices::success(this, QStringLiteral("Document enregistré : ") + QDir::toNativeSeparators(named));
}

// What Documents::open calls once it has loaded this library.
extern "C" Q_DECL_EXPORT void veltaro_open_document(QWidget* parent, DocumentRequest* request) {
    // The request is moved out of the caller's object, which the caller still owns but must not
    // expect to find filled. The unmangled name above is what dlsym looks up.
    DocumentPreview::open(parent, std::move(*request));
}
