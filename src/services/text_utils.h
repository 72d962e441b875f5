#pragma once

#include <QString>

namespace TextUtils {
// Lower-case hex SHA-256 of the UTF-8 bytes of the trimmed text: how passwords travel.
QString sha256Hex(const QString& text);
// The trimmed text split at single blanks: the first word in capitals, each later non-empty word capitalised,
// joined by single blanks. A text of blanks only is returned as it is.
QString formatName(const QString& text);
} // namespace TextUtils
