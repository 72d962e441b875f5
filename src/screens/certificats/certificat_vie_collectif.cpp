/*
 * Runs a two-step form on CertificateFrame: the head of family, then a growing list of child cards
 * together with the signature. Each step carries its own save script and body table. The cards
 * live under the name enfants, which the row list, the JSON texts and _ajouterEnfant() must spell
 * alike. The constructor adds the step bar, then the first card, then loads the local data; the
 * preview opens once the screen counts as saved.
 */
#include "screens/certificats/certificat_vie_collectif.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/row_list.h"

using namespace Certificate;

namespace VieCollectifForm {

QList<FieldSpec> fieldSpecs() {
    // Shortens the plain required texts; recase stays off unless asked for, as for the head's
    // name.
    const auto text = [](const char* key, const char* label, bool recase = false) {
        return FieldSpec{.key = key, .label = label, .recase = recase, .required = true};
    };
    return {
        text("numero_identifiant", "N° Identifiant *"),
        {.key = "date_delivrance", .label = "Délivré le *", .kind = Kind::Date, .required = true, .today = true},
        {.key = "civilite",
         .label = "Civilité *",
         .kind = Kind::Choice,
         .items = {"Monsieur", "Madame"},
         .required = true},
        text("nom_complet", "Nom Complet Chef *", true),
        // A bare year may be typed.
        {.key = "date_naissance", .label = "Né le (ou année) *", .required = true, .calendar = true},
        text("lieu_naissance", "Lieu naissance *"),
        text("profession", "Profession Chef *"),
        text("domicile", "Domicile actuel *"),
        officerChoice("Signataire *"),
        qualityChoice("Qualité *"),
    };
}

// Holds the fields, layout and rules of one card, repeated for each child. The sex starts at M, so
// an untouched card already has a value for it, while the other four fields must be filled.
RowListSpec children(const QString& validatorText, RowRule rule) {
    RowListSpec spec;
    spec.name = QStringLiteral("enfants");
    spec.fields = {
        {.key = "nom", .label = "Nom Enfant ", .recase = true, .required = true},
        {.key = "nais", .label = "Né le / Âge", .required = true, .calendar = true},
        {.key = "lieu", .label = "Lieu de naissance", .required = true},
        {.key = "acte", .label = "N° Acte Civil", .required = true},
        {.key = "sexe", .label = "Sexe", .kind = Kind::Choice, .items = {"M", "F"}, .initial = "M", .required = true},
    };
    spec.lines = {{"nom", "nais"}, {"lieu", "acte"}, {"sexe"}};
    spec.numberedKey = QStringLiteral("nom");
    spec.validatorText = validatorText;
    spec.rowRule = rule;
    return spec;
}

// The same cards are written out three times, each under its own key and with its own members, and
// a body table takes the one it needs. The frame recomputes all three at each snapshot.
QList<ListText> childrenTexts() {
    using namespace CertificateRules::VieCollectif;
    return {{kStep2Children, QStringLiteral("enfants"), step2Children()},
            {kPreviewChildren, QStringLiteral("enfants"), previewChildren()},
            {kUpdateChildren, QStringLiteral("enfants"), updateChildren()}};
}

// The flag selects the row helper once, so the four lines all follow the same width: the window's
// or their own.
QList<Line> headLines(bool windowRows) {
    const auto row = [windowRows](const QStringList& keys) { return windowRows ? fields(keys) : ownWidthRow(keys); };
    return {row({"numero_identifiant", "date_delivrance"}), row({"civilite", "nom_complet"}),
            row({"date_naissance", "lieu_naissance"}), row({"profession", "domicile"})};
}

} // namespace VieCollectifForm

namespace {
Config vieCollectifConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatVieCollectifPage");
    c.title = QStringLiteral("Certificat de Vie Collectif");
    c.colour = kBrown;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.rowRule = RowRule::OwnWidth;
    c.validatorText = QStringLiteral("*");
    c.footer = Footer::Right;
    c.stepper = StepperLook::Reached;
    c.stepLineLength = 80;
    c.stepLabelGap = 0;
    c.fields = VieCollectifForm::fieldSpecs();
    c.listTexts = VieCollectifForm::childrenTexts();
    using namespace CertificateRules;
    // Having steps makes the frame draw the stepper and lay out these lines instead of c.lines. On
    // the second step, validation covers the cards along with the step's fields.
    c.steps = {
        Step{.stepperLabel = "Chef",
             .bandTitle = "Chef de Famille",
             .lines = VieCollectifForm::headLines(false),
             .leave = saveStep(QStringLiteral("save_vie_collectifE1.php"), VieCollectif::step1Body(), true, true)},
        Step{.stepperLabel = "Enfants",
             .bandTitle = "Liste des Enfants",
             .lines = {divider(), ownWidthRow({"officier_signataire", "qualite_signataire"})},
             .rows = VieCollectifForm::children(QStringLiteral("*"), RowRule::OwnWidth),
             .leave = saveStep(QStringLiteral("save_vie_collectifE2.php"), VieCollectif::step2Body(), false)},
    };
    return c;
}
} // namespace

CertificatVieCollectifPage::CertificatVieCollectifPage(QWidget* parent)
    : CertificateFrame(vieCollectifConfig(), parent) {
    addStepBar({.preview = [this] { _afficherApercuPDF(); }});
    // The children start with one empty row.
    _ajouterEnfant();
    _initialiserDonnees();
}

// The result of load() is dropped: on a creation a failed local read is logged and the form opens
// all the same.
QCoro::Task<void> CertificatVieCollectifPage::_initialiserDonnees() {
    co_await load();
}

void CertificatVieCollectifPage::_ajouterEnfant() {
    if (RowList* rows = rowList(QStringLiteral("enfants"))) rows->addRow();
}

// A call before the save does nothing, whatever the button shows.
void CertificatVieCollectifPage::_afficherApercuPDF() {
    if (!isSaved()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_collectif_pdf.php"),
            CertificateRules::VieCollectif::previewBody(), PdfEnteteFallbacks{});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatVieCollectifPage"),
                        [](const ScreenArgs&) { return new CertificatVieCollectifPage(); });
