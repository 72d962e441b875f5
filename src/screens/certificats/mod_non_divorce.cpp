/*
 * Builds a two-step form from an act's row and sends the whole act back in one request. The row
 * fills the form through the configured readings; leaving step 1 asks get_conjoint.php for the
 * spouse, and fillSpouse() puts the answer in the form and opens the marriage block. The update
 * and the preview work only on step 2 of a loaded page, so both come after the spouse has been
 * read.
 */
#include "screens/certificats/mod_non_divorce.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_non_divorce.h"
#include "widgets/notices.h"

#include <QDebug>

using namespace Certificate;

namespace {

// The spouse read on leaving step 1 fills the marriage block and shows it; a read that failed, or brought no
// spouse, keeps the agent on step 1, so that no update sends a spouse it did not read.
QString fillSpouse(const HttpResult& r, CertificateFrame& frame) {
    const CertificateRules::NonDivorce::Conjoint c = CertificateRules::NonDivorce::readConjoint(r);
    // Any kind but Found returns before the form is touched, so a spouse already on screen is not
    // half replaced. The text returned is the refusal; the empty string at the end lets the step
    // change.
    if (c.kind != CertificateRules::NonDivorce::Conjoint::Kind::Found) {
        qDebug().noquote() << c.error;
        return c.error;
    }
    frame.form().setValues(c.values);
    frame.setBlockShown(true);
    return {};
}

Config modNonDivorceConfig() {
    Config c;
    c.objectName = QStringLiteral("ModNonDivorcePage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.colour = kBrown;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.stepper = StepperLook::Current;
    c.stepLineLength = 80;
    c.fields = NonDivorceForm::fieldSpecs();
    relabel(c.fields, {{"date_naissance", "Né(e) le (ex: 1985) *"}, {"qualite_signataire", "En qualité de"}});
    for (FieldSpec& f : c.fields) {
        // The date of issue belongs to the act and comes from the row, so the field must not offer
        // today's date in its place.
        if (f.key == QLatin1String("date_delivrance")) f.today = false;
        if (f.calendar) f.icon.clear();
    }
    using FormLoad::date;
    using FormLoad::text;
    // The birth date shows as stored; the marriage is read from the server on leaving step 1.
    c.readings = {
        text("numero_identifiant"), text("nom_complet"), text("lieu_naissance"),      text("profession"),
        text("domicile"),           text("temoin1_nom"), text("temoin2_nom"),         text("date_naissance"),
        date("date_delivrance"),    text("civilite"),    text("officier_signataire"), text("qualite_signataire")};
    using namespace CertificateRules;
    // Steps count from 0, so the step() != 1 tests below mean "not on Mariage". The first step
    // only reads when it is left, and the second has no leave action: the act is sent by the
    // update button.
    c.steps = {
        Step{.stepperLabel = "Identité",
             .bandTitle = "Identité & Témoins",
             .lines = {fields({"numero_identifiant", "date_delivrance"}), fields({"civilite", "nom_complet"}),
                       fields({"date_naissance", "lieu_naissance"}), fields({"profession", "domicile"}),
                       fields({"temoin1_nom", "temoin2_nom"})},
             .leave =
                 readStep(QStringLiteral("get_conjoint.php"), {typed(QStringLiteral("id_acte"))}, 10000, fillSpouse)},
        Step{.stepperLabel = "Mariage",
             .bandTitle = "Mariage & Conjoint",
             .lines = {ownWidthRow({"officier_signataire", "qualite_signataire"})},
             .block = NonDivorceForm::marriageBlock(true),
             .blockHint = "Cliquer sur le bouton (+) pour modifier les informations du mariage."},
    };
    return c;
}
} // namespace

ModNonDivorcePage::ModNonDivorcePage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modNonDivorceConfig(), parent), m_acteData(std::move(acteData)) {
    addStepCorrectionBar({.next = [this] { _chargerDonneesConjointEtPasser(); },
                          .preview = [this] { _afficherApercuPDF(); },
                          .update = [this] { _sauvegarderModification(); }});
    // Started after the bar is added and m_acteData is set, because a QCoro task runs inside the
    // constructor until it first suspends.
    _chargerEtRemplirEtape1();
}

QCoro::Task<void> ModNonDivorcePage::_chargerEtRemplirEtape1() {
    co_await load(m_acteData);
}

QCoro::Task<void> ModNonDivorcePage::_chargerDonneesConjointEtPasser() {
    // Read again at every passage: the server's spouse replaces what was typed.
    if (!isLoaded()) co_return;
    // Leaving step 1 runs its readStep, which hands the answer to fillSpouse(); this method sees
    // neither the answer nor the refusal.
    co_await next();
}

QCoro::Task<void> ModNonDivorcePage::_sauvegarderModification() {
    // The tests stop at the first that fails, so validate() runs only when the update could really
    // go: no field is checked during a save or on step 1.
    if (isSaving() || isSaved() || !isLoaded() || step() != 1 || !validate()) co_return;
    const OutcomeNotice said = savedOrError(QStringLiteral("Mis à jour réussie"));
    // The body is built from snapshot() before the first suspension, so what is typed while the
    // request is under way is not part of it. The lambda holds its own copy of said and does not
    // depend on this frame.
    const Send::Request<CertificateRules::Outcome> request =
        changeRequest(QStringLiteral("update_non_divorce.php"),
                      CertificateRules::buildBody(CertificateRules::NonDivorce::updateBody(), {snapshot(), {}}),
                      SendOptions{}, [said](const CertificateRules::Outcome& o) {
                          // What went wrong on the way is said without the mark.
                          if (o.kind == CertificateRules::Outcome::Kind::Failed)
                              return std::optional<Notice>(Notice{QStringLiteral("Erreur : ") + o.error, Theme::error});
                          // The other outcomes keep the wording of savedOrError(), with the
                          // success text given above.
                          return said(o);
                      });
    co_await changeAndClose(request);
}

void ModNonDivorcePage::_afficherApercuPDF() {
    if (!isLoaded() || step() != 1) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_divorce_pdf.php"),
            CertificateRules::NonDivorce::correctionPreviewBody(), CertificateRules::NonDivorce::fallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModNonDivorcePage"), [](const ScreenArgs& args) {
    return new ModNonDivorcePage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModNonDivorcePage"), QStringLiteral("NON_DIVORCE"));
