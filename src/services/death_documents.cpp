#include "services/death_documents.h"

#include "services/body_table.h"
#include "services/extrait_template.h"
#include "services/form_values.h"
#include "services/pdf_entete.h"

namespace DeathDocuments {

const QStringList& bodyKeys() {
    static const QStringList keys = [] {
        QStringList k = PdfEntetes::lieux();
        k << QStringLiteral("mairie_id") << QStringLiteral("id_deces_sql") << QStringLiteral("afficher_logo");
        k += DeathRules::actKeys();
        k << QStringLiteral("fonction_signataire") << QStringLiteral("marge_haut") << QStringLiteral("marge_bas")
          << QStringLiteral("marge_gauche") << QStringLiteral("marge_droite") << QStringLiteral("afficher_timbre")
          << QStringLiteral("logo_base64") << QStringLiteral("date_delivrance_texte");
        return k;
    }();
    return keys;
}

Fields pdfBody(const Source& source, const QDate& today) {
    using namespace Body;
    // The logo shows unless the settings hide it; the stamp only when they ask for it; the margins' defaults
    // are those the server's templates were drawn for.
    static const Table table =
        entetes(PdfEntetes::lieux() + QStringList{QStringLiteral("mairie_id")}) +
        Table{typed(QStringLiteral("id_deces_sql")), settingOnUnlessOff(QStringLiteral("afficher_logo"))} +
        typedKeys(DeathRules::actKeys()) +
        Table{entete(QStringLiteral("fonction_signataire")),
              setting(QStringLiteral("marge_haut"), QStringLiteral("20.0")),
              setting(QStringLiteral("marge_bas"), QStringLiteral("20.0")),
              setting(QStringLiteral("marge_gauche"), QStringLiteral("15.0")),
              setting(QStringLiteral("marge_droite"), QStringLiteral("15.0")),
              settingOn(QStringLiteral("afficher_timbre")),
              entete(QStringLiteral("logo_base64")),
              entete(QStringLiteral("date_delivrance_texte"))};
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = source.mairieIdFromRow;
    const PdfEntete entete = PdfEntete::build(source.mairie, source.signataires,
                                              source.act.value(QStringLiteral("officier_nom")), fallbacks, today);
    FormValues::Values values = source.act;
    values.insert(QStringLiteral("id_deces_sql"), source.idDecesSql);
    return build(table, {values, entete, source.layout.value_or(Row())});
}

const QStringList& consultationKeys() {
    static const QStringList keys = bodyKeys() + DeathRules::mentionKeys();
    return keys;
}

Fields consultationBody(const Source& source, const DeathRules::Values& mentions, const QDate& today) {
    Source fromRow = source;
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
