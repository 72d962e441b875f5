#pragma once
// The birth act's one field table, shared by the new-act, correction and consultation screens: keys, kinds,
// the birth rules' vocabularies, icons and re-casing; each screen's labels, required fields, date fields and
// sections are data beside it.

#include <QColor>
#include <QList>

#include "widgets/field_table.h"

namespace BirthForm {

// The fields a screen of this mode shows (archive entry types the officer's name on the new-act screen).
QList<FormKit::FieldSpec> fields(FormKit::Mode mode, bool isArchive = false);
// The screen's lines: the new-act screen's five sections, or the six sections that the correction and the
// consultation share (fixed numbers; section "jugement" shown only for an act of type exactly "Jugement").
QList<FormKit::Line> lines(FormKit::Mode mode, bool isArchive = false);

// The declarant ticks: the father's or the mother's name, profession and domicile copied once.
void bindDeclarantTicks(FormKit::Form& form);

} // namespace BirthForm
