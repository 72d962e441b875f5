#pragma once
// The looks the application's stylesheet gives by name (Theme::styleSheet()). The form kit's controls carry
// their look's name in a property instead of a stylesheet of their own, which Qt would parse and match once for
// each of the hundreds of controls of a form before its first paint.

class QColor;
class QWidget;

namespace Theme {
inline constexpr char kLookProperty[] = "formLook";
// Gives `w` that look, re-polished when it already was; "" gives none.
void setLook(QWidget* w, const char* look);
// The text colour of a look whose rule sets none (a caption in its section's colour): the widget's palette,
// which the stylesheet leaves alone. Opaque, as a stylesheet's colour is.
void setTextColour(QWidget* w, const QColor& colour);
} // namespace Theme
