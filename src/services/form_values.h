#pragma once
// A register form's values by key and the request bodies made of them, without widgets.

#include <QHash>
#include <QString>
#include <QStringList>

#include "services/api.h"

namespace FormValues {

// What a form holds, by key: texts as typed, a drop-down's held choice ("" = none), ticks "true"/"false".
using Values = QHash<QString, QString>;

// The keys' values in the given order, trimmed or as typed (absent keys give "").
Fields ordered(const Values& values, const QStringList& keys, bool trimmed = false);

// A tick or switch as the requests send it.
QString trueFalse(bool on);
// A tick held under `key`: "true" only when it holds "true", else "false" (absent included).
QString tick(const Values& values, const QString& key);

} // namespace FormValues
