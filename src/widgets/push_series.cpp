#include "widgets/push_series.h"

#include "widgets/pending.h"

#include <QCoro/QCoroSignal>

struct PushSeries::State {
    int asked = 0; // tickets given
    int turn = 0;  // the ticket allowed to run
    bool gone = false;
    // Deleted later: the last waiter may let go of it from inside its own wake-up.
    std::unique_ptr<PushGate, void (*)(PushGate*)> gate{new PushGate, [](PushGate* g) { g->deleteLater(); }};
};

PushSeries::PushSeries(QWidget* screen) : m_screen(screen), m_state(std::make_shared<State>()) {}

PushSeries::~PushSeries() {
    // The waiting pushes wake up and end without sending.
    m_state->gone = true;
    Q_EMIT m_state->gate->moved();
}

bool PushSeries::pending() const {
    return m_state->asked > m_state->turn;
}

QCoro::Task<std::optional<AdminRules::SyncResult>> PushSeries::run(Push push, Shown shown) {
    const std::shared_ptr<State> state = m_state;
    Pending::Token token(m_screen, Pending::Kind::Outcome);
    const int ticket = state->asked++;
    while (!state->gone && state->turn != ticket)
        co_await qCoro(state->gate.get(), &PushGate::moved);
    if (state->gone) co_return std::nullopt;
    const AdminRules::SyncResult result = co_await push();
    ++state->turn;
    Q_EMIT state->gate->moved();
    const bool newest = ticket == state->asked - 1;
    if (state->gone || !newest) co_return std::nullopt;
    if (shown) shown(result);
    co_return result;
}
