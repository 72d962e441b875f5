/*
 * Asks the server whether an act already exists and words the records it returns for display.
 * check() and search() post the same kind of request but differ on failure: the first reduces it
 * to an empty list, the second keeps it apart from "no match" with a reason. registerLayout()
 * describes a card as lines of member names, and lineText() applies one such line to a record.
 */
#include "services/doublon_check.h"

#include "services/json_read.h"

#include <algorithm>

namespace Doublon {

// The arguments are member names to look up in a record, not values. Father and mother are also
// given as onlyWhenKey, which removes the whole line, prefix included, when the parent is empty.
// The braces fill Line by position, so reordering its fields would break these entries.
Layout registerLayout(const QString& name, const QString& sex, const QString& day, const QString& month,
                      const QString& year, const QString& place, const QString& father, const QString& mother,
                      const QString& identifier) {
    const QString dash = QStringLiteral(" — ");
    const QString blank = QStringLiteral(" ");
    return {
        Line{{}, {name}, {}, {}, Line::Style::Title},
        Line{{}, {sex, day, month, year, place}, {dash, blank, blank, dash}, {}, Line::Style::Main},
        Line{QStringLiteral("Père : "), {father}, {}, father, Line::Style::Detail},
        Line{QStringLiteral("Mère : "), {mother}, {}, mother, Line::Style::Detail},
        Line{QStringLiteral("N° "), {identifier}, {}, {}, Line::Style::Detail},
    };
}

namespace {
// A member of the record, from its fallback when the record lacks it.
QString memberText(const QJsonObject& record, const QString& key, const QString& fallback) {
    // The fallback serves for an absent or null member; one present as an empty string stays
    // empty.
    const QJsonValue v = record.value(key);
    if ((v.isUndefined() || v.isNull()) && !fallback.isEmpty()) return Json::textOr(record.value(fallback));
    return Json::textOr(v);
}
QString lineMember(const QJsonObject& record, const Line& line, const QString& key) {
    // For a key outside line.keys, indexOf() gives -1 and value() then returns "", meaning no
    // fallback.
    return memberText(record, key, line.fallbackKeys.value(line.keys.indexOf(key)));
}
} // namespace

std::optional<QString> lineText(const QJsonObject& record, const Line& line) {
    // This condition reads the member itself, without its fallback, unlike onlyWhenAny below.
    if (!line.onlyWhenKey.isEmpty() && Json::textOr(record.value(line.onlyWhenKey)).isEmpty()) return std::nullopt;
    if (!line.onlyWhenAny.isEmpty() &&
        std::none_of(line.onlyWhenAny.cbegin(), line.onlyWhenAny.cend(),
                     [&](const QString& key) { return !lineMember(record, line, key).isEmpty(); }))
        return std::nullopt;
    QString text = line.prefix;
    for (qsizetype i = 0; i < line.keys.size(); ++i) {
        // Separators are added whether or not the members around them are filled: "F", "3", "Mai",
        // "2024" and an empty place give "F — 3 Mai 2024 — ".
        if (i > 0) text += line.separators.value(i - 1);
        text += memberText(record, line.keys.at(i), line.fallbackKeys.value(i));
    }
    return text + line.suffix;
}

// The HTTP status code plays no part here, unlike in searchOutcome().
QJsonArray recordsFound(const HttpResult& answer) {
    if (!answer.answered()) return {};
    const std::optional<QJsonObject> o = answer.jsonObject();
    if (!o || o->value(QStringLiteral("status")).toString() != QLatin1String("found")) return {};
    const QJsonValue records = o->value(QStringLiteral("records"));
    return records.isArray() ? records.toArray() : QJsonArray();
}

QCoro::Task<QJsonArray> check(QString url, Fields body) {
    const HttpResult answer = co_await Api::postForm(url, body);
    co_return recordsFound(answer);
}

// A new Search starts as Failed, so each early return needs only its error text; kind changes just
// where the answer has passed the checks for that outcome.
Search searchOutcome(const HttpResult& answer) {
    Search s;
    if (!answer.answered()) {
        s.error = answer.describe();
        return s;
    }
    const std::optional<QJsonObject> o = answer.jsonObject();
    if (!o) {
        s.error = answer.describe();
        return s;
    }
    // Only a search the server says it made is "no match": any other answer is a search that could not be made.
    if (answer.status != 200) {
        s.error = Json::message(*o, answer.describe());
        return s;
    }
    const QString status = Json::textOr(o->value(QStringLiteral("status")));
    if (status == QLatin1String("success")) {
        s.kind = Search::Kind::NoMatch;
        return s;
    }
    if (status != QLatin1String("found")) {
        s.error = Json::message(*o, QStringLiteral("Erreur serveur"));
        return s;
    }
    const QJsonValue records = o->value(QStringLiteral("records"));
    if (!records.isArray()) {
        s.error = QStringLiteral("réponse sans liste d'actes");
        return s;
    }
    s.records = records.toArray();
    // "found" with an empty list contradicts itself, so it is reported as an error rather than
    // taken for "no match".
    if (s.records.isEmpty()) {
        s.error = QStringLiteral("réponse « found » sans acte");
        return s;
    }
    s.kind = Search::Kind::Found;
    return s;
}

QCoro::Task<Search> search(QString url, Fields body) {
    const HttpResult answer = co_await Api::postForm(url, body);
    co_return searchOutcome(answer);
}

} // namespace Doublon
