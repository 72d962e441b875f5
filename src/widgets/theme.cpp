#include "widgets/theme.h"

namespace Theme {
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
QCheckBox::indicator:checked { background: #1B5E20; }
QToolButton { color: #1B5E20; }
QHeaderView::section { background: #1B5E20; color: white; padding: 4px; border: none; }
QComboBox QAbstractItemView { background: white; color: #212121; selection-background-color: #C8E6C9; selection-color: #1B5E20; }
QCalendarWidget QToolButton { color: white; background: transparent; font-weight: bold; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background: #1B5E20; }
QProgressBar { border: none; background: #E8F5E9; height: 4px; }
QProgressBar::chunk { background: #1B5E20; }
)");
}
} // namespace Theme
