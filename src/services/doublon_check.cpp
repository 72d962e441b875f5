#include "services/doublon_check.h"

#include "services/json_read.h"

namespace Doublon {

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

std::optional<QString> lineText(const QJsonObject& record, const Line& line) {
    if (!line.onlyWhenKey.isEmpty() && Json::textOr(record.value(line.onlyWhenKey)).isEmpty()) return std::nullopt;
    QString text = line.prefix;
    for (qsizetype i = 0; i < line.keys.size(); ++i) {
        if (i > 0) text += line.separators.value(i - 1);
        text += Json::textOr(record.value(line.keys.at(i)));
    }
    return text;
}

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

} // namespace Doublon
