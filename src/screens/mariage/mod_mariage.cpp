#include "screens/mariage/mod_mariage.h"

#include "services/marriage_loads.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QPointer>

namespace {

const QColor kGrey{0x9E, 0x9E, 0x9E};
const QString kDisabled = QStringLiteral("Enregistrement et documents désactivés.");

} // namespace

ModMariagePage::ModMariagePage(qint64 mariageId, QWidget* parent)
    : MarriagePage(MarriageForm::Screen::Correction, parent), m_mariageId(mariageId) {
    setObjectName(QStringLiteral("ModMariagePage"));
    // A partial act must neither overwrite the stored one nor print: every button waits for a complete load.
    m_saveButton = addAction(
        QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), Theme::warning,
        [this] {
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
    _chargerDonnees();
}

QCoro::Task<void> ModMariagePage::_chargerDonnees() {
    QPointer<ModMariagePage> self(this);
    setLoading(true);
    QString failure;
    try {
        co_await readReferences();
    } catch (const DatabaseError& e) {
        failure = e.message();
    }
    if (!self) co_return;
    if (failure.isEmpty()) {
        const HttpResult answer =
            co_await Api::get(Api::url(QStringLiteral("get_mariage.php?id_mariage=") + QString::number(m_mariageId)));
        if (!self) co_return;
        MarriageLoads::Outcome loaded = MarriageLoads::read(answer, MarriageLoads::correctionReadings());
        MarriageLoads::fillQuality(loaded.values, m_signataires);
        m_form->setValues(loaded.values);
        if (!loaded.complete) failure = loaded.cause;
    }
    if (failure.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << QStringLiteral("Erreur ModMariage: ") + failure;
        setLoadFailed(failure, kDisabled);
    }
    refreshDocuments();
    setLoading(false);
}

Fields ModMariagePage::updateFields() {
    return MarriageRules::updateBody(m_form->snapshot(), m_mariageId);
}

QCoro::Task<void> ModMariagePage::_sauvegarder() {
    QPointer<ModMariagePage> self(this);
    if (isSaving() || isSaved() || !isLoaded()) co_return;
    const int failing = validate();
    if (failing >= 0) {
        Notices::show(this, QStringLiteral("❌ Erreur : champs à corriger dans l'onglet ") + tabTitle(failing),
                      Theme::error);
        co_return;
    }
    RegisterSave::Steps steps;
    steps.body = updateFields();
    steps.script = QStringLiteral("update_mariage.php");
    Pending::Token saving; // until the outcome is shown
    const RegisterSave::Outcome out = co_await RegisterSave::run(this, std::move(steps), &saving);
    if (!self) co_return;
    using Kind = RegisterSave::Outcome::Kind;
    if (out.kind == Kind::Saved) {
        // One correction per opening; the list reloads when this screen closes.
        setSaved(true);
        setModified(true);
        setResult(true);
        m_saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), kGrey);
        Notices::show(this, QStringLiteral("✅ Acte modifié avec succès"), Theme::success, 4000);
    } else if (out.kind == Kind::Failed) {
        Notices::show(this, QStringLiteral("❌ Erreur : ") + out.failure, Theme::error);
    }
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModMariagePage"), [](const ScreenArgs& a) {
    return new ModMariagePage(a.value(QStringLiteral("mariageId")).toLongLong());
});
