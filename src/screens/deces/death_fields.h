#pragma once
// The death register's one field table: every field of the new act, the correction and the consultation,
// with its kind, vocabulary, icon, re-casing and the label and kind each screen gives it.

#include "widgets/form_kit.h"

#include <QList>

namespace DeathFields {

// The fields the mode shows; in archive entry the new act types its officer instead of choosing one.
QList<FormKit::FieldSpec> fields(FormKit::Mode mode, bool isArchive = false);

} // namespace DeathFields
