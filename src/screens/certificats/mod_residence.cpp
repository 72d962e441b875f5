/*
 * Describes the correction of a residence certificate for CertificateCorrection: a Config with the
 * fields, readings and layout shared through Residence, and a CorrectionSpec with the preview and
 * update scripts. The page adds no logic of its own.
 */
#include "screens/certificats/mod_residence.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_residence.h"

using namespace Certificate;

namespace {
Config modResidenceConfig() {
    Config c;
    c.objectName = QStringLiteral("ModResidencePage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    // The fields and the lines are both asked for with true and must stay in step, since the lines
    // place the fields by key.
    c.fields = Residence::fields(true);
    c.readings = Residence::readings();
    c.lines = Residence::lines(true);
    return c;
}

// No deletion texts are given and the preview names no fallbacks, so those members keep their
// defaults.
CorrectionSpec modResidenceSpec() {
    return {.document = {QStringLiteral("Aperçu PDF - Résidence"), QStringLiteral("apercu_residence_pdf.php"),
                         CertificateRules::Residence::correctionPreviewBody()},
            .update = {.script = QStringLiteral("update_residence.php"),
                       .body = CertificateRules::Residence::updateBody(),
                       .successNotice = QStringLiteral("Résidence mise à jour")}};
}
} // namespace

ModResidencePage::ModResidencePage(QJsonObject acteData, QWidget* parent)
    : CertificateCorrection(modResidenceConfig(), modResidenceSpec(), std::move(acteData), parent) {}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModResidencePage"), [](const ScreenArgs& args) {
    return new ModResidencePage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModResidencePage"), QStringLiteral("RESIDENCE"));
