// Birth register: duplicate check and save of a new act, the register list, deletion, marginal mentions, and
// the correction's read and update (sync_naissance.php).

#include "acts.h"
#include "scripts.h"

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
    answerRegisterList(store, kBirthAct, req.requiredInt(QStringLiteral("mairie_id")), "id_sql", false, " acte(s)",
                       res);
}

} // namespace

void birthListRow(JsonMembers& row, const ActColumns& c, const QJsonObject& data) {
    const qsizetype blank = c.nom.indexOf(u' ');
    row.text("id", c.identifiant);
    row.text("date", listDate(c.jour, c.mois, c.annee));
    row.text("nom", c.nom);
    row.text("prenoms", blank < 0 ? QString() : c.nom.mid(blank + 1));
    row.text("pere", data.value("pere_nom_prenoms").toString());
    row.text("mere", data.value("mere_nom_prenoms").toString());
    row.text("centre", data.value("centre_etat_civil").toString());
    for (const MentionMember& m : kMentions)
        row.text(m.member, data.value(QLatin1String(m.member)).toString());
}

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
