#pragma once
// Rows saved on this workstation that the server has not taken yet (is_synced 0, or none): the signatories
// and row 1 of the extract settings. They are the only copy, so no download and no logout drops them; rows
// written from the server's copy are marked synced.

#include <QString>

namespace UnsyncedRows {

// The SQL condition of such a row.
inline QString condition() {
    return QStringLiteral("IFNULL(is_synced, 0) = 0");
}

} // namespace UnsyncedRows
