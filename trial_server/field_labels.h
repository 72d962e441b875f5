#pragma once
// What a refusal of the trial server calls a field: the label the workstation's forms give it.

#include <QString>

namespace trial {
// "Nom et Prénoms" for nom_prenoms; the key itself for a field no form labels.
QString fieldLabel(const QString& key);
// "Le champ « Nom et Prénoms » est obligatoire."
QString missingFieldMessage(const QString& key);
} // namespace trial
