#pragma once

// One register function per domain; each adds its scripts to the registry.

#include "http_util.h"
#include "store.h"

#include <QJsonObject>

namespace trial {

struct ServerContext {
    Store& store;
};

void registerCoreScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerBirthScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerDeathScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerMarriageScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerCertificateScripts(ScriptRegistry& registry, ServerContext& ctx);
// Residence and life certificates, booklet extracts and their documents (which list children and wives).
void registerCertificateVieScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerStatsScripts(ScriptRegistry& registry, ServerContext& ctx);
void registerDocumentScripts(ScriptRegistry& registry, ServerContext& ctx);

inline void registerAllScripts(ScriptRegistry& registry, ServerContext& ctx) {
    registerCoreScripts(registry, ctx);
    registerBirthScripts(registry, ctx);
    registerDeathScripts(registry, ctx);
    registerMarriageScripts(registry, ctx);
    registerCertificateScripts(registry, ctx);
    registerCertificateVieScripts(registry, ctx);
    registerStatsScripts(registry, ctx);
    registerDocumentScripts(registry, ctx);
}

// The stored record of a town hall for letterheads (region, province, commune, nom_mairie); empty when unknown.
QJsonObject mairieBlock(Store& store, qint64 mairieId);
// Town hall 1 with its reference data, when the store holds no town hall yet.
void seedReferenceData(Store& store);

} // namespace trial
