#pragma once
// A register form's values by key and the request bodies made of them, without widgets.

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include "services/api.h"

namespace FormValues {

// What a form holds, by key: texts as typed, a drop-down's held choice ("" = none), ticks "true"/"false".
// `asLoaded` names the keys that hold a field's untouched load: the bodies send them as they came, never
// trimmed (the rules for typed text are for what the agent typed).
struct Values : QHash<QString, QString> {
    using QHash<QString, QString>::QHash;
    Values() = default;
    Values(const QHash<QString, QString>& other) : QHash<QString, QString>(other) {}
    Values(QHash<QString, QString>&& other) : QHash<QString, QString>(std::move(other)) {}
    QSet<QString> asLoaded;
};

// The keys' values in the given order, trimmed (but for those held as loaded) or as typed (absent keys give "").
Fields ordered(const Values& values, const QStringList& keys, bool trimmed = false);

// A tick or switch as the requests send it.
QString trueFalse(bool on);
// A tick held under `key`: "true" only when it holds "true", else "false" (absent included).
QString tick(const Values& values, const QString& key);

} // namespace FormValues
