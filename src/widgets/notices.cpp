#include "widgets/notices.h"

#include "services/text_utils.h"
#include "widgets/theme.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

namespace {
QList<Notice> g_history;
constexpr const char* kKeepClear = "veltaroNoticeKeepsClear";
constexpr int kMargin = 16;

// Keeps the band at the bottom of the window, above the screen's action buttons, when the window is resized or
// the buttons scroll.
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
        followScrolls();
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
    // The shown widgets the band must not cover, in window coordinates.
    QList<QRect> keptClear() const {
        QWidget* w = parentWidget();
        QList<QRect> out;
        for (QWidget* c : w->findChildren<QWidget*>())
            if (c->property(kKeepClear).toBool() && c->isVisible()) out << QRect(c->mapTo(w, QPoint(0, 0)), c->size());
        return out;
    }
    void place() {
        QWidget* w = parentWidget();
        const int width = qMin(w->width() - 20, 700);
        setFixedWidth(qMax(width, 100));
        adjustSize();
        const int x = (w->width() - this->width()) / 2;
        int bottom = w->height() - kMargin;
        const QList<QRect> clear = keptClear();
        // Raised above each one it would lie on, until it lies on none (or reaches the top of the window).
        for (bool moved = true; moved && bottom > height();) {
            moved = false;
            for (const QRect& r : clear)
                if (QRect(x, bottom - height(), this->width(), height()).intersects(r) && r.top() - kMargin < bottom) {
                    bottom = r.top() - kMargin;
                    moved = true;
                }
        }
        move(x, qMax(0, bottom - height()));
    }
    // Buttons at the end of a scrolling form move as it scrolls: the band follows them while it shows.
    void followScrolls() {
        for (const QMetaObject::Connection& c : std::as_const(m_scrolls))
            disconnect(c);
        m_scrolls.clear();
        for (QWidget* c : parentWidget()->findChildren<QWidget*>()) {
            if (!c->property(kKeepClear).toBool()) continue;
            for (QWidget* up = c->parentWidget(); up; up = up->parentWidget())
                if (auto* area = qobject_cast<QAbstractScrollArea*>(up))
                    m_scrolls << connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
                        if (isVisible()) place();
                    });
        }
    }
    QTimer m_timer;
    QList<QMetaObject::Connection> m_scrolls;
};
} // namespace

namespace Notices {

void show(QWidget* anyWidgetOfWindow, const QString& text, const QColor& color, int durationMs) {
    g_history.append({text, color, durationMs});
    if (!anyWidgetOfWindow) return;
    QWidget* window = anyWidgetOfWindow->window();
    auto* band = window->findChild<NoticeBand*>(QStringLiteral("notice"), Qt::FindDirectChildrenOnly);
    if (!band) band = new NoticeBand(window);
    band->present(TextUtils::displayed(text), color, durationMs);
}

Notice successNotice(const QString& text) {
    return {QStringLiteral("✅ ") + text, Theme::success};
}

Notice errorNotice(const QString& detail) {
    return {QStringLiteral("❌ Erreur : ") + detail, Theme::error};
}

void success(QWidget* w, const QString& text) {
    const Notice n = successNotice(text);
    show(w, n.text, n.color);
}

void error(QWidget* w, const QString& detail) {
    const Notice n = errorNotice(detail);
    show(w, n.text, n.color);
}

void keepClear(QWidget* w) {
    if (w) w->setProperty(kKeepClear, true);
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

QColor toneColour(Answer::Tone tone) {
    switch (tone) {
    case Answer::Tone::Success:
        return Theme::success;
    case Answer::Tone::Refusal:
        return Theme::warning;
    case Answer::Tone::Failure:
        break;
    }
    return Theme::error;
}

Notice of(const Answer::Outcome& outcome) {
    return {outcome.text, toneColour(outcome.tone)};
}

} // namespace Notices
