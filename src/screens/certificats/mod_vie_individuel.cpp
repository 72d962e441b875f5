/*
 * Describes the correction of an individual life certificate for CertificateCorrection. The
 * fields, readings and lines come from VieIndividuel, and the CorrectionSpec names the scripts,
 * bodies and texts for deletion, preview and update. The page keeps no state of its own, so a
 * change here is made in one of the two functions below.
 */
#include "screens/certificats/mod_vie_individuel.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_vie_individuel.h"

using namespace Certificate;

namespace {
Config modVieIndividuelConfig() {
    Config c;
    c.objectName = QStringLiteral("ModVieIndividuelPage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    // The keys in the fields, the readings and the lines must agree: the readings fill the fields
    // and the lines place them.
    c.fields = VieIndividuel::fields(true);
    c.readings = VieIndividuel::readings();
    c.lines = VieIndividuel::lines(true);
    return c;
}

// A refused update and a failed one are separate cases with separate colours; both are set to the
// same dark red, so changing one alone would make them differ.
CorrectionSpec modVieIndividuelSpec() {
    return {.deletion =
                DeletionTexts{.question = QStringLiteral("Voulez-vous supprimer définitivement le certificat de "),
                              .successNotice = QStringLiteral("✅ Acte supprimé"),
                              .errorPrefix = QStringLiteral("Erreur : ")},
            // The body opens with the officer's sentence ("Nous, … certifions que :").
            .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_individuel_pdf.php"),
                         CertificateRules::VieIndividuel::correctionPreviewBody(),
                         CertificateRules::VieIndividuel::correctionPreviewFallbacks()},
            .update = {.script = QStringLiteral("update_vie_individuel.php"),
                       .body = CertificateRules::VieIndividuel::updateBody(),
                       .successNotice = QStringLiteral("Mis à jour réussie"),
                       .refusalColour = Theme::darkRed,
                       .failureColour = Theme::darkRed}};
}
} // namespace

// Moving the row is possible because the two functions before it take nothing from it.
ModVieIndividuelPage::ModVieIndividuelPage(QJsonObject acteData, QWidget* parent)
    : CertificateCorrection(modVieIndividuelConfig(), modVieIndividuelSpec(), std::move(acteData), parent) {}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModVieIndividuelPage"), [](const ScreenArgs& args) {
    return new ModVieIndividuelPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModVieIndividuelPage"), QStringLiteral("VIE_INDIVIDUEL"));
