/*
 * Chooses the extract script from the stored settings and reads single settings as text or as a
 * switch. choisirModele() fetches the row and fromSettings() turns it into format, model and
 * script name, keeping the row in the result. The setting helpers work on such rows without
 * touching the database.
 */
#include "services/extrait_template.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"

#include <cmath>

namespace ExtraitTemplates {

namespace {
// The row's text for a key, or the fallback when the row has none (null, absent or blank).
QString rowTextOr(const Row& row, const QString& key, const QString& fallback) {
    const QVariant v = row.value(key);
    const QString text = (v.isValid() && !v.isNull()) ? v.toString().trimmed() : QString();
    return text.isEmpty() ? fallback.trimmed() : text;
}
} // namespace

ExtraitTemplate fromSettings(const Row& settings, const QString& suffix) {
    ExtraitTemplate t;
    t.settings = settings;
    // Upper case lets a stored "a5" match the "A5" test that picks the script.
    t.format = rowTextOr(settings, QStringLiteral("format_extrait"), Params::formatExtrait).toUpper();
    t.modele = rowTextOr(settings, QStringLiteral("modele_selectionne"), Params::modeleSelectionne);
    // Neither the row nor the selection values name them: the workstation's first values.
    if (t.format.isEmpty()) t.format = QStringLiteral("A4");
    if (t.modele.isEmpty()) t.modele = QStringLiteral("Modèle 1");

    QString numero;
    // Keeps the ASCII digits in order: "Modèle 12" gives "12". With suffix "_deces" and format
    // "A5" the script becomes "modele12_deces_A5.php", a shape DocumentNames also recognises.
    for (const QChar c : t.modele)
        if (c >= u'0' && c <= u'9') numero += c;
    if (numero.isEmpty()) numero = QStringLiteral("1");
    t.script = QStringLiteral("modele") + numero + suffix + (t.format == u"A5" ? QStringLiteral("_A5") : QString()) +
               QStringLiteral(".php");
    return t;
}

// Prefers the newest row of this town hall, then the newest of any; with no row at all, an empty
// one lets the defaults in fromSettings() apply.
QCoro::Task<ExtraitTemplate> choisirModele(QString suffix) {
    Database* db = co_await DatabaseHelper::instance().database();
    QList<Row> rows =
        db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ? ORDER BY id DESC LIMIT 1"),
                   {AppConfig::mairieId()});
    if (rows.isEmpty()) rows = db->select(QStringLiteral("SELECT * FROM extrait_config ORDER BY id DESC LIMIT 1"));
    co_return fromSettings(rows.isEmpty() ? Row() : rows.first(), suffix);
}

// An empty text that is present is returned as it is; the fallback serves for missing or null
// values.
QString settingText(const QVariant& value, const QString& fallback) {
    if (!value.isValid() || value.isNull()) return fallback;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A whole real keeps its decimal: 10.0 gives "10.0", whereas an integer 10 gives "10" and
        // 2.5 gives "2.5". The bound keeps the qint64 conversion within range and exact.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d)) + QStringLiteral(".0");
        return QString::number(d, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    default:
        return value.toString();
    }
}

QString settingText(const Row& row, const QString& key, const QString& fallback) {
    return settingText(row.value(key), fallback);
}

// Decided by the stored type, so the text "1" is not one; neither is a missing value.
bool settingIsOne(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong() == 1;
    case QMetaType::Double:
    case QMetaType::Float:
        return value.toDouble() == 1.0;
    case QMetaType::Bool:
        return value.toBool();
    default:
        return false;
    }
}

// An empty text or a zero counts as set; an absent key or a null does not.
bool hasSetting(const Row& row, const QString& key) {
    const QVariant v = row.value(key);
    return v.isValid() && !v.isNull();
}

} // namespace ExtraitTemplates
