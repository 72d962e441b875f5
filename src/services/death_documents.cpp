/*
 * Builds the fields of a death act's PDF and of its consultation from one table of keys. That
 * table yields both the key names and the body, so a key is added or moved in one place. The
 * consultation extends the PDF body with the mentions, and its key list grows the same way.
 */
#include "services/death_documents.h"

#include "services/body_table.h"
#include "services/extrait_template.h"
#include "services/form_values.h"
#include "services/pdf_entete.h"

namespace DeathDocuments {

namespace {

// The logo shows unless the settings hide it; the stamp only when they ask for it; the margins' defaults are those
// the server's templates were drawn for.
const Body::Table& pdfTable() {
    using namespace Body;
    // Built on the first call and reused after; the order of the pieces here is the order
    // bodyKeys() reports.
    static const Table table =
        entetes(PdfEntetes::lieux() + QStringList{QStringLiteral("mairie_id")}) +
        Table{typed(QStringLiteral("id_deces_sql")), settingOnUnlessOff(QStringLiteral("afficher_logo"))} +
        typedKeys(DeathRules::actKeys()) + Table{entete(QStringLiteral("fonction_signataire"))} +
        margins(QStringLiteral("20.0"), QStringLiteral("15.0")) +
        Table{settingOn(QStringLiteral("afficher_timbre")), entete(QStringLiteral("logo_base64")),
              entete(QStringLiteral("date_delivrance_texte"))};
    return table;
}

} // namespace

const QStringList& bodyKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const Body::Key& key : pdfTable())
            k << key.key;
        return k;
    }();
    return keys;
}

Fields pdfBody(const Source& source, const QDate& today) {
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = source.mairieIdFromRow;
    const PdfEntete entete = PdfEntete::build(source.mairie, source.signataires,
                                              source.act.value(QStringLiteral("officier_nom")), fallbacks, today);
    FormValues::Values values = source.act;
    // Inserted after the act's values are copied, so this id replaces any the act already carries
    // under that key.
    values.insert(QStringLiteral("id_deces_sql"), source.idDecesSql);
    // Without a layout, an empty row stands in for the settings.
    return Body::build(pdfTable(), {values, entete, source.layout.value_or(Row())});
}

const QStringList& consultationKeys() {
    // Mention keys come last, as in consultationBody(); change both together.
    static const QStringList keys = bodyKeys() + DeathRules::mentionKeys();
    return keys;
}

Fields consultationBody(const Source& source, const DeathRules::Values& mentions, const QDate& today) {
    Source fromRow = source;
    // Forced on a copy whatever the caller set, leaving the caller's source untouched.
    fromRow.mairieIdFromRow = true;
    return pdfBody(fromRow, today) + FormValues::ordered(mentions, DeathRules::mentionKeys());
}

Titles newActTitles() {
    return {QStringLiteral("Copie Intégrale — Décès"), QStringLiteral(" — Décès")};
}

Titles plainTitles() {
    return {QStringLiteral("Copie Intégrale"), QString()};
}

} // namespace DeathDocuments
