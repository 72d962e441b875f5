/*
 * Holds the birth register's choice lists, date checks and request bodies, and the way a stored
 * act is read back into a form. A new act goes through dateCoherenceMessage, doublonBody and
 * saveBody, while a stored one is read by readAct, checked by correctionDateMessage and sent by
 * updateBody. Both sending paths add the birth date text, derived from the day, month and year,
 * just before the body is built. The month names are compared literally, so the lists and the date
 * checks must keep the same spelling.
 */
#include "services/birth_rules.h"

#include "services/json_read.h"

namespace BirthRules {

// "Inconnu" takes index 0, so a month's index is its calendar number: "Mars" is at 3. Inserting or
// sorting entries would break that match.
const QStringList& months() {
    static const QStringList list{QStringLiteral("Inconnu"),   QStringLiteral("Janvier"), QStringLiteral("Février"),
                                  QStringLiteral("Mars"),      QStringLiteral("Avril"),   QStringLiteral("Mai"),
                                  QStringLiteral("Juin"),      QStringLiteral("Juillet"), QStringLiteral("Août"),
                                  QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"),
                                  QStringLiteral("Décembre")};
    return list;
}

// The order matters: qualityForOfficer falls back to the first entry.
const QStringList& qualities() {
    static const QStringList list{QStringLiteral("Officier de l'Etat Civil"),
                                  QStringLiteral("Officier de l'Etat Civil Délégué")};
    return list;
}

const QStringList& actTypes() {
    static const QStringList list{QStringLiteral("Déclaration"), QStringLiteral("Jugement")};
    return list;
}

const QStringList& sexes() {
    static const QStringList list{QStringLiteral("Masculin"), QStringLiteral("Féminin")};
    return list;
}

// Gregorian rule: 2024 and 2000 are leap years, 1900 is not, being divisible by 100 but not by
// 400.
bool isLeapYear(qint64 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<QString> dateCoherenceMessage(const QString& dayText, const QString& month, const QString& yearText) {
    const QString dayTrimmed = dayText.trimmed();
    // A blank day ends the check before the month and year are looked at, so an act whose day is
    // unknown passes with any month, "Inconnu" included.
    if (dayTrimmed.isEmpty()) return std::nullopt;
    bool dayOk = false;
    const qint64 day = dayTrimmed.toLongLong(&dayOk);
    bool yearOk = false;
    const qint64 year = yearText.trimmed().toLongLong(&yearOk);

    // Text that is not a whole number gets the same message as a day out of range. The tests below
    // can then rely on a day from 1 to 31.
    if (!dayOk || day < 1 || day > 31) return QStringLiteral("Le jour doit être compris entre 1 et 31.");
    if (month == QLatin1String("Inconnu")) return QStringLiteral("Veuillez préciser le mois.");
    static const QStringList thirtyDays{QStringLiteral("Avril"), QStringLiteral("Juin"), QStringLiteral("Septembre"),
                                        QStringLiteral("Novembre")};
    if (thirtyDays.contains(month) && day > 30)
        return QStringLiteral("Le mois de ") + month + QStringLiteral(" ne compte que 30 jours.");
    // The months left here have 31 days, which the range test already covers. A text that is not a
    // listed month also ends here without a message.
    if (month != QStringLiteral("Février")) return std::nullopt;
    // Without a readable year, 29 February may be right, so only 30 and 31 are refused.
    if (!yearOk) {
        if (day >= 30) return QStringLiteral("Février ne peut pas dépasser 29 jours.");
        return std::nullopt;
    }
    if (isLeapYear(year)) {
        if (day > 29) return QStringLiteral("En %1 (bissextile), Février compte 29 jours.").arg(year);
        return std::nullopt;
    }
    // Only common years get here: 29 Février 2023 is refused, while 29 Février 2024 has already
    // passed above.
    if (day > 28) return QStringLiteral("En %1, Février ne compte que 28 jours.").arg(year);
    return std::nullopt;
}

QString qualityForOfficer(const QList<QVariantMap>& signataires, const QString& name, const QStringList& offered) {
    QString fonction;
    for (const QVariantMap& row : signataires) {
        // The comparison is exact, and the first row with this name decides. If its function is
        // not offered, later rows of the same name are not tried and the first offered quality is
        // used.
        if (row.value(QStringLiteral("nom")).toString() == name) {
            fonction = row.value(QStringLiteral("fonction")).toString();
            break;
        }
    }
    // value(0) gives an empty text when nothing is offered, where at(0) would be out of range.
    return offered.contains(fonction) ? fonction : offered.value(0);
}

QString defaultTribunal(const std::optional<QVariantMap>& mairieRow, const QString& nomMairieEntete) {
    QString name = nomMairieEntete;
    if (mairieRow) {
        const QVariant v = mairieRow->value(QStringLiteral("nom_mairie"));
        // A missing column gives an invalid QVariant and a database NULL a null one; both keep the
        // letterhead name. An empty but non-null name is taken as it is.
        if (v.isValid() && !v.isNull()) name = v.toString();
    }
    return QStringLiteral("Tribunal Départemental de ") + name;
}

const QStringList& saveKeys() {
    // The order is that of the request. The 36 keys are mairie_id, the 7 shared head keys and the
    // 28 below, so a key added to actHeadKeys changes this body too, as well as the copies built
    // from actHead.
    static const QStringList keys =
        QStringList{QStringLiteral("mairie_id")} + RegisterRules::actHeadKeys() +
        QStringList{
            QStringLiteral("jour_naissance"),        QStringLiteral("mois_naissance"),
            QStringLiteral("annee_naissance"),       QStringLiteral("date_naissance_texte"),
            QStringLiteral("heure_naissance"),       QStringLiteral("lieu_naissance"),
            QStringLiteral("pere_nom_prenoms"),      QStringLiteral("pere_date_naissance"),
            QStringLiteral("pere_lieu_naissance"),   QStringLiteral("pere_profession"),
            QStringLiteral("pere_domicile"),         QStringLiteral("pere_decede"),
            QStringLiteral("mere_nom_prenoms"),      QStringLiteral("mere_date_naissance"),
            QStringLiteral("mere_lieu_naissance"),   QStringLiteral("mere_profession"),
            QStringLiteral("mere_domicile"),         QStringLiteral("mere_decedee"),
            QStringLiteral("declarant_nom_prenoms"), QStringLiteral("declarant_lien_parente"),
            QStringLiteral("declarant_profession"),  QStringLiteral("declarant_domicile"),
            QStringLiteral("jugement_num"),          QStringLiteral("jugement_date"),
            QStringLiteral("jugement_tribunal"),     QStringLiteral("officier_nom"),
            QStringLiteral("officier_qualite"),      QStringLiteral("is_archive"),
        };
    return keys;
}

QString dateNaissanceTexte(const Values& v) {
    // Blank parts keep their separators: day "12", "Mars" and "1990" give "12 Mars 1990", but
    // without the day the text starts with a blank. Nothing is trimmed here.
    return v.value(QStringLiteral("jour_naissance")) + u' ' + v.value(QStringLiteral("mois_naissance")) + u' ' +
           v.value(QStringLiteral("annee_naissance"));
}

Fields saveBody(const Values& v, int mairieId, bool isArchive) {
    Values all = RegisterRules::sentAct(v, isArchive);
    // The text must be in the values before RegisterRules::saveBody runs, because saveKeys asks
    // for it by name.
    all.insert(QStringLiteral("date_naissance_texte"), dateNaissanceTexte(v));
    return RegisterRules::saveBody(all, mairieId, isArchive, saveKeys());
}

Fields doublonBody(const Values& v, int mairieId) {
    // The identifier, the child and the parents' names are compared, not the register number or
    // the centre.
    static const QStringList keys{
        QStringLiteral("identifiant_acte"), QStringLiteral("nom_prenoms"),     QStringLiteral("sexe"),
        QStringLiteral("jour_naissance"),   QStringLiteral("mois_naissance"),  QStringLiteral("annee_naissance"),
        QStringLiteral("pere_nom_prenoms"), QStringLiteral("mere_nom_prenoms")};
    return RegisterRules::doublonBody(v, mairieId, keys);
}

} // namespace BirthRules

namespace BirthRules {

// Lists how each form value is obtained from a stored record. The two modes differ only in the
// month's fallback: the correction uses "Inconnu", an entry of months(), whereas the consultation
// leaves it empty. The id is renamed on the way, from id_naissance to id_sql, the key that
// updateBody and the stored documents use.
QList<FormLoad::Reading> actReadings(bool correction) {
    using namespace FormLoad;
    return {
        text(QStringLiteral("id_sql"), QStringLiteral("id_naissance")),
        text(QStringLiteral("identifiant_acte")),
        text(QStringLiteral("type_acte"), {}, QStringLiteral("Déclaration")),
        date(QStringLiteral("date_acte")),
        text(QStringLiteral("num_registre")),
        text(QStringLiteral("centre_etat_civil")),
        text(QStringLiteral("nom_prenoms")),
        sex(QStringLiteral("sexe")),
        text(QStringLiteral("heure_naissance")),
        text(QStringLiteral("jour_naissance")),
        text(QStringLiteral("mois_naissance"), {}, correction ? QStringLiteral("Inconnu") : QString()),
        text(QStringLiteral("annee_naissance")),
        text(QStringLiteral("lieu_naissance")),
        text(QStringLiteral("pere_nom_prenoms")),
        text(QStringLiteral("pere_date_naissance")),
        text(QStringLiteral("pere_lieu_naissance")),
        text(QStringLiteral("pere_profession")),
        text(QStringLiteral("pere_domicile")),
        tick(QStringLiteral("pere_decede")),
        text(QStringLiteral("mere_nom_prenoms")),
        text(QStringLiteral("mere_date_naissance")),
        text(QStringLiteral("mere_lieu_naissance")),
        text(QStringLiteral("mere_profession")),
        text(QStringLiteral("mere_domicile")),
        tick(QStringLiteral("mere_decedee")),
        text(QStringLiteral("declarant_nom_prenoms")),
        text(QStringLiteral("declarant_lien_parente")),
        text(QStringLiteral("declarant_profession")),
        text(QStringLiteral("declarant_domicile")),
        text(QStringLiteral("jugement_num")),
        date(QStringLiteral("jugement_date")),
        text(QStringLiteral("jugement_tribunal")),
        text(QStringLiteral("officier_nom")),
        text(QStringLiteral("officier_qualite")),
    };
}

const QStringList& mentionKeys() {
    // BirthDocuments appends these to the consultation copy in this order, so reordering them
    // changes that request as well as the mentions read here.
    static const QStringList keys{QStringLiteral("mention_mariage"), QStringLiteral("mention_divorce"),
                                  QStringLiteral("mention_deces"), QStringLiteral("autres_mentions")};
    return keys;
}

Values mentions(const QJsonObject& record, const QJsonObject& row) {
    return FormLoad::recordOrRow(record, row, mentionKeys());
}

QString actId(const QJsonObject& row) {
    if (const auto id = Json::text(row.value(QStringLiteral("id_sql")))) return *id;
    return Json::textOr(row.value(QStringLiteral("id_naissance")));
}

ActLoad readAct(const HttpResult& result, bool correction) {
    // The required id is named by its form key, id_sql, which actReadings fills from the record's
    // id_naissance. A correction needs it because its update is sent for that id; a consultation
    // does not ask for it.
    return FormLoad::readAct(result, actReadings(correction), correction ? QStringLiteral("id_sql") : QString());
}

std::optional<QString> correctionDateMessage(const QString& dayText, const QString& month, const QString& yearText) {
    bool dayOk = false;
    bool yearOk = false;
    const qint64 day = dayText.trimmed().toLongLong(&dayOk);
    // Only the success flag matters here: the year must be a whole number for the check to run,
    // but its value plays no part.
    yearText.trimmed().toLongLong(&yearOk);
    if (!dayOk || !yearOk) return std::nullopt;
    if (day < 1 || day > 31) return QStringLiteral("Le jour doit être compris entre 1 et 31.");
    // Looser than dateCoherenceMessage: leap years and 30-day months are not considered, so 29
    // Février 2023 gives no message and 30 Février does.
    if (month == QStringLiteral("Février") && day > 29) return QStringLiteral("Février : max 29 jours");
    return std::nullopt;
}

const Body::Table& updateTable() {
    using namespace Body;
    // These are the 36 keys of the save plus action and id_sql, in another order. is_archive is
    // fixed to "false", whatever the form holds. The table is static, so values that change with
    // the act must come through updateBody and not be written here.
    static const Table table =
        Table{fixed(QStringLiteral("action"), QStringLiteral("update")),
              typed(QStringLiteral("id_sql")),
              mairieId(),
              typed(QStringLiteral("type_acte")),
              trimmed(QStringLiteral("identifiant_acte")),
              typed(QStringLiteral("date_acte")),
              trimmed(QStringLiteral("num_registre")),
              typed(QStringLiteral("centre_etat_civil")),
              trimmed(QStringLiteral("nom_prenoms")),
              typed(QStringLiteral("sexe")),
              trimmed(QStringLiteral("jour_naissance")),
              typed(QStringLiteral("mois_naissance")),
              trimmed(QStringLiteral("annee_naissance")),
              typed(QStringLiteral("date_naissance_texte")),
              trimmed(QStringLiteral("heure_naissance")),
              trimmed(QStringLiteral("lieu_naissance"))} +
        trimmedKeys({QStringLiteral("pere_nom_prenoms"), QStringLiteral("pere_date_naissance"),
                     QStringLiteral("pere_lieu_naissance"), QStringLiteral("pere_profession"),
                     QStringLiteral("pere_domicile")}) +
        Table{tick(QStringLiteral("pere_decede"))} +
        trimmedKeys({QStringLiteral("mere_nom_prenoms"), QStringLiteral("mere_date_naissance"),
                     QStringLiteral("mere_lieu_naissance"), QStringLiteral("mere_profession"),
                     QStringLiteral("mere_domicile")}) +
        Table{tick(QStringLiteral("mere_decedee"))} +
        trimmedKeys({QStringLiteral("declarant_nom_prenoms"), QStringLiteral("declarant_lien_parente"),
                     QStringLiteral("declarant_profession"), QStringLiteral("declarant_domicile"),
                     QStringLiteral("jugement_num")}) +
        Table{typed(QStringLiteral("jugement_date")), trimmed(QStringLiteral("jugement_tribunal")),
              typed(QStringLiteral("officier_nom")), typed(QStringLiteral("officier_qualite")),
              fixed(QStringLiteral("is_archive"), QStringLiteral("false"))};
    return table;
}

Fields updateBody(const Values& form, const QString& idSql) {
    Values all = form;
    // The id given by the caller replaces any id_sql already in the form. The work is done on a
    // copy, so the screen's values stay unchanged.
    all.insert(QStringLiteral("id_sql"), idSql);
    // Built from the untrimmed parts and sent as typed: a day entered as "12 " goes out as "12" in
    // jour_naissance but keeps its extra blank in this text.
    all.insert(QStringLiteral("date_naissance_texte"), dateNaissanceTexte(form));
    // The letterhead and settings sources are left empty, so an entry added to updateTable must
    // not depend on either.
    return Body::build(updateTable(), {all, {}, {}});
}

} // namespace BirthRules
