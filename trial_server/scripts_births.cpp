// Birth register: duplicate check and save of a new act, the register list, deletion, marginal mentions, and
// the correction's read and update (sync_naissance.php).

#include "acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

const QString kNotFound = QStringLiteral("Acte de naissance introuvable : %1");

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
    // The correction reads the act back as the server's columns give it, its id under id_naissance.
    registerSyncScript(registry, s, kBirthAct,
                       {QStringLiteral("sync_naissance.php"),
                        {QStringLiteral("id_naissance"),
                         {QStringLiteral("jour_naissance"), QStringLiteral("annee_naissance")},
                         {QStringLiteral("date_acte"), QStringLiteral("jugement_date")},
                         mentionMembers(kMentions),
                         false},
                        kNotFound,
                        QStringLiteral("Acte de naissance mis à jour avec succès")});
    registry.add("get_naissance.php",
                 [&s](const ScriptRequest& req, httplib::Response& res) { getNaissance(s, req, res); });
    registry.add("delete_naissance.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        deleteRegisterAct(s, kBirthAct, req, res, QStringLiteral("id_naissance"), kNotFound,
                          QStringLiteral("Acte supprimé"));
    });
    registry.add("save_mention.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveRegisterMention(s, kBirthAct, req, res, QStringLiteral("id_naissance"), kMentions, kNotFound);
    });
}

} // namespace trial
