/*
 * Corrects one stored marriage act. The constructor adds the buttons and starts the load, which
 * reads the local reference data, then the act, and fills the form. Saving requires a completed
 * load and a form without errors, and sends the whole act under the identifier given at opening.
 */
#include "screens/mariage/mod_mariage.h"

#include "machinery/screen_factory.h"
#include "screens/registres/register_save.h"
#include "services/marriage_loads.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QDebug>

namespace {

const QString kSavingDisabled = QStringLiteral("Enregistrement et documents désactivés.");

} // namespace

ModMariagePage::ModMariagePage(qint64 mariageId, QWidget* parent)
    : MarriagePage(MarriageForm::Screen::Correction, parent), m_mariageId(mariageId) {
    setObjectName(QStringLiteral("ModMariagePage"));
    // A partial act must neither overwrite the stored one nor print: every button waits for a complete load.
    m_saveButton = addAction(
        QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), Theme::warning,
        [this] {
            // Stops a press before it starts a coroutine; _sauvegarder() repeats the test for
            // calls that do not come from this button.
            if (isSaving() || isSaved() || !isLoaded()) return;
            _sauvegarder();
        },
        true);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    FormKit::ActionButton* copie = addAction(
        QStringLiteral("COPIE D'ACTE"), QStringLiteral("▤"), Theme::error, [this] { _afficherCopiePDF(); }, true);
    copie->setObjectName(QStringLiteral("copieButton"));
    FormKit::ActionButton* extrait = addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), Theme::blueGrey, [this] { _afficherExtraitPDF(); }, true);
    extrait->setObjectName(QStringLiteral("extraitButton"));
    // A stored month outside the list is kept, but prints only once a month of the list is chosen.
    gateDocuments({copie, extrait});
    // Comes last because the coroutine starts running at once and ends by judging the buttons
    // registered just above.
    _chargerDonnees();
}

QCoro::Task<void> ModMariagePage::_chargerDonnees() {
    // Set before the first wait, so the screen is already marked as loading when control returns
    // to the constructor.
    setLoadPending();
    QString failure;
    try {
        const std::optional<QStringList> officers = co_await readReferences();
        // The screen has gone, so nothing below may touch it.
        if (!officers) co_return;
    } catch (const DatabaseError& e) {
        failure = e.message();
    }
    // A local database failure skips the server read and goes straight to the common ending below.
    if (failure.isEmpty()) {
        const Send::Request<MarriageLoads::Outcome> load =
            MarriageForm::load(m_mariageId, MarriageLoads::correctionReadings());
        std::optional<MarriageLoads::Outcome> read = co_await send(load);
        if (!read) co_return;
        MarriageLoads::Outcome& loaded = *read;
        // Needs the signatories from readReferences() and must run before setValues(), which puts
        // the completed values on screen.
        MarriageLoads::fillQuality(loaded.values, m_signataires);
        m_form->setValues(loaded.values);
        // An incomplete act still fills the form, so the agent sees what could be read, but it is
        // then reported as a failed load.
        if (!loaded.complete) failure = loaded.cause;
    }
    if (failure.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << QStringLiteral("Erreur ModMariage: ") + failure;
        setLoadFailed(failure, kSavingDisabled);
    }
    // Runs after success and failure alike, once the month has its final value.
    refreshDocuments();
}

// The identifier comes from the constructor and not from the form, so nothing typed can redirect
// the update to another act.
Fields ModMariagePage::updateFields() {
    return MarriageRules::updateBody(m_form->snapshot(), m_mariageId);
}

QCoro::Task<void> ModMariagePage::_sauvegarder() {
    if (isSaving() || isSaved() || !isLoaded()) co_return;
    // validate() gives the index of a failing tab, or a negative number if there is none. An index
    // of 1 names "ÉPOUX" in the notice.
    const int failing = validate();
    if (failing >= 0) {
        Notices::show(this, QStringLiteral("❌ Erreur : champs à corriger dans l'onglet ") + tabTitle(failing),
                      Theme::error);
        co_return;
    }
    RegisterSave::Steps steps;
    steps.save = RegisterSave::request(QStringLiteral("update_mariage.php"), updateFields(),
                                       {QStringLiteral("✅ Acte modifié avec succès"), QStringLiteral("❌ Erreur : ")});
    // One correction per opening; the list reloads when this screen closes.
    steps.save.result = [](const Answer::Outcome& o) { return o.ok() ? QVariant(true) : QVariant(); };
    const std::optional<Answer::Outcome> out = co_await RegisterSave::saveOnce(this, m_saveButton, std::move(steps));
    // An empty or refused outcome leaves the correction unmarked.
    if (out && out->ok()) markCorrectionSent();
}

// The screen name and "mariageId" must match the edit and editIdArg entries of the marriage list.
// A missing or non-numeric argument converts to 0.
VELTARO_REGISTER_SCREEN(QStringLiteral("ModMariagePage"), [](const ScreenArgs& a) {
    return new ModMariagePage(a.value(QStringLiteral("mariageId")).toLongLong());
});
