#pragma once
// Reading a stored record into a form's values, without widgets: each field names the member it comes from
// and how that member is read. A member that is an object or a list stops the load there.

#include <QJsonObject>
#include <QList>
#include <QString>

#include "services/form_values.h"

struct HttpResult;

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
    bool found = false;        // the record held one of the members read, not null: it is the record sought
    bool ok() const { return failedMember.isEmpty(); }
    // Why the load failed, for the agent.
    QString error() const;
};
Loaded load(const QJsonObject& record, const QList<Reading>& readings);

// ---- a stored act read back from the server (the registers' sync scripts, action get)

// What the load of a stored act gave.
struct ActLoad {
    bool ok = false;
    QString cause;             // why it failed, for the red line
    FormValues::Values values; // the values read (also those read before a failure)
    QJsonObject record;        // `data`
};
// Accepted only for an answer 200 whose status is "success", whose data is an object of scalars holding one of
// the members read at least (a "success" without the act is no act) and, when idKey is given, whose reading
// under idKey is not empty (an update could not name the act without it).
ActLoad readAct(const HttpResult& result, const QList<Reading>& readings, const QString& idKey = QString());
// Each member from the record, else from the list's row, else "" (a mention just added from the list may not
// be in the record yet).
FormValues::Values recordOrRow(const QJsonObject& record, const QJsonObject& row, const QStringList& members);

} // namespace FormLoad
