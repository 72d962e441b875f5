/*
 * Saves an act as a coroutine: optional duplicate check, the agent's decision, the post, then the
 * reading of the answer. run() does the work and shows no notice, while saveNewAct() wraps it and
 * turns the result into page state and a notice. The screen can vanish at each suspension, so it
 * is tested again after each one.
 */
#include "widgets/register_save.h"

#include "services/json_read.h"
#include "widgets/form_kit.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QPointer>
#include <QWidget>

namespace RegisterSave {

// `outcome` is written after a suspension, so the caller's token must outlive the task;
// saveNewAct() keeps it in its own coroutine frame.
QCoro::Task<Outcome> run(QWidget* screen, Steps steps, Pending::Token* outcome) {
    QPointer<QWidget> self(screen);
    const auto gone = [&self] { return !self || Pending::left(Pending::screenOf(self)); };
    Outcome out;
    Pending::Token check(screen, Pending::Kind::Check);
    QJsonArray records;
    // A co_await inside a conditional expression miscompiles on g++ 12: a plain statement.
    if (steps.check) records = co_await steps.check();
    if (gone()) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    if (!records.isEmpty()) {
        const bool saveAnyway = steps.confirm(records);
        // The dialog may have let the screen be left or destroyed, so this comes before the
        // agent's choice is used.
        if (gone()) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
        if (!saveAnyway) co_return Outcome{Outcome::Kind::Cancelled, {}, {}};
    }
    // Taken before the check's ends, so the screen stays frozen in between.
    *outcome = Pending::Token(screen, Pending::Kind::Outcome);
    check.end();
    const HttpResult answer = co_await Api::postForm(Api::url(steps.script), steps.body);
    // Only destruction stops it here: the post has been sent, so a screen merely left still gets
    // its outcome.
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    out.answered = answer.answered();
    out.rawBody = answer.body;
    if (out.answered && answer.body.isEmpty() && !steps.emptyBodyText.isEmpty()) {
        out.kind = Outcome::Kind::Failed;
        out.failure = steps.emptyBodyText;
        co_return out;
    }
    // An answer that is not a JSON object leaves `o` empty and fails with describe() instead of
    // the server's message.
    const std::optional<QJsonObject> o = answer.answered() ? answer.jsonObject() : std::nullopt;
    if (o) out.answer = *o;
    if (o && Json::isSuccess(*o)) {
        out.kind = Outcome::Kind::Saved;
    } else {
        out.kind = Outcome::Kind::Failed;
        out.failure = o ? Json::message(*o, steps.refusalFallback) : answer.describe();
    }
    co_return out;
}

QCoro::Task<Outcome> saveNewAct(FormKit::FormPage* page, FormKit::ActionButton* button, Steps steps,
                                QString savedNotice) {
    QPointer<FormKit::FormPage> self(page);
    QPointer<FormKit::ActionButton> saveButton(button);
    Pending::Token saving; // ends once the outcome below is shown
    Outcome out = co_await run(page, std::move(steps), &saving);
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    // Cancelled shows nothing and leaves the page as it was.
    if (out.kind == Outcome::Kind::Saved) {
        page->setSaved(true);
        if (saveButton)
            saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), QColor(0x9E, 0x9E, 0x9E));
        Notices::show(page, savedNotice, Theme::success, 4000);
    } else if (out.kind == Outcome::Kind::Failed) {
        Notices::show(page, QStringLiteral("❌ Erreur: ") + out.failure, Theme::error, 4000);
    }
    co_return out;
}

} // namespace RegisterSave
