#pragma once
// Tab follows what the agent sees: the order of the layouts, top to bottom and left to right.

class QWidget;

namespace TabOrder {

// Chains the widgets under `root` that Tab reaches, in the order their layouts place them (a row of fields
// left to right, a stacked row top to bottom: the same order either way). Qt's own chain follows the order the
// widgets were made and re-parented in, which a form built from a table of fields does not keep.
void followLayout(QWidget* root);

} // namespace TabOrder
