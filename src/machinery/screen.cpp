/*
 * Turns a screen's calls into HTTP requests and keeps the state the screen is in while they run.
 * Calls with the same key share a series, which decides whose answer may speak and tells waiting
 * flows when the screen is gone. Typing sets the unsaved mark that Pending keeps on the screen;
 * reaching Done clears it, before finish has the navigator close the screen.
 */
#include "machinery/screen.h"

#include "machinery/navigator.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {
constexpr const char* kWatched = "veltaroTypingWatched";

// Marks the control at the first call, so watchTyping can run again over a root that gained fields
// without connecting the old ones twice.
bool once(QObject* o) {
    if (o->property(kWatched).toBool()) return false;
    o->setProperty(kWatched, true);
    return true;
}
} // namespace

namespace Send {

QString address(const Call& call) {
    // A full address (a logo stored on another host) goes as it is.
    const bool absolute =
        call.script.startsWith(QLatin1String("http://")) || call.script.startsWith(QLatin1String("https://"));
    QString url = absolute ? call.script : Api::url(call.script);
    // An address that already carries a query is extended: list?x=1 with an encoded y=2 gives
    // list?x=1&y=2, while plain list gives list?y=2.
    if (!call.query.isEmpty()) url += (url.contains(u'?') ? u'&' : u'?') + Api::encodeQuery(call.query);
    return url;
}

QCoro::Task<HttpResult> exchange(Call call, AbortHandle abort) {
    const QString url = address(call);
    switch (call.method) {
    case Method::Form:
        co_return co_await Api::postForm(url, call.body, call.timeoutMs, abort);
    case Method::Multipart:
        co_return co_await Api::postMultipart(url, call.body, call.file, call.timeoutMs);
    case Method::Get:
        break;
    }
    co_return co_await Api::get(url, call.timeoutMs, abort, call.timeoutKind, call.stream);
}

Marks::Marks(QWidget* screen, std::function<void(bool)> marks) : m_screen(screen), m_marks(std::move(marks)) {
    if (m_marks) m_marks(true);
}

// Dropping the function makes a second end do nothing. It is not called once the screen is gone,
// as it may reach into the screen's widgets.
void Marks::end() {
    if (m_marks && m_screen) m_marks(false);
    m_marks = nullptr;
}

Request<Answer::Outcome> change(QString script, Fields body, int timeoutMs, Answer::Rule rule) {
    Request<Answer::Outcome> r;
    r.script = std::move(script);
    r.method = Method::Form;
    r.body = std::move(body);
    r.timeoutMs = timeoutMs;
    r.kind = Pending::Kind::Outcome;
    r.read = [rule = std::move(rule)](const HttpResult& answer) { return Answer::read(answer, rule); };
    r.notice = [](const Answer::Outcome& o) -> std::optional<Notice> { return Notices::of(o); };
    return r;
}

} // namespace Send

ScreenBase::ScreenBase(QWidget* parent) : QWidget(parent) {}

ScreenBase::~ScreenBase() {
    // The downloads stop with the screen; the waiting requests wake up and end without sending.
    for (const std::shared_ptr<Send::Series>& series : std::as_const(m_series)) {
        // Set before the abort and the signal, so a flow they wake already reads it.
        series->gone = true;
        series->current.abort();
        Q_EMIT series->gate->moved();
    }
}

void ScreenBase::setState(State state) {
    if (state == m_state) return;
    const bool wasBusy = isBusy();
    m_state = state;
    if (state == State::Done) setModified(false);
    if (wasBusy != isBusy()) showBusy(isBusy());
    Q_EMIT stateChanged(state);
}

void ScreenBase::readEnded(bool failed) {
    // A read that ends during a save must not make the screen look ready: it goes to Sending, even
    // if the read failed.
    if (Pending::awaitingOutcome(this))
        setState(State::Sending);
    else
        setState(failed ? State::LoadFailed : State::Ready);
}

bool ScreenBase::isModified() const {
    return Pending::unsaved(Pending::screenOf(const_cast<ScreenBase*>(this)));
}

void ScreenBase::setModified(bool modified) {
    Pending::setUnsaved(Pending::screenOf(this), modified);
}

void ScreenBase::watchTyping(QWidget* root) {
    // Once saved, later edits have nothing left to lose.
    const auto typed = [this] {
        if (m_state != State::Done) setModified(true);
    };
    // textEdited, like activated and clicked below, comes from the user's action and not from
    // setText, so filling the form by program marks nothing.
    for (QLineEdit* edit : root->findChildren<QLineEdit*>())
        if (once(edit)) connect(edit, &QLineEdit::textEdited, this, typed);
    for (QPlainTextEdit* edit : root->findChildren<QPlainTextEdit*>())
        if (once(edit))
            connect(edit, &QPlainTextEdit::textChanged, this, [edit, typed] {
                // textChanged also fires for the program's setPlainText: only the focused one is the agent's.
                if (edit->hasFocus()) typed();
            });
    for (QComboBox* box : root->findChildren<QComboBox*>())
        if (once(box)) connect(box, &QComboBox::activated, this, typed);
    for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
        if (b->isCheckable() && once(b)) connect(b, &QAbstractButton::clicked, this, typed);
}

QCoro::Task<bool> ScreenBase::alive(QCoro::Task<void> task) {
    const QPointer<ScreenBase> self(this);
    std::exception_ptr failure;
    try {
        co_await std::move(task);
    } catch (...) {
        failure = std::current_exception();
    }
    // The screen may have been deleted during the wait: a failure is then dropped, and on false
    // the caller must not touch the screen.
    if (!self) co_return false;
    if (failure) std::rethrow_exception(failure);
    co_return true;
}

bool ScreenBase::ask(const std::function<bool()>& question) {
    const QPointer<ScreenBase> guard(this);
    const bool yes = question();
    // The screen may go while the question is open. The guard is needed beside left(), which gives
    // false for null.
    return yes && guard && !Pending::left(guard);
}

void ScreenBase::finish(const QVariant& result) {
    setResult(result);
    setState(State::Done);
    if (Navigator* nav = Navigator::instance()) nav->popWhenNoPreview(this, result);
}

std::shared_ptr<Send::Series> ScreenBase::seriesOf(const Send::Call& call) {
    if (call.order == Send::Order::Parallel) return nullptr;
    // Without a name, the script up to its query is the key: save?id=3 and save?id=4 share the
    // series "save".
    const QString key = call.series.isEmpty() ? call.script.section(u'?', 0, 0) : call.series;
    std::shared_ptr<Send::Series>& series = m_series[key];
    if (!series) series = std::make_shared<Send::Series>();
    return series;
}

bool ScreenBase::speaks(const Send::Series* series, Send::Order order, int ticket) {
    if (order == Send::Order::Parallel || !series) return true;
    // Only the latest call speaks: with asked at 3, ticket 2 does, while 0 and 1 stay silent.
    return !series->gone && ticket == series->asked - 1;
}
