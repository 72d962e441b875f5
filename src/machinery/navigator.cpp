#include "machinery/navigator.h"

#include "machinery/pending.h"
#include "widgets/dialogs.h"

#include <QCoreApplication>
#include <QDialog>
#include <QStackedWidget>
#include <QTimer>

#include <algorithm>

#include <QCoro/QCoroSignal>

namespace {
Navigator* g_instance = nullptr;

const QString kPendingTitle = QStringLiteral("Enregistrement en cours");
const QString kUnsavedTitle = QStringLiteral("Quitter sans enregistrer ?");
const QString kUnsavedText = QStringLiteral("Les informations saisies seront perdues.");
const QString kQuit = QStringLiteral("QUITTER");
constexpr const char* kLeftResult = "veltaroLeftResult";
constexpr const char* kLeftPopped = "veltaroLeftPopped";

// Both questions keep the agent where they are unless QUITTER is chosen.
bool askPending(QWidget* window, const QString& consequence) {
    return Dialogs::confirm(window, kPendingTitle, QStringLiteral("Le serveur n'a pas encore répondu. ") + consequence,
                            kQuit, QStringLiteral("ATTENDRE"));
}
} // namespace

bool Navigator::askUnsaved(QWidget* over) {
    return Dialogs::confirm(over, kUnsavedTitle, kUnsavedText, kQuit, QStringLiteral("RESTER"));
}

namespace {
constexpr char kAskingOver[] = "veltaroAskingOver";
}

bool Navigator::mayDropTyped(QDialog* dialog, bool typed) {
    if (isAskingOver(dialog)) return false;
    if (!typed) return true;
    // The question runs its own event loop: the dialog may go meanwhile.
    const QPointer<QDialog> guard(dialog);
    dialog->setProperty(kAskingOver, true);
    const bool quit = askUnsaved(dialog);
    if (!guard) return false;
    dialog->setProperty(kAskingOver, false);
    return quit;
}

bool Navigator::isAskingOver(const QDialog* dialog) {
    return dialog->property(kAskingOver).toBool();
}

Navigator::Navigator(QStackedWidget* stack, QObject* parent) : QObject(parent), m_stack(stack) {
    g_instance = this;
}

Navigator::~Navigator() {
    if (g_instance == this) g_instance = nullptr;
    // Screens gone with the window hand their result to whoever awaits them now: their queued wake-up would
    // go with the entries, and the waiting flows would hold their coroutines for ever.
    for (ScreenEntry* entry : findChildren<ScreenEntry*>(Qt::FindDirectChildrenOnly))
        QCoreApplication::sendPostedEvents(entry, QEvent::MetaCall);
}

Navigator* Navigator::instance() {
    return g_instance;
}

void Navigator::add(QWidget* screen, ScreenEntry* entry) {
    m_screens.append(screen);
    m_stack->addWidget(screen);
    m_stack->setCurrentWidget(screen);
    if (entry) {
        // The result is delivered only once the screen is really gone, so whoever awaits it
        // never sees a half-destroyed screen.
        connect(screen, &QObject::destroyed, entry, [entry] { Q_EMIT entry->closed(entry->result); });
    }
    screen->setFocus();
    Q_EMIT currentChanged(screen);
}

QCoro::Task<QVariant> Navigator::push(QWidget* screen) {
    auto* entry = new ScreenEntry(this);
    entry->setObjectName(QStringLiteral("screenEntry"));
    screen->setProperty("veltaroEntry", QVariant::fromValue<QObject*>(entry));
    add(screen, entry);
    const QVariant result = co_await qCoro(entry, &ScreenEntry::closed);
    // Only now: the wake-up is a queued call to the entry, lost if a deferred-delete pass deletes it first.
    entry->deleteLater();
    co_return result;
}

void Navigator::open(QWidget* screen) {
    add(screen, nullptr);
}

void Navigator::setResult(QWidget* screen, const QVariant& result) {
    if (auto* entry = qobject_cast<ScreenEntry*>(screen->property("veltaroEntry").value<QObject*>()))
        entry->result = result;
}

void Navigator::showTop() {
    if (QWidget* top = current()) {
        m_stack->setCurrentWidget(top);
        top->setFocus();
        Q_EMIT currentChanged(top);
    }
}

void Navigator::pop(QWidget* screen, QVariant result) {
    const int index = m_screens.indexOf(screen);
    if (index < 0) {
        // A left screen closes once its answer has come, with what its flow handed back meanwhile.
        if (screen && m_leaving.contains(screen)) {
            screen->setProperty(kLeftResult, result);
            screen->setProperty(kLeftPopped, true);
        }
        return;
    }
    setResult(screen, result);
    // Top-down: screens above the closed one go first.
    for (int i = int(m_screens.size()) - 1; i >= index; --i) {
        QWidget* w = m_screens.takeAt(i);
        if (!w) continue;
        m_stack->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    showTop();
}

void Navigator::detach(QWidget* screen) {
    // Still a child of the stack, so its flow finds the window for its notices and its requests still count
    // on it; whoever awaits it hears of it once it is deleted, after the answer.
    m_screens.removeAll(screen);
    m_stack->removeWidget(screen);
    screen->hide();
    m_leaving.append(screen);
    QPointer<QWidget> s(screen);
    connect(Pending::watcher(), &Pending::Watcher::outcomesDone, screen, [this, s](QWidget* done) {
        if (!s || done != s) return;
        // After the flow's own steps that follow its answer (its notice, its result), not in the middle of them.
        QTimer::singleShot(0, s, [this, s] {
            if (!s || Pending::awaitingOutcome(s)) return;
            m_leaving.removeAll(s);
            setResult(s, s->property(kLeftPopped).toBool() ? s->property(kLeftResult) : s->property("screenResult"));
            s->deleteLater();
        });
    });
    showTop();
}

bool Navigator::leave(QWidget* screen) {
    QPointer<QWidget> s(screen);
    if (!s || !m_screens.contains(s)) return false;
    if (Pending::awaitingOutcome(s)) {
        const bool quit =
            askPending(window(), QStringLiteral("Si vous quittez cet écran, le résultat s'affichera à son arrivée."));
        if (!quit || !s || !m_screens.contains(s)) return false;
        Pending::markLeft(s);
        // The answer may have come while the question was open.
        if (!Pending::awaitingOutcome(s)) {
            pop(s, s->property("screenResult"));
            return true;
        }
        // Screens above it close now; it waits hidden for its answer.
        const int index = int(m_screens.indexOf(s));
        if (index + 1 < m_screens.size()) pop(m_screens.at(index + 1));
        detach(s);
        return true;
    }
    if (Pending::unsaved(s)) {
        if (!askUnsaved(window()) || !s || !m_screens.contains(s)) return false;
        // The save may have started while the question was open: its outcome must still be shown.
        if (Pending::awaitingOutcome(s)) return leave(s);
    }
    // A check in flight stops with its screen.
    Pending::markLeft(s);
    pop(s, s->property("screenResult"));
    return true;
}

void Navigator::popWhenNoPreview(QWidget* screen, QVariant result) {
    QPointer<QWidget> s(screen);
    Pending::whenNoPreview(screen, [this, s, result] {
        if (s) pop(s, result);
    });
}

bool Navigator::mayCloseWindow(bool* asked) {
    QList<QWidget*> all;
    for (const QPointer<QWidget>& w : m_screens + m_leaving)
        if (w) all.append(w);
    const auto any = [&all](bool (*test)(const QWidget*)) {
        return std::any_of(all.begin(), all.end(), [test](QWidget* w) { return test(w); });
    };
    if (asked) *asked = true;
    if (any(&Pending::awaitingOutcome))
        return askPending(window(),
                          QStringLiteral("Si vous fermez l'application, vous ne saurez pas si l'opération a abouti."));
    if (any(&Pending::unsaved)) return askUnsaved(window());
    if (asked) *asked = false;
    return true;
}

void Navigator::replaceAll(QWidget* screen) {
    // Bottom-up, so that a screen awaiting one above it is gone before that one hands back.
    const auto old = m_screens;
    m_screens.clear();
    for (const QPointer<QWidget>& w : old) {
        if (!w) continue;
        m_stack->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    add(screen, nullptr);
}

QWidget* Navigator::current() const {
    for (int i = int(m_screens.size()) - 1; i >= 0; --i)
        if (m_screens.at(i)) return m_screens.at(i);
    return nullptr;
}

int Navigator::depth() const {
    return int(m_screens.size());
}

QWidget* Navigator::window() const {
    return m_stack->window();
}
