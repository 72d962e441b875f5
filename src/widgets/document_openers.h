#pragma once
// The register documents' previews: each opener builds its map with the services' body builders and hands it
// to DocumentPreview.

#include "services/birth_documents.h"
#include "services/death_documents.h"

#include <functional>

#include <QCoro/QCoroTask>

class QWidget;

namespace BirthDocuments {

// "COPIE INTÉGRALE": opens the preview of the copy over `parent`'s window.
void _afficherApercuPDF(QWidget* parent, NewBirthForm form);
// "EXTRAIT": chooses the template from the local settings and opens its preview; a local database
// failure is shown in red instead.
void _afficherExtraitPDF(QWidget* parent, NewBirthForm form);

} // namespace BirthDocuments

namespace DeathDocuments {

// Opens the full copy's preview over `parent`'s window; the map is built afresh at every request.
void _afficherCopiePDF(QWidget* parent, const Titles& titles, std::function<Fields()> body);
// Reads the layout row and the template, hands the row to `setLayout` (it becomes the screen's layout row),
// then opens the extract's preview. A local database failure is shown in red and opens nothing.
QCoro::Task<void> _afficherExtraitPDF(QWidget* parent, Titles titles, std::function<void(const Row&)> setLayout,
                                      std::function<Fields()> body);

} // namespace DeathDocuments
