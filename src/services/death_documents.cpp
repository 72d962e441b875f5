#include "services/death_documents.h"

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
    using ExtraitTemplates::hasSetting;
    using ExtraitTemplates::settingIsOne;
    using ExtraitTemplates::settingText;
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = source.mairieIdFromRow;
    const PdfEntete entete = PdfEntete::build(source.mairie, source.signataires,
                                              source.act.value(QStringLiteral("officier_nom")), fallbacks, today);
    const Row layout = source.layout.value_or(Row());
    // The logo shows unless the settings hide it; the stamp shows only when they ask for it.
    const bool logo = !hasSetting(layout, QStringLiteral("afficher_logo")) ||
                      settingIsOne(layout.value(QStringLiteral("afficher_logo")));
    const bool timbre = settingIsOne(layout.value(QStringLiteral("afficher_timbre")));

    Fields body;
    entete.appendTo(body, PdfEntetes::lieux());
    entete.appendTo(body, {QStringLiteral("mairie_id")});
    body.append({QStringLiteral("id_deces_sql"), source.idDecesSql});
    body.append({QStringLiteral("afficher_logo"), FormValues::trueFalse(logo)});
    body += FormValues::ordered(source.act, DeathRules::actKeys());
    entete.appendTo(body, {QStringLiteral("fonction_signataire")});
    // Margins in millimetres as stored; the defaults the server's templates were drawn for.
    const QList<QPair<QString, QString>> margins{{QStringLiteral("marge_haut"), QStringLiteral("20.0")},
                                                 {QStringLiteral("marge_bas"), QStringLiteral("20.0")},
                                                 {QStringLiteral("marge_gauche"), QStringLiteral("15.0")},
                                                 {QStringLiteral("marge_droite"), QStringLiteral("15.0")}};
    for (const auto& [key, fallback] : margins)
        body.append({key, settingText(layout, key, fallback)});
    body.append({QStringLiteral("afficher_timbre"), FormValues::trueFalse(timbre)});
    entete.appendTo(body, {QStringLiteral("logo_base64"), QStringLiteral("date_delivrance_texte")});
    return body;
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
