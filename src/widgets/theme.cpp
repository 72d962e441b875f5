/*
 * Holds the application's style sheet and the helpers that restyle one widget at run time. The
 * sheet is made of general rules by widget type, followed by named looks selected through a
 * property. A widget changes look by changing that property, without a style sheet of its own.
 */
#include "widgets/theme.h"
#include "widgets/theme_looks.h"

#include <QPalette>
#include <QStyle>
#include <QWidget>

namespace Theme {
namespace {
// After the rules above, and at least as specific as each of them (a type and a property): where both set a
// value, the look wins, as a control's own stylesheet did.
QString formLooks() {
    // The three colours fill %1, %2 and %3 in the order error, primary, warning, so a new colour
    // goes at the end of arg() with the next number. A literal percent sign followed by a digit in
    // these rules would be taken for a placeholder.
    return QStringLiteral(R"(
QFrame[formLook="card"] { background: white; border-bottom-left-radius: 5px; border-bottom-right-radius: 5px; }
QFrame[formLook="divider"] { color: #CFD8DC; }
QLabel[formLook="caption"] { font-weight: bold; font-size: 10px; padding-bottom: 6px; }
QLabel[formLook="parentCaption"] { font-weight: bold; font-size: 10px; }
QLabel[formLook="fieldLabel"] { font-weight: bold; font-size: 11px; color: #455A64; }
QLabel[formLook="fieldError"] { color: %1; font-size: 11px; }
QLabel[formLook="consultedTick"] { color: %1; font-weight: bold; font-size: 10px; }
QLabel[formLook="tickPrefix"] { font-size: 10px; }
QLabel[formLook="tabSectionTitle"] { font-weight: bold; font-size: 13pt; padding-bottom: 10px; }
QCheckBox[formLook="compactTick"] { font-weight: bold; font-size: 10px; margin-right: 10px; spacing: 4px; }
QCheckBox[formLook="parentTick"] { color: %1; font-weight: bold; font-size: 10px; spacing: 4px; }
QCheckBox[formLook="parentTick"]::indicator:checked { background: %1; }
QLineEdit[formLook="field"] { font-weight: bold; font-size: 12px; }
QLineEdit[formLook="readOnlyField"] { background: #EEEEEE; font-weight: bold; font-size: 12px; }
QLineEdit[formLook="calendarField"] { border: 1px solid %2; font-weight: bold; font-size: 12px; }
QComboBox[formLook="choice"] { font-weight: bold; font-size: 12px; }
QProgressBar[formLook="savingBar"] { background: #FFE0B2; border: none; }
QProgressBar[formLook="savingBar"]::chunk { background: %3; }
)")
        .arg(error.name(), primary.name(), warning.name());
}
} // namespace

// The looks must stay last. QLineEdit:focus and QLineEdit[formLook="calendarField"] are equally
// specific, so the later one wins and a calendar field keeps its 1px border when focused. What a
// look does not set still comes from the general rules: "field" only changes the font and keeps
// the common border and padding.
QString styleSheet() {
    return QStringLiteral(R"(
QWidget { font-size: 13px; }
QMainWindow, QStackedWidget > QWidget { background: #F4F6F4; }
QPushButton { background: #1B5E20; color: white; border: none; border-radius: 6px; padding: 8px 14px; font-weight: bold; }
QPushButton:hover { background: #2E7D32; }
QPushButton:disabled { background: #9E9E9E; color: #EEEEEE; }
QPushButton[flat="true"] { background: transparent; color: #1B5E20; }
QLineEdit, QComboBox, QTextEdit, QPlainTextEdit, QSpinBox, QDateEdit {
    background: white; border: 1px solid #B0BEC5; border-radius: 6px; padding: 6px; }
QLineEdit:focus, QComboBox:focus, QTextEdit:focus { border: 2px solid #1B5E20; }
QCheckBox::indicator:checked { background: #1B5E20; image: url(:/coche.png); }
QToolButton { color: #1B5E20; }
QHeaderView::section { background: #1B5E20; color: white; padding: 4px; border: none; }
QComboBox QAbstractItemView { background: white; color: #212121; selection-background-color: #C8E6C9; selection-color: #1B5E20; }
QCalendarWidget QToolButton { color: white; background: transparent; font-weight: bold; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: #1B5E20; }
QProgressBar { border: none; background: #E8F5E9; height: 4px; }
QProgressBar::chunk { background: #1B5E20; }
)") + formLooks();
}

void setLook(QWidget* w, const char* look) {
    w->setProperty(kLookProperty, QString::fromLatin1(look));
    // A widget not yet polished reads the property at its first polish. One already polished keeps
    // the rules matched earlier, as a property change alone does not make Qt match them again,
    // hence the unpolish and polish below.
    if (!w->testAttribute(Qt::WA_WState_Polished)) return;
    w->style()->unpolish(w);
    w->style()->polish(w);
}

void setTextColour(QWidget* w, const QColor& colour) {
    QPalette p = w->palette();
    // name() gives #RRGGBB without alpha, so a half-transparent colour is applied opaque.
    p.setColor(QPalette::WindowText, QColor(colour.name()));
    w->setPalette(p);
}
} // namespace Theme
