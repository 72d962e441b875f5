#pragma once
// The statistics requests: their addresses, how an answer is read, and the texts the sheets derive
// from it. No widgets here.

#include <QDate>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <optional>

#include <QCoro/QCoroTask>

struct HttpResult;

namespace Stats {
// The server may take long to count a year of acts.
inline constexpr int kTimeoutMs = 15000;

// What a request asks for; the answer is drawn with these values, not with the panel's current ones.
struct Demande {
    int fiche = 0; // 1 or 2 for a monthly sheet, 0 for the annual report
    int annee = 0;
    int mois = 0; // 1 to 12; unused by the annual report

    bool annuel() const { return fiche == 0; }
    bool operator==(const Demande&) const = default;
};

// The figures of the sheet: get_stat_fiche1.php, get_stat_fiche2.php or get_stat_annuelle.php.
QString dataUrl(const Demande& d);
// The server's PDF of the same sheet, opened in the browser.
QString pdfUrl(const Demande& d);
// The town hall's logo on the server, shown when no logo bytes are held.
QString logoUrl();

struct Issue {
    std::optional<QJsonObject> result; // the whole answer, when the server says "success"
    QString error;                     // the text of the red box otherwise
};
// Any JSON object is read whatever the HTTP status; no answer or a body that is not a JSON
// object is a connection error.
Issue readAnswer(const HttpResult& answer);

// A member object of the answer; absent or not an object counts as empty.
QJsonObject block(const QJsonObject& o, const QString& member);
// A figure as the text of its JSON value, "0" when absent.
QString figure(const QJsonObject& block, const QString& field);
// A text of a block, "" when absent.
QString text(const QJsonObject& block, const QString& field);

// "Janvier" … "Décembre" for 1 … 12; "" outside.
QString monthName(int month);

// The first line of the signature block: "<place>, le 05 Mars 2025", or "Le 05 Mars 2025" with no place.
QString placeAndDate(const QJsonObject& mairie, const QDate& today);
} // namespace Stats
