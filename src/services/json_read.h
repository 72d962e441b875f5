#pragma once
// Readers for members of server answers, tolerant of the forms the server really sends.

#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace Json {
// A scalar as text: strings as they are, numbers in decimal (integral ones without a fraction),
// booleans "true"/"false". Null, absent, objects and arrays give nullopt.
std::optional<QString> text(const QJsonValue& v);
// text(), or the fallback when it gives nothing.
QString textOr(const QJsonValue& v, const QString& fallback = QString());
// An integer: a JSON number with no fraction, or a text of decimal digits (optional sign, blanks trimmed).
std::optional<qint64> integer(const QJsonValue& v);
qint64 integerOr(const QJsonValue& v, qint64 fallback);
// A number: JSON number or a decimal text ("12.5"; a decimal comma is accepted).
std::optional<double> number(const QJsonValue& v);
// A switch: true for true, 1, "1", "true" (any case); false for false, 0, "0", "false", null/absent.
bool flag(const QJsonValue& v);
// "status" of an answer equals "success".
bool isSuccess(const QJsonObject& o);
// The server's "message" as text, or the fallback.
QString message(const QJsonObject& o, const QString& fallback);
// A row value (QVariant) from a JSON scalar, for the local database: strings, integers, reals, null.
QVariant toVariant(const QJsonValue& v);
} // namespace Json
