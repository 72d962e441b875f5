// Miscellaneous acts (certificates and booklet extracts): save, update, list and delete.

#include "acts.h"
#include "scripts.h"

namespace trial {

namespace {

bool isDateKey(const QString& key) {
    return key.startsWith(QLatin1String("date_")) || key.endsWith(QLatin1String("_date"));
}

// The list hands dates back as the server stores them: yyyy-mm-dd. Bare years and free text stay as typed.
QJsonObject miscActData(const ScriptRequest& req, const QString& typeActe) {
    QJsonObject data;
    for (const auto& [key, value] : req.fields.items()) {
        if (key == QLatin1String("id_acte")) continue;
        const auto date = isDateKey(key) && value.contains('/') ? parseDate(value) : std::nullopt;
        data.insert(key, date ? date->toString(Qt::ISODate) : value.trimmed());
    }
    data.insert("type_acte", typeActe);
    return data;
}

void saveMiscAct(Store& store, const ScriptRequest& req, httplib::Response& res, const QString& typeActe,
                 bool isUpdate) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    req.required(QStringLiteral("nom_complet"));
    requireMairie(store, mairieId);
    const qint64 id =
        isUpdate ? req.requiredInt(QStringLiteral("id_acte")) : req.optionalInt(QStringLiteral("id_acte")).value_or(0);
    const QJsonObject data = miscActData(req, typeActe);
    qint64 savedId = id;
    if (id > 0) {
        // A creation screen sends its id back once saved: that updates the same act.
        if (!updateAct(store, kMiscAct, id, mairieId, typeActe, data))
            throw ScriptError(404, QStringLiteral("Acte introuvable : %1").arg(id));
    } else {
        savedId = insertAct(store, kMiscAct, mairieId, typeActe, data);
    }
    QJsonObject answer = success(isUpdate ? QStringLiteral("Certificat mis à jour avec succès")
                                          : QStringLiteral("Certificat enregistré avec succès"));
    answer.insert("id_acte", savedId);
    sendJson(res, answer);
}

void registerMiscAct(ScriptRegistry& registry, Store& s, const QString& typeActe, const QString& saveScript,
                     const QString& updateScript) {
    registry.add(saveScript, [&s, typeActe](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, typeActe, false);
    });
    registry.add(updateScript, [&s, typeActe](const ScriptRequest& req, httplib::Response& res) {
        saveMiscAct(s, req, res, typeActe, true);
    });
}

void getActesDivers(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    const std::vector<Row> rows = store.select("SELECT id, data FROM actes WHERE registre = 'divers' AND "
                                               "mairie_id = ? ORDER BY id DESC",
                                               {mairieId});
    // The stored fields are already JSON (type_acte among them): each row is spliced in with its id, which keeps
    // lists of many thousand acts quick.
    QByteArray data = "[";
    for (const Row& r : rows) {
        const QByteArray fields = r.value("data").toString().toUtf8().trimmed();
        if (data.size() > 1) data += ',';
        data += "{\"id_acte\":" + QByteArray::number(r.value("id").toLongLong());
        if (fields.size() > 2 && fields.startsWith('{'))
            data += ',' + fields.mid(1);
        else
            data += '}';
    }
    data += ']';
    QByteArray body = R"({"status":"success","message":)";
    body += '"' + QByteArray::number(static_cast<qint64>(rows.size())) + " acte(s)\",\"data\":" + data + '}';
    sendBytes(res, body, "application/json; charset=utf-8");
}

void deleteActeDivers(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_acte"));
    if (!deleteAct(store, kMiscAct.registre, id))
        throw ScriptError(404, QStringLiteral("Acte introuvable : %1").arg(id));
    sendJson(res, success(QStringLiteral("Acte supprimé avec succès")));
}

} // namespace

void registerCertificateScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    registerMiscAct(registry, s, QStringLiteral("CELIBAT"), QStringLiteral("save_certificat_celibat.php"),
                    QStringLiteral("update_celibat.php"));
    registry.add("get_actes_divers.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getActesDivers(s, req, res); });
    registry.add("delete_acte_divers.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { deleteActeDivers(s, req, res); });
}

} // namespace trial
