#pragma once
// Server answers made up without a server, for the rules that read them, and the readings of a body that the
// tests compare.

#include "services/api.h"

#include <QStringList>

// An answer that came, JSON unless told otherwise.
inline HttpResult answer(int status, const QByteArray& body,
                         const QString& contentType = QStringLiteral("application/json")) {
    HttpResult r;
    r.failure = HttpResult::Failure::None;
    r.status = status;
    r.body = body;
    r.contentType = contentType;
    return r;
}

// No answer: the connection was refused (or failed as `failure` says).
inline HttpResult noAnswer(const QString& errorString = QString(),
                           HttpResult::Failure failure = HttpResult::Failure::ConnectionRefused) {
    HttpResult r;
    r.failure = failure;
    r.errorString = errorString;
    return r;
}

// A body's keys, in order.
inline QStringList keysOf(const Fields& body) {
    QStringList keys;
    for (const auto& [k, v] : body)
        keys << k;
    return keys;
}

// The value sent under `key` ("<absent>" when the body lacks it).
inline QString valueOf(const Fields& body, const QString& key) {
    for (const auto& [k, v] : body)
        if (k == key) return v;
    return QStringLiteral("<absent>");
}

// "key=value" per body key, in order.
inline QStringList lines(const Fields& body) {
    QStringList out;
    for (const auto& [k, v] : body)
        out << k + u'=' + v;
    return out;
}
