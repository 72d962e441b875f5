/*
 * Fills a DocumentRequest for the birth, death and marriage screens and passes it to
 * Documents::open. Copies open at once; extracts are coroutines that first wait for a template
 * from the local database and end without a preview when chooseTemplate gives none. The request's
 * body is either fixed, its map computed before the preview opens, or wrapped by whileAlive and
 * computed again at each request. The wait can outlast the caller, so the extract coroutines take
 * their arguments by value and touch the screen afterwards only once a template has come back.
 */
#include "screens/registres/document_openers.h"

#include "services/extrait_template.h"
#include "widgets/documents.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

namespace {

// The extract template of an act; a local database failure is shown in red and gives none, and so does a screen
// gone meanwhile: a template returned means the screen still lives.
QCoro::Task<std::optional<ExtraitTemplate>> chooseTemplate(ScreenBase* screen, QString suffix) {
    std::optional<ExtraitTemplate> choice;
    try {
        choice = co_await screen->alive(ExtraitTemplates::choisirModele(suffix));
    } catch (const DatabaseError& e) {
        // Only DatabaseError ends here; choice is still empty, so a failure and a vanished screen
        // reach the callers as the same empty result, for which one test is enough.
        Notices::error(screen, e.message());
    }
    co_return choice;
}

// A map the preview asks for again at each of its requests: it may outlive the screen, which then gives none.
std::function<Fields()> whileAlive(ScreenBase* screen, std::function<Fields()> body) {
    // Captures the liveness test, not the screen pointer, and runs body only when it says yes, so
    // what body refers to in the screen is not touched after the screen's end. An empty map is the
    // answer from then on.
    return [alive = screen->lives(), body = std::move(body)] { return alive() ? body() : Fields(); };
}

} // namespace

namespace BirthDocuments {

namespace {

// The form is a copy held in the coroutine's frame, so the screen's later edits do not alter it
// while the template is being chosen.
QCoro::Task<void> openExtract(ScreenBase* parent, NewBirthForm form) {
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(parent, ExtraitTemplates::naissance);
    if (!found) co_return;
    const ExtraitTemplate& choice = *found;
    DocumentRequest request;
    request.title = QStringLiteral("EXTRAIT ") + choice.format + QStringLiteral(" - ") + choice.modele;
    request.color = Theme::darkBlueGrey;
    request.script = choice.script;
    request.body = DocumentRequest::fixed(extractBody(form, choice.settings));
    request.testAnswer = true;
    request.debugLabel = QStringLiteral("🚨 ERREUR PHP (") + choice.script + QStringLiteral(") : ");
    Documents::open(parent, std::move(request));
}

} // namespace

void _afficherApercuPDF(ScreenBase* parent, NewBirthForm form) {
    DocumentRequest request;
    request.title = QStringLiteral("Aperçu de la Copie Intégrale");
    request.color = Theme::primary;
    request.script = QStringLiteral("apercu_naissance_pdf.php");
    request.body = DocumentRequest::fixed(copyBody(form));
    request.testAnswer = true;
    request.debugLabel = QStringLiteral("🚨 ERREUR SERVEUR : ");
    Documents::open(parent, std::move(request));
}

void _afficherExtraitPDF(ScreenBase* parent, NewBirthForm form) {
    // The returned task is dropped: a QCoro task starts on the call and runs on by itself, so this
    // may return before the preview is open and reports nothing to the caller.
    openExtract(parent, std::move(form));
}

void openStoredCopy(ScreenBase* parent, Fields body) {
    DocumentRequest request;
    request.title = QStringLiteral("Copie Intégrale");
    request.color = Theme::primary;
    request.script = QStringLiteral("apercu_naissance_pdf.php");
    request.body = DocumentRequest::fixed(std::move(body));
    request.testAnswer = false;
    Documents::open(parent, std::move(request));
}

QCoro::Task<void> openStoredExtract(ScreenBase* parent, std::function<Fields(const Row& templateRow)> body) {
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(parent, ExtraitTemplates::naissance);
    if (!found) co_return;
    DocumentRequest request;
    request.title = QStringLiteral("Extrait ") + found->format;
    request.color = Theme::darkBlueGrey;
    request.script = found->script;
    // Called once, after the choice, because the map depends on the settings row of the chosen
    // template; that is why a function is taken rather than a ready map.
    request.body = DocumentRequest::fixed(body(found->settings));
    request.testAnswer = false;
    Documents::open(parent, std::move(request));
}

} // namespace BirthDocuments

namespace DeathDocuments {

void _afficherCopiePDF(ScreenBase* parent, const Titles& titles, std::function<Fields()> body) {
    DocumentRequest request;
    request.title = titles.copy;
    request.color = Theme::darkRed;
    request.script = kCopyScript;
    request.body = whileAlive(parent, std::move(body));
    // Whatever the server answers goes to the preview, which says when it cannot read it.
    request.testAnswer = false;
    Documents::open(parent, std::move(request));
}

QCoro::Task<void> _afficherExtraitPDF(ScreenBase* parent, Titles titles, std::function<void(const Row&)> setLayout,
                                      std::function<Fields()> body) {
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(parent, ExtraitTemplates::deces);
    if (!found) co_return;
    const ExtraitTemplate& choice = *found;
    // The row is handed over before the preview opens, since body may read it from the screen at
    // the first request; an empty function is allowed and skipped.
    if (setLayout) setLayout(choice.settings);
    DocumentRequest request;
    request.title = titles.extract(choice.format);
    request.color = Theme::darkBlueGrey;
    request.script = choice.script;
    request.body = whileAlive(parent, std::move(body));
    request.testAnswer = false;
    Documents::open(parent, std::move(request));
}

} // namespace DeathDocuments

namespace MarriageDocuments {

// Only Correction has its own colour and labels; any other Screen value falls to the dark red set.
Look look(Screen screen) {
    if (screen == Screen::Correction)
        return {screen, Theme::warning, QStringLiteral("🚨 ERREUR PDF Copie: "), QStringLiteral("🚨 ERREUR Extrait: ")};
    return {screen, Theme::darkRed, QStringLiteral("🚨 ERREUR PDF Mariage: "),
            QStringLiteral("🚨 ERREUR Extrait Mariage: ")};
}

// look is read before the call returns, so a reference is enough here, unlike in the extract
// below.
void _afficherCopiePDF(ScreenBase* parent, const Look& look, std::function<Fields()> body) {
    DocumentRequest request;
    request.title = QStringLiteral("Copie d'Acte de Mariage");
    request.color = look.copyColour;
    request.script = kCopyScript;
    request.body = whileAlive(parent, std::move(body));
    // Only a PDF is shown; anything else is logged and leaves the preview empty.
    request.testAnswer = true;
    request.debugLabel = look.copyLabel;
    Documents::open(parent, std::move(request));
}

QCoro::Task<void> _afficherExtraitPDF(ScreenBase* parent, Look look,
                                      std::function<Fields(const ExtraitTemplate& choice)> body) {
    const std::optional<ExtraitTemplate> found = co_await chooseTemplate(parent, ExtraitTemplates::mariage);
    if (!found) co_return;
    DocumentRequest request;
    request.title = extractTitle(look.screen, *found);
    request.color = Theme::darkBlueGrey;
    request.script = found->script;
    // Fixed at the press: later edits reach the next extract, not this one.
    request.body = DocumentRequest::fixed(body(*found));
    request.testAnswer = true;
    request.debugLabel = look.extractLabel;
    Documents::open(parent, std::move(request));
}

} // namespace MarriageDocuments
