/*
 * Fills in, checks and saves a marriage act, either new or copied from an old register, and
 * registers the page under its screen name. The constructor adds the three actions and starts the
 * reference load, which ends by making the page ready. Saving validates the form, sends the fields
 * as they stand at that moment, and keeps the identifier the server returns, which documentId()
 * then reports.
 */
#include "screens/mariage/nouveau_mariage.h"

#include "machinery/screen_factory.h"
#include "screens/registres/register_save.h"
#include "services/app_config.h"
#include "services/json_read.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QDebug>

namespace {

const QColor kOrange{0xEF, 0x6C, 0x00};
const QColor kGreen{0x2E, 0x7D, 0x32};

} // namespace

NouveauMariagePage::NouveauMariagePage(bool isArchive, QWidget* parent)
    : MarriagePage(isArchive ? MarriageForm::Screen::Archive : MarriageForm::Screen::NewAct, parent),
      m_isArchive(isArchive) {
    setObjectName(QStringLiteral("NouveauMariagePage"));
    addAction(QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), kOrange, [this] {
        _afficherExtraitPDF();
    })->setObjectName(QStringLiteral("extraitButton"));
    addAction(QStringLiteral("COPIE"), QStringLiteral("▤"), Theme::blueGrey, [this] {
        _afficherCopiePDF();
    })->setObjectName(QStringLiteral("copieButton"));
    m_saveButton = addAction(QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), kGreen, [this] {
        if (isSaving() || isSaved()) return;
        _sauvegarder();
    });
    m_saveButton->setObjectName(QStringLiteral("saveButton"));
    _initialiserDonnees();
}

QCoro::Task<void> NouveauMariagePage::_initialiserDonnees() {
    setState(State::Loading);
    try {
        const std::optional<QStringList> officers = co_await readReferences();
        // An absent list ends the load without touching the state; an empty list is a valid answer
        // and just preselects nothing.
        if (!officers) co_return;
        // Archive entry copies an old register: nothing is preselected there.
        if (!m_isArchive && !officers->isEmpty()) _majQualiteDepuisSignataire(officers->first());
    } catch (const DatabaseError& e) {
        // A database error is only logged, so the page still becomes ready below.
        qDebug().noquote() << QStringLiteral("Erreur SQLite: ") + e.message();
    }
    // Only a page still loading is made ready, so a state set during the wait isn't overwritten.
    if (isLoading()) setState(State::Ready);
}

Fields NouveauMariagePage::saveFields() {
    return MarriageRules::saveBody(m_form->snapshot(), AppConfig::mairieId(), m_isArchive);
}

QCoro::Task<void> NouveauMariagePage::_sauvegarder() {
    if (isSaving() || isSaved()) co_return;
    // No impossible or empty act is stored: the tab of the first field to correct is shown.
    const int failing = validate();
    // validate() gives a tab's index, or a negative number when nothing needs correcting, so 0 is
    // a failure too.
    if (failing >= 0) {
        Notices::show(this, QStringLiteral("❌ Erreur: champs à corriger dans l'onglet ") + tabTitle(failing),
                      Theme::error);
        co_return;
    }
    RegisterSave::Steps steps;
    steps.save =
        RegisterSave::request(QStringLiteral("save_nouveau_mariage.php"), saveFields(),
                              {QStringLiteral("✅ Mariage enregistré"), QStringLiteral("❌ Erreur: "),
                               QStringLiteral("Erreur PHP"), QStringLiteral("Le serveur a renvoyé une réponse vide.")});
    // The answer as it came, and why it failed, go to the debug log.
    steps.save.read = [read = steps.save.read](const HttpResult& answer) {
        if (answer.answered())
            qDebug().noquote() << QStringLiteral("📬 RÉPONSE BRUTE : ") + QString::fromUtf8(answer.body);
        // The original reader still decides the outcome. The capture copied it before
        // steps.save.read was replaced, so this doesn't call itself.
        const Answer::Outcome outcome = read(answer);
        if (!outcome.ok()) qDebug().noquote() << QStringLiteral("🚨 CRASH : ") + outcome.text;
        return outcome;
    };
    const std::optional<Answer::Outcome> out = co_await RegisterSave::saveOnce(this, m_saveButton, std::move(steps));
    // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
    if (out && out->ok()) m_idMariage = Json::integer(out->answer.value(QStringLiteral("id_mariage"))).value_or(0);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouveauMariagePage"), [](const ScreenArgs& a) {
    return new NouveauMariagePage(a.value(QStringLiteral("isArchive")).toBool());
});
