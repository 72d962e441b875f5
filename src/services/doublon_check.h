#pragma once
// The duplicate check of a new act: the server's records found and the lines each record's card shows.

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

#include "services/api.h"

namespace Doublon {

// One line of a record's card: prefix + the members joined by the separators (members absent read "").
struct Line {
    enum class Style { Title, Main, Detail };
    QString prefix;
    QStringList keys;
    QStringList separators; // between keys; size keys - 1 (missing ones are "")
    QString onlyWhenKey;    // the line shows only when this member is not empty
    Style style = Style::Main;
    QStringList fallbackKeys; // per key: the member read when the record lacks the key (absent or null)
    QStringList onlyWhenAny;  // the line shows only when one of these members (with their fallbacks) is filled
    QString suffix;           // after the members
};
using Layout = QList<Line>;

// The register card: name (bold); sex — day month year — place; "Père : " and "Mère : " lines when filled;
// "N° " and the identifier.
Layout registerLayout(const QString& name, const QString& sex, const QString& day, const QString& month,
                      const QString& year, const QString& place, const QString& father, const QString& mother,
                      const QString& identifier);

// A line's text for a record; nullopt when the line is not shown.
std::optional<QString> lineText(const QJsonObject& record, const Line& line);

// The records when the answer's status is "found" and records is a list; empty in every other case.
QJsonArray recordsFound(const HttpResult& answer);
// Posts the check and returns the records found; never fails (every failure gives the empty list).
QCoro::Task<QJsonArray> check(QString url, Fields body);

// A search that tells "no match" from "the search could not be made".
struct Search {
    enum class Kind { NoMatch, Found, Failed };
    Kind kind = Kind::Failed;
    QJsonArray records; // Found: at least one
    // NoMatch only on a JSON object under 200 whose status is "success"; Found on "found" with at least one
    // record. Failed on anything else: no answer, a body that is not a JSON object, a status code other than
    // 200, any other status, "found" without a record.
    QString error;
};
Search searchOutcome(const HttpResult& answer);
// Posts the search form-encoded, without time-out.
QCoro::Task<Search> search(QString url, Fields body);

} // namespace Doublon
