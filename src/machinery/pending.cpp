/*
 * Counts a screen's requests and open previews in dynamic properties on the screen widget itself,
 * so the counts vanish with it and no table needs cleaning. A Token or PreviewMark finds its
 * screen once, through screenOf, raises a count there and lowers it when it goes. The shared
 * Watcher signals the changes, and listeners compare the signalled widget with their own screen.
 */
#include "machinery/pending.h"

#include "machinery/navigator.h"

#include <QDialog>
#include <QStackedWidget>

#include <QTimer>
#include <QVariant>

#include <memory>

namespace {
constexpr const char* kChecks = "veltaroPendingChecks";
constexpr const char* kOutcomes = "veltaroPendingOutcomes";
constexpr const char* kLeft = "veltaroLeft";
constexpr const char* kUnsaved = "veltaroUnsaved";
constexpr const char* kPreviews = "veltaroPreviews";

int count(const QWidget* screen, const char* name) {
    return screen ? screen->property(name).toInt() : 0;
}

// busyChanged follows the sum of both counts, so it goes out only when that sum leaves or reaches
// zero: an Outcome begun while one Check runs takes it from 1 to 2 and signals nothing.
void adjust(QWidget* screen, Pending::Kind kind, int delta) {
    if (!screen) return;
    const char* name = kind == Pending::Kind::Outcome ? kOutcomes : kChecks;
    const bool wasBusy = Pending::busy(screen);
    screen->setProperty(name, qMax(0, count(screen, name) + delta));
    const bool isBusy = Pending::busy(screen);
    if (wasBusy != isBusy) Q_EMIT Pending::watcher()->busyChanged(screen, isBusy);
    if (kind == Pending::Kind::Outcome && delta < 0 && count(screen, kOutcomes) == 0)
        Q_EMIT Pending::watcher()->outcomesDone(screen);
}
} // namespace

namespace Pending {

Token::Token(QWidget* anyWidgetOfScreen, Kind kind)
    : m_screen(screenOf(anyWidgetOfScreen)), m_kind(kind), m_active(m_screen != nullptr) {
    if (m_active) adjust(m_screen, m_kind, +1);
}

Token::Token(Token&& other) noexcept : m_screen(other.m_screen), m_kind(other.m_kind), m_active(other.m_active) {
    // The count passes to this token; otherwise the emptied one would lower it a second time.
    other.m_active = false;
}

Token& Token::operator=(Token&& other) noexcept {
    if (this != &other) {
        end();
        m_screen = other.m_screen;
        m_kind = other.m_kind;
        m_active = other.m_active;
        other.m_active = false;
    }
    return *this;
}

Token::~Token() {
    end();
}

void Token::end() {
    if (!m_active) return;
    // Cleared before adjust, whose signals can run slots at once: a repeated end, the destructor's
    // included, finds nothing left to lower.
    m_active = false;
    adjust(m_screen, m_kind, -1);
}

// The nearest match going up wins, so a request begun inside a dialog counts on the dialog, not on
// the screen under it. Null gives null.
QWidget* screenOf(QWidget* w) {
    for (QWidget* cur = w; cur; cur = cur->parentWidget()) {
        if (Navigator* nav = Navigator::instance(); nav && cur->parentWidget() == static_cast<QWidget*>(nav->stack()))
            return cur;
        // A dialog drawn inside the window is a window of its own here, as the other dialogs are.
        if (cur->isWindow() || qobject_cast<QDialog*>(cur)) return cur;
    }
    return w;
}

bool busy(const QWidget* screen) {
    return count(screen, kChecks) + count(screen, kOutcomes) > 0;
}

bool awaitingOutcome(const QWidget* screen) {
    return count(screen, kOutcomes) > 0;
}

bool left(const QWidget* screen) {
    return screen && screen->property(kLeft).toBool();
}

void markLeft(QWidget* screen) {
    if (screen) screen->setProperty(kLeft, true);
}

void setUnsaved(QWidget* screen, bool unsaved) {
    if (screen) screen->setProperty(kUnsaved, unsaved);
}

bool unsaved(const QWidget* screen) {
    return screen && screen->property(kUnsaved).toBool();
}

PreviewMark::PreviewMark(QWidget* anyWidgetOfScreen) : m_screen(screenOf(anyWidgetOfScreen)) {
    if (m_screen) m_screen->setProperty(kPreviews, count(m_screen, kPreviews) + 1);
}

PreviewMark::~PreviewMark() {
    if (!m_screen) return;
    const int left = qMax(0, count(m_screen, kPreviews) - 1);
    m_screen->setProperty(kPreviews, left);
    if (left == 0) Q_EMIT watcher()->previewsClosed(m_screen);
}

bool previewOpen(const QWidget* screen) {
    return count(screen, kPreviews) > 0;
}

void whenNoPreview(QWidget* screen, std::function<void()> fn) {
    screen = screenOf(screen);
    if (!screen) return;
    if (!previewOpen(screen)) {
        fn();
        return;
    }
    // Once, from the event loop: the preview's own exec() has returned by then.
    auto* link = new QObject(screen);
    QPointer<QWidget> s(screen);
    auto fired = std::make_shared<bool>(false);
    // The link is a child of the screen, so the wait dies with it. Its deletion is deferred:
    // `fired` keeps a second signal arriving before then from running fn twice.
    QObject::connect(watcher(), &Watcher::previewsClosed, link, [link, s, fn, fired](QWidget* closed) {
        if (!s || closed != s || *fired) return;
        *fired = true;
        link->deleteLater();
        // A new preview may open before the timer fires, so the check starts over and may wait
        // again.
        QTimer::singleShot(0, s, [s, fn] {
            if (s) whenNoPreview(s, fn);
        });
    });
}

Watcher* watcher() {
    static Watcher* w = new Watcher;
    return w;
}

void onBusyChanged(QWidget* w, std::function<void(bool)> fn) {
    fn(busy(screenOf(w)));
    QPointer<QWidget> guard(w);
    // The screen is looked up at each signal, so a widget moved to another screen follows that
    // one.
    QObject::connect(watcher(), &Watcher::busyChanged, w, [guard, fn](QWidget* screen, bool isBusy) {
        if (guard && screenOf(guard) == screen) fn(isBusy);
    });
}

} // namespace Pending
