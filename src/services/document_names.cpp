/*
 * Turns a document script's name and the fields sent to it into a proposed PDF file name. kindOf()
 * recognises the script and gives the first part, numberOf() draws a cleaned act number from the
 * fields, and proposedFileName() joins them. An unknown script ends the work before the number is
 * looked for.
 */
#include "services/document_names.h"

#include <QRegularExpression>

namespace {

// "modele2_mariage_A5.php" gives "extrait_mariage"; "modele1.php" captures no register and so
// counts as "naissance". Both patterns are anchored, so a script with a path or a query string is
// not recognised and gives "".
QString kindOf(const QString& script) {
    static const QRegularExpression extract(QStringLiteral("^modele\\d+(?:_(mariage|deces))?(?:_A5)?\\.php$"));
    if (const QRegularExpressionMatch m = extract.match(script); m.hasMatch())
        return QStringLiteral("extrait_") + (m.captured(1).isEmpty() ? QStringLiteral("naissance") : m.captured(1));
    static const QRegularExpression preview(QStringLiteral("^apercu_([a-z_]+)_pdf\\.php$"));
    const QRegularExpressionMatch m = preview.match(script);
    if (!m.hasMatch()) return {};
    const QString what = m.captured(1);
    if (what == QLatin1String("naissance") || what == QLatin1String("mariage") || what == QLatin1String("deces"))
        return QStringLiteral("copie_") + what;
    if (what == QLatin1String("livret")) return QStringLiteral("extrait_livret_famille");
    return QStringLiteral("certificat_") + what;
}

QString numberOf(const Fields& body) {
    // The keys form the outer loop, so a filled identifiant_acte wins over numero_identifiant
    // wherever each stands in the body.
    for (const char* key : {"identifiant_acte", "numero_identifiant"})
        for (const auto& [k, v] : body)
            if (k == QLatin1String(key) && !v.trimmed().isEmpty()) {
                static const QRegularExpression other(QStringLiteral("[^A-Za-z0-9.]+"));
                QString n = v.trimmed();
                // Each run of other characters becomes one dash: "0012 / 2024" gives "0012-2024".
                // A value made only of such characters ends up empty, and the name then carries
                // the kind alone.
                n.replace(other, QStringLiteral("-"));
                // No name of dots alone ("..") and no dash at either end.
                n.remove(QRegularExpression(QStringLiteral("^[-.]+|-+$")));
                return n;
            }
    return {};
}

} // namespace

namespace DocumentNames {

QString proposedFileName(const QString& script, const Fields& body) {
    const QString kind = kindOf(script);
    if (kind.isEmpty()) return QStringLiteral("document.pdf");
    const QString number = numberOf(body);
    return kind + (number.isEmpty() ? QString() : QStringLiteral("_") + number) + QStringLiteral(".pdf");
}

} // namespace DocumentNames
