/*
 * Builds a two-step form from an act's row and sends the head of family and the children back in
 * one request. The row fills the head through the readings; leaving step 1 asks get_enfants.php
 * for the children, and fillChildren() puts them in the list of step 2. Update and preview both
 * need a loaded page and step 2, so they come after the children have been read. The list named
 * enfants is shared by fillChildren() and _ajouterEnfant().
 */
#include "screens/certificats/mod_vie_collectif.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_vie_collectif.h"
#include "screens/certificats/row_list.h"

#include <QDebug>

using namespace Certificate;

namespace {

// The children read on leaving step 1 replace the rows on screen; an act stored without children opens one
// empty row. A read that failed keeps the agent on step 1, so that no update sends children it did not read.
QString fillChildren(const HttpResult& r, CertificateFrame& frame) {
    const CertificateRules::VieCollectif::Enfants read = CertificateRules::VieCollectif::readEnfants(r);
    // Returns before the list is touched, so the rows on screen survive a failed read. The text
    // returned stops the step change; an empty one lets it happen.
    if (!read.ok) {
        qDebug().noquote() << QStringLiteral("Erreur chargement enfants : ") + read.error;
        return read.error;
    }
    RowList* rows = frame.rowList(QStringLiteral("enfants"));
    rows->setRows(read.rows);
    // Counted after setRows(), so it is the server's answer that decides: no child gives one blank
    // row, three children give three rows and no blank one.
    if (rows->rowCount() == 0) rows->addRow();
    return {};
}

Config modVieCollectifConfig() {
    Config c;
    c.objectName = QStringLiteral("ModVieCollectifPage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.colour = kBrown;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.loadLogLabel = QStringLiteral("Erreur chargement E1 : ");
    c.stepper = StepperLook::Reached;
    c.stepLineLength = 100;
    c.stepLabelGap = 4;
    c.fields = VieCollectifForm::fieldSpecs();
    relabel(c.fields, {{"numero_identifiant", "N° Identifiant de l'acte *"},
                       {"date_delivrance", "Date d'établissement *"},
                       {"civilite", "Civilité / Genre *"},
                       {"nom_complet", "Nom et Prénoms *"},
                       {"date_naissance", "Né(e) le (ex: 1985) *"},
                       {"lieu_naissance", "Lieu de naissance *"},
                       {"profession", "Profession *"},
                       {"officier_signataire", "Officier Signataire *"},
                       {"qualite_signataire", "En qualité de"}});
    // The act already has its date of issue, read from the row below, so today's date must not be
    // offered.
    for (FieldSpec& f : c.fields)
        if (f.key == QLatin1String("date_delivrance")) f.today = false;
    c.listTexts = VieCollectifForm::childrenTexts();
    using FormLoad::date;
    using FormLoad::text;
    // Only the date of issue is converted; the head's birth date shows as stored.
    c.readings = {text("numero_identifiant"), text("nom_complet"), text("lieu_naissance"),
                  text("profession"),         text("domicile"),    text("date_naissance"),
                  date("date_delivrance"),    text("civilite"),    text("officier_signataire"),
                  text("qualite_signataire")};
    using namespace CertificateRules;
    // Steps count from 0, so step() != 1 in the methods below means "not on Enfants". The second
    // step has no leave action, because the update button sends the act.
    c.steps = {
        Step{.stepperLabel = "Identité",
             .bandTitle = "Informations du Demandeur",
             .lines = VieCollectifForm::headLines(true),
             .leave =
                 readStep(QStringLiteral("get_enfants.php"), {typed(QStringLiteral("id_acte"))}, 10000, fillChildren)},
        Step{.stepperLabel = "Enfants",
             .bandTitle = "Liste des Enfants",
             .lines = {divider(), fields({"officier_signataire", "qualite_signataire"})},
             .rows = VieCollectifForm::children(QStringLiteral("Requis"), RowRule::Window)},
    };
    return c;
}
} // namespace

ModVieCollectifPage::ModVieCollectifPage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modVieCollectifConfig(), parent), m_acteData(std::move(acteData)) {
    addStepCorrectionBar({.next = [this] { _chargerDonneesEnfantsEtPasser(); },
                          .preview = [this] { _afficherApercuPDF(); },
                          .update = [this] { _sauvegarderModification(); }});
    // Comes after the bar and m_acteData are set: a QCoro task starts inside the constructor and
    // runs until it first suspends.
    _chargerEtRemplirEtape1();
}

QCoro::Task<void> ModVieCollectifPage::_chargerEtRemplirEtape1() {
    co_await load(m_acteData);
}

void ModVieCollectifPage::_ajouterEnfant() {
    // Does nothing when the page has no such list.
    if (RowList* rows = rowList(QStringLiteral("enfants"))) rows->addRow();
}

QCoro::Task<void> ModVieCollectifPage::_chargerDonneesEnfantsEtPasser() {
    // Read again at every passage: the server's children replace what is on screen.
    if (!isLoaded()) co_return;
    // The step's readStep sends the request and passes the answer to fillChildren(), so rows added
    // by hand on step 2 are lost if the agent goes back and comes forward again without saving.
    co_await next();
}

QCoro::Task<void> ModVieCollectifPage::_sauvegarderModification() {
    // validate() stands last so that the fields are checked only when nothing else forbids the
    // update, such as a save already running.
    if (isSaving() || isSaved() || !isLoaded() || step() != 1 || !validate()) co_return;
    // The body takes its values from snapshot() before anything is awaited, so later typing does
    // not reach this request. The refusal text is a fallback, for a refusal that brings no words
    // of its own.
    const Send::Request<CertificateRules::Outcome> request =
        changeRequest(QStringLiteral("update_vie_collectif.php"),
                      CertificateRules::buildBody(CertificateRules::VieCollectif::updateBody(), {snapshot(), {}}),
                      SendOptions{.refusalFallback = QStringLiteral("Erreur lors de la mise à jour")},
                      savedOrError(QStringLiteral("Certificat mis à jour")));
    co_await changeAndClose(request);
}

void ModVieCollectifPage::_afficherApercuPDF() {
    // Step 1 has no preview, since the children on screen may not yet be those of the server.
    if (!isLoaded() || step() != 1) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_collectif_pdf.php"),
            CertificateRules::VieCollectif::previewBody(), PdfEnteteFallbacks{});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModVieCollectifPage"), [](const ScreenArgs& args) {
    return new ModVieCollectifPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModVieCollectifPage"), QStringLiteral("VIE_COLLECTIF"));
