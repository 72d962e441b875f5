#pragma once
// Dates written the French way on documents and screens.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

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
