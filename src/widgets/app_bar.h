#pragma once
// The title bar of a pushed screen: back arrow, title, optional actions on the right.

#include <QColor>
#include <QString>

#include "widgets/theme.h"

class QWidget;
class QHBoxLayout;

struct AppBar {
    QWidget* bar = nullptr;
    QHBoxLayout* actions = nullptr; // add tool buttons on the right
};

// The back arrow (object name "backButton") and Escape leave `screen` through the navigator (which asks first
// when an outcome is pending or typed work is not saved), handing back the screen's "screenResult" property
// (no result when it has none).
AppBar makeAppBar(QWidget* screen, const QString& title, const QColor& color = Theme::primary, bool backArrow = true);
