/*
 * Corrects a stored birth act, sends the update and prints the act with the form's current values.
 * The constructor adds the tick and date handlers and three buttons to the form built by the base
 * page, then starts the load. Saving and both documents need a finished load and a valid form. The
 * act id comes from the load, not from the form, and is joined to the form's values when the
 * update is built.
 */
#include "screens/naissance/mod_naissance.h"

#include "machinery/screen_factory.h"
#include "screens/naissance/birth_form.h"
#include "screens/registres/date_alert.h"
#include "screens/registres/document_openers.h"
#include "screens/registres/register_save.h"
#include "services/birth_rules.h"
#include "widgets/theme.h"

ModNaissancePage::ModNaissancePage(QJsonObject naissanceData, bool /*isArchive: changes nothing here*/, QWidget* parent)
    : StoredBirthPage(std::move(naissanceData), FormKit::Mode::Correction,
                      QStringLiteral("MODIFICATION D'UNE NAISSANCE"), Theme::primary, parent) {
    setObjectName(QStringLiteral("ModNaissancePage"));
    FormKit::Form& f = *m_form;
    // Bound before the re-casing handlers below, which work on the name that this copy puts in the
    // field.
    BirthForm::bindDeclarantTicks(f);
    // The copied declarant's name is re-cased like a typed one.
    for (const QString& tick : {QStringLiteral("declarant_pere"), QStringLiteral("declarant_mere")})
        f.onToggled(tick, [this](bool on) {
            // Unticking re-cases nothing.
            if (on) FormKit::recaseField(m_form->text(QStringLiteral("declarant_nom_prenoms")));
        });
    // Whichever of the two fields is left, the check reads day, month and year together.
    f.onBlur(QStringLiteral("jour_naissance"), [this] { _verifierCoherenceDate(); });
    f.onBlur(QStringLiteral("annee_naissance"), [this] { _verifierCoherenceDate(); });

    addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("▤"), Theme::info, [this] { _afficherExtraitPDF(); }, true)
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(
        QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("🖨"), Theme::warning, [this] { _afficherApercuPDF(); },
        true)
        ->setObjectName(QStringLiteral("copieButton"));
    // Kept in a member because its label changes once the update is accepted.
    m_saveButton = addAction(
        QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), Theme::primary, [this] { _sauvegarderModification(); },
        true);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    // Comes last, so the handlers and buttons are in place before the stored values reach the
    // form.
    _chargerDonneesCompletes();
}

void ModNaissancePage::_verifierCoherenceDate() {
    // No message means nothing to report. The alert does not block the save, which depends on the
    // form's own validation.
    const std::optional<QString> message = BirthRules::correctionDateMessage(
        m_form->value(QStringLiteral("jour_naissance")), m_form->value(QStringLiteral("mois_naissance")),
        m_form->value(QStringLiteral("annee_naissance")));
    if (message) _alerteDate(*message);
}

void ModNaissancePage::_alerteDate(const QString& message) {
    // The day is left as typed: the alert only says what is wrong.
    DateAlert::show(this, message, QStringLiteral("Erreur Date"), QStringLiteral("OK"));
}

Fields ModNaissancePage::updateFields() {
    // m_idSql stays empty until the act is read, so the body identifies an act only after the
    // load; the save checks isLoaded() first for that reason.
    return BirthRules::updateBody(m_form->snapshot(), m_idSql);
}

QCoro::Task<void> ModNaissancePage::_sauvegarderModification() {
    // The order matters: a second click during a save stops at isSaving(), and the form is
    // validated only when a save is possible.
    if (isSaving() || !isLoaded() || !m_form->validate()) co_return;
    RegisterSave::Steps steps;
    // The body is built before the wait below, so what is typed while the request is under way is
    // not part of this update.
    steps.save = RegisterSave::request(
        QStringLiteral("sync_naissance.php"), updateFields(),
        {QStringLiteral("✅ Acte mis à jour avec succès"), QStringLiteral("❌ Erreur : "), QStringLiteral("Erreur")});
    // Once set, the list reloads when the screen closes, whatever comes after.
    steps.save.result = [](const Answer::Outcome& o) { return o.ok() ? QVariant(true) : QVariant(); };
    const std::optional<Answer::Outcome> out = co_await RegisterSave::run(this, std::move(steps));
    // Without an accepted answer the label stays "ENREGISTRER" and the correction is not marked as
    // sent.
    if (!out || !out->ok()) co_return;
    markCorrectionSent();
    m_saveButton->setText(QStringLiteral("MODIFIÉ"));
}

void ModNaissancePage::_afficherApercuPDF() {
    // Validated here, unlike in the consultation, because these fields can be edited after the
    // load.
    if (!isLoaded() || !m_form->validate()) return;
    BirthDocuments::openStoredCopy(this, BirthDocuments::correctionCopyBody(storedAct()));
}

QCoro::Task<void> ModNaissancePage::_afficherExtraitPDF() {
    if (!isLoaded() || !m_form->validate()) co_return;
    // Copied before the wait, so later edits do not reach the extract being opened.
    const BirthDocuments::StoredAct act = storedAct();
    // Named first: g++ 12 destroys a temporary lambda twice inside a co_await expression.
    std::function<Fields(const Row&)> body = [act](const Row& templateRow) {
        return BirthDocuments::correctionExtractBody(act, templateRow);
    };
    co_await BirthDocuments::openStoredExtract(this, std::move(body));
}

// A missing "isArchive" reads as false; the constructor ignores the value either way.
VELTARO_REGISTER_SCREEN(QStringLiteral("ModNaissancePage"), [](const ScreenArgs& a) {
    return new ModNaissancePage(a.value(QStringLiteral("naissanceData")).toJsonObject(),
                                a.value(QStringLiteral("isArchive")).toBool());
});
