// Death register: duplicate check and save of a new act, the register list, deletion, marginal mentions, and
// the correction's read and update (sync_deces.php).

#include "acts.h"
#include "scripts.h"

#include <QJsonDocument>

namespace trial {

namespace {

const std::vector<MentionMember> kMentions{{"Rectification", "mention_rectification"},
                                           {"Mort pour le Burkina Faso", "mention_mort_bf"},
                                           {"Autre", "autres_mentions"}};
const QString kNotFound = QStringLiteral("Acte de décès introuvable : %1");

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
    answerRegisterList(store, kDeathAct, req.requiredInt(QStringLiteral("mairie_id")), "id_sql", false, " acte(s)",
                       res);
}

} // namespace

void deathListRow(JsonMembers& row, const ActColumns& c, const QJsonObject& data) {
    row.text("id", c.identifiant);
    row.text("date_deces", listDate(c.jour, c.mois, c.annee));
    row.text("nom", c.nom);
    row.text("lieu", data.value("lieu_deces").toString());
    row.text("pere", data.value("nom_pere").toString());
    row.text("mere", data.value("nom_mere").toString());
    for (const MentionMember& m : kMentions)
        row.text(m.member, data.value(QLatin1String(m.member)).toString());
}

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
    registry.add("delete_deces.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        deleteRegisterAct(s, kDeathAct, req, res, QStringLiteral("id_deces"), kNotFound,
                          QStringLiteral("Acte supprimé avec succès"));
    });
    registry.add("save_mention_deces.php", [&s](const ScriptRequest& req, httplib::Response& res) {
        saveRegisterMention(s, kDeathAct, req, res, QStringLiteral("id_deces"), kMentions, kNotFound);
    });
    // The dates the correction reads back as the server's DATE columns give them.
    registerSyncScript(registry, s, kDeathAct,
                       {QStringLiteral("sync_deces.php"),
                        {QStringLiteral("id_deces"),
                         {QStringLiteral("jour_deces"), QStringLiteral("annee_deces")},
                         {QStringLiteral("date_acte"), QStringLiteral("date_mariage"), QStringLiteral("jugement_date")},
                         mentionMembers(kMentions),
                         true},
                        kNotFound,
                        QStringLiteral("Acte de décès mis à jour avec succès")});
}

} // namespace trial
