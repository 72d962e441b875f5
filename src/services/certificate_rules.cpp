#include "services/certificate_rules.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/json_read.h"

#include <QJsonArray>

namespace CertificateRules {

const QStringList& certificateLetterheadKeys() {
    static const QStringList keys = PdfEntetes::lieux() + QStringList{QStringLiteral("code_registre")};
    return keys;
}

PdfEnteteFallbacks celibatFallbacks() {
    PdfEnteteFallbacks f;
    f.region = Params::regionMairie;
    f.province = Params::provinceMairie;
    f.codeRegistre = Params::codeRegistre;
    f.commune = Params::nomMairieInfo;
    return f;
}

QStringList officerNames(const QList<Row>& signataires) {
    QStringList names;
    for (const Row& row : signataires)
        names << row.value(QStringLiteral("nom")).toString();
    return names;
}

Outcome readAnswer(const HttpResult& result, const QString& refusalFallback, bool http200Only) {
    Outcome o;
    if (!result.answered() || (http200Only && result.status != 200)) {
        o.error = result.describe();
        return o;
    }
    const std::optional<QJsonObject> answer = result.jsonObject();
    if (!answer) {
        o.error = result.describe();
        return o;
    }
    o.answer = *answer;
    if (Json::isSuccess(*answer)) {
        o.kind = Outcome::Kind::Success;
    } else {
        o.kind = Outcome::Kind::Refused;
        o.error = Json::message(*answer, refusalFallback);
    }
    return o;
}

std::optional<QString> idActe(const QJsonObject& answer) {
    return Json::text(answer.value(QStringLiteral("id_acte")));
}

ActesList readActesList(const HttpResult& result) {
    ActesList list;
    if (!result.http200()) {
        list.error = result.describe();
        list.failed = !result.answered();
        return list;
    }
    const std::optional<QJsonObject> answer = result.jsonObject();
    if (!answer) {
        list.error = result.describe();
        list.failed = true;
        return list;
    }
    if (!Json::isSuccess(*answer)) {
        list.error = Json::message(*answer, QStringLiteral("Erreur serveur"));
        return list;
    }
    const QJsonValue data = answer->value(QStringLiteral("data"));
    if (!data.isUndefined() && !data.isNull() && !data.isArray()) {
        list.error = QStringLiteral("Réponse invalide du serveur");
        list.failed = true;
        return list;
    }
    for (const QJsonValue& v : data.toArray())
        if (v.isObject()) list.actes.append(v.toObject());
    list.ok = true;
    return list;
}

QString member(const QJsonObject& row, const QString& key) {
    return Json::textOr(row.value(key));
}

bool matchesSearch(const QJsonObject& acte, const QString& search) {
    const QString needle = search.toLower();
    if (needle.isEmpty()) return true;
    for (const char* key : {"nom_complet", "numero_identifiant", "type_acte"})
        if (member(acte, QLatin1String(key)).toLower().contains(needle)) return true;
    return false;
}

QList<QJsonObject> filterActes(const QList<QJsonObject>& actes, const QString& search) {
    QList<QJsonObject> shown;
    for (const QJsonObject& a : actes)
        if (matchesSearch(a, search)) shown.append(a);
    return shown;
}

namespace Celibat {
namespace {
// The save keys after id_acte: the form's fields are named after them.
BodyTable saveTail() {
    return {mairieId(),
            trimmed(QStringLiteral("numero_identifiant")),
            typed(QStringLiteral("date_delivrance")),
            typed(QStringLiteral("civilite")),
            trimmed(QStringLiteral("nom_complet")),
            trimmed(QStringLiteral("date_naissance")),
            trimmed(QStringLiteral("lieu_naissance")),
            typed(QStringLiteral("type_piece")),
            trimmed(QStringLiteral("piece_num")),
            typed(QStringLiteral("piece_date")),
            trimmed(QStringLiteral("profession")),
            trimmed(QStringLiteral("domicile")),
            trimmed(QStringLiteral("nom_pere")),
            trimmed(QStringLiteral("nom_mere")),
            trimmed(QStringLiteral("temoin1_nom")),
            trimmed(QStringLiteral("temoin2_nom")),
            typed(QStringLiteral("officier_signataire")),
            typed(QStringLiteral("qualite_signataire"))};
}
} // namespace

const BodyTable& saveBody() {
    static const BodyTable table = BodyTable{idOrZero()} + saveTail();
    return table;
}

const BodyTable& updateBody() {
    static const BodyTable table = BodyTable{typed(QStringLiteral("id_acte"))} + saveTail();
    return table;
}

const BodyTable& previewBody() {
    static const BodyTable table = BodyTable{entete(QStringLiteral("mairie_id"))} +
                                   entetes(certificateLetterheadKeys()) +
                                   BodyTable{typed(QStringLiteral("identifiant"), QStringLiteral("numero_identifiant")),
                                             typed(QStringLiteral("date_delivrance")),
                                             typed(QStringLiteral("nom_complet")),
                                             typed(QStringLiteral("date_naissance")),
                                             typed(QStringLiteral("lieu_naissance")),
                                             typed(QStringLiteral("profession")),
                                             typed(QStringLiteral("domicile")),
                                             typed(QStringLiteral("nom_pere")),
                                             typed(QStringLiteral("nom_mere")),
                                             typed(QStringLiteral("temoin1_nom")),
                                             typed(QStringLiteral("temoin2_nom")),
                                             typed(QStringLiteral("officier_signataire")),
                                             typed(QStringLiteral("qualite_signataire")),
                                             entete(QStringLiteral("fonction_signataire")),
                                             typed(QStringLiteral("type_piece")),
                                             typed(QStringLiteral("piece_num")),
                                             typed(QStringLiteral("piece_date"))};
    return table;
}
} // namespace Celibat

} // namespace CertificateRules
