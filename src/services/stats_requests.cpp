/*
 * Builds the addresses of a statistics request, turns the server's answer into a result or an
 * error text, and derives the texts a sheet prints. The data and PDF addresses of one Demande go
 * through the same query builder, so both ask for the same town hall, year and month. An answer
 * passes through readAnswer() first; block() then takes a member object from it, and figure() and
 * text() read single values from that block.
 */
#include "services/stats_requests.h"

#include "services/api.h"
#include "services/app_config.h"
#include "services/json_read.h"

namespace Stats {
namespace {
QString withQuery(const QString& script, const Demande& d) {
    Fields query{{QStringLiteral("mairie_id"), QString::number(AppConfig::mairieId())},
                 {QStringLiteral("annee"), QString::number(d.annee)}};
    // The annual report sends no month: a Demande with annee 2025, mois 3 sends mois=3 when fiche
    // is 1 and leaves it out when fiche is 0.
    if (!d.annuel()) query.append({QStringLiteral("mois"), QString::number(d.mois)});
    return Api::url(script + u'?' + Api::encodeQuery(query));
}
} // namespace

QString dataUrl(const Demande& d) {
    if (d.annuel()) return withQuery(QStringLiteral("get_stat_annuelle.php"), d);
    // The annual case has already returned, so every fiche other than 1 leads to the second sheet.
    return withQuery(d.fiche == 1 ? QStringLiteral("get_stat_fiche1.php") : QStringLiteral("get_stat_fiche2.php"), d);
}

QString pdfUrl(const Demande& d) {
    if (d.annuel()) return withQuery(QStringLiteral("stat_annuelle_pdf.php"), d);
    return withQuery(d.fiche == 1 ? QStringLiteral("stat_fiche1_pdf.php") : QStringLiteral("stat_fiche2_pdf.php"), d);
}

QString logoUrl() {
    return AppConfig::baseUrl() + QStringLiteral("/uploads/logo_mairie_") + QString::number(AppConfig::mairieId()) +
           QStringLiteral(".png");
}

Issue readAnswer(const HttpResult& answer) {
    Issue issue;
    const QString connexion = QStringLiteral("Erreur de connexion : ");
    // No answer, or an answer that is not a JSON object, both end as connection errors.
    const std::optional<QJsonObject> o = answer.jsonObject();
    if (!o) {
        issue.error = connexion + answer.describe();
        return issue;
    }
    // One of the two members is filled, so callers can test result alone; a refusal that brings no
    // message of its own still gets a text.
    if (Json::isSuccess(*o))
        issue.result = *o;
    else
        issue.error = Json::message(*o, QStringLiteral("Erreur inconnue"));
    return issue;
}

QJsonObject block(const QJsonObject& o, const QString& member) {
    // A missing member reads as an undefined value and toObject() makes an empty object of it, so
    // figure() on that block gives "0" without a check by the caller.
    return o.value(member).toObject();
}

QString figure(const QJsonObject& block, const QString& field) {
    return Json::textOr(block.value(field), QStringLiteral("0"));
}

QString text(const QJsonObject& block, const QString& field) {
    return Json::textOr(block.value(field));
}

QString monthName(int month) {
    static const QStringList names{QStringLiteral("Janvier"), QStringLiteral("Février"),  QStringLiteral("Mars"),
                                   QStringLiteral("Avril"),   QStringLiteral("Mai"),      QStringLiteral("Juin"),
                                   QStringLiteral("Juillet"), QStringLiteral("Août"),     QStringLiteral("Septembre"),
                                   QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre")};
    // The range is tested before at(), which must not be given an index outside the list; month 3
    // reads index 2, "Mars".
    return month >= 1 && month <= 12 ? names.at(month - 1) : QString();
}

QString placeAndDate(const QJsonObject& mairie, const QDate& today) {
    // The place as the server sent it: the commune, else the town hall's name.
    const QString place = Json::text(mairie.value(QStringLiteral("commune")))
                              .value_or(Json::textOr(mairie.value(QStringLiteral("nom_mairie"))));
    const QString start = place.isEmpty() ? QStringLiteral("Le") : place + QStringLiteral(", le");
    // The day is padded to two digits with zeros: 5 becomes "05", 12 stays "12".
    return start + u' ' + QStringLiteral("%1").arg(today.day(), 2, 10, QChar(u'0')) + u' ' + monthName(today.month()) +
           u' ' + QString::number(today.year());
}
} // namespace Stats
