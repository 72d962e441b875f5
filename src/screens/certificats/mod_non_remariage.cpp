/*
 * Describes the correction of a non-remarriage certificate in two parts and leaves the work to
 * CertificateCorrection. The Config says which fields are shown, how they are laid out and how the
 * row fills them; the CorrectionSpec gives the texts, scripts and bodies for deletion, preview and
 * update. The page adds no state or override, so a change of behaviour here is a change to one of
 * these two values.
 */
#include "screens/certificats/mod_non_remariage.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_non_remariage.h"

using namespace Certificate;

namespace {
Config modNonRemariageConfig() {
    Config c;
    c.objectName = QStringLiteral("ModNonRemariagePage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    // The act's identifier field is put ahead of the certificate's own fields; it is not among
    // those NonRemariageForm gives.
    c.fields = QList<FieldSpec>{protectedIdField()} + NonRemariageForm::fieldSpecs();
    relabel(c.fields, {{"lieu_naissance", "À (Lieu de naissance)"},
                       {"lieu_deces", "Lieu du décès"},
                       {"officier_signataire", "Officier Signataire"}});
    // Runs on this page's own list, before the row is read. Without it the date of issue could
    // start as today's date instead of the act's.
    for (FieldSpec& f : c.fields)
        if (f.key == QLatin1String("date_delivrance")) f.today = false;
    c.lines = NonRemariageForm::lines(true);
    using FormLoad::date;
    using FormLoad::text;
    // The birth and death dates show as stored; the row names the deceased spouse conjoint_decede.
    c.readings = {text("numero_identifiant"), text("nom_complet"),       text("domicile"),
                  text("profession"),         text("lieu_naissance"),    text("conjoint_nom", "conjoint_decede"),
                  text("lieu_deces"),         text("temoin1_nom"),       text("temoin1_piece_num"),
                  text("temoin2_nom"),        text("temoin2_piece_num"), text("date_naissance"),
                  text("date_deces"),         date("date_delivrance"),   date("temoin1_piece_date"),
                  date("temoin2_piece_date"), text("civilite"),          text("officier_signataire"),
                  text("qualite_signataire")};
    return c;
}

// The deletion sets no success text, so that member keeps its default. The preview has fallbacks
// made for the correction.
CorrectionSpec modNonRemariageSpec() {
    return {.deletion = DeletionTexts{.question = QStringLiteral("Voulez-vous supprimer l'acte de "),
                                      .errorPrefix = QStringLiteral("❌ Erreur : ")},
            .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_remariage_pdf.php"),
                         CertificateRules::NonRemariage::correctionPreviewBody(),
                         CertificateRules::NonRemariage::correctionFallbacks()},
            // The screen stays open: the agent may preview or correct again.
            .update = {.script = QStringLiteral("update_non_remariage.php"),
                       .body = CertificateRules::NonRemariage::updateBody(),
                       .successNotice = QStringLiteral("Mis à jour réussie"),
                       .failureColour = Theme::darkRed},
            .updateGlyph = QStringLiteral("✎")};
}
} // namespace

// The row can be moved here because neither function before it reads it.
ModNonRemariagePage::ModNonRemariagePage(QJsonObject acteData, QWidget* parent)
    : CertificateCorrection(modNonRemariageConfig(), modNonRemariageSpec(), std::move(acteData), parent) {}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModNonRemariagePage"), [](const ScreenArgs& args) {
    return new ModNonRemariagePage(args.value(QStringLiteral("acteData")).toJsonObject());
});
// The screen's name must stay equal to the one registered above, since it ties the type code to
// this page.
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModNonRemariagePage"), QStringLiteral("NON_REMARIAGE"));
