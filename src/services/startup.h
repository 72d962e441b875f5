#pragma once

#include <QVariantMap>

#include <QCoro/QCoroTask>

namespace Startup {
// The start-up load of the extract layout settings: the server's copy as row 1 when it answers,
// else the local row of this town hall, else the newest row. Never fails.
QCoro::Task<void> _initialiserConfigExtrait();
// Takes format and model from a settings row; each keeps its value when null or absent.
void applyExtractSelection(const QVariantMap& row);
} // namespace Startup
