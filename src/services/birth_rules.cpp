#include "services/birth_rules.h"

namespace BirthRules {

const QStringList& months() {
    static const QStringList list{QStringLiteral("Inconnu"),   QStringLiteral("Janvier"), QStringLiteral("Février"),
                                  QStringLiteral("Mars"),      QStringLiteral("Avril"),   QStringLiteral("Mai"),
                                  QStringLiteral("Juin"),      QStringLiteral("Juillet"), QStringLiteral("Août"),
                                  QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"),
                                  QStringLiteral("Décembre")};
    return list;
}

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

bool isLeapYear(qint64 year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

std::optional<QString> dateCoherenceMessage(const QString& dayText, const QString& month, const QString& yearText) {
    const QString dayTrimmed = dayText.trimmed();
    if (dayTrimmed.isEmpty()) return std::nullopt;
    bool dayOk = false;
    const qint64 day = dayTrimmed.toLongLong(&dayOk);
    bool yearOk = false;
    const qint64 year = yearText.trimmed().toLongLong(&yearOk);

    if (!dayOk || day < 1 || day > 31) return QStringLiteral("Le jour doit être compris entre 1 et 31.");
    if (month == QLatin1String("Inconnu")) return QStringLiteral("Veuillez préciser le mois.");
    static const QStringList thirtyDays{QStringLiteral("Avril"), QStringLiteral("Juin"), QStringLiteral("Septembre"),
                                        QStringLiteral("Novembre")};
    if (thirtyDays.contains(month) && day > 30)
        return QStringLiteral("Le mois de ") + month + QStringLiteral(" ne compte que 30 jours.");
    if (month != QStringLiteral("Février")) return std::nullopt;
    if (!yearOk) {
        if (day >= 30) return QStringLiteral("Février ne peut pas dépasser 29 jours.");
        return std::nullopt;
    }
    if (isLeapYear(year)) {
        if (day > 29) return QStringLiteral("En %1 (bissextile), Février compte 29 jours.").arg(year);
        return std::nullopt;
    }
    if (day > 28) return QStringLiteral("En %1, Février ne compte que 28 jours.").arg(year);
    return std::nullopt;
}

QString qualityForOfficer(const QList<QVariantMap>& signataires, const QString& name, const QStringList& offered) {
    QString fonction;
    for (const QVariantMap& row : signataires) {
        if (row.value(QStringLiteral("nom")).toString() == name) {
            fonction = row.value(QStringLiteral("fonction")).toString();
            break;
        }
    }
    return offered.contains(fonction) ? fonction : offered.value(0);
}

QString defaultTribunal(const std::optional<QVariantMap>& mairieRow, const QString& nomMairieEntete) {
    QString name = nomMairieEntete;
    if (mairieRow) {
        const QVariant v = mairieRow->value(QStringLiteral("nom_mairie"));
        if (v.isValid() && !v.isNull()) name = v.toString();
    }
    return QStringLiteral("Tribunal Départemental de ") + name;
}

const QStringList& saveKeys() {
    static const QStringList keys{
        QStringLiteral("mairie_id"),
        QStringLiteral("type_acte"),
        QStringLiteral("identifiant_acte"),
        QStringLiteral("date_acte"),
        QStringLiteral("num_registre"),
        QStringLiteral("centre_etat_civil"),
        QStringLiteral("nom_prenoms"),
        QStringLiteral("sexe"),
        QStringLiteral("jour_naissance"),
        QStringLiteral("mois_naissance"),
        QStringLiteral("annee_naissance"),
        QStringLiteral("date_naissance_texte"),
        QStringLiteral("heure_naissance"),
        QStringLiteral("lieu_naissance"),
        QStringLiteral("pere_nom_prenoms"),
        QStringLiteral("pere_date_naissance"),
        QStringLiteral("pere_lieu_naissance"),
        QStringLiteral("pere_profession"),
        QStringLiteral("pere_domicile"),
        QStringLiteral("pere_decede"),
        QStringLiteral("mere_nom_prenoms"),
        QStringLiteral("mere_date_naissance"),
        QStringLiteral("mere_lieu_naissance"),
        QStringLiteral("mere_profession"),
        QStringLiteral("mere_domicile"),
        QStringLiteral("mere_decedee"),
        QStringLiteral("declarant_nom_prenoms"),
        QStringLiteral("declarant_lien_parente"),
        QStringLiteral("declarant_profession"),
        QStringLiteral("declarant_domicile"),
        QStringLiteral("jugement_num"),
        QStringLiteral("jugement_date"),
        QStringLiteral("jugement_tribunal"),
        QStringLiteral("officier_nom"),
        QStringLiteral("officier_qualite"),
        QStringLiteral("is_archive"),
    };
    return keys;
}

Fields saveBody(const Values& v, int mairieId, bool isArchive) {
    Values all = v;
    all.insert(QStringLiteral("mairie_id"), QString::number(mairieId));
    all.insert(QStringLiteral("date_naissance_texte"), v.value(QStringLiteral("jour_naissance")) + u' ' +
                                                           v.value(QStringLiteral("mois_naissance")) + u' ' +
                                                           v.value(QStringLiteral("annee_naissance")));
    if (isArchive) all.insert(QStringLiteral("officier_nom"), v.value(kOfficierSaisi));
    for (const QString key : {QStringLiteral("pere_decede"), QStringLiteral("mere_decedee")})
        all.insert(key, FormValues::tick(v, key));
    all.insert(QStringLiteral("is_archive"), FormValues::trueFalse(isArchive));
    return FormValues::ordered(all, saveKeys());
}

Fields doublonBody(const Values& v, int mairieId) {
    static const QStringList keys{
        QStringLiteral("identifiant_acte"), QStringLiteral("nom_prenoms"),     QStringLiteral("sexe"),
        QStringLiteral("jour_naissance"),   QStringLiteral("mois_naissance"),  QStringLiteral("annee_naissance"),
        QStringLiteral("pere_nom_prenoms"), QStringLiteral("mere_nom_prenoms")};
    return Fields{{QStringLiteral("mairie_id"), QString::number(mairieId)}} + FormValues::ordered(v, keys, true);
}

} // namespace BirthRules
