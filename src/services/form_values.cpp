/*
 * Turns a form's values into ordered request fields and writes ticks as "true" or "false".
 */
#include "services/form_values.h"

namespace FormValues {

Fields ordered(const Values& values, const QStringList& keys, bool trimmed) {
    Fields out;
    out.reserve(keys.size());
    for (const QString& key : keys) {
        const QString v = values.value(key);
        // With trimmed set, " Paul " goes out as "Paul", but unchanged if its key is in asLoaded.
        out.append({key, trimmed && !values.asLoaded.contains(key) ? v.trimmed() : v});
    }
    return out;
}

QString trueFalse(bool on) {
    return on ? QStringLiteral("true") : QStringLiteral("false");
}

QString tick(const Values& values, const QString& key) {
    return trueFalse(values.value(key) == QLatin1String("true"));
}

} // namespace FormValues
