/*
 * Gathers the heading values of a PDF document and adds the requested ones to a request body.
 * build() takes each value from the town hall row, the signatories, the session or the caller's
 * fallbacks. appendTo() then picks fields by key through value(), so a document lists just the
 * keys it needs.
 */
#include "services/pdf_entete.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/french_dates.h"

namespace PdfEntetes {

const QStringList& lieux() {
    static const QStringList keys{QStringLiteral("mairie_nom"), QStringLiteral("region"), QStringLiteral("province"),
                                  QStringLiteral("departement"), QStringLiteral("commune")};
    return keys;
}

// No row, an absent key and a null all give nullopt, which lets the caller's fallback apply. An
// empty text is a value and does not.
std::optional<QString> rowText(const std::optional<Row>& row, const QString& key) {
    if (!row) return std::nullopt;
    const QVariant v = row->value(key);
    if (!v.isValid() || v.isNull()) return std::nullopt;
    return v.toString();
}

// The name must match exactly, case and spaces included; without a match the function is empty.
QString fonctionSignataire(const QList<Row>& signataires, const QString& officier) {
    // Only the first namesake counts, even when it has no function.
    for (const Row& s : signataires) {
        const QVariant nom = s.value(QStringLiteral("nom"));
        if (nom.isValid() && !nom.isNull() && nom.toString() == officier) {
            const QVariant f = s.value(QStringLiteral("fonction"));
            return (f.isValid() && !f.isNull()) ? f.toString() : QString();
        }
    }
    return {};
}

} // namespace PdfEntetes

// The order of assignments matters: mairie_nom must be set before commune, which may fall back to
// it, and commune before the delivery date text, which is built from it. With no commune in the
// row and communeIsMairieNom set, both the commune and that text use the town hall's name.
PdfEntete PdfEntete::build(const std::optional<Row>& mairie, const QList<Row>& signataires, const QString& officier,
                           const PdfEnteteFallbacks& fallbacks, const QDate& today) {
    using PdfEntetes::rowText;
    PdfEntete e;
    e.mairie_nom = rowText(mairie, QStringLiteral("nom_mairie")).value_or(Params::nomMairieEntete);
    e.region = rowText(mairie, QStringLiteral("region")).value_or(fallbacks.region);
    e.province = rowText(mairie, QStringLiteral("province")).value_or(fallbacks.province);
    e.departement = rowText(mairie, QStringLiteral("departement")).value_or(QString());
    e.commune = rowText(mairie, QStringLiteral("commune"))
                    .value_or(fallbacks.communeIsMairieNom ? e.mairie_nom : fallbacks.commune);
    e.code_registre = rowText(mairie, QStringLiteral("code_registre")).value_or(fallbacks.codeRegistre);
    const QString ownId = QString::number(AppConfig::mairieId());
    e.mairie_id = fallbacks.mairieIdFromRow ? rowText(mairie, QStringLiteral("mairie_id")).value_or(ownId) : ownId;
    e.fonction_signataire = PdfEntetes::fonctionSignataire(signataires, officier);
    e.logo_base64 = Params::logoBase64();
    e.date_delivrance_texte = FrenchDates::dateDelivranceTexte(e.commune, today);
    return e;
}

// A new field needs its own branch here to be reachable by key. An unknown key stops a debug build
// and gives an empty text when asserts are off.
QString PdfEntete::value(const QString& key) const {
    if (key == u"mairie_nom") return mairie_nom;
    if (key == u"region") return region;
    if (key == u"province") return province;
    if (key == u"departement") return departement;
    if (key == u"commune") return commune;
    if (key == u"code_registre") return code_registre;
    if (key == u"mairie_id") return mairie_id;
    if (key == u"fonction_signataire") return fonction_signataire;
    if (key == u"logo_base64") return logo_base64;
    if (key == u"date_delivrance_texte") return date_delivrance_texte;
    Q_ASSERT_X(false, "PdfEntete::value", qPrintable(key));
    return {};
}

// Entries are added at the end in the order of keys, without looking for a key the body already
// has.
void PdfEntete::appendTo(Fields& body, const QStringList& keys) const {
    for (const QString& key : keys)
        body.append({key, value(key)});
}
