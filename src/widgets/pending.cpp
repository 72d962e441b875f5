/*
 * Tracks how many requests each screen has under way, using counters kept as dynamic properties on
 * the screen widget itself. A token raises a counter when it is made and lowers it when it ends,
 * and both go through adjust(), which also emits the shared watcher's signals. Checks and outcomes
 * are counted apart, but busy() adds them up.
 */
#include "widgets/pending.h"

#include "widgets/navigator.h"

#include <QStackedWidget>

#include <QVariant>

namespace {
constexpr const char* kChecks = "veltaroPendingChecks";
constexpr const char* kOutcomes = "veltaroPendingOutcomes";
constexpr const char* kLeft = "veltaroLeft";
constexpr const char* kUnsaved = "veltaroUnsaved";

int count(const QWidget* screen, const char* name) {
    return screen ? screen->property(name).toInt() : 0;
}

// Signals only on a change of the sum: with a check at 1, taking an outcome and then ending the
// check gives 1, 2, 1, so busyChanged stays quiet.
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
    // The source must go inactive, or its destructor would lower the counter a second time.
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
    // Cleared before adjust(), whose signals may run code that ends this token again.
    m_active = false;
    adjust(m_screen, m_kind, -1);
}

// Climbs to the direct child of the navigator's stack, or else to the window.
QWidget* screenOf(QWidget* w) {
    for (QWidget* cur = w; cur; cur = cur->parentWidget()) {
        if (Navigator* nav = Navigator::instance(); nav && cur->parentWidget() == static_cast<QWidget*>(nav->stack())) return cur;
        if (cur->isWindow()) return cur;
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

Watcher* watcher() {
    static Watcher* w = new Watcher;
    return w;
}

void onBusyChanged(QWidget* w, std::function<void(bool)> fn) {
    // Reports the current state at once, since the signal only tells of later changes.
    fn(busy(screenOf(w)));
    QPointer<QWidget> guard(w);
    QObject::connect(watcher(), &Watcher::busyChanged, w, [guard, fn](QWidget* screen, bool isBusy) {
        if (guard && screenOf(guard) == screen) fn(isBusy);
    });
}

} // namespace Pending
