#include "services/startup.h"

#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/json_read.h"

#include <QDebug>

namespace Startup {

void applyExtractSelection(const QVariantMap& row) {
    const QVariant format = row.value(QStringLiteral("format_extrait"));
    if (format.isValid() && !format.isNull()) Params::formatExtrait = format.toString();
    const QVariant modele = row.value(QStringLiteral("modele_selectionne"));
    if (modele.isValid() && !modele.isNull()) Params::modeleSelectionne = modele.toString();
}

QCoro::Task<bool> takeServerExtractConfig(HttpResult r) {
    const auto o = r.jsonObject();
    if (!r.http200() || !o || !Json::isSuccess(*o)) co_return false;
    const auto f = Json::text(o->value(u"format_extrait"));
    const auto m = Json::text(o->value(u"modele_selectionne"));
    // A "success" that names neither the format nor the model holds no settings: it would blank row 1.
    if (!f && !m) co_return false;
    if (f) Params::formatExtrait = *f;
    if (m) Params::modeleSelectionne = *m;
    Row row;
    for (auto it = o->begin(); it != o->end(); ++it) {
        if (it.key() == u"status" || it.key() == u"message" || it.key() == u"updated_at") continue;
        row.insert(it.key(), Json::toVariant(it.value()));
    }
    row.insert(QStringLiteral("id"), 1);
    try {
        Database* db = co_await DatabaseHelper::instance().database();
        db->insertOrReplace(QStringLiteral("extrait_config"),
                            db->knownColumnsOnly(QStringLiteral("extrait_config"), row));
        co_return true;
    } catch (const DatabaseError&) {
        co_return false;
    }
}

QCoro::Task<void> _initialiserConfigExtrait() {
    Database* db = nullptr;
    try {
        db = co_await DatabaseHelper::instance().database();
    } catch (const DatabaseError& e) {
        qWarning().noquote() << "Erreur base locale : " + e.message();
        co_return;
    }

    if (!AppConfig::baseUrl().isEmpty()) {
        const HttpResult r = co_await Api::get(
            Api::url(QStringLiteral("get_extrait_config.php?mairie_id=%1").arg(AppConfig::mairieId())), 4000);
        // A refused write falls through to the local copy.
        if (co_await takeServerExtractConfig(r)) co_return;
    }

    try {
        db = co_await DatabaseHelper::instance().database();
        QList<Row> rows =
            db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ? ORDER BY id DESC LIMIT 1"),
                       {AppConfig::mairieId()});
        if (rows.isEmpty()) rows = db->select(QStringLiteral("SELECT * FROM extrait_config ORDER BY id DESC LIMIT 1"));
        if (!rows.isEmpty()) applyExtractSelection(rows.first());
    } catch (const DatabaseError&) {
    }
}

} // namespace Startup
