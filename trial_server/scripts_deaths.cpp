// Death register: duplicate check and save of a new act, the register list, deletion, marginal mentions, and
// the correction's read and update (sync_deces.php).

#include "acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

// The kinds of marginal mention: the type the workstation sends, the member that holds their texts.
struct MentionKind {
    const char* type;
    const char* member;
};
const MentionKind kMentions[] = {{"Rectification", "mention_rectification"},
                                 {"Mort pour le Burkina Faso", "mention_mort_bf"},
                                 {"Autre", "autres_mentions"}};

// The dates the correction reads back as the server's DATE columns give them.
const char* const kDateMembers[] = {"date_acte", "date_mariage", "jugement_date"};

QJsonObject storedData(const Row& row) {
    return QJsonDocument::fromJson(row.value("data").toString().toUtf8()).object();
}

// The death act `id` of the town hall; a ScriptError 404 when there is none.
Row requireDeath(Store& store, qint64 id, std::optional<qint64> mairieId = std::nullopt) {
    std::optional<Row> row = mairieId ? store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id "
                                                        "= ? AND registre = 'deces' AND mairie_id = ?",
                                                        {id, *mairieId})
                                      : store.selectOne("SELECT id, mairie_id, is_archive, data FROM actes WHERE id "
                                                        "= ? AND registre = 'deces'",
                                                        {id});
    if (!row) throw ScriptError(404, QStringLiteral("Acte de décès introuvable : %1").arg(id));
    return *row;
}

// The list's date of death: the day, the month and the year that are known.
QString listDate(const QString& day, const QString& month, const QString& year) {
    const bool monthKnown = frenchMonthNumber(month) > 0;
    QStringList parts;
    if (monthKnown && !day.isEmpty()) parts << day;
    if (monthKnown) parts << month.trimmed();
    if (!year.isEmpty()) parts << year;
    return parts.join(QLatin1Char(' '));
}

// get_deces.php?mairie_id=&is_archive=: every death act of the town hall, archive entries included, newest
// first, with the members of a list row.
void getDeces(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The lookup columns and a few members read inside SQLite keep lists of many thousand acts quick.
    const std::vector<Row> rows =
        store.select("SELECT id, identifiant, jour, mois, annee, nom, json_extract(data, '$.lieu_deces') AS lieu, "
                     "json_extract(data, '$.nom_pere') AS pere, json_extract(data, '$.nom_mere') AS mere, "
                     "json_extract(data, '$.mention_rectification') AS m1, "
                     "json_extract(data, '$.mention_mort_bf') AS m2, json_extract(data, '$.autres_mentions') AS m3 "
                     "FROM actes WHERE registre = 'deces' AND mairie_id = ? ORDER BY id DESC",
                     {mairieId});
    QJsonArray data;
    for (const Row& r : rows) {
        const auto text = [&r](const char* column) { return r.value(column).toString(); };
        data.append(QJsonObject{{"id", text("identifiant")},
                                {"id_sql", r.value("id").toLongLong()},
                                {"date_deces", listDate(text("jour"), text("mois"), text("annee"))},
                                {"nom", text("nom")},
                                {"lieu", text("lieu")},
                                {"pere", text("pere")},
                                {"mere", text("mere")},
                                {"mention_rectification", text("m1")},
                                {"mention_mort_bf", text("m2")},
                                {"autres_mentions", text("m3")}});
    }
    QJsonObject answer = success(QStringLiteral("%1 acte(s)").arg(rows.size()));
    answer.insert("data", data);
    sendJson(res, answer);
}

void deleteDeces(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_deces"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // Only an act of the asking town hall goes.
    if (store.exec("DELETE FROM actes WHERE id = ? AND registre = 'deces' AND mairie_id = ?", {id, mairieId}).changes ==
        0)
        throw ScriptError(404, QStringLiteral("Acte de décès introuvable : %1").arg(id));
    sendJson(res, success(QStringLiteral("Acte supprimé avec succès")));
}

void saveMentionDeces(Store& store, const ScriptRequest& req, httplib::Response& res) {
    std::vector<MentionMember> kinds;
    for (const MentionKind& k : kMentions)
        kinds.push_back({k.type, k.member});
    saveRegisterMention(store, kDeathAct, req, res, QStringLiteral("id_deces"), kinds,
                        QStringLiteral("Acte de décès introuvable : %1"));
}

// A stored text as the server's columns give it back: numbers for the numeric columns, 1/0 for the ticks,
// yyyy-mm-dd (or 0000-00-00 when empty) for the dates.
QJsonObject recordForCorrection(const Row& row) {
    QJsonObject data = storedData(row);
    data.insert("id_deces", row.value("id").toLongLong());
    data.insert("mairie_id", row.value("mairie_id").toLongLong());
    for (const char* key : {"jour_deces", "annee_deces"}) {
        bool ok = false;
        const int n = data.value(QLatin1String(key)).toString().trimmed().toInt(&ok);
        if (ok) data.insert(QLatin1String(key), n);
    }
    for (const char* key : {"pere_decede", "mere_decedee"}) {
        const QString v = data.value(QLatin1String(key)).toString();
        data.insert(QLatin1String(key), v == QLatin1String("true") || v == QLatin1String("1") ? 1 : 0);
    }
    for (const char* key : kDateMembers) {
        const QString v = data.value(QLatin1String(key)).toString().trimmed();
        if (v.isEmpty())
            data.insert(QLatin1String(key), QStringLiteral("0000-00-00"));
        else if (const auto d = parseDate(v))
            data.insert(QLatin1String(key), d->toString(Qt::ISODate));
    }
    for (const MentionKind& k : kMentions)
        if (!data.contains(QLatin1String(k.member))) data.insert(QLatin1String(k.member), QString());
    data.remove(QStringLiteral("action"));
    data.remove(QStringLiteral("id_sql"));
    data.insert("is_archive", row.value("is_archive").toInt() == 1 ? "true" : "false");
    return data;
}

void syncDecesGet(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_deces"));
    QJsonObject answer = success(QStringLiteral("Acte trouvé"));
    answer.insert("data", recordForCorrection(requireDeath(store, id)));
    sendJson(res, answer);
}

// The corrected act replaces the stored fields; its mentions and its archive flag stay as they were.
void syncDecesUpdate(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_sql"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    req.required(QStringLiteral("nom_prenoms"));
    store.transaction([&] {
        const Row row = requireDeath(store, id, mairieId);
        const QJsonObject old = storedData(row);
        QJsonObject data = fieldsAsJson(req.fields);
        data.remove(QStringLiteral("action"));
        data.remove(QStringLiteral("id_sql"));
        for (const MentionKind& k : kMentions)
            data.insert(QLatin1String(k.member), old.value(QLatin1String(k.member)).toString());
        data.insert("is_archive", row.value("is_archive").toInt() == 1 ? "true" : "false");
        QString type = data.value(QStringLiteral("type_acte")).toString().trimmed();
        if (type.isEmpty()) type = QStringLiteral("Déclaration");
        updateAct(store, kDeathAct, id, mairieId, type, data);
    });
    sendJson(res, success(QStringLiteral("Acte de décès mis à jour avec succès")));
}

void syncDeces(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const QString action = req.value(QStringLiteral("action")).trimmed();
    if (action == QLatin1String("get"))
        syncDecesGet(store, req, res);
    else if (action == QLatin1String("update") && req.method == "POST")
        syncDecesUpdate(store, req, res);
    else
        throw ScriptError(400, QStringLiteral("Action inconnue : ") + action);
}

} // namespace

void registerDeathScripts(ScriptRegistry& registry, ServerContext& ctx) {
    Store& s = ctx.store;
    registerActScripts(registry, s, kDeathAct,
                       {QStringLiteral("verif_doublon_deces.php"),
                        {"nom_prenoms", "sexe", "jour_deces", "mois_deces", "annee_deces", "lieu_deces", "nom_pere",
                         "nom_mere", "identifiant_acte"},
                        QStringLiteral("save_nouveau_deces.php"),
                        QStringLiteral("id_deces"),
                        QStringLiteral("Acte de décès enregistré avec succès")});
    registry.add("get_deces.php", [&s](const ScriptRequest& req, httplib::Response& res) { getDeces(s, req, res); });
    registry.add("delete_deces.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { deleteDeces(s, req, res); });
    registry.add("save_mention_deces.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { saveMentionDeces(s, req, res); });
    registry.add("sync_deces.php", [&s](const ScriptRequest& req, httplib::Response& res) { syncDeces(s, req, res); });
}

} // namespace trial
