#pragma once
// What the birth and death registers' new acts share, without widgets: the officer typed in archive entry, the
// parents' deceased ticks, the head of every act and the bodies of the save and the duplicate check.

#include <QString>
#include <QStringList>

#include "services/api.h"
#include "services/form_values.h"

namespace RegisterRules {

using FormValues::Values;

// Form key of the officer typed in archive entry.
inline const QString kOfficierSaisi = QStringLiteral("officier_nom_saisi");

// The keys every register act opens with: its references, then the person's name and sex.
const QStringList& actHeadKeys();

// The act as the save and the documents send it: the officer typed in archive entry, else the chosen one, and
// the parents' deceased ticks as "true"/"false".
Values sentAct(Values form, bool isArchive);

// A save body: mairie_id and is_archive beside the act's values, in the keys' order (texts as typed).
Fields saveBody(Values act, int mairieId, bool isArchive, const QStringList& keys);

// A duplicate check body: mairie_id, then the keys' texts trimmed.
Fields doublonBody(const Values& form, int mairieId, const QStringList& keys);

} // namespace RegisterRules
