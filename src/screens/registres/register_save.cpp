/*
 * Builds the two requests of a register save and runs them in order: the duplicate check, its
 * question, then the post. request() and duplicateCheck() only describe what to send; nothing
 * leaves until run() hands them to the screen's send(). run() stops with nullopt as soon as the
 * check brings no answer back or the question is declined, and saveOnce() adds the final look of
 * the page after a success.
 */
#include "screens/registres/register_save.h"

#include "screens/registres/form_page.h"
#include "services/doublon_check.h"
#include "widgets/theme.h"

namespace RegisterSave {

Send::Request<Answer::Outcome> request(QString script, Fields body, Texts texts) {
    Answer::Rule rule;
    rule.successText = texts.saved;
    rule.refusalText = texts.refusalFallback;
    rule.blankMessageIsNone = false;
    rule.unreadableMessageFails = false;
    Send::Request<Answer::Outcome> r;
    r.script = std::move(script);
    r.method = Send::Method::Form;
    r.body = std::move(body);
    r.kind = Pending::Kind::Outcome;
    r.read = [rule, empty = texts.emptyBody](const HttpResult& answer) {
        // Caught before Answer::read, and only when answered() holds, so a request that got no
        // answer still takes its text from the rule.
        if (!empty.isEmpty() && answer.answered() && answer.body.isEmpty())
            return Answer::Outcome{Answer::Tone::Failure, empty, {}};
        return Answer::read(answer, rule);
    };
    r.notice = [prefix = texts.failurePrefix](const Answer::Outcome& o) -> std::optional<Notice> {
        if (o.ok()) return Notice{o.text, Theme::success, 4000};
        return Notice{prefix + o.text, Theme::error, 4000};
    };
    return r;
}

Send::Request<QJsonArray> duplicateCheck(QString script, Fields body) {
    Send::Request<QJsonArray> r;
    r.script = std::move(script);
    r.method = Send::Method::Form;
    r.body = std::move(body);
    r.read = Doublon::recordsFound;
    return r;
}

QCoro::Task<std::optional<Answer::Outcome>> run(ScreenBase* screen, Steps steps) {
    // One freeze from the check, through its question, to the save's answer.
    const auto busy = screen->hold();
    if (steps.check) {
        const Send::Request<QJsonArray> check = *steps.check;
        const std::optional<QJsonArray> records = co_await screen->send(check);
        if (!records) co_return std::nullopt;
        const std::function<bool()> saveAnyway = [&steps, &records] { return steps.confirm(*records); };
        // An empty array skips the question and goes straight to the save. The question is settled
        // inside ask(), so the references captured above outlive it.
        if (!records->isEmpty() && !screen->ask(saveAnyway)) co_return std::nullopt;
    }
    const Send::Request<Answer::Outcome> save = steps.save;
    co_return co_await screen->send(save);
}

QCoro::Task<std::optional<Answer::Outcome>> saveOnce(FormKit::FormPage* page, FormKit::ActionButton* button,
                                                     Steps steps) {
    std::optional<Answer::Outcome> out = co_await run(page, std::move(steps));
    // The page and its button are touched only once out holds a value, because nullopt can mean
    // that the screen is gone. A refusal leaves both as they were.
    if (out && out->ok()) {
        page->setState(ScreenBase::State::Done);
        button->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), QColor(0x9E, 0x9E, 0x9E));
    }
    co_return out;
}

} // namespace RegisterSave
