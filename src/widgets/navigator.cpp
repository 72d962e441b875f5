#include "widgets/navigator.h"

#include <QStackedWidget>

#include <QCoro/QCoroSignal>

namespace {
Navigator* g_instance = nullptr;
}

Navigator::Navigator(QStackedWidget* stack, QObject* parent) : QObject(parent), m_stack(stack) {
    g_instance = this;
}

Navigator::~Navigator() {
    if (g_instance == this) g_instance = nullptr;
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

void Navigator::pop(QWidget* screen, QVariant result) {
    const int index = m_screens.indexOf(screen);
    if (index < 0) return;
    if (auto* entry = qobject_cast<ScreenEntry*>(screen->property("veltaroEntry").value<QObject*>()))
        entry->result = result;
    // Top-down: screens above the closed one go first.
    for (int i = int(m_screens.size()) - 1; i >= index; --i) {
        QWidget* w = m_screens.takeAt(i);
        if (!w) continue;
        m_stack->removeWidget(w);
        w->hide();
        w->deleteLater();
    }
    if (QWidget* top = current()) {
        m_stack->setCurrentWidget(top);
        Q_EMIT currentChanged(top);
    }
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
