#include "services/answer.h"

#include "services/json_read.h"

namespace Answer {

Outcome read(const HttpResult& result, const Rule& rule) {
    const auto failure = [&] {
        // A refused redirect is said as such: the agent has something to check.
        const bool ownText = !rule.failureText.isEmpty() && !result.redirected();
        return Outcome{Tone::Failure, ownText ? rule.failureText : result.describe(), {}};
    };
    if (!result.answered() || (rule.http200Only && result.status != 200)) return failure();
    // Only a JSON object answers: null, a list or a scalar is no word from the server.
    const std::optional<QJsonObject> o = result.jsonObject();
    if (!o) return failure();
    const auto messageOr = [&](const QString& fallback) {
        const QString m = Json::message(*o, fallback);
        return rule.blankMessageIsNone && m.trimmed().isEmpty() ? fallback : m;
    };
    if (Json::isSuccess(*o) && (!rule.successNeeds200 || result.status == 200))
        return {Tone::Success, rule.successFromMessage ? messageOr(rule.successText) : rule.successText, *o};
    const QJsonValue message = o->value(u"message");
    if (rule.unreadableMessageFails && (message.isObject() || message.isArray())) return failure();
    return {Tone::Refusal, messageOr(rule.refusalText), *o};
}

} // namespace Answer
