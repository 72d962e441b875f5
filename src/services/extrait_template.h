#pragma once
// Which server template prints an extract, and how the extract settings are written in a body.

#include "services/database_helper.h"

#include <QString>
#include <QVariant>

#include <QCoro/QCoroTask>

// The outcome of the template choice.
struct ExtraitTemplate {
    Row settings;   // the extract settings row found; empty when the table has none
    QString format; // trimmed, in capitals: "A4", "A5"
    QString modele; // trimmed model name: "Modèle 3"
    QString script; // "modele3_A5.php", relative to the script base
};

namespace ExtraitTemplates {

// Act suffixes of the template scripts.
inline const QString naissance;
inline const QString mariage = QStringLiteral("_mariage");
inline const QString deces = QStringLiteral("_deces");

// The choice made from a settings row (possibly empty); the extract selection values stand in
// for a missing format or model.
ExtraitTemplate fromSettings(const Row& settings, const QString& suffix);

// Reads the newest settings row of this town hall, else the newest of any town hall, and chooses.
// Throws DatabaseError when the local database fails.
QCoro::Task<ExtraitTemplate> choisirModele(QString suffix);

// A settings value as the documents carry it: a real with at least one decimal ("20.0", "12.5"),
// an integer in digits, a text unchanged. Null or absent gives the fallback.
QString settingText(const QVariant& value, const QString& fallback);
QString settingText(const Row& row, const QString& key, const QString& fallback);
// The switch is on: the stored value is the number 1 (or true).
bool settingIsOne(const QVariant& value);
// Present and not null.
bool hasSetting(const Row& row, const QString& key);

} // namespace ExtraitTemplates
