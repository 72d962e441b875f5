/*
 * Builds compact JSON text by hand from ordered text pairs. array() joins what object() gives for
 * each row, and object() passes names and values alike through quoted(), so the escaping rules
 * live in one place.
 */
#include "services/json_writer.h"

namespace JsonWriter {

QString quoted(const QString& text) {
    QString out;
    out.reserve(text.size() + 2);
    out += QLatin1Char('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            out += QLatin1String("\\\"");
            break;
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\b':
            out += QLatin1String("\\b");
            break;
        case '\f':
            out += QLatin1String("\\f");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        default:
            if (c.unicode() < 0x20)
                out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
            else
                out += c;
        }
    }
    out += QLatin1Char('"');
    return out;
}

QString object(const Object& members) {
    QString out = QStringLiteral("{");
    bool first = true;
    // Repeated names are written as often as they come; nothing is merged.
    for (const auto& [key, value] : members) {
        if (!first) out += QLatin1Char(',');
        first = false;
        out += quoted(key) + QLatin1Char(':') + quoted(value);
    }
    out += QLatin1Char('}');
    return out;
}

QString array(const QList<Object>& rows) {
    QString out = QStringLiteral("[");
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) out += QLatin1Char(',');
        out += object(rows.at(i));
    }
    out += QLatin1Char(']');
    return out;
}

} // namespace JsonWriter
