#include "services/french_dates.h"

#include <QRegularExpression>

namespace FrenchDates {

const QStringList& moisFrancais() {
    static const QStringList mois{
        QStringLiteral("Janvier"),   QStringLiteral("Février"), QStringLiteral("Mars"),     QStringLiteral("Avril"),
        QStringLiteral("Mai"),       QStringLiteral("Juin"),    QStringLiteral("Juillet"),  QStringLiteral("Août"),
        QStringLiteral("Septembre"), QStringLiteral("Octobre"), QStringLiteral("Novembre"), QStringLiteral("Décembre"),
    };
    return mois;
}

QString _getFrenchDate(const QDate& date) {
    return QStringLiteral("%1 %2 %3").arg(date.day()).arg(moisFrancais().at(date.month() - 1)).arg(date.year());
}

QString dateDelivranceTexte(const QString& commune, const QDate& date) {
    return QStringLiteral("Délivré à ") + commune + QStringLiteral(", le ") + _getFrenchDate(date);
}

QString _formatToFR(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return {};
    const QString text = value.toString();
    if (text.isEmpty() || text == u"0000-00-00") return {};
    if (text.contains(u'/')) return text;
    // The forms the server's dates come in: a calendar date, dashes optional, then an optional time
    // with optional seconds, fraction and zone.
    static const QRegularExpression iso(QStringLiteral(
        R"(^(\d{4})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,]\d+)?)?)?( ?[zZ]|[+-]\d\d(?::?\d\d)?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch()) return text;
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid()) return text;
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

} // namespace FrenchDates

// ---- the certificate screens' conversions

namespace FrenchDates {

QString _formatDateSQLtoFR(const QString& text) {
    return _formatToFR(text);
}

QString _formatFRtoSQL(const QString& text) {
    if (!text.contains(u'/')) return text;
    const QStringList parts = text.split(u'/');
    if (parts.size() != 3) return text;
    return parts.at(2) + u'-' + parts.at(1).rightJustified(2, u'0') + u'-' + parts.at(0).rightJustified(2, u'0');
}

} // namespace FrenchDates
