#pragma once
// The birth register's rules, without widgets: the date check, the officer rule, the request bodies.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

#include "services/api.h"
#include "services/form_values.h"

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
inline const QString kOfficierSaisi = QStringLiteral("officier_nom_saisi");

// The 36 keys of save_nouvelle_naissance.php, in order.
const QStringList& saveKeys();
// The save body: every text as typed; the officer typed in archive entry, else the chosen one.
Fields saveBody(const Values& v, int mairieId, bool isArchive);
// The duplicate check body: the texts trimmed.
Fields doublonBody(const Values& v, int mairieId);

} // namespace BirthRules
