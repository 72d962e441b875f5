// Birth register: duplicate check and save of a new act, and the correction's read and update
// (sync_naissance.php).

#include "acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// The marginal mentions of a birth act: the list adds them, a correction keeps them.
const char* const kBirthMentions[] = {"mention_mariage", "mention_divorce", "mention_deces", "autres_mentions"};

QJsonObject birthData(const Row& row) {
    return QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
}

// The birth act `id` (of the town hall when given); a ScriptError 404 when there is none.
Row requireBirth(Store& store, qint64 id, std::optional<qint64> mairieId = std::nullopt) {
    std::optional<Row> row =
        mairieId ? store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id = ? AND registre = "
                                   "'naissance' AND mairie_id = ?",
                                   {id, *mairieId})
                 : store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id = ? AND registre = "
                                   "'naissance'",
                                   {id});
    if (!row) throw ScriptError(404, QStringLiteral("Acte de naissance introuvable : %1").arg(id));
    return *row;
}

// The stored act as the server's columns give it back: the day and the year as numbers, the ticks 1/0, the
// act and judgment dates yyyy-mm-dd (0000-00-00 when empty), its id and its mentions.
QJsonObject birthRecord(const Row& row) {
    QJsonObject data = birthData(row);
    data.insert("id_naissance", row.value("id").toLongLong());
    data.insert("mairie_id", row.value("mairie_id").toLongLong());
    for (const char* key : {"jour_naissance", "annee_naissance"}) {
        bool ok = false;
        const int n = data.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        if (ok) data.insert(QLatin1String(key), n);
    }
    for (const char* key : {"pere_decede", "mere_decedee"}) {
        const QString v = data.value(QLatin1String(key)).toString();
        data.insert(QLatin1String(key), v == QLatin1String("true") || v == QLatin1String("1") ? 1 : 0);
    }
    for (const char* key : {"date_acte", "jugement_date"}) {
        const QString v = data.value(QLatin1String(key)).toString().trimmed();
        if (v.isEmpty())
            data.insert(QLatin1String(key), QStringLiteral("0000-00-00"));
        else if (const auto d = parseDate(v))
            data.insert(QLatin1String(key), d->toString(Qt::ISODate));
    }
    for (const char* key : kBirthMentions)
        if (!data.contains(QLatin1String(key))) data.insert(QLatin1String(key), QString());
    data.remove(QStringLiteral("action"));
    data.remove(QStringLiteral("id_sql"));
    return data;
}

void syncNaissanceGet(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_naissance"));
    QJsonObject answer = success(QStringLiteral("Acte trouvé"));
    answer.insert("data", birthRecord(requireBirth(store, id)));
    sendJson(res, answer);
}

// The corrected act replaces the stored fields; its mentions and its archive flag stay as they were.
void syncNaissanceUpdate(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_sql"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    req.required(QStringLiteral("nom_prenoms"));
    store.transaction([&] {
        const Row row = requireBirth(store, id, mairieId);
        const QJsonObject old = birthData(row);
        QJsonObject data = fieldsAsJson(req.fields);
        data.remove(QStringLiteral("action"));
        data.remove(QStringLiteral("id_sql"));
        for (const char* key : kBirthMentions)
            data.insert(QLatin1String(key), old.value(QLatin1String(key)).toString());
        data.insert("is_archive", row.value("is_archive").toInt() == 1 ? "true" : "false");
        QString type = data.value(QStringLiteral("type_acte")).toString().trimmed();
        if (type.isEmpty()) type = QStringLiteral("Déclaration");
        updateAct(store, kBirthAct, id, mairieId, type, data);
    });
    sendJson(res, success(QStringLiteral("Acte de naissance mis à jour avec succès")));
}

void syncNaissance(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const QString action = req.value(QStringLiteral("action")).trimmed();
    if (action == QLatin1String("get"))
        syncNaissanceGet(store, req, res);
    else if (action == QLatin1String("update") && req.method == "POST")
        syncNaissanceUpdate(store, req, res);
    else
        throw ScriptError(400, QStringLiteral("Action inconnue : ") + action);
}

} // namespace

void registerBirthScripts(ScriptRegistry& registry, ServerContext& ctx) {
    registerActScripts(registry, ctx.store, kBirthAct,
                       {QStringLiteral("verif_doublon_naissance.php"),
                        {"nom_prenoms", "sexe", "jour_naissance", "mois_naissance", "annee_naissance", "lieu_naissance",
                         "pere_nom_prenoms", "mere_nom_prenoms", "identifiant_acte"},
                        QStringLiteral("save_nouvelle_naissance.php"),
                        QStringLiteral("id_naissance"),
                        QStringLiteral("Acte de naissance enregistré avec succès")});
    Store& s = ctx.store;
    registry.add("sync_naissance.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { syncNaissance(s, req, res); });
}

} // namespace trial
