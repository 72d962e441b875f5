/*
 * Opens the previews of a marriage act's copy and extract by filling a DocumentRequest and handing
 * it to DocumentPreview. The copy passes its map builder along and opens at once. The extract
 * first waits for a template, which decides its script and title, and then builds its map a single
 * time.
 */
#include "screens/mariage/marriage_preview.h"

#include "widgets/document_preview.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QPointer>

namespace MarriagePreview {

Look look(MarriageDocuments::Screen screen) {
    using MarriageDocuments::Screen;
    // Every screen other than the correction falls through to the register's dark red and its
    // labels.
    if (screen == Screen::Correction)
        return {screen, Theme::warning, QStringLiteral("🚨 ERREUR PDF Copie: "), QStringLiteral("🚨 ERREUR Extrait: ")};
    return {screen, Theme::darkRed, QStringLiteral("🚨 ERREUR PDF Mariage: "),
            QStringLiteral("🚨 ERREUR Extrait Mariage: ")};
}

void _afficherCopiePDF(QWidget* parent, const Look& look, std::function<Fields()> body) {
    DocumentRequest request;
    request.title = QStringLiteral("Copie d'Acte de Mariage");
    request.color = look.copyColour;
    request.script = MarriageDocuments::kCopyScript;
    request.body = std::move(body);
    // Only a PDF is shown; anything else is logged and leaves the preview empty.
    request.testAnswer = true;
    request.debugLabel = look.copyLabel;
    DocumentPreview::open(parent, std::move(request));
}

QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Look look,
                                      std::function<Fields(const ExtraitTemplate& choice)> body) {
    // The screen can be destroyed while the template is being chosen, and the raw pointer would
    // then dangle. The look and the builder are taken by value for the same reason: references
    // might not survive the wait.
    QPointer<QWidget> self(parent);
    ExtraitTemplate choice;
    try {
        choice = co_await ExtraitTemplates::choisirModele(ExtraitTemplates::mariage);
    } catch (const DatabaseError& e) {
        if (self) Notices::error(self, e.message());
        co_return;
    }
    // Must come before body(choice), since the builder may read from the screen that has gone.
    if (!self) co_return;
    DocumentRequest request;
    request.title = MarriageDocuments::extractTitle(look.screen, choice);
    request.color = Theme::darkBlueGrey;
    request.script = choice.script;
    // Fixed at the press: later edits reach the next extract, not this one.
    request.body = DocumentRequest::fixed(body(choice));
    request.testAnswer = true;
    request.debugLabel = look.extractLabel;
    DocumentPreview::open(self, std::move(request));
}

} // namespace MarriagePreview
