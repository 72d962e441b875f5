#pragma once

#include <QVariantMap>

#include <QCoro/QCoroTask>

struct HttpResult;
class Database;

namespace Startup {
// The start-up load of the extract layout settings: the server's copy as row 1 when it answers,
// else the local row of this town hall, else the newest row. Never fails.
QCoro::Task<void> _initialiserConfigExtrait();
// A get_extrait_config.php answer: when it is HTTP 200 with status "success", takes its format and model
// and writes the settings as row 1 of extrait_config, marked synced. True once the row is written. Refused
// while row 1 holds settings saved here that the server has not taken.
QCoro::Task<bool> takeServerExtractConfig(HttpResult r);
// Row 1 of this town hall holds settings saved here that the server has not taken yet.
bool extractRowPending(Database& db, int mairieId);
// Pushes row 1 when it is pending; true when nothing is pending any more (no such row, or the server took it).
QCoro::Task<bool> pushPendingExtractConfig(int mairieId, int timeoutMs);
// The server's settings as row 1 (start-up, menu, settings screen): a pending row is pushed first, and the
// server is asked only once it took it. True once row 1 holds the server's settings.
QCoro::Task<bool> fetchServerExtractConfig(int mairieId, int timeoutMs);
// Takes format and model from a settings row; each keeps its value when null or absent.
void applyExtractSelection(const QVariantMap& row);
} // namespace Startup
