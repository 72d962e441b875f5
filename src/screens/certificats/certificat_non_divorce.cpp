/*
 * Sets up the two-step certificate of non-divorce: the field list, the layout of each step and the
 * request that saves a step when the agent leaves it. The field list and the marriage block are
 * public functions, so another form can reuse them without this page. The constructor adds the
 * step bar and then starts the loading; the preview waits for a saved certificate.
 */
#include "screens/certificats/certificat_non_divorce.h"

#include "machinery/screen_factory.h"

using namespace Certificate;

namespace NonDivorceForm {

QList<FieldSpec> fieldSpecs() {
    // Every field made through this helper is required, so an optional one has to be written out
    // in full. The last argument is true for the names of persons and left false for places,
    // professions and homes.
    const auto text = [](const char* key, const char* label, bool recase = false) {
        return FieldSpec{.key = key, .label = label, .recase = recase, .required = true};
    };
    return {
        text("numero_identifiant", "N° Identifiant de l'acte *"),
        {.key = "date_delivrance",
         .label = "Date d'établissement *",
         .kind = Kind::Date,
         .required = true,
         .today = true},
        {.key = "civilite",
         .label = "Civilité / Genre *",
         .kind = Kind::Choice,
         .items = {"Monsieur", "Madame"},
         .required = true},
        text("nom_complet", "Nom et Prénoms *", true),
        {.key = "date_naissance",
         .label = "Date de naissance (ou année) *",
         .icon = "🎂",
         .required = true,
         .calendar = true},
        text("lieu_naissance", "Lieu de naissance *"),
        text("profession", "Profession *"),
        text("domicile", "Domicile actuel *"),
        text("temoin1_nom", "Premier Témoin *", true),
        text("temoin2_nom", "Second Témoin *", true),
        {.key = "date_mariage",
         .label = "Mariés le (Date ou Année) *",
         .icon = "📅",
         .required = true,
         .calendar = true},
        text("lieu_mariage", "Lieu du mariage *"),
        text("nom_conjoint", "Nom et Prénoms du conjoint *", true),
        // Required although their labels carry no asterisk.
        text("profession_conjoint", "Profession du conjoint"),
        text("domicile_conjoint", "Domicile du conjoint"),
        officerChoice("Officier Signataire *"),
        qualityChoice("Qualité *"),
    };
}

// The flag changes the two paired rows and not the spouse's name, which has a row to itself either
// way. This page passes false and gets ownWidthRow(); true gives the same rows as fields().
QList<Line> marriageBlock(bool windowRows) {
    const auto row = [windowRows](const QStringList& keys) { return windowRows ? fields(keys) : ownWidthRow(keys); };
    return {row({"date_mariage", "lieu_mariage"}), fields({"nom_conjoint"}),
            row({"profession_conjoint", "domicile_conjoint"})};
}

} // namespace NonDivorceForm

namespace {
Config nonDivorceConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatNonDivorcePage");
    c.title = QStringLiteral("Certificat de Non-Divorce");
    c.colour = kBrown;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.rowRule = RowRule::OwnWidth;
    c.validatorText = QStringLiteral("*");
    c.loadLogLabel = QStringLiteral("Erreur Initialisation: ");
    c.footer = Footer::Right;
    c.stepper = StepperLook::Reached;
    c.stepLineLength = 100;
    c.fields = NonDivorceForm::fieldSpecs();
    using namespace CertificateRules;
    // Each step saves through its own script and its own body. A field moved from one step to the
    // other must therefore move in the body tables too, or it would be sent before the agent has
    // reached it. The marriage fields are in the step's block, apart from the signature, because
    // the agent adds them with the (+) button.
    c.steps = {
        Step{.stepperLabel = "Demandeur",
             .bandTitle = "Demandeur",
             .lines = {fields({"numero_identifiant", "date_delivrance"}), fields({"civilite", "nom_complet"}),
                       fields({"date_naissance", "lieu_naissance"}), fields({"profession", "domicile"}),
                       fields({"temoin1_nom", "temoin2_nom"})},
             .leave = saveStep(QStringLiteral("save_non_divorceE1.php"), NonDivorce::step1Body(), true, true)},
        Step{.stepperLabel = "Mariage",
             .bandTitle = "Mariage & Conjoint",
             .lines = {fields({"officier_signataire", "qualite_signataire"})},
             .block = NonDivorceForm::marriageBlock(false),
             .blockHint = "Cliquer sur le bouton (+) pour ajouter les informations du mariage.",
             .blockHintCentred = true,
             .leave = saveStep(QStringLiteral("save_non_divorceE2.php"), NonDivorce::step2Body())},
    };
    return c;
}
} // namespace

CertificatNonDivorcePage::CertificatNonDivorcePage(QWidget* parent) : CertificateFrame(nonDivorceConfig(), parent) {
    // The lambda keeps the page's pointer and calls back into it on demand, so the saved state is
    // tested at the click and not when the bar is built.
    addStepBar({.preview = [this] { _afficherApercuPDF(); }});
    _initialiserDonnees();
}

// The constructor drops the returned task; as QCoro tasks start at once, load() is already under
// way when the constructor ends.
QCoro::Task<void> CertificatNonDivorcePage::_initialiserDonnees() {
    co_await load();
}

void CertificatNonDivorcePage::_afficherApercuPDF() {
    // The saved state is tested first, so asking for a preview too early returns without running
    // the validation on a form still being filled in.
    if (!isSaved() || !validate()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_divorce_pdf.php"),
            CertificateRules::NonDivorce::previewBody(), CertificateRules::NonDivorce::fallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatNonDivorcePage"),
                        [](const ScreenArgs&) { return new CertificatNonDivorcePage(); });
