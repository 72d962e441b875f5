#pragma once
// The marriage documents' previews, shared by the new act, the correction and the consultation: each screen
// hands its own colour and log labels and its map builder.

#include "services/api.h"
#include "services/extrait_template.h"
#include "services/marriage_documents.h"

#include <QColor>
#include <QString>
#include <functional>

#include <QCoro/QCoroTask>

class QWidget;

namespace MarriagePreview {

// What differs between the screens' previews.
struct Look {
    MarriageDocuments::Screen screen;
    QColor copyColour;
    QString copyLabel;    // logged before an answer that is not a PDF
    QString extractLabel; // the same for the extract
};
Look look(MarriageDocuments::Screen screen);

// Opens the copy's preview at once; the map is built afresh at every request.
void _afficherCopiePDF(QWidget* parent, const Look& look, std::function<Fields()> body);
// Chooses the template, builds the extract's map once from it, then opens the preview if the screen is still
// there. A local database failure is shown in red and opens nothing.
QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Look look,
                                      std::function<Fields(const ExtraitTemplate& choice)> body);

} // namespace MarriagePreview
