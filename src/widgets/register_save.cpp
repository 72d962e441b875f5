#include "widgets/register_save.h"

#include "services/json_read.h"

#include <QPointer>
#include <QWidget>

namespace RegisterSave {

QCoro::Task<Outcome> run(QWidget* screen, Steps steps) {
    QPointer<QWidget> self(screen);
    Outcome out;
    QJsonArray records;
    // A co_await inside a conditional expression miscompiles on g++ 12: a plain statement.
    if (steps.check) records = co_await steps.check();
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    if (!records.isEmpty()) {
        const bool saveAnyway = steps.confirm(records);
        if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
        if (!saveAnyway) co_return Outcome{Outcome::Kind::Cancelled, {}, {}};
    }
    const HttpResult answer = co_await Api::postForm(Api::url(steps.script), steps.body());
    if (!self) co_return Outcome{Outcome::Kind::ScreenGone, {}, {}};
    out.answered = answer.answered();
    out.rawBody = answer.body;
    if (out.answered && answer.body.isEmpty() && !steps.emptyBodyText.isEmpty()) {
        out.kind = Outcome::Kind::Failed;
        out.failure = steps.emptyBodyText;
        co_return out;
    }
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

} // namespace RegisterSave
