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
    ListRows::ListAnswer answer = ListRows::read(result.utf8Body());
    if (!answer.isObject) {
        list.error = result.describe();
        list.failed = true;
        return list;
    }
    if (!Json::isSuccess(answer.envelope)) {
        list.error = Json::message(answer.envelope, QStringLiteral("Erreur serveur"));
        return list;
    }
    if (answer.data == ListRows::ListAnswer::Data::NotList) {
        list.error = QStringLiteral("Réponse invalide du serveur");
        list.failed = true;
        return list;
    }
    list.actes = std::move(answer.rows);
    list.ok = true;
    return list;
}

QString member(const QJsonObject& row, const QString& key) {
    return Json::textOr(row.value(key));
}

RegisterList::Filter actesSearch() {
    RegisterList::Filter f;
    f.objectName = QStringLiteral("searchField");
    f.icon = QStringLiteral("🔍");
    f.keys = {QStringLiteral("nom_complet"), QStringLiteral("numero_identifiant"), QStringLiteral("type_acte")};
    return f;
}

QList<QJsonObject> filterActes(const QList<QJsonObject>& actes, const QString& search) {
    ListRows::RowStore rows;
    for (const QJsonObject& a : actes)
        rows.append(a);
    RegisterList::Model model({}, {actesSearch()}, QStringLiteral("id_acte"));
    model.setRows(std::move(rows));
    model.setFilter(0, search);
    QList<QJsonObject> shown;
    for (int i = 0; i < model.rowCount(); ++i)
        shown.append(model.rowAt(i));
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
