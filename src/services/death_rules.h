#pragma once
// The death register's rules, without widgets: the date check and its triggers, the request bodies.

#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>

#include "services/api.h"
#include "services/form_values.h"

namespace DeathRules {

using FormValues::Values;

const QStringList& maritalSituations(); // "Célibataire" to "Veuve"
// The marriage date and the spouse are asked only for these situations.
bool isMarried(const QString& situation);

// What happens to the date fields of the death form.
enum class DateEvent { DayEdited, DayLeft, MonthChosen, YearEdited, YearLeft };
// The death form checks its date on every change of the day (a lone "0" and a day without its month wait),
// when the day or the year is left and after a month is chosen (the birth form checks on fewer events).
bool checksDateOn(DateEvent event);
// The alert that this event raises for a day, a month as listed and a year text; none when the event does not
// check or the date fits.
std::optional<QString> dateAlert(DateEvent event, const QString& dayText, const QString& month,
                                 const QString& yearText);

// "Tribunal Départemental de " + the letterhead name.
QString defaultTribunal(const QString& nomMairieEntete);

// Form key of the officer typed in archive entry.
inline const QString kOfficierSaisi = QStringLiteral("officier_nom_saisi");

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

// ---- the correction (sync_deces.php)

// The update's 42 keys: action, id_sql, mairie_id, the act's keys, is_archive.
const QStringList& updateKeys();
// The three dates travel as shown (dd/MM/yyyy, or as loaded when they could not be read); the other typed
// texts trimmed, the choices as held, the ticks "true"/"false", is_archive "false".
Fields updateBody(const Values& form, const QString& idSql, int mairieId);

} // namespace DeathRules
