#pragma once
// The fields of the family-booklet extract, declared once for the extract and its correction: the head of
// family and the booklet (step 1), the officer, and the wife's and the child's cards. The correction keeps the
// same keys under a few labels of its own.

#include "screens/certificats/row_list.h"

namespace LivretForm {

enum class Screen { Extrait, Correction };

// Step 1 and the officer pair (the correction shows the officer pair on step 3).
QList<Certificate::FieldSpec> fieldSpecs(Screen screen);
// The cards of steps 2 and 3; their keys are the members each row is sent under.
Certificate::RowListSpec wifeCard(Screen screen);
Certificate::RowListSpec childCard(Screen screen);
// The wives ("conjoints") and the children ("enfants") as the bodies read them.
QList<Certificate::ListText> listTexts();
// Step 1's lines on both screens.
QList<Certificate::Line> headLines();

} // namespace LivretForm
