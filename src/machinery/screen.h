#pragma once
// The base of every screen: one state, the agent's typed work, the result handed back to whoever opened it, the
// busy indicator, and the one way to send a request to the server.
//
// How a screen sends. It states its request (Send::Request<T>: the script, the body as it stands now, the
// time-out, Check or Outcome, how the answer is read, its order) and awaits send(). The call returns the answer
// read, or nullopt when the screen is gone, was left by the agent, or a later request of the same series took
// over. After `const std::optional<T> answer = co_await send(request);` a screen's only rule is
// `if (!answer) co_return;` before touching anything of its own. What send() takes care of, once:
//  - The guard. A coroutine resumed after its widget died works on freed memory: the answer resumes the frame,
//    not the widget. send() keeps a QPointer to the screen in its own frame and never touches a dead screen;
//    its nullopt tells the caller not to either.
//  - The token. From the call to the answer the request counts on the screen (Pending::Token of its kind): the
//    screen freezes and thaws on it, the navigator asks "Enregistrement en cours" before an Outcome is left
//    unknown, and keeps a left screen alive, hidden, until the answer came.
//  - The notice. An Outcome's notice (Request::notice) is shown by send() itself, on the window, so that it is
//    shown once, whether the agent stayed or left. A left screen then gets nullopt: it opens no dialog,
//    preview or further request, and it goes.
//  - The steps between. A flow of several steps (a check, the question its answer asks, the save) holds the
//    screen busy throughout with hold(), so that it does not thaw between them; its question goes through ask(),
//    which says no once the screen is gone or left.
//  - The marks. What a screen shows busy beside itself for a request (Call::marks: the row of a list whose act
//    is deleted) is marked as the request is asked and unmarked once it ended, its notice shown, while the
//    screen lives.
//  - The left screen. A request asked on a screen the agent left is not sent: it resumes with nullopt at once.
//  - The order. Parallel requests run side by side. Latest: a newer request of the series stops the older one's
//    download and the older resumes with nullopt (the answer that counts is the last one asked for). Queued: a
//    request waits until the series' earlier ones ended; only the newest speaks, the older resume with nullopt.
//    A screen that goes stops its downloads and wakes its waiting requests, which end without sending.
//  - The result. An Outcome that closes its screen states what the screen hands back (Request::result): send()
//    sets it before the request stops counting, so that a left screen hands it back too when it goes.
//  - The state. An Outcome sent while Ready makes the screen Sending until its answer. A flow whose outcome
//    waits for checks or questions first (a search, then a dialog, then the save) sets Sending itself at the
//    press: only the end of an Outcome hands the state back to Ready, the checks before it leave it.
// What is no screen of the navigator yet awaits work for one (a dialog over a list) takes the same guard from
// Send::awaitFor; a window of its own that sends (a document preview) sends through a ScreenBase it holds.
// Facts of this compiler and library the call is written around:
//  - QCoro's ~Task does not cancel: a task nobody awaits runs on. A left screen still hears its answer this way;
//    a superseded request is stopped by aborting its download, never by dropping its task.
//  - QCoro::waitFor never returns from a task that throws: readers and runs must not throw (none here do).
//  - g++ 12 destroys a temporary lambda twice inside a co_await expression: every callable is copied into a named
//    variable before its co_await. Callers state their request in a named variable too.

#include "machinery/pending.h"
#include "services/answer.h"
#include "services/api.h"
#include "widgets/notices.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QWidget>

#include <QCoro/QCoroSignal>
#include <QCoro/QCoroTask>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace Send {

enum class Method { Get, Form, Multipart };
enum class Order {
    Parallel, // side by side with any other
    Latest,   // a newer one of its series supersedes it
    Queued,   // waits for the earlier ones of its series; only the newest speaks
};

// What every request states, whatever its answer becomes.
struct Call {
    QString script; // under the server's address, its query included
    Fields query;   // more of the query, encoded after the script's
    Method method = Method::Get;
    Fields body; // the snapshot sent: taken when the request is stated, not when it leaves
    std::optional<FilePart> file;
    int timeoutMs = 0;
    TimeoutKind timeoutKind = TimeoutKind::WholeRequest;
    Pending::Kind kind = Pending::Kind::Check;
    Order order = Order::Parallel;
    QString series;                  // what Latest and Queued order against; the script without its query when empty
    std::function<void(bool)> marks; // true as the request is asked, false once it ended (see the header)
    BodyStream stream;               // a GET's 200 body as it arrives (see Api::get); it must not reach the screen
};

template <class T> struct Request : Call {
    // Reads the answer; it must not reach the screen (it runs even when the screen is gone).
    std::function<T(const HttpResult&)> read;
    // Instead of one HTTP exchange: a task of the rules that sends its own requests (a push of several rows).
    std::function<QCoro::Task<T>()> run;
    // The notice of the answer, shown on the window whether or not the agent stayed (nullopt: none).
    std::function<std::optional<Notice>(const T&)> notice;
    // What the screen hands back after this answer (an invalid QVariant: unchanged).
    std::function<QVariant(const T&)> result;
};

// A change (save, update, deletion) read under the one answer reader, its notice in the answer's tone.
Request<Answer::Outcome> change(QString script, Fields body, int timeoutMs, Answer::Rule rule);

// Wakes the requests waiting in a series; deleted later, the last waiter may let go of it from its wake-up.
class Gate : public QObject {
    Q_OBJECT
Q_SIGNALS:
    void moved();
};

// The requests of one series of one screen; it outlives the screen while one of them still runs.
struct Series {
    int asked = 0; // tickets given
    int turn = 0;  // the Queued ticket allowed to run
    bool gone = false;
    AbortHandle current; // the Latest download under way
    std::unique_ptr<Gate, void (*)(Gate*)> gate{new Gate, [](Gate* g) { g->deleteLater(); }};
};

// One HTTP exchange as the call states it.
QCoro::Task<HttpResult> exchange(Call call, AbortHandle abort);
// The full address a call goes to.
QString address(const Call& call);

// A request's marks for its time; let go of (drop) when the screen is going and they would reach a dying one.
class Marks {
public:
    Marks(QWidget* screen, std::function<void(bool)> marks);
    ~Marks() { end(); }
    Marks(const Marks&) = delete;
    Marks& operator=(const Marks&) = delete;
    void end();
    void drop() { m_marks = nullptr; }

private:
    QPointer<QWidget> m_screen;
    std::function<void(bool)> m_marks;
};

// The guard of send() for what awaits work without being the screen (a dialog over a list): the task's value,
// or nullopt once `owner` is gone meanwhile. The task runs on whatever becomes of the owner.
template <class T> QCoro::Task<std::optional<T>> awaitFor(QPointer<const QObject> owner, QCoro::Task<T> task) {
    T value = co_await std::move(task);
    if (!owner) co_return std::nullopt;
    co_return value;
}

} // namespace Send

class ScreenBase : public QWidget {
    Q_OBJECT
public:
    enum class State {
        Loading,    // its first read is under way
        LoadFailed, // its first read failed: what needs it stays off
        Ready,      // the agent works
        Sending,    // an outcome is on its way
        Done,       // saved or closed: nothing is left to save
    };
    Q_ENUM(State)

    explicit ScreenBase(QWidget* parent = nullptr);
    ~ScreenBase() override;

    State state() const { return m_state; }
    void setState(State state);
    bool isBusy() const { return m_state == State::Loading || m_state == State::Sending; }
    // A read ended: Ready (LoadFailed when it failed), or Sending while an outcome is still on its way.
    void readEnded(bool failed = false);

    // Typed and not saved: the navigator asks "Quitter sans enregistrer ?" before it is lost.
    bool isModified() const;
    void setModified(bool modified);
    // Marks the screen modified on every edit the agent makes in root's fields (typing, a pick, a tick); the
    // program's own setText does not count.
    void watchTyping(QWidget* root);

    // What whoever opened the screen gets back once it is gone.
    QVariant result() const { return property("screenResult"); }
    void setResult(const QVariant& result) { setProperty("screenResult", result); }
    // Done: nothing left to save, the screen closes with its result (once no preview of it is open).
    void finish(const QVariant& result = {});

    template <class T> QCoro::Task<std::optional<T>> send(Send::Request<T> request);
    // Awaits work that is no request of this screen (the rules' own exchanges, the local database, a pause):
    // nullopt (false) when the screen is gone meanwhile, the caller's rule being the same as after send(). What
    // the work throws reaches the caller only while the screen lives.
    template <class T> QCoro::Task<std::optional<T>> alive(QCoro::Task<T> task);
    QCoro::Task<bool> alive(QCoro::Task<void> task);
    // Keeps the screen busy (a check pending) until the returned token goes: one freeze over the steps of a flow.
    [[nodiscard]] Pending::Token hold() { return Pending::Token(this, Pending::Kind::Check); }
    // A modal question over the screen: its answer, or false when the screen is gone or was left while it was
    // open (the caller then stops without touching the screen).
    bool ask(const std::function<bool()>& question);
    // Whether the screen still lives, for a callback the rules call later.
    std::function<bool()> lives() const {
        return [guard = QPointer<const ScreenBase>(this)] { return !guard.isNull(); };
    }

Q_SIGNALS:
    void stateChanged(ScreenBase::State state);

protected:
    // The busy indicator: shown while Loading or Sending. The frames draw their own.
    virtual void showBusy(bool busy) { Q_UNUSED(busy); }

private:
    std::shared_ptr<Send::Series> seriesOf(const Send::Call& call);
    // Whether the answer of this ticket still speaks for the screen.
    static bool speaks(const Send::Series* series, Send::Order order, int ticket);

    State m_state = State::Ready;
    QHash<QString, std::shared_ptr<Send::Series>> m_series;
};

template <class T> QCoro::Task<std::optional<T>> ScreenBase::send(Send::Request<T> request) {
    const QPointer<ScreenBase> self(this);
    if (Pending::left(this)) co_return std::nullopt;
    Pending::Token token(this, request.kind);
    if (request.kind == Pending::Kind::Outcome && m_state == State::Ready) setState(State::Sending);
    const std::shared_ptr<Send::Series> series = seriesOf(request);
    const Send::Order order = request.order;
    const int ticket = series ? series->asked++ : 0;
    Send::Marks marks(this, request.marks);
    AbortHandle abort;
    if (order == Send::Order::Latest) {
        series->current.abort();
        series->current = abort;
    }
    if (order == Send::Order::Queued) {
        while (!series->gone && series->turn != ticket)
            co_await qCoro(series->gate.get(), &Send::Gate::moved);
        if (series->gone) {
            marks.drop();
            co_return std::nullopt;
        }
    }
    std::optional<T> value;
    if (request.run) {
        const std::function<QCoro::Task<T>()> run = request.run;
        value = co_await run();
    } else {
        const Send::Call call = request;
        const HttpResult answer = co_await Send::exchange(call, abort);
        if (!(order == Send::Order::Latest && answer.aborted())) value = request.read(answer);
    }
    if (order == Send::Order::Queued) {
        ++series->turn;
        Q_EMIT series->gate->moved();
    }
    if (series && series->gone) marks.drop();
    if (!self || !value || !speaks(series.get(), order, ticket)) co_return std::nullopt;
    // Shown while the request still counts: a left screen goes only once its notice is out.
    if (request.notice)
        if (const std::optional<Notice> notice = request.notice(*value))
            Notices::show(this, notice->text, notice->color, notice->durationMs);
    if (request.result)
        if (const QVariant result = request.result(*value); result.isValid()) setResult(result);
    token.end();
    marks.end();
    if (request.kind == Pending::Kind::Outcome && m_state == State::Sending && !Pending::awaitingOutcome(this))
        setState(State::Ready);
    if (Pending::left(this)) co_return std::nullopt;
    co_return value;
}

template <class T> QCoro::Task<std::optional<T>> ScreenBase::alive(QCoro::Task<T> task) {
    const QPointer<ScreenBase> self(this);
    std::optional<T> value;
    std::exception_ptr failure;
    try {
        value = co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self) co_return std::nullopt;
    if (failure) std::rethrow_exception(failure);
    co_return value;
}
