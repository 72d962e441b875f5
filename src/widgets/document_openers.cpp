#include "widgets/document_openers.h"

#include "services/extrait_template.h"
#include "widgets/document_preview.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QPointer>

namespace BirthDocuments {

namespace {

QCoro::Task<void> openExtract(QPointer<QWidget> parent, NewBirthForm form) {
    ExtraitTemplate choice;
    try {
        choice = co_await ExtraitTemplates::choisirModele(ExtraitTemplates::naissance);
    } catch (const DatabaseError& e) {
        if (parent) Notices::error(parent, e.message());
        co_return;
    }
    if (!parent) co_return;
    DocumentRequest request;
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
    openExtract(QPointer<QWidget>(parent), std::move(form));
}

} // namespace BirthDocuments

namespace DeathDocuments {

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

QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Titles titles, std::function<void(const Row&)> setLayout,
                                      std::function<Fields()> body) {
    QPointer<QWidget> self(parent);
    ExtraitTemplate choice;
    try {
        choice = co_await ExtraitTemplates::choisirModele(ExtraitTemplates::deces);
    } catch (const DatabaseError& e) {
        if (self) Notices::error(self, e.message());
        co_return;
    }
    if (!self) co_return;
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
