#pragma once
// The marriage register's rules, without widgets: its lists, the officer rule, the date check and its
// moments, what the save refuses, the request bodies and the act's values the documents read.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "services/api.h"
#include "services/form_values.h"

namespace MarriageRules {

using FormValues::Values;

const QStringList& months();    // "Janvier" to "Décembre" (no "Inconnu")
const QStringList& regimes();   // "Monogamie biens communs", "Monogamie biens séparés", "Polygamie biens séparés"
const QStringList& qualities(); // "Officier d'Etat Civil", "Officier d'Etat Civil Délégué"
const QStringList& witnessSexes(); // "M", "F"

// 1 for "Janvier" to 12 for "Décembre"; 0 for anything else.
int monthNumber(const QString& month);

// The quality that choosing this officer gives on the marriage screens: the function of the first signatory of
// that name when it is exactly one of this register's qualities, else the first of them.
QString qualityForOfficer(const QList<QVariantMap>& signataires, const QString& name);

// The alert message for a day, a month as listed and a year text; none when they fit or the day is blank. The
// day is the trimmed text read as a whole number ("031" is the 31st).
std::optional<QString> dateCoherenceMessage(const QString& dayText, const QString& month, const QString& yearText);

// What happens to the date fields of a marriage form.
enum class DateEvent { DayEdited, DayLeft, MonthChosen, YearEdited, YearLeft };
// The alert this event raises; none when the event does not check or the date fits. While the day is being
// typed, a lone 0 is the start of 05 and waits; leaving the day judges it.
std::optional<QString> dateAlert(DateEvent event, const QString& dayText, const QString& month,
                                 const QString& yearText);

// What the save refuses, by form key: the date must be a real one with a day of one or two digits and a year of
// four, and both spouses named. Empty when the act may be sent.
QHash<QString, QString> saveProblems(const Values& form);
// The message of one field ("" when it passes), judged with the other date fields of the form.
QString fieldProblem(const Values& form, const QString& key);
// The keys saveProblems() judges, in form order.
const QStringList& checkedKeys();

// date_mariage as the save sends it: year, "-", month number, "-", day padded to two, from the trimmed parts.
QString dateMariageIso(const QString& dayText, const QString& month, const QString& yearText);
// date_mariage as the documents send it: day padded to two, "/", month number, "/", year; "" unless both the
// trimmed day and year hold something.
QString dateMariageDocument(const QString& dayText, const QString& month, const QString& yearText);

// The husband's, the wife's and the witnesses' keys in the order the save sends them (witness sex last).
const QStringList& spouseKeys(); // epoux_* then epouse_*, 22 keys
const QStringList& witnessKeys(bool sexFirst);

// The 46 keys of save_nouveau_mariage.php, in order.
const QStringList& saveKeys();
// The new act's body: every text as typed, date_mariage composed, is_archive.
Fields saveBody(const Values& form, int mairieId, bool isArchive);

// The 45 keys of update_mariage.php, in order.
const QStringList& updateKeys();
// The correction's body: id_mariage first, every text as it stands.
Fields updateBody(const Values& form, qint64 mariageId);

// The act's values the documents read (identifiant_acte ... officier_qualite), date_mariage in its document
// form; form keys not listed are left out.
Values documentValues(const Values& form);

} // namespace MarriageRules
