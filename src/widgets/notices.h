#pragma once
// Notices at the bottom of the window (text on a coloured band, hidden after a while), above the screen's
// action buttons.

#include "services/answer.h"

#include <QColor>
#include <QList>
#include <QString>

class QWidget;

struct Notice {
    QString text;
    QColor color;
    int durationMs = 4000; // Notices::defaultDurationMs
};

namespace Notices {
constexpr int defaultDurationMs = 4000;
void show(QWidget* anyWidgetOfWindow, const QString& text, const QColor& color, int durationMs = defaultDurationMs);
void success(QWidget* w, const QString& text); // green, "✅ " + text
void error(QWidget* w, const QString& detail); // red, "❌ Erreur : " + detail
// The same notices, for a request that states the notice of its answer.
Notice successNotice(const QString& text);
Notice errorNotice(const QString& detail);
// An answer's tone as the notices colour it: green, orange, red.
QColor toneColour(Answer::Tone tone);
Notice of(const Answer::Outcome& outcome);
// The band never lies on this widget while it shows (a screen's action buttons, its bottom bar): it stands above.
void keepClear(QWidget* w);
// What was shown, oldest first (tests read it).
const QList<Notice>& history();
Notice last();
void clearHistory();
} // namespace Notices
