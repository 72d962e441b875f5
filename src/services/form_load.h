#pragma once
// Reading a stored record into a form's values, without widgets: each field names the member it comes from
// and how that member is read. A member that is an object or a list stops the load there.

#include <QJsonObject>
#include <QList>
#include <QString>

#include "services/form_values.h"

namespace FormLoad {

enum class How {
    Text, // any scalar as text (numbers in decimal, booleans "true"/"false"); absent or null: the fallback
    Date, // the text through FrenchDates::_formatToFR (yyyy-mm-dd to dd/MM/yyyy, "0000-00-00" to "")
    Sex,  // "Féminin" when the text, in capitals, starts with "F"; otherwise "Masculin"
    Tick, // "true" for 1, "1", true and "true"; otherwise "false"
};

struct Reading {
    QString key;    // the form's key
    QString member; // the record's member; "" = the key itself
    How how = How::Text;
    QString fallback; // Text and Date: the value when the member is absent or null
};
Reading text(const QString& key, const QString& member = QString(), const QString& fallback = QString());
Reading date(const QString& key, const QString& member = QString());
Reading sex(const QString& key, const QString& member = QString());
Reading tick(const QString& key, const QString& member = QString());
// Several text readings, each member named after its key.
QList<Reading> texts(const QStringList& keys);

struct Loaded {
    FormValues::Values values; // what was read before a failure too
    QString failedMember;      // the first member that could not be read; "" when every reading passed
    bool ok() const { return failedMember.isEmpty(); }
    // Why the load failed, for the agent.
    QString error() const;
};
Loaded load(const QJsonObject& record, const QList<Reading>& readings);

} // namespace FormLoad
