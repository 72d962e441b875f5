#pragma once
// The death register's one field table: every field of the new act, the correction and the consultation,
// with its kind, vocabulary, icon, re-casing and the label and kind each screen gives it.

#include "widgets/field_table.h"

#include <QList>

namespace DeathFields {

// The fields the mode shows; in archive entry the new act types its officer instead of choosing one.
QList<FormKit::FieldSpec> fields(FormKit::Mode mode, bool isArchive = false);

// The declarant ticks of the new act and the correction: the father's or the mother's name, profession and
// domicile copied once.
void bindDeclarantTicks(FormKit::Form& form);

} // namespace DeathFields
