#pragma once
// The death register's rules, without widgets: the date check and its triggers, the request bodies.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"
#include "services/form_load.h"
#include "services/form_values.h"
#include "services/local_refs.h"
#include "services/register_rules.h"

#include <QJsonObject>

namespace DeathRules {

using FormValues::Values;

const QStringList& maritalSituations(); // "Célibataire" to "Veuve"
// The marriage date and the spouse are asked only for these situations.
bool isMarried(const QString& situation);

// What happens to the date fields of the death form.
enum class DateEvent { DayEdited, DayLeft, MonthChosen, YearEdited, YearLeft };
// The death form checks its date on every change of the day (a lone "0" waits), when the day or the year is
// left and after a month is chosen (the birth form checks on fewer events). A day without its month is said
// when a month is chosen, the year is left, or the day is left with a year given.
bool checksDateOn(DateEvent event);
// The alert that this event raises for a day, a month as listed and a year text; none when the event does not
// check or the date fits.
std::optional<QString> dateAlert(DateEvent event, const QString& dayText, const QString& month,
                                 const QString& yearText);

inline const QString kMonthMissing = QStringLiteral("Veuillez préciser le mois.");
// What the save refuses in the death date, said under "Mois": a day typed while the month is "Inconnu". "" when
// it may be sent.
QString saveDateProblem(const QString& dayText, const QString& month);

// "Tribunal Départemental de " + the letterhead name.
QString defaultTribunal(const QString& nomMairieEntete);

// Form key of the officer typed in archive entry.
using RegisterRules::kOfficierSaisi;

// The act's 38 keys, in the order the save and the documents send them.
const QStringList& actKeys();
// The 40 keys of save_nouveau_deces.php: mairie_id, the act's keys, is_archive.
const QStringList& saveKeys();
// The act's keys as the documents and the save send them: texts as typed, ticks "true"/"false", the typed
// officer in archive entry, else the chosen one.
Values actValues(const Values& form, bool isArchive);
Fields saveBody(const Values& form, int mairieId, bool isArchive);
// The duplicate check body: the texts trimmed.
Fields doublonBody(const Values& form, int mairieId);

// The members holding the marginal mentions, in the order they are shown and sent: rectification,
// "Mort pour le Burkina Faso", other mentions.
const QStringList& mentionKeys();

// ---- reading a stored act (sync_deces.php?action=get)

// The form key of the act's server identifier as read (the record's id_deces).
inline const QString kIdDeces = QStringLiteral("id_deces");
// How the correction reads the record into its form: any scalar as text, the three dates as dd/MM/yyyy, the
// sex by its first letter, the ticks from 1/"1"/true/"true", and the new act's defaults for the type, the
// situation and the month.
const QList<FormLoad::Reading>& correctionReadings();
// The consultation's: the same, but only the type has a default (the situation and the month show "").
const QList<FormLoad::Reading>& consultationReadings();
// The identifier an act is read by: the list row's id_sql, else its id_deces; never its register number (id),
// which could name another act.
QString loadId(const QJsonObject& row);

using FormLoad::ActLoad;
// Accepted only for an answer 200 whose status is "success" and whose data is an object of scalars; the
// correction also needs the act's id_deces.
ActLoad readAct(const HttpResult& result, bool correction);
// The three mentions: the record's, else the list row's, else "".
Values mentions(const QJsonObject& record, const QJsonObject& row);

// A stored act and the local reference data its screen needs.
struct StoredAct {
    ActLoad act;
    LocalRefs::Refs refs;
    QString cause; // why the screen cannot use them ("" when it can)
};
// Asks sync_deces.php for the act of a list row (by loadId; nothing is asked without one), then reads the local
// tables, only for an act that was read whole.
QCoro::Task<StoredAct> readStored(QJsonObject row, bool correction);

// ---- the correction (sync_deces.php)

// The update's 42 keys: action, id_sql, mairie_id, the act's keys, is_archive.
const QStringList& updateKeys();
// The three dates travel as shown (dd/MM/yyyy, or as loaded when they could not be read); the other typed
// texts trimmed, the choices as held, the ticks "true"/"false", the workstation's mairie_id, is_archive "false".
Fields updateBody(const Values& form, const QString& idSql);

} // namespace DeathRules
