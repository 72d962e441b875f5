#include "services/certificate_rules.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/json_read.h"
#include "services/json_writer.h"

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

QString listJson(const ListMembers& members, const QList<Values>& rows) {
    QList<JsonWriter::Object> objects;
    for (const Values& row : rows)
        objects.append(buildBody(members, {row, {}}));
    return JsonWriter::array(objects);
}

namespace {
// The holder's fields of the residence and life documents, as they stand.
BodyTable holderDocumentFields() {
    return {typed(QStringLiteral("identifiant"), QStringLiteral("numero_identifiant")),
            typed(QStringLiteral("date_delivrance")),
            typed(QStringLiteral("nom_complet")),
            typed(QStringLiteral("date_naissance")),
            typed(QStringLiteral("lieu_naissance")),
            typed(QStringLiteral("profession")),
            typed(QStringLiteral("domicile"))};
}
BodyTable paperDocumentFields() {
    return {typed(QStringLiteral("type_piece")), typed(QStringLiteral("piece_num")),
            typed(QStringLiteral("piece_date"))};
}
BodyTable signatureDocumentFields() {
    return {typed(QStringLiteral("officier_signataire")), typed(QStringLiteral("qualite_signataire")),
            entete(QStringLiteral("fonction_signataire"))};
}
} // namespace

namespace Residence {
namespace {
// The document's fields after the letterhead.
BodyTable previewFields() {
    return holderDocumentFields() + BodyTable{typed(QStringLiteral("date_residence"))} + paperDocumentFields() +
           BodyTable{typed(QStringLiteral("quittance_num")), typed(QStringLiteral("quittance_date"))} +
           signatureDocumentFields();
}
BodyTable officer() {
    return {typed(QStringLiteral("nom_officier"), QStringLiteral("officier_signataire")),
            typed(QStringLiteral("qualite_officier"), QStringLiteral("qualite_signataire"))};
}
} // namespace

const BodyTable& saveBody() {
    static const BodyTable table =
        BodyTable{idOrZero(),
                  mairieId(),
                  trimmed(QStringLiteral("identifiant_complet"), QStringLiteral("numero_identifiant")),
                  typed(QStringLiteral("date_delivrance")),
                  typed(QStringLiteral("civilite_titulaire"), QStringLiteral("civilite")),
                  trimmed(QStringLiteral("nom_complet_titulaire"), QStringLiteral("nom_complet")),
                  trimmed(QStringLiteral("date_naissance")),
                  trimmed(QStringLiteral("lieu_naissance")),
                  trimmed(QStringLiteral("domicile_titulaire"), QStringLiteral("domicile")),
                  trimmed(QStringLiteral("date_residence")),
                  trimmed(QStringLiteral("profession_titulaire"), QStringLiteral("profession")),
                  typed(QStringLiteral("type_piece")),
                  trimmed(QStringLiteral("num_piece"), QStringLiteral("piece_num")),
                  typed(QStringLiteral("date_etablissement_piece"), QStringLiteral("piece_date")),
                  trimmed(QStringLiteral("quittance_num")),
                  typed(QStringLiteral("quittance_date"))} +
        officer();
    return table;
}

const BodyTable& updateBody() {
    // The save's keys in the update's order, id_acte as held.
    static const BodyTable table = [] {
        BodyTable t{typed(QStringLiteral("id_acte"))};
        for (const char* key :
             {"mairie_id", "identifiant_complet", "date_delivrance", "civilite_titulaire", "nom_complet_titulaire",
              "date_naissance", "lieu_naissance", "type_piece", "num_piece", "date_etablissement_piece",
              "profession_titulaire", "domicile_titulaire", "date_residence", "quittance_num", "quittance_date",
              "nom_officier", "qualite_officier"})
            for (const BodyKey& k : saveBody())
                if (k.key == QLatin1String(key)) t.append(k);
        return t;
    }();
    return table;
}

const BodyTable& previewBody() {
    static const BodyTable table = BodyTable{typed(QStringLiteral("id_acte")), mairieId()} +
                                   entetes(certificateLetterheadKeys()) + previewFields();
    return table;
}

const BodyTable& correctionPreviewBody() {
    static const BodyTable table = BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) + previewFields() +
                                   BodyTable{typed(QStringLiteral("id"), QStringLiteral("numero_identifiant")),
                                             entete(QStringLiteral("logo_base64"))};
    return table;
}
} // namespace Residence

namespace VieIndividuel {
namespace {
// The save's keys after the birth date, shared by the save and the update.
BodyTable saveTail() {
    return {trimmed(QStringLiteral("lieu_naissance")),    typed(QStringLiteral("type_piece")),
            trimmed(QStringLiteral("piece_num")),         typed(QStringLiteral("piece_date")),
            trimmed(QStringLiteral("profession")),        trimmed(QStringLiteral("domicile")),
            typed(QStringLiteral("officier_signataire")), typed(QStringLiteral("qualite_signataire"))};
}
BodyTable previewFields() {
    return holderDocumentFields() + paperDocumentFields() + signatureDocumentFields();
}
BodyTable saveHead() {
    return {mairieId(), trimmed(QStringLiteral("numero_identifiant")), typed(QStringLiteral("date_delivrance")),
            typed(QStringLiteral("civilite")), trimmed(QStringLiteral("nom_complet"))};
}
} // namespace

const BodyTable& saveBody() {
    // The birth date goes as typed, blanks included.
    static const BodyTable table =
        BodyTable{idOrZero()} + saveHead() + BodyTable{typed(QStringLiteral("date_naissance"))} + saveTail();
    return table;
}

const BodyTable& updateBody() {
    static const BodyTable table = BodyTable{typed(QStringLiteral("id_acte"))} + saveHead() +
                                   BodyTable{trimmed(QStringLiteral("date_naissance"))} + saveTail();
    return table;
}

const BodyTable& previewBody() {
    static const BodyTable table = BodyTable{typed(QStringLiteral("id_acte")), mairieId()} +
                                   entetes(certificateLetterheadKeys()) + previewFields();
    return table;
}

PdfEnteteFallbacks previewFallbacks() {
    PdfEnteteFallbacks f;
    f.communeIsMairieNom = true;
    return f;
}

const BodyTable& correctionPreviewBody() {
    static const BodyTable table = BodyTable{mairieId()} + entetes(certificateLetterheadKeys()) +
                                   BodyTable{typed(QStringLiteral("phrase_intro"))} + previewFields() +
                                   BodyTable{entete(QStringLiteral("logo_base64"))};
    return table;
}

PdfEnteteFallbacks correctionPreviewFallbacks() {
    PdfEnteteFallbacks f = celibatFallbacks();
    f.commune.clear();
    f.communeIsMairieNom = true;
    return f;
}

std::optional<QString> nextId(const HttpResult& result) {
    if (!result.http200()) return std::nullopt;
    const std::optional<QJsonObject> answer = result.jsonObject();
    if (!answer) return std::nullopt;
    // Only a whole number names an act: absent, null, "null" or any other text predicts nothing.
    const std::optional<qint64> n = Json::integer(answer->value(QStringLiteral("next_id")));
    if (!n || *n <= 0) return std::nullopt;
    return QString::number(*n);
}
} // namespace VieIndividuel

} // namespace CertificateRules
