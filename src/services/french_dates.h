#pragma once
// Dates written the French way on documents and screens.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

namespace FrenchDates {

// "Janvier" to "Décembre".
const QStringList& moisFrancais();

// The day without a leading zero, the French month, the year: "5 Mars 2025".
QString _getFrenchDate(const QDate& date = QDate::currentDate());

// "Délivré à " + commune + ", le " + the written-out date: the date of issue of the documents.
QString dateDelivranceTexte(const QString& commune, const QDate& date = QDate::currentDate());

// A server date for display: none, "" and "0000-00-00" give ""; a text holding "/" is kept;
// an ISO date (a time part allowed) becomes dd/MM/yyyy; anything else is kept as it is.
QString _formatToFR(const QVariant& value);

} // namespace FrenchDates

// ---- the certificate screens' conversions

namespace FrenchDates {

// A stored date for a certificate's field: the same reading as _formatToFR.
QString _formatDateSQLtoFR(const QString& text);

// A typed d/m/y back to the server's yyyy-mm-dd (day and month padded to two digits, the year as typed);
// "" stays "", and any text that is not three parts split at "/" is returned unchanged.
QString _formatFRtoSQL(const QString& text);

} // namespace FrenchDates

// ---- what a typed date or hour must be before it is sent

namespace FrenchDates {

inline const QString kDateInvalide = QStringLiteral("Date invalide");
inline const QString kDateFuture = QStringLiteral("Date future");
inline const QString kHeureInvalide = QStringLiteral("Heure invalide");

// The dates the date entry takes: 1 January 1900 to 1 January 2100.
QDate earliestDate();
QDate latestDate();

// A typed date: day/month/year (day and month of one or two digits, a year of four) or the eight digits
// ddMMyyyy without the slashes; nullopt when it is not a real calendar date (range not judged).
std::optional<QDate> readTyped(const QString& text);
// The eight digits ddMMyyyy of a real date written dd/MM/yyyy; any other text unchanged.
QString withSlashes(const QString& text);

// What a field's text must read as before a save, an update or a document sends it.
enum class Entry {
    Date,       // a date field: empty or a real date from earliestDate() to latestDate()
    DateOrYear, // free text: a d/m/y (a year of two digits too) or ddMMyyyy must be a real date; a bare year or
                // other text passes
    Hour,       // empty or a real time of day: 14:30, 9h05, 14h, 14, 14:30:00
    EventDay,   // the day of a register's event typed as day, month name and year (jour_x, mois_x, annee_x)
    EventYear,  // the year of that event
};
// A register records the past: a date of birth, death, marriage or of an act after today is refused; the
// other dates (a document's validity, a receipt) stay free.
bool pastOnly(const QString& key);
// "" when the trimmed text passes, else kDateInvalide or kDateFuture.
QString dateProblem(const QString& trimmed, Entry entry, bool pastOnly, const QDate& today = QDate::currentDate());
// "" when the trimmed text is empty or a real time of day, else kHeureInvalide.
QString hourProblem(const QString& trimmed);
// The event typed as a day (may be empty), a French month name ("" or "Inconnu" when unknown) and a year: ""
// when it may be sent, kDateInvalide when no such day exists, kDateFuture when it lies after today.
QString eventDateProblem(const QString& day, const QString& month, const QString& year,
                         const QDate& today = QDate::currentDate());

} // namespace FrenchDates
