// Birth register: duplicate check and save of a new act, the register list, deletion, marginal mentions, and
// the correction's read and update (sync_naissance.php).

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

const std::vector<MentionMember> kMentions{{"Mariage", "mention_mariage"},
                                           {"Divorce", "mention_divorce"},
                                           {"Décès", "mention_deces"},
                                           {"Autre", "autres_mentions"}};

// The list's date of birth, dd/MM/yyyy, from the day, the French month and the year the act holds.
QString listDate(const QString& day, const QString& month, const QString& year) {
    const int m = frenchMonthNumber(month);
    bool ok = false;
    const int d = day.trimmed().toInt(&ok);
    if (m == 0 || !ok) return year.trimmed();
    return QStringLiteral("%1/%2/%3").arg(d, 2, 10, QChar(u'0')).arg(m, 2, 10, QChar(u'0')).arg(year.trimmed());
}

// get_naissance.php?mairie_id=: every birth act of the town hall, newest first, with the members of a list row.
void getNaissance(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // The lookup columns and a few members read inside SQLite, and the rows written one after the other, keep
    // lists of many thousand acts quick.
    const std::vector<Row> rows =
        store.select("SELECT id, identifiant, jour, mois, annee, nom, "
                     "json_extract(data, '$.pere_nom_prenoms') AS pere, "
                     "json_extract(data, '$.mere_nom_prenoms') AS mere, "
                     "json_extract(data, '$.centre_etat_civil') AS centre, "
                     "json_extract(data, '$.mention_mariage') AS m0, json_extract(data, '$.mention_divorce') AS m1, "
                     "json_extract(data, '$.mention_deces') AS m2, json_extract(data, '$.autres_mentions') AS m3 "
                     "FROM actes WHERE registre = 'naissance' AND mairie_id = ? ORDER BY id DESC",
                     {mairieId});
    QByteArray data = "[";
    for (const Row& r : rows) {
        const auto text = [&r](const char* column) { return r.value(column).toString(); };
        const QString nom = text("nom").trimmed();
        const qsizetype blank = nom.indexOf(u' ');
        QJsonObject row{{"id", text("identifiant")},
                        {"id_sql", r.value("id").toLongLong()},
                        {"date", listDate(text("jour"), text("mois"), text("annee"))},
                        {"nom", nom},
                        {"prenoms", blank < 0 ? QString() : nom.mid(blank + 1)},
                        {"pere", text("pere")},
                        {"mere", text("mere")},
                        {"centre", text("centre")}};
        const char* const columns[] = {"m0", "m1", "m2", "m3"};
        for (int i = 0; i < 4; ++i)
            row.insert(QLatin1String(kMentions[size_t(i)].member), text(columns[i]));
        if (data.size() > 1) data += ',';
        data += QJsonDocument(row).toJson(QJsonDocument::Compact);
    }
    data += ']';
    QByteArray body = R"({"status":"success","message":")" + QByteArray::number(qint64(rows.size()));
    body += R"x( acte(s)","data":)x" + data + '}';
    sendBytes(res, body, "application/json; charset=utf-8");
}

void deleteNaissance(Store& store, const ScriptRequest& req, httplib::Response& res) {
    const qint64 id = req.requiredInt(QStringLiteral("id_naissance"));
    const qint64 mairieId = req.requiredInt(QStringLiteral("mairie_id"));
    // Only an act of the asking town hall goes.
    if (store.exec("DELETE FROM actes WHERE id = ? AND registre = 'naissance' AND mairie_id = ?", {id, mairieId})
            .changes == 0)
        throw ScriptError(404, QStringLiteral("Acte de naissance introuvable : %1").arg(id));
    sendJson(res, success(QStringLiteral("Acte supprimé")));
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
    registry.add("get_naissance.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getNaissance(s, req, res); });
    registry.add("delete_naissance.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { deleteNaissance(s, req, res); });
    registry.add("save_mention.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveRegisterMention(s, kBirthAct, req, res, QStringLiteral("id_naissance"), kMentions,
                            QStringLiteral("Acte de naissance introuvable : %1"));
    });
}

} // namespace trial
