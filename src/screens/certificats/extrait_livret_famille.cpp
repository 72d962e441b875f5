/*
 * Builds the form that records a new family-booklet extract. The configuration takes its fields,
 * cards and row lists from LivretForm and pairs each of the three steps with the script and the
 * body that save it. The constructor hands all this to the base frame, adds the step bar, then
 * starts the load; the bar calls back into the page for the PDF preview.
 */
#include "screens/certificats/extrait_livret_famille.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/extrait_livret_form.h"

using namespace Certificate;
using LivretForm::Screen;
namespace Livret = CertificateRules::Livret;

namespace {
Config extraitConfig() {
    Config c;
    c.objectName = QStringLiteral("ExtraitLivretFamillePage");
    c.title = QStringLiteral("Extrait du Livret de Famille");
    c.colour = Theme::primary;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.rowRule = RowRule::OwnWidth;
    c.validatorText = QStringLiteral("Obligatoire");
    c.loadLogLabel = QStringLiteral("Erreur SQLite : ");
    c.footer = Footer::Right;
    // Digits only, green up to the step on screen.
    c.stepper = StepperLook::Numbers;
    c.stepColour = Theme::success;
    c.stepLineLength = 40;
    c.savedNotice = QStringLiteral("Livret enregistré avec succès");
    c.fields = LivretForm::fieldSpecs(Screen::Extrait);
    // headLines() stops before the officer pair, because the correction shows that pair on another
    // step, so this screen adds it here.
    const auto lines =
        LivretForm::headLines() +
        QList<Line>{fields({QStringLiteral("officier_signataire"), QStringLiteral("qualite_signataire")})};
    // Only the first step passes the extra true to saveStep: it names the act, and the two card
    // steps come after it.
    c.steps = {
        Step{.lines = lines,
             .leave = saveStep(QStringLiteral("save_extrait_livretE1.php"), Livret::step1Body(), false, true)},
        Step{.rows = LivretForm::wifeCard(Screen::Extrait),
             .rowsHeading = QStringLiteral("I - LES ÉPOUSES"),
             .leave = saveStep(QStringLiteral("save_extrait_livretE2.php"), Livret::step2Body(), false)},
        Step{.rows = LivretForm::childCard(Screen::Extrait),
             .rowsHeading = QStringLiteral("II - LES ENFANTS"),
             .leave = saveStep(QStringLiteral("save_extrait_livretE3.php"), Livret::step3Body(), false)},
    };
    c.listTexts = LivretForm::listTexts();
    return c;
}
} // namespace

ExtraitLivretFamillePage::ExtraitLivretFamillePage(QWidget* parent) : CertificateFrame(extraitConfig(), parent) {
    addStepBar(StepBar{
        .mainColour = Theme::primary, .previewHiddenUntilSaved = true, .preview = [this] { _afficherApercuPDF(); }});
    // The task is not awaited, as a constructor cannot suspend. A QCoro task runs at once up to
    // its first suspension, so the step bar goes in before this call.
    _initialiserDonnees();
}

QCoro::Task<void> ExtraitLivretFamillePage::_initialiserDonnees() {
    co_await load();
}

void ExtraitLivretFamillePage::_afficherApercuPDF() {
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_livret_pdf.php"), Livret::previewBody(),
            Livret::fallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ExtraitLivretFamillePage"),
                        [](const ScreenArgs&) { return new ExtraitLivretFamillePage(); });
