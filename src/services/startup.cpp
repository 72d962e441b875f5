/*
 * Keeps row 1 of extrait_config and the two layout values in Params in step with the server. At
 * start-up control runs from the pending check to the push, then the download, then the write of
 * row 1; when a step gives false, the local table is read instead. The is_synced mark and the town
 * hall's id decide whether local settings hold back the server's.
 */
#include "services/startup.h"

#include "services/admin_rules.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "services/unsynced_rows.h"

#include <QDebug>

namespace Startup {

void applyExtractSelection(const QVariantMap& row) {
    const QVariant format = row.value(QStringLiteral("format_extrait"));
    if (format.isValid() && !format.isNull()) Params::formatExtrait = format.toString();
    const QVariant modele = row.value(QStringLiteral("modele_selectionne"));
    if (modele.isValid() && !modele.isNull()) Params::modeleSelectionne = modele.toString();
}

bool extractRowPending(Database& db, int mairieId) {
    return !db.select(QStringLiteral("SELECT id FROM extrait_config WHERE id = 1 AND mairie_id = ? AND ") +
                          UnsyncedRows::condition(),
                      {mairieId})
                .isEmpty();
}

QCoro::Task<bool> takeServerExtractConfig(HttpResult r) {
    const auto o = r.jsonObject();
    if (!r.http200() || !o || !Json::isSuccess(*o)) co_return false;
    const auto f = Json::text(o->value(u"format_extrait"));
    // One of the two is enough: with a format but no model, the format is taken and the current
    // model stays in Params.
    const auto m = Json::text(o->value(u"modele_selectionne"));
    // A "success" that names neither the format nor the model holds no settings: it would blank row 1.
    if (!f && !m) co_return false;
    Row row;
    for (auto it = o->begin(); it != o->end(); ++it) {
        // status and message describe the answer rather than the settings, and the server's
        // updated_at is not carried into the row.
        if (it.key() == u"status" || it.key() == u"message" || it.key() == u"updated_at") continue;
        row.insert(it.key(), Json::toVariant(it.value()));
    }
    // Replaces any id the server sent, since extractRowPending looks at row 1 alone.
    row.insert(QStringLiteral("id"), 1);
    // The server's copy: nothing here is left to push.
    row.insert(QStringLiteral("is_synced"), 1);
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        // Checked where it is written: a save made while the request ran wins over the answer.
        if (extractRowPending(*db, AppConfig::mairieId())) co_return false;
        // Set before the write: if that throws, the result is false and start-up then reads the
        // local row over these values.
        if (f) Params::formatExtrait = *f;
        if (m) Params::modeleSelectionne = *m;
        db->insertOrReplace(QStringLiteral("extrait_config"),
                            db->knownColumnsOnly(QStringLiteral("extrait_config"), row));
        co_return true;
    } catch (const DatabaseError&) {
        co_return false;
    }
}

QCoro::Task<bool> pushPendingExtractConfig(int mairieId, int timeoutMs) {
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        // Nothing pending counts as success without a request, so the caller can go on to
        // download.
        if (!extractRowPending(*db, mairieId)) co_return true;
    } catch (const DatabaseError&) {
        co_return false;
    }
    const auto pushed = co_await AdminRules::pushExtractConfig(mairieId, timeoutMs);
    if (!pushed) co_return false;
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        // Row 1 is read again because the push's own result does not tell whether the row is still
        // pending, for instance after a save made while the request ran.
        co_return !extractRowPending(*db, mairieId);
    } catch (const DatabaseError&) {
        co_return false;
    }
}

QCoro::Task<bool> fetchServerExtractConfig(int mairieId, int timeoutMs) {
    // Asked after the push, so that the answer holds what was pushed.
    const auto pushed = co_await pushPendingExtractConfig(mairieId, timeoutMs);
    if (!pushed) co_return false;
    const HttpResult r =
        co_await Api::get(Api::url(QStringLiteral("get_extrait_config.php?mairie_id=%1").arg(mairieId)), timeoutMs);
    co_return co_await takeServerExtractConfig(r);
}

QCoro::Task<void> _initialiserConfigExtrait() {
    Database* db = nullptr;
    try {
        // Opened before any request: without the local database the server is not asked and Params
        // keeps its values.
        db = co_await DatabaseHelper::instance().database();
    } catch (const DatabaseError& e) {
        qWarning().noquote() << "Erreur base locale : " + e.message();
        co_return;
    }

    // A refused write, or a row saved here that the server did not take, falls through to the local copy.
    if (!AppConfig::baseUrl().isEmpty()) {
        // The limit is handed to the push and to the download separately, so the two together can
        // wait longer than 4000 ms.
        const bool taken = co_await fetchServerExtractConfig(AppConfig::mairieId(), 4000);
        if (taken) co_return;
    }

    try {
        db = co_await DatabaseHelper::instance().database();
        // The highest id wins: with rows 1 and 3 for this town hall, row 3 is applied.
        QList<Row> rows =
            db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ? ORDER BY id DESC LIMIT 1"),
                       {AppConfig::mairieId()});
        if (rows.isEmpty()) rows = db->select(QStringLiteral("SELECT * FROM extrait_config ORDER BY id DESC LIMIT 1"));
        // With an empty table, Params keeps the values it already had.
        if (!rows.isEmpty()) applyExtractSelection(rows.first());
    } catch (const DatabaseError&) {
    }
}

} // namespace Startup
