#pragma once
// The birth register's rules, without widgets: the date check, the officer rule, the request bodies.

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "services/api.h"
#include "services/body_table.h"
#include "services/form_load.h"
#include "services/form_values.h"
#include "services/register_rules.h"

namespace BirthRules {

using FormValues::Values;

// "Inconnu", then "Janvier" to "Décembre".
const QStringList& months();
const QStringList& qualities(); // "Officier de l'Etat Civil", "Officier de l'Etat Civil Délégué"
const QStringList& actTypes();  // "Déclaration", "Jugement"
const QStringList& sexes();     // "Masculin", "Féminin"

bool isLeapYear(qint64 year);
// The alert message for a day, a month as listed and a year text; none when they fit (or the day is blank).
std::optional<QString> dateCoherenceMessage(const QString& dayText, const QString& month, const QString& yearText);

// The quality that choosing this officer gives: the function of the first signatory of that name when it is
// one of the offered qualities, else the first of them (each register offers its own pair).
QString qualityForOfficer(const QList<QVariantMap>& signataires, const QString& name,
                          const QStringList& offered = qualities());

// "Tribunal Départemental de " + the town hall's name (the letterhead name when the row lacks one).
QString defaultTribunal(const std::optional<QVariantMap>& mairieRow, const QString& nomMairieEntete);

// Form keys the rules read beside the request keys: the typed officer of archive entry.
using RegisterRules::kOfficierSaisi;

// "Jour", the month and "Année" as typed, joined by single blanks.
QString dateNaissanceTexte(const Values& v);

// The 36 keys of save_nouvelle_naissance.php, in order.
const QStringList& saveKeys();
// The save body: every text as typed; the officer typed in archive entry, else the chosen one.
Fields saveBody(const Values& v, int mairieId, bool isArchive);
// The duplicate check body: the texts trimmed.
Fields doublonBody(const Values& v, int mairieId);

} // namespace BirthRules

// ---- correction and consultation of a stored act

namespace BirthRules {

// How a record of sync_naissance.php fills the correction (true) or the consultation (false): the act id
// under "id_sql", the texts, the dates through _formatToFR, the sex rule and the two ticks.
QList<FormLoad::Reading> actReadings(bool correction);

// The four marginal mentions, in their order.
const QStringList& mentionKeys();
// Each mention from the record, else from the list's row, else "".
Values mentions(const QJsonObject& record, const QJsonObject& row);

// The id a stored act is asked for by: the row's id_sql, else its id_naissance (never its register number).
QString actId(const QJsonObject& row);

using FormLoad::ActLoad;
// Accepted only for an answer 200 whose status is "success", whose data is an object of scalars and, for the
// correction, names its id_naissance.
ActLoad readAct(const HttpResult& result, bool correction);

// The correction's own date check, when Jour or Année is left: none unless both are whole numbers.
std::optional<QString> correctionDateMessage(const QString& dayText, const QString& month, const QString& yearText);

// sync_naissance.php's update: 38 keys; texts trimmed but the two shown dates and date_naissance_texte.
const Body::Table& updateTable();
Fields updateBody(const Values& form, const QString& idSql);

} // namespace BirthRules
