/*
 * Converts loosely typed JSON members into texts, integers, reals, switches or database values.
 * The conversions return nullopt when nothing fits, and the "Or" variants build on them by adding
 * a fallback.
 */
#include "services/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QVariant>
#include <cmath>

namespace Json {

std::optional<QString> text(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
        const double d = v.toDouble();
        // Below 9.0e15, just under 2^53, a double holds whole numbers exactly and the cast to
        // qint64 is defined. So 3.0 gives "3", while 12.5 takes the 15-digit form and gives
        // "12.5".
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QString::number(qint64(d));
        return QString::number(d, 'g', 15);
    }
    default:
        return std::nullopt;
    }
}

QString textOr(const QJsonValue& v, const QString& fallback) {
    return text(v).value_or(fallback);
}

std::optional<qint64> integer(const QJsonValue& v) {
    if (v.isDouble()) {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return qint64(d);
        return std::nullopt;
    }
    if (v.isString()) {
        bool ok = false;
        // The whole trimmed text must be digits: " 42 " gives 42, but "42.0" and "" give nullopt.
        const qint64 n = v.toString().trimmed().toLongLong(&ok, 10);
        if (ok) return n;
    }
    return std::nullopt;
}

qint64 integerOr(const QJsonValue& v, qint64 fallback) {
    return integer(v).value_or(fallback);
}

std::optional<double> number(const QJsonValue& v) {
    if (v.isDouble()) return v.toDouble();
    if (v.isString()) {
        bool ok = false;
        QString s = v.toString().trimmed();
        // A comma is read as the decimal mark, not as a thousands separator: "12,5" gives 12.5 and
        // "1,234" gives 1.234.
        s.replace(u',', u'.');
        const double d = s.toDouble(&ok);
        if (ok && std::isfinite(d)) return d;
    }
    return std::nullopt;
}

bool flag(const QJsonValue& v) {
    if (v.isBool()) return v.toBool();
    if (v.isDouble()) return v.toDouble() == 1.0;
    if (v.isString()) {
        const QString s = v.toString().trimmed().toLower();
        return s == u"1" || s == u"true";
    }
    return false;
}

bool isSuccess(const QJsonObject& o) {
    return textOr(o.value(u"status")) == u"success";
}

QString message(const QJsonObject& o, const QString& fallback) {
    // An empty message is still a text and is returned as "", not replaced by the fallback.
    const auto m = text(o.value(u"message"));
    return m ? *m : fallback;
}

QVariant toVariant(const QJsonValue& v) {
    switch (v.type()) {
    case QJsonValue::String:
        return v.toString();
    case QJsonValue::Bool:
        // Booleans become the integers 1 and 0, so a stored switch compares like a number.
        return qint64(v.toBool() ? 1 : 0);
    case QJsonValue::Double: {
        const double d = v.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return qint64(d);
        return d;
    }
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QVariant();
    default:
        // Objects and arrays have no column form; keep their JSON text.
        return QString::fromUtf8(QJsonDocument(v.isObject() ? QJsonDocument(v.toObject()) : QJsonDocument(v.toArray()))
                                     .toJson(QJsonDocument::Compact));
    }
}

} // namespace Json
