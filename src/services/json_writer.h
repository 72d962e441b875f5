#pragma once
// The JSON texts that a form field carries to the server (lists of rows): written by hand because the
// members must keep their declared order, which QJsonObject does not (it sorts its keys).

#include <QList>
#include <QPair>
#include <QString>

namespace JsonWriter {

// One object: its members in order, every value a text.
using Object = QList<QPair<QString, QString>>;

// A JSON string literal: quotes, backslashes and control characters escaped, everything else (non-ASCII
// included) written as itself.
QString quoted(const QString& text);
// {"k":"v",...} in the compact form, members in the given order.
QString object(const Object& members);
// [{...},{...}] in the compact form; "[]" for no row.
QString array(const QList<Object>& rows);

} // namespace JsonWriter
