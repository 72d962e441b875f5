#pragma once

#include <QString>

namespace TextUtils {
// Lower-case hex SHA-256 of the UTF-8 bytes of the trimmed text: how passwords travel.
QString sha256Hex(const QString& text);
// The first word in capitals, the others capitalised, blanks collapsed.
QString formatName(const QString& text);
} // namespace TextUtils
