/*
 * Sets up a three-step form for a family-booklet extract and loads it from three sources in a
 * fixed order. The list's row fills the form first, load() brings the local data, and
 * get_details_livret.php then gives the wives and children. Only when the last of these has
 * succeeded does m_complete become true, and both _suivant() and _afficherApercuPDF() do nothing
 * before that. Each step has its own save script, so a press sends the current step alone, except
 * that a changed officer pair makes step 1 go again before step 3.
 */
#include "screens/certificats/mod_extrait_livret.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/extrait_livret_form.h"
#include "screens/certificats/row_list.h"
#include "services/form_load.h"

#include <QDebug>

using namespace Certificate;
using LivretForm::Screen;
namespace Livret = CertificateRules::Livret;

namespace {
// The same two keys serve the layout of step 3, the row's readings and the comparison in
// _suivant(), so they are written once.
const QString kOfficer = QStringLiteral("officier_signataire");
const QString kQualite = QStringLiteral("qualite_signataire");

Config modLivretConfig() {
    Config c;
    c.objectName = QStringLiteral("ModExtraitLivretPage");
    c.title = QStringLiteral("Modifier l'Extrait de Livret");
    c.colour = kBrown;
    c.look = Look::Steps;
    c.maxWidth = 700;
    c.rowRule = RowRule::OwnWidth;
    c.validatorText = QStringLiteral("*");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.footer = Footer::Right;
    // The collective life's circles, with three steps.
    c.stepper = StepperLook::Reached;
    c.stepLineLength = 60;
    c.stepLabelGap = 0;
    c.savedNotice = QStringLiteral("Modifications enregistrées");
    c.fields = LivretForm::fieldSpecs(Screen::Correction);
    // The order gives the indexes used elsewhere: 0 for the head, 1 for the wives, 2 for the
    // children. _suivant() tests for 2 and sends 0 again, so a step inserted or moved here must be
    // followed there.
    c.steps = {
        Step{.stepperLabel = QStringLiteral("Chef"),
             .bandTitle = QStringLiteral("Chef de Famille"),
             .lines = LivretForm::headLines(),
             .leave = saveStep(QStringLiteral("save_extrait_livretE1.php"), Livret::correctionStep1Body(), false)},
        Step{.stepperLabel = QStringLiteral("Épouses"),
             .bandTitle = QStringLiteral("Liste des Épouses"),
             .rows = LivretForm::wifeCard(Screen::Correction),
             .leave = saveStep(QStringLiteral("save_extrait_livretE2.php"), Livret::step2Body(), false)},
        // The officer pair stands here but goes with step 1.
        Step{.stepperLabel = QStringLiteral("Enfants"),
             .bandTitle = QStringLiteral("Liste des Enfants"),
             .lines = {divider(), fields({kOfficer, kQualite})},
             .rows = LivretForm::childCard(Screen::Correction),
             .leave = saveStep(QStringLiteral("save_extrait_livretE3.php"), Livret::step3Body(), false)},
    };
    c.listTexts = LivretForm::listTexts();
    return c;
}
} // namespace

ModExtraitLivretPage::ModExtraitLivretPage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modLivretConfig(), parent), m_acteData(std::move(acteData)) {
    addStepBar(StepBar{.mainColour = kIndigo,
                       .previewHiddenUntilSaved = true,
                       .preview = [this] { _afficherApercuPDF(); },
                       .main = [this] { _suivant(); },
                       .needsLoad = true});
    // The load starts last because a QCoro task runs at once as far as its first suspension:
    // m_acteData and the step bar are already in place when fillFromRow() reads the row.
    _chargerDonneesInitiales();
}

QString ModExtraitLivretPage::fillFromRow() {
    using FormLoad::text;
    const QList<FormLoad::Reading> readings{text(QStringLiteral("id_acte")),
                                            text(QStringLiteral("numero_identifiant")),
                                            text(QStringLiteral("date_delivrance")),
                                            text(QStringLiteral("numero_livret")),
                                            text(QStringLiteral("date_livret")),
                                            text(QStringLiteral("lieu_livret")),
                                            text(QStringLiteral("nom_complet")),
                                            text(QStringLiteral("date_naissance")),
                                            text(QStringLiteral("lieu_naissance")),
                                            text(QStringLiteral("profession")),
                                            text(QStringLiteral("domicile")),
                                            text(QStringLiteral("civilite")),
                                            text(kOfficer),
                                            text(kQualite)};
    const FormLoad::Loaded row = FormLoad::load(m_acteData, readings);
    CertificateRules::Values values = row.values;
    // Only these three are rewritten for display, each under its own key; the other readings stay
    // as the row gave them.
    for (const char* key : {"date_delivrance", "date_livret", "date_naissance"}) {
        const QString k = QString::fromLatin1(key);
        values.insert(k, Livret::_formatSQLtoFR(values.value(k)));
    }
    // The form is filled before the error is looked at, so the values obtained are on screen even
    // when the row is then reported as faulty.
    form().setValues(values);
    if (!row.ok()) return row.error();
    // A row can read without error and still hold no act, which is an error too. An empty string
    // is the one answer that lets the load go on.
    return holdsAct(m_acteData, readings) ? QString() : noActInRow();
}

QCoro::Task<void> ModExtraitLivretPage::_chargerDonneesInitiales() {
    setLoading(true);
    // The row's error is kept, not shown at once: if the local data fails as well, the agent is
    // told of that failure alone.
    const QString rowError = fillFromRow();
    const std::optional<bool> local = co_await alive(load());
    if (!local) co_return;
    // Without the local data the lists are not asked for, and nothing may be saved over them.
    if (!*local) {
        showLoadFailure(QStringLiteral("base de données locale illisible"));
        co_return;
    }
    if (!rowError.isEmpty()) {
        showLoadFailure(rowError);
        co_return;
    }
    setLoading(true);
    const std::optional<bool> details = co_await alive(_fetchSousTableaux());
    if (!details) co_return;
    // False after a refused or unanswered request, which keeps saving and the preview shut
    // although the loading state ends.
    m_complete = *details;
    setLoading(false);
}

QCoro::Task<bool> ModExtraitLivretPage::_fetchSousTableaux() {
    Send::Request<Livret::Details> request;
    request.script = QStringLiteral("get_details_livret.php");
    request.method = Send::Method::Form;
    request.body = {{QStringLiteral("id_acte"), idActe()}};
    // No time-out: the details are a part of the load, and the agent may leave while they are awaited.
    request.timeoutMs = 0;
    request.read = Livret::readDetails;
    const std::optional<Livret::Details> answer = co_await send(request);
    if (!answer) co_return false;
    const Livret::Details& details = *answer;
    if (!details.ok) {
        qDebug().noquote() << QStringLiteral("Erreur details: ") + details.error;
        showLoadFailure(details.error);
        co_return false;
    }
    rowList(QStringLiteral("epouses"))->setRows(details.wives);
    rowList(QStringLiteral("enfants"))->setRows(details.children);
    co_return true;
}

QCoro::Task<void> ModExtraitLivretPage::_suivant() {
    if (!m_complete || isSaving() || isSaved()) co_return;
    // The document shows the officer on screen: the server must hold the same one before step 3 is sent, and
    // both go from the values of this press. What it holds is what the last accepted step 1 sent (or the row),
    // whatever the steps after it answered.
    const bool resend = step() == 2 && (heldValue(kOfficer) != text(kOfficer) || heldValue(kQualite) != text(kQualite));
    // Named first: g++ 12 mishandles the temporaries of a co_await expression.
    QList<int> first;
    // With an officer changed from A to B on step 3, heldValue() is A and text() is B, so the list
    // is {0} and step 1 carries B before the children go. With the pair unchanged the list is
    // empty and the current step goes alone.
    if (resend) first << 0;
    co_await alive(next(first));
}

void ModExtraitLivretPage::_afficherApercuPDF() {
    if (!m_complete) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_livret_pdf.php"), Livret::correctionPreviewBody(),
            Livret::fallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModExtraitLivretPage"), [](const ScreenArgs& args) {
    return new ModExtraitLivretPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModExtraitLivretPage"), QStringLiteral("LIVRET_FAMILLE"));
