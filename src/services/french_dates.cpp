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

// ---- what a typed date or hour must be before it is sent

namespace FrenchDates {

QDate earliestDate() {
    return QDate(1900, 1, 1);
}

QDate latestDate() {
    return QDate(2100, 1, 1);
}

std::optional<QDate> readTyped(const QString& text) {
    static const QRegularExpression slashed(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d{4})$)"));
    static const QRegularExpression digits(QStringLiteral(R"(^(\d\d)(\d\d)(\d{4})$)"));
    const QString t = text.trimmed();
    QRegularExpressionMatch m = slashed.match(t);
    if (!m.hasMatch()) m = digits.match(t);
    if (!m.hasMatch()) return std::nullopt;
    const QDate date(m.captured(3).toInt(), m.captured(2).toInt(), m.captured(1).toInt());
    if (!date.isValid()) return std::nullopt;
    return date;
}

QString withSlashes(const QString& text) {
    static const QRegularExpression digits(QStringLiteral(R"(^\d{8}$)"));
    if (!digits.match(text.trimmed()).hasMatch()) return text;
    const std::optional<QDate> date = readTyped(text);
    return date ? date->toString(QStringLiteral("dd/MM/yyyy")) : text;
}

bool pastOnly(const QString& key) {
    // "nais" is a child's "Né le / Âge", "date_evenement" the birth or death a certificate names.
    for (const char* event : {"naiss", "deces", "mariage"})
        if (key.contains(QLatin1String(event))) return true;
    return key == u"nais" || key == u"date_acte" || key == u"date_evenement";
}

QString dateProblem(const QString& trimmed, Entry entry, bool past, const QDate& today) {
    if (trimmed.isEmpty()) return {};
    static const QRegularExpression yearAlone(QStringLiteral(R"(^\d{1,4}$)"));
    static const QRegularExpression eightDigits(QStringLiteral(R"(^\d{8}$)"));
    if (entry == Entry::DateOrYear) {
        // A bare year (or an age) passes, a future year aside; a text that is no d/m/y (three parts split at "/",
        // or the eight digits) passes as typed.
        if (yearAlone.match(trimmed).hasMatch())
            return past && trimmed.length() == 4 && trimmed.toInt() > today.year() ? kDateFuture : QString();
        if (trimmed.split(u'/').size() != 3 && !eightDigits.match(trimmed).hasMatch()) return {};
    }
    std::optional<QDate> date = readTyped(trimmed);
    static const QRegularExpression shortYear(QStringLiteral(R"(^(\d{1,2})/(\d{1,2})/(\d\d)$)"));
    if (const QRegularExpressionMatch m = shortYear.match(trimmed);
        !date && entry == Entry::DateOrYear && m.hasMatch()) {
        // A two-digit year, taken as typed where free text is: its century is the latest one not ahead of today.
        int year = today.year() / 100 * 100 + m.captured(3).toInt();
        if (year > today.year()) year -= 100;
        const QDate shortened(year, m.captured(2).toInt(), m.captured(1).toInt());
        if (shortened.isValid()) date = shortened;
    }
    if (!date) return kDateInvalide;
    if (entry == Entry::Date && (*date < earliestDate() || *date > latestDate())) return kDateInvalide;
    if (past && *date > today) return kDateFuture;
    return {};
}

QString hourProblem(const QString& trimmed) {
    if (trimmed.isEmpty()) return {};
    static const QRegularExpression hour(
        QStringLiteral(R"(^(\d{1,2})(?:\s*[:hH]\s*(?:(\d{2})(?:\s*:\s*(\d{2}))?)?)?$)"));
    const QRegularExpressionMatch m = hour.match(trimmed);
    if (!m.hasMatch()) return kHeureInvalide;
    const bool fits = m.captured(1).toInt() < 24 && m.captured(2).toInt() < 60 && m.captured(3).toInt() < 60;
    return fits ? QString() : kHeureInvalide;
}

QString eventDateProblem(const QString& day, const QString& month, const QString& year, const QDate& today) {
    bool dayOk = false;
    const int d = day.trimmed().toInt(&dayOk);
    bool yearOk = false;
    const int y = year.trimmed().toInt(&yearOk);
    const int m = int(moisFrancais().indexOf(month)) + 1; // 0: unknown
    if (!day.trimmed().isEmpty()) {
        if (!dayOk || d < 1 || d > 31) return kDateInvalide;
        // Without its year a day is judged against the longest such month (29 Février).
        if (m > 0 && !QDate(yearOk && y > 0 ? y : 2000, m, d).isValid()) return kDateInvalide;
    }
    if (!yearOk) return {};
    if (y > today.year()) return kDateFuture;
    if (y < today.year() || m == 0) return {};
    if (m > today.month()) return kDateFuture;
    return m == today.month() && dayOk && d > today.day() ? kDateFuture : QString();
}

} // namespace FrenchDates
