#pragma once

#include <QVariantMap>

#include <QCoro/QCoroTask>

struct HttpResult;

namespace Startup {
// The start-up load of the extract layout settings: the server's copy as row 1 when it answers,
// else the local row of this town hall, else the newest row. Never fails.
QCoro::Task<void> _initialiserConfigExtrait();
// A get_extrait_config.php answer: when it is HTTP 200 with status "success", takes its format and model
// and writes the settings as row 1 of extrait_config. True once the row is written.
QCoro::Task<bool> takeServerExtractConfig(HttpResult r);
// Takes format and model from a settings row; each keeps its value when null or absent.
void applyExtractSelection(const QVariantMap& row);
} // namespace Startup
