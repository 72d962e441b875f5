/*
 * Holds the marriage form's rules without widgets: the choices offered, the checks on the typed
 * date and names, and the maps sent to save or correct an act. The date lives in the form as three
 * texts; dateCoherenceMessage judges them together, both for the alerts shown while typing and for
 * fieldProblem, which adds the checks on form needed before a save. saveBody and updateBody
 * compose date_mariage from the same three texts without checking them, so saveProblems should be
 * empty first. The key lists fix the order of the fields and are shared with the loads and the
 * documents.
 */
#include "services/marriage_rules.h"

#include "services/birth_rules.h"
#include "services/french_dates.h"

#include <QRegularExpression>

namespace MarriageRules {

namespace {

const QString kJour = QStringLiteral("jour_mariage");
const QString kMois = QStringLiteral("mois_mariage");
const QString kAnnee = QStringLiteral("annee_mariage");
const QString kDate = QStringLiteral("date_mariage");
const QString kRequis = QStringLiteral("Requis");

// Pads but does not cut: 3 gives "03", 12 stays "12".
QString twoDigits(int n) {
    return QString::number(n).rightJustified(2, u'0');
}

QStringList prefixed(const QString& prefix, const QStringList& names) {
    QStringList out;
    for (const QString& n : names)
        out << prefix + n;
    return out;
}

// The keys before the spouses, in the save's order, and the officer's after the witnesses.
const QStringList& officerKeys() {
    static const QStringList keys{QStringLiteral("officier_nom"), QStringLiteral("officier_qualite")};
    return keys;
}

} // namespace

const QStringList& months() {
    return FrenchDates::moisFrancais();
}

const QStringList& regimes() {
    static const QStringList list{QStringLiteral("Monogamie biens communs"), QStringLiteral("Monogamie biens séparés"),
                                  QStringLiteral("Polygamie biens séparés")};
    return list;
}

const QStringList& qualities() {
    static const QStringList list{QStringLiteral("Officier d'Etat Civil"),
                                  QStringLiteral("Officier d'Etat Civil Délégué")};
    return list;
}

const QStringList& witnessSexes() {
    static const QStringList list{QStringLiteral("M"), QStringLiteral("F")};
    return list;
}

// A name missing from the list gives 0, because indexOf returns -1 for it; the match is exact,
// accents and case included. fieldProblem relies on that 0 to detect a month not chosen.
int monthNumber(const QString& month) {
    return int(months().indexOf(month)) + 1;
}

// The choice is left to the rule births use, applied to the marriage's own list of qualities.
QString qualityForOfficer(const QList<QVariantMap>& signataires, const QString& name) {
    return BirthRules::qualityForOfficer(signataires, name, qualities());
}

// Returns the message to show, or nullopt when nothing contradicts. It judges whatever is known so
// far, so a missing month or year is not an error here; fieldProblem reports those. The tests go
// from the general to the particular: the range 1 to 31, then the months of 30 days, then February
// with its year.
std::optional<QString> dateCoherenceMessage(const QString& dayText, const QString& month, const QString& yearText) {
    const QString dayTrimmed = dayText.trimmed();
    // An empty day is left alone here, since it would otherwise raise an alert on a form just
    // opened; fieldProblem calls it required.
    if (dayTrimmed.isEmpty()) return std::nullopt;
    // The day read as a whole number: "031" is the 31st here; the save says what its form lacks.
    bool dayOk = false;
    const int day = dayTrimmed.toInt(&dayOk, 10);
    if (!dayOk || day < 1 || day > 31) return QStringLiteral("Le jour doit être compris entre 1 et 31.");
    static const QStringList thirtyDays{QStringLiteral("Avril"), QStringLiteral("Juin"), QStringLiteral("Septembre"),
                                        QStringLiteral("Novembre")};
    if (thirtyDays.contains(month) && day > 30) return QStringLiteral("Ce mois ne compte que 30 jours.");
    if (month != QStringLiteral("Février")) return std::nullopt;
    bool yearOk = false;
    const qint64 year = yearText.trimmed().toLongLong(&yearOk);
    // Without a readable year nobody can tell whether February has 29 days, so the 29th passes and
    // only the 30th and 31st are refused.
    if (!yearOk) {
        if (day > 29) return QStringLiteral("Février ne peut pas dépasser 29 jours.");
        return std::nullopt;
    }
    // Day 30 with 2024 gives "Février 2024 a 29 jours."; day 29 with 2023 falls to the test below
    // and gives "Février 2023 a 28 jours.".
    if (BirthRules::isLeapYear(year)) {
        if (day > 29) return QStringLiteral("Février %1 a 29 jours.").arg(year);
        return std::nullopt;
    }
    if (day >= 29) return QStringLiteral("Février %1 a 28 jours.").arg(year);
    return std::nullopt;
}

// Decides when the coherence check may speak, so that half-typed input raises no alert; nullopt
// means nothing to show.
std::optional<QString> dateAlert(DateEvent event, const QString& dayText, const QString& month,
                                 const QString& yearText) {
    switch (event) {
    case DateEvent::DayEdited:
        // 05 is typed through 0: the lone 0 waits for the next keystroke or for the field to be left.
        if (dayText.trimmed() == QLatin1String("0")) return std::nullopt;
        break;
    case DateEvent::DayLeft:
    case DateEvent::MonthChosen:
    case DateEvent::YearLeft:
        break;
    // A year being typed passes through shorter numbers: on the way to 2024, the 29th of February
    // would be judged against the year 202 and refused. The check waits for YearLeft.
    case DateEvent::YearEdited:
        return std::nullopt;
    }
    return dateCoherenceMessage(dayText, month, yearText);
}

// The fields a save requires. A key added here without a branch of its own in fieldProblem is
// checked for being non-empty.
const QStringList& checkedKeys() {
    static const QStringList keys{kJour, kMois, kAnnee, QStringLiteral("epoux_nom_prenoms"),
                                  QStringLiteral("epouse_nom_prenoms")};
    return keys;
}

// An empty result means the field is acceptable, and so does a key that is not checked. The value
// is trimmed, as the date composers trim the day and the year, so surrounding spaces neither fail
// the check nor reach date_mariage.
QString fieldProblem(const Values& form, const QString& key) {
    const QString value = form.value(key).trimmed();
    if (key == kJour) {
        if (value.isEmpty()) return kRequis;
        // Coherence comes before the digit count, so "45" is told about the range 1 to 31. "031"
        // passes as the 31st in a month that has one, and is then stopped by the pattern below.
        const std::optional<QString> incoherent = dateCoherenceMessage(value, form.value(kMois), form.value(kAnnee));
        if (incoherent) return *incoherent;
        // The day composes date_mariage as typed: one or two digits and nothing else ("+5", "005" and "031" would
        // reach the server as such).
        static const QRegularExpression oneOrTwoDigits(QStringLiteral("^[0-9]{1,2}$"));
        return oneOrTwoDigits.match(value).hasMatch() ? QString() : QStringLiteral("Jour sur 1 ou 2 chiffres");
    }
    // Membership in the list is tested rather than emptiness: an unknown month would be written
    // "00" in the date.
    if (key == kMois) return monthNumber(form.value(kMois)) > 0 ? QString() : kRequis;
    if (key == kAnnee) {
        static const QRegularExpression fourDigits(QStringLiteral("^[0-9]{4}$"));
        if (value.isEmpty()) return kRequis;
        return fourDigits.match(value).hasMatch() ? QString() : QStringLiteral("Année sur 4 chiffres");
    }
    if (checkedKeys().contains(key)) return value.isEmpty() ? kRequis : QString();
    return {};
}

// A QHash has no useful order; to reach the first faulty field of the form, walk checkedKeys() and
// look each key up here.
QHash<QString, QString> saveProblems(const Values& form) {
    QHash<QString, QString> out;
    for (const QString& key : checkedKeys()) {
        const QString problem = fieldProblem(form, key);
        if (!problem.isEmpty()) out.insert(key, problem);
    }
    return out;
}

// Day "5", the third month and year "2024" give "2024-03-05". Nothing is validated: an empty day
// or an unknown month comes out as "00", so the form must have passed saveProblems.
QString dateMariageIso(const QString& dayText, const QString& month, const QString& yearText) {
    return yearText.trimmed() + u'-' + twoDigits(monthNumber(month)) + u'-' + dayText.trimmed().rightJustified(2, u'0');
}

QString dateMariageDocument(const QString& dayText, const QString& month, const QString& yearText) {
    const QString day = dayText.trimmed();
    const QString year = yearText.trimmed();
    // A document can be built from a form still incomplete: without a day or a year the date is
    // left blank rather than printed in part. Day "5", the third month and "2024" give
    // "05/03/2024".
    if (day.isEmpty() || year.isEmpty()) return {};
    return day.rightJustified(2, u'0') + u'/' + twoDigits(monthNumber(month)) + u'/' + year;
}

// Eleven names under two prefixes make 22 keys, the husband's before the wife's. The loads select
// a spouse by prefix and recognise the birth date by its suffix, so a renamed key must keep both.
const QStringList& spouseKeys() {
    static const QStringList keys = [] {
        const QStringList names{
            QStringLiteral("nom_prenoms"),     QStringLiteral("profession"),     QStringLiteral("domicile"),
            QStringLiteral("date_naissance"),  QStringLiteral("lieu_naissance"), QStringLiteral("pere_nom"),
            QStringLiteral("pere_profession"), QStringLiteral("pere_domicile"),  QStringLiteral("mere_nom"),
            QStringLiteral("mere_profession"), QStringLiteral("mere_domicile")};
        return prefixed(QStringLiteral("epoux_"), names) + prefixed(QStringLiteral("epouse_"), names);
    }();
    return keys;
}

// Six names for each of two witnesses, 12 keys. Both orders are built once and returned by
// reference; the save, the update and the correction use the one with the sex last, the
// consultation the one with it first.
const QStringList& witnessKeys(bool sexFirst) {
    static const auto make = [](bool first) {
        QStringList names{QStringLiteral("nom"), QStringLiteral("date_naiss"), QStringLiteral("lieu_naiss"),
                          QStringLiteral("profession"), QStringLiteral("domicile")};
        if (first)
            names.prepend(QStringLiteral("sexe"));
        else
            names.append(QStringLiteral("sexe"));
        return prefixed(QStringLiteral("temoin_epoux_"), names) + prefixed(QStringLiteral("temoin_epouse_"), names);
    };
    static const QStringList last = make(false);
    static const QStringList first = make(true);
    return sexFirst ? first : last;
}

// The order in which the save's fields are sent, 46 in all: 9 before the spouses, 22 for them, 12
// for the witnesses, 2 for the officer and the archive flag.
const QStringList& saveKeys() {
    static const QStringList keys = QStringList{QStringLiteral("mairie_id"),
                                                QStringLiteral("identifiant_acte"),
                                                QStringLiteral("num_registre"),
                                                kJour,
                                                kMois,
                                                kAnnee,
                                                kDate,
                                                QStringLiteral("heure_mariage"),
                                                QStringLiteral("regime_matrimonial")} +
                                    spouseKeys() + witnessKeys(false) + officerKeys() +
                                    QStringList{QStringLiteral("is_archive")};
    return keys;
}

// The date is composed here from the day, month and year of the same form, so the whole date and
// its parts cannot disagree in one request.
Fields saveBody(const Values& form, int mairieId, bool isArchive) {
    Values all = form;
    all.insert(QStringLiteral("mairie_id"), QString::number(mairieId));
    all.insert(kDate, dateMariageIso(form.value(kJour), form.value(kMois), form.value(kAnnee)));
    all.insert(QStringLiteral("is_archive"), FormValues::trueFalse(isArchive));
    return FormValues::ordered(all, saveKeys());
}

// The correction sends 45 fields: id_mariage names the act, and neither mairie_id nor is_archive
// is among them, so updateBody has no value to supply for those two.
const QStringList& updateKeys() {
    static const QStringList keys = QStringList{QStringLiteral("id_mariage"),
                                                QStringLiteral("identifiant_acte"),
                                                QStringLiteral("num_registre"),
                                                kDate,
                                                QStringLiteral("heure_mariage"),
                                                QStringLiteral("regime_matrimonial"),
                                                kJour,
                                                kMois,
                                                kAnnee} +
                                    spouseKeys() + witnessKeys(false) + officerKeys();
    return keys;
}

Fields updateBody(const Values& form, qint64 mariageId) {
    Values all = form;
    all.insert(QStringLiteral("id_mariage"), QString::number(mariageId));
    all.insert(kDate, dateMariageIso(form.value(kJour), form.value(kMois), form.value(kAnnee)));
    return FormValues::ordered(all, updateKeys());
}

// Prepares the act part of MarriageDocuments::Source from a form. The three date texts are
// replaced by one date_mariage written day first, unlike the year-first form the save sends. A key
// the form lacks is still inserted, with an empty text, so the result holds 41 keys whatever was
// filled in.
Values documentValues(const Values& form) {
    Values out;
    const QStringList keys = QStringList{QStringLiteral("identifiant_acte"), QStringLiteral("num_registre"),
                                         QStringLiteral("heure_mariage"), QStringLiteral("regime_matrimonial")} +
                             spouseKeys() + witnessKeys(false) + officerKeys();
    for (const QString& key : keys)
        out.insert(key, form.value(key));
    out.insert(kDate, dateMariageDocument(form.value(kJour), form.value(kMois), form.value(kAnnee)));
    return out;
}

} // namespace MarriageRules
