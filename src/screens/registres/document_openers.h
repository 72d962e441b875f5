#pragma once
// The register documents' previews: each opener builds its map with the services' body builders and hands it
// to DocumentPreview, over the screen's window. What waits for the local database goes on only while the screen
// lives.

#include "machinery/screen.h"
#include "services/birth_documents.h"
#include "services/death_documents.h"
#include "services/extrait_template.h"
#include "services/marriage_documents.h"

#include <QColor>
#include <QString>

#include <functional>

#include <QCoro/QCoroTask>

namespace BirthDocuments {

// "COPIE INTÉGRALE": opens the preview of the copy over `parent`'s window.
void _afficherApercuPDF(ScreenBase* parent, NewBirthForm form);
// "EXTRAIT": chooses the template from the local settings and opens its preview; a local database
// failure is shown in red instead.
void _afficherExtraitPDF(ScreenBase* parent, NewBirthForm form);

// The copy of a stored act (correction and consultation): "Copie Intégrale" on dark green; whatever the server
// answers goes to the preview.
void openStoredCopy(ScreenBase* parent, Fields body);
// Its extract: the template choice, then "Extrait " + format on dark blue-grey, the map built on the template
// row; a local database failure is shown in red and opens nothing.
QCoro::Task<void> openStoredExtract(ScreenBase* parent, std::function<Fields(const Row& templateRow)> body);

} // namespace BirthDocuments

namespace DeathDocuments {

// Opens the full copy's preview over `parent`'s window; the map is built afresh at every request.
void _afficherCopiePDF(ScreenBase* parent, const Titles& titles, std::function<Fields()> body);
// Reads the layout row and the template, hands the row to `setLayout` (it becomes the screen's layout row),
// then opens the extract's preview. A local database failure is shown in red and opens nothing.
QCoro::Task<void> _afficherExtraitPDF(ScreenBase* parent, Titles titles, std::function<void(const Row&)> setLayout,
                                      std::function<Fields()> body);

} // namespace DeathDocuments

namespace MarriageDocuments {

// What differs between the marriage screens' previews.
struct Look {
    Screen screen;
    QColor copyColour;
    QString copyLabel;    // logged before an answer that is not a PDF
    QString extractLabel; // the same for the extract
};
Look look(Screen screen);

// Opens the copy's preview at once; the map is built afresh at every request. Only a PDF is shown.
void _afficherCopiePDF(ScreenBase* parent, const Look& look, std::function<Fields()> body);
// Chooses the template, builds the extract's map once from it, then opens the preview if the screen is still
// there. A local database failure is shown in red and opens nothing.
QCoro::Task<void> _afficherExtraitPDF(ScreenBase* parent, Look look,
                                      std::function<Fields(const ExtraitTemplate& choice)> body);

} // namespace MarriageDocuments
