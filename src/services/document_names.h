#pragma once
// The name "Enregistrer sous…" proposes for a document the server rendered: what it is and its act's number.

#include "services/api.h"

#include <QString>

namespace DocumentNames {
// From the document script and the fields sent to it: "copie_naissance_0012-2024.pdf",
// "extrait_mariage_7-2025.pdf", "certificat_celibat_8-2025.pdf"; the kind alone when no number was sent,
// "document.pdf" for a script it does not know. The number is reduced to letters, digits, dots and dashes:
// it comes from the agent or the server and must stay one plain file name.
QString proposedFileName(const QString& script, const Fields& body);
} // namespace DocumentNames
