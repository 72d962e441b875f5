#pragma once
// A screen frozen while one of its requests is in flight: its fields keep showing their values but take no
// input (no focus, no typing, no pick, no tick), its buttons are off. What a screen keeps usable (the title
// bar, tabs, a step back) is named by `keep`. Thawing gives back exactly what freezing took, the focus of a
// button it turned off included. A wheel over a frozen field scrolls what holds it.

#include <QWidget>
#include <functional>

namespace Freeze {

// Freezes or thaws every widget inside `root` (dialogs opened over it excluded) for which keep() is false; a
// kept widget's children are kept too.
void apply(QWidget* root, bool frozen, const std::function<bool(QWidget*)>& keep = {});
// Whether this widget is frozen by apply().
bool isFrozen(const QWidget* w);

} // namespace Freeze
