/*
 * Turns birth, death and marriage records into a DocumentRequest and opens it in DocumentPreview.
 * Copies use a script known in advance and open at once; extracts first await chooseTemplate(),
 * whose template supplies the script and, depending on the act, the title's format or the layout
 * settings. An extract stops quietly if its parent widget has gone or no template came back. The
 * request then carries a body, either built on the spot through DocumentRequest::fixed() or handed
 * over as a function, and debugLabel is filled in only where testAnswer is true.
 */
#include "widgets/document_openers.h"

#include "services/extrait_template.h"
#include "widgets/document_preview.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QPointer>

namespace {

// The extract template of an act; a local database failure is shown in red and gives none.
QCoro::Task<std::optional<ExtraitTemplate>> chooseTemplate(QPointer<QWidget> parent, QString suffix) {
    try {
        ExtraitTemplate choice = co_await ExtraitTemplates::choisirModele(suffix);
        co_return choice;
    } catch (const DatabaseError& e) {
        if (parent) Notices::error(parent, e.message());
    }
    co_return std::nullopt;
}

} // namespace

namespace BirthDocuments {

namespace {

// The form is a copy held in the coroutine, so edits made while the template is being fetched do
// not reach this extract.
QCoro::Task<void> openExtract(QPointer<QWidget> parent, NewBirthForm form) {
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(parent, ExtraitTemplates::naissance);
    if (!parent || !found) co_return;
    // Refers into found, which lives in the coroutine's frame until the end, so the reference
    // stays valid below.
    const ExtraitTemplate& choice = *found;
    DocumentRequest request;
    // With format A4 and modele Standard the title reads "EXTRAIT A4 - Standard".
    request.title = QStringLiteral("EXTRAIT ") + choice.format + QStringLiteral(" - ") + choice.modele;
    request.color = Theme::darkBlueGrey;
    request.script = choice.script;
    request.body = DocumentRequest::fixed(extractBody(form, choice.settings));
    request.testAnswer = true;
    request.debugLabel = QStringLiteral("🚨 ERREUR PHP (") + choice.script + QStringLiteral(") : ");
    DocumentPreview::open(parent, std::move(request));
}

} // namespace

void _afficherApercuPDF(QWidget* parent, NewBirthForm form) {
    DocumentRequest request;
    request.title = QStringLiteral("Aperçu de la Copie Intégrale");
    request.color = Theme::primary;
    request.script = QStringLiteral("apercu_naissance_pdf.php");
    request.body = DocumentRequest::fixed(copyBody(form));
    request.testAnswer = true;
    request.debugLabel = QStringLiteral("🚨 ERREUR SERVEUR : ");
    DocumentPreview::open(parent, std::move(request));
}

void _afficherExtraitPDF(QWidget* parent, NewBirthForm form) {
    // The returned task is not awaited: this call comes back at the first suspension and the
    // preview opens later. The QPointer tells the coroutine whether the parent still exists by
    // then.
    openExtract(QPointer<QWidget>(parent), std::move(form));
}

void openStoredCopy(QWidget* parent, Fields body) {
    DocumentRequest request;
    request.title = QStringLiteral("Copie Intégrale");
    request.color = Theme::primary;
    request.script = QStringLiteral("apercu_naissance_pdf.php");
    request.body = DocumentRequest::fixed(std::move(body));
    request.testAnswer = false;
    DocumentPreview::open(parent, std::move(request));
}

// A stored act has no form to read, so the caller supplies a function that builds the body from
// the template's settings. It runs once, after a template is found, and not at all when the lookup
// fails.
QCoro::Task<void> openStoredExtract(QWidget* parent, std::function<Fields(const Row& templateRow)> body) {
    // Taken before the first co_await, while the raw pointer is still valid; after it only self
    // may be used.
    QPointer<QWidget> self(parent);
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(self, ExtraitTemplates::naissance);
    if (!self || !found) co_return;
    DocumentRequest request;
    request.title = QStringLiteral("Extrait ") + found->format;
    request.color = Theme::darkBlueGrey;
    request.script = found->script;
    request.body = DocumentRequest::fixed(body(found->settings));
    request.testAnswer = false;
    DocumentPreview::open(self, std::move(request));
}

} // namespace BirthDocuments

namespace DeathDocuments {

// Passes the body function itself instead of a built body, so the fields are not gathered here.
// What the function captures must stay valid for as long as the preview may call it.
void _afficherCopiePDF(QWidget* parent, const Titles& titles, std::function<Fields()> body) {
    DocumentRequest request;
    request.title = titles.copy;
    request.color = Theme::darkRed;
    request.script = kCopyScript;
    request.body = std::move(body);
    // Whatever the server answers goes to the preview, which says when it cannot read it.
    request.testAnswer = false;
    DocumentPreview::open(parent, std::move(request));
}

// titles is taken by value, unlike in the copy above, because it is read after the wait, when a
// reference could dangle.
QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Titles titles, std::function<void(const Row&)> setLayout,
                                      std::function<Fields()> body) {
    QPointer<QWidget> self(parent);
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(self, ExtraitTemplates::deces);
    if (!self || !found) co_return;
    const ExtraitTemplate& choice = *found;
    // Runs before the preview receives body, so a body that reads what setLayout stored sees the
    // settings of this template. An empty setLayout is allowed and skipped.
    if (setLayout) setLayout(choice.settings);
    DocumentRequest request;
    request.title = titles.extract(choice.format);
    request.color = Theme::darkBlueGrey;
    request.script = choice.script;
    request.body = std::move(body);
    request.testAnswer = false;
    DocumentPreview::open(self, std::move(request));
}

} // namespace DeathDocuments

namespace MarriageDocuments {

// Any screen other than Correction gets the dark red look. The values are given by position, the
// copy's label before the extract's, so swapping them would compile and mislabel the logs.
Look look(Screen screen) {
    if (screen == Screen::Correction)
        return {screen, Theme::warning, QStringLiteral("🚨 ERREUR PDF Copie: "), QStringLiteral("🚨 ERREUR Extrait: ")};
    return {screen, Theme::darkRed, QStringLiteral("🚨 ERREUR PDF Mariage: "),
            QStringLiteral("🚨 ERREUR Extrait Mariage: ")};
}

void _afficherCopiePDF(QWidget* parent, const Look& look, std::function<Fields()> body) {
    DocumentRequest request;
    request.title = QStringLiteral("Copie d'Acte de Mariage");
    request.color = look.copyColour;
    request.script = kCopyScript;
    request.body = std::move(body);
    // Only a PDF is shown; anything else is logged and leaves the preview empty.
    request.testAnswer = true;
    request.debugLabel = look.copyLabel;
    DocumentPreview::open(parent, std::move(request));
}

// look is held by value for use after the wait. Its copy colour plays no part here: extracts are
// dark blue grey on every screen, and look only settles the title, through its screen, and the
// debug label.
QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Look look,
                                      std::function<Fields(const ExtraitTemplate& choice)> body) {
    QPointer<QWidget> self(parent);
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(self, ExtraitTemplates::mariage);
    // Both tests matter: the parent may have closed during the wait, and a missing template would
    // make the dereferences below undefined.
    if (!self || !found) co_return;
    DocumentRequest request;
    request.title = extractTitle(look.screen, *found);
    request.color = Theme::darkBlueGrey;
    request.script = found->script;
    // Fixed at the press: later edits reach the next extract, not this one.
    request.body = DocumentRequest::fixed(body(*found));
    request.testAnswer = true;
    request.debugLabel = look.extractLabel;
    DocumentPreview::open(self, std::move(request));
}

} // namespace MarriageDocuments
