#include "widgets/notices.h"

#include "widgets/theme.h"

#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace {
QList<Notice> g_history;

// Keeps the band at the bottom of the window when it is resized.
class NoticeBand : public QLabel {
public:
    explicit NoticeBand(QWidget* window) : QLabel(window) {
        setObjectName(QStringLiteral("notice"));
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setAlignment(Qt::AlignCenter);
        // The band lies over the bottom buttons for seconds after a save: clicks go through to them.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        window->installEventFilter(this);
        m_timer.setSingleShot(true);
        QObject::connect(&m_timer, &QTimer::timeout, this, &QWidget::hide);
    }
    void present(const QString& text, const QColor& color, int ms) {
        setText(text);
        setStyleSheet(QStringLiteral("background:%1;color:white;padding:12px;font-weight:bold;border-radius:4px;")
                          .arg(color.name()));
        place();
        QLabel::show();
        raise();
        m_timer.start(ms);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == parentWidget() && e->type() == QEvent::Resize) place();
        return false;
    }

private:
    void place() {
        QWidget* w = parentWidget();
        const int width = qMin(w->width() - 20, 700);
        setFixedWidth(qMax(width, 100));
        adjustSize();
        move((w->width() - this->width()) / 2, w->height() - height() - 16);
    }
    QTimer m_timer;
};
} // namespace

namespace Notices {

void show(QWidget* anyWidgetOfWindow, const QString& text, const QColor& color, int durationMs) {
    g_history.append({text, color});
    if (!anyWidgetOfWindow) return;
    QWidget* window = anyWidgetOfWindow->window();
    auto* band = window->findChild<NoticeBand*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
    if (!band) band = new NoticeBand(window);
    band->present(text, color, durationMs);
}

void success(QWidget* w, const QString& text) {
    show(w, QStringLiteral("✅ ") + text, Theme::success);
}

void error(QWidget* w, const QString& detail) {
    show(w, QStringLiteral("❌ Erreur : ") + detail, Theme::error);
}

const QList<Notice>& history() {
    return g_history;
}

Notice last() {
    return g_history.isEmpty() ? Notice{} : g_history.last();
}

void clearHistory() {
    g_history.clear();
}

} // namespace Notices
