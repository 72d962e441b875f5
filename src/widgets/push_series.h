#pragma once
// The pushes of one screen to the server, one at a time: a push asked while another runs waits for it, and
// only the newest push asked speaks for the screen (an older one's outcome is stale by the time it comes).
// Each push counts as an Outcome request of its screen from the moment it is asked until it ends.

#include "services/admin_rules.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

// What the waiting pushes of a series wait on; it outlives the series while one of them still waits.
class PushGate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void moved();
};

class PushSeries {
public:
    using Push = std::function<QCoro::Task<AdminRules::SyncResult>()>;
    using Shown = std::function<void(const AdminRules::SyncResult&)>;

    explicit PushSeries(QWidget* screen);
    ~PushSeries();
    PushSeries(const PushSeries&) = delete;
    PushSeries& operator=(const PushSeries&) = delete;

    // Runs `push` once every push asked before it has ended. When no later push was asked meanwhile, `shown`
    // gets its outcome (while the push still counts for the screen, so a left screen shows it before it goes)
    // and the task resumes with it; else with nothing, the later one's outcome deciding. Nothing either once
    // the series is gone with its screen.
    QCoro::Task<std::optional<AdminRules::SyncResult>> run(Push push, Shown shown = {});
    // A push is running or waiting.
    bool pending() const;

    struct State;

private:
    QPointer<QWidget> m_screen;
    std::shared_ptr<State> m_state;
};
