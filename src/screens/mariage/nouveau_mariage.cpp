#include "screens/mariage/nouveau_mariage.h"

#include "services/app_config.h"
#include "services/json_read.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QPointer>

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
    QPointer<NouveauMariagePage> self(this);
    setLoading(true);
    try {
        const QStringList officers = co_await readReferences();
        if (!self) co_return;
        // Archive entry copies an old register: nothing is preselected there.
        if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur SQLite: ") + e.message();
    }
    if (!self) co_return;
    setLoading(false);
}

Fields NouveauMariagePage::saveFields() {
    return MarriageRules::saveBody(m_form->snapshot(), AppConfig::mairieId(), m_isArchive);
}

QCoro::Task<void> NouveauMariagePage::_sauvegarder() {
    QPointer<NouveauMariagePage> self(this);
    if (isSaving() || isSaved()) co_return;
    // No impossible or empty act is stored: the tab of the first field to correct is shown.
    const int failing = validate();
    if (failing >= 0) {
        Notices::show(this, QStringLiteral("❌ Erreur: champs à corriger dans l'onglet ") + tabTitle(failing),
                      Theme::error);
        co_return;
    }
    RegisterSave::Steps steps;
    steps.body = saveFields();
    steps.script = QStringLiteral("save_nouveau_mariage.php");
    steps.refusalFallback = QStringLiteral("Erreur PHP");
    steps.emptyBodyText = QStringLiteral("Le serveur a renvoyé une réponse vide.");
    const RegisterSave::Outcome out =
        co_await RegisterSave::saveNewAct(this, m_saveButton, std::move(steps), QStringLiteral("✅ Mariage enregistré"));
    if (!self) co_return;
    using Kind = RegisterSave::Outcome::Kind;
    if (out.answered) qDebug().noquote() << QStringLiteral("📬 RÉPONSE BRUTE : ") + QString::fromUtf8(out.rawBody);
    if (out.kind == Kind::Saved) {
        // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
        m_idMariage = Json::integer(out.answer.value(QStringLiteral("id_mariage"))).value_or(0);
    } else if (out.kind == Kind::Failed) {
        qDebug().noquote() << QStringLiteral("🚨 CRASH : ") + out.failure;
    }
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouveauMariagePage"), [](const ScreenArgs& a) {
    return new NouveauMariagePage(a.value(QStringLiteral("isArchive")).toBool());
});
