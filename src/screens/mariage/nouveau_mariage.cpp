#include "screens/mariage/nouveau_mariage.h"

#include "screens/mariage/marriage_form.h"
#include "screens/mariage/marriage_preview.h"
#include "services/app_config.h"
#include "services/json_read.h"
#include "services/marriage_documents.h"
#include "widgets/date_alert.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QPointer>

using MarriageRules::DateEvent;

namespace {

const QColor kOrange{0xEF, 0x6C, 0x00};
const QColor kGreen{0x2E, 0x7D, 0x32};
const QColor kGrey{0x9E, 0x9E, 0x9E};

MarriageForm::Screen formScreen(bool isArchive) {
    return isArchive ? MarriageForm::Screen::Archive : MarriageForm::Screen::NewAct;
}

} // namespace

NouveauMariagePage::NouveauMariagePage(bool isArchive, QWidget* parent)
    : FormKit::TabbedFormPage(MarriageForm::look(formScreen(isArchive)).title,
                              MarriageForm::look(formScreen(isArchive)).bar,
                              MarriageForm::look(formScreen(isArchive)).titles, 800, parent),
      m_isArchive(isArchive) {
    setObjectName(QStringLiteral("NouveauMariagePage"));
    const MarriageForm::Screen screen = formScreen(isArchive);
    m_form = new FormKit::Form(this, MarriageForm::look(screen).icons, MarriageForm::look(screen).mode);
    m_form->add(MarriageForm::fields(screen, [this] { return m_form->values(); }));
    setTabs(m_form, MarriageForm::tabs());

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

    FormKit::Form& f = *m_form;
    f.onChosen("officier_nom", [this](const QString& name) { _majQualiteDepuisSignataire(name); });
    f.onEdited("jour_mariage", [this](const QString&) { onDateEvent(DateEvent::DayEdited); });
    f.onBlur("jour_mariage", [this] { onDateEvent(DateEvent::DayLeft); });
    f.onChosen("mois_mariage", [this](const QString&) { onDateEvent(DateEvent::MonthChosen); });
    f.onBlur("annee_mariage", [this] { onDateEvent(DateEvent::YearLeft); });

    _initialiserDonnees();
}

QCoro::Task<void> NouveauMariagePage::_initialiserDonnees() {
    QPointer<NouveauMariagePage> self(this);
    setLoading(true);
    try {
        DatabaseHelper& helper = DatabaseHelper::instance();
        const QList<Row> mairies = co_await helper.query(QStringLiteral("mairie_config"));
        if (!self) co_return;
        m_mairie = mairies.isEmpty() ? std::nullopt : std::optional<Row>(mairies.first());
        m_signataires = co_await helper.query(QStringLiteral("signataires"));
        if (!self) co_return;
        const QStringList officers = FormKit::columnTexts(m_signataires, QStringLiteral("nom"));
        m_form->choice(QStringLiteral("officier_nom"))->setItems(officers);
        // Archive entry copies an old register: nothing is preselected there.
        if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur SQLite: ") + e.message();
    }
    if (!self) co_return;
    setLoading(false);
}

void NouveauMariagePage::_majQualiteDepuisSignataire(const QString& name) {
    m_form->setValue(QStringLiteral("officier_nom"), name);
    m_form->setValue(QStringLiteral("officier_qualite"), MarriageRules::qualityForOfficer(m_signataires, name));
}

void NouveauMariagePage::onDateEvent(DateEvent event) {
    const std::optional<QString> message = MarriageRules::dateAlert(
        event, m_form->value(QStringLiteral("jour_mariage")), m_form->value(QStringLiteral("mois_mariage")),
        m_form->value(QStringLiteral("annee_mariage")));
    if (message) _alerteDate(*message);
}

void NouveauMariagePage::_alerteDate(const QString& message) {
    QPointer<NouveauMariagePage> self(this);
    // Emptying the day from here is no keystroke: it runs no new check.
    if (DateAlert::show(this, message, QStringLiteral("Erreur Date"), DateAlert::Style::Plain) && self)
        m_form->setValue(QStringLiteral("jour_mariage"), QString());
}

Fields NouveauMariagePage::saveFields() const {
    return MarriageRules::saveBody(m_form->values(), AppConfig::mairieId(), m_isArchive);
}

MarriageDocuments::Source NouveauMariagePage::documentSource() const {
    MarriageDocuments::Source source;
    source.act = MarriageRules::documentValues(m_form->values());
    source.idMariage = QString::number(m_idMariage);
    source.mairie = m_mairie;
    source.signataires = m_signataires;
    return source;
}

Fields NouveauMariagePage::_buildBodyData() const {
    return MarriageDocuments::copyBody(MarriageDocuments::Screen::NewAct, documentSource());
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
    setSaving(true);
    RegisterSave::Steps steps;
    steps.body = [this] { return saveFields(); };
    steps.script = QStringLiteral("save_nouveau_mariage.php");
    steps.refusalFallback = QStringLiteral("Erreur PHP");
    steps.emptyBodyText = QStringLiteral("Le serveur a renvoyé une réponse vide.");
    const RegisterSave::Outcome out = co_await RegisterSave::run(this, std::move(steps));
    if (!self) co_return;
    using Kind = RegisterSave::Outcome::Kind;
    if (out.answered) qDebug().noquote() << QStringLiteral("📬 RÉPONSE BRUTE : ") + QString::fromUtf8(out.rawBody);
    if (out.kind == Kind::Saved) {
        setSaved(true);
        // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
        m_idMariage = Json::integer(out.answer.value(QStringLiteral("id_mariage"))).value_or(0);
        m_saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), kGrey);
        Notices::show(this, QStringLiteral("✅ Mariage enregistré"), Theme::success, 4000);
    } else if (out.kind == Kind::Failed) {
        qDebug().noquote() << QStringLiteral("🚨 CRASH : ") + out.failure;
        Notices::show(this, QStringLiteral("❌ Erreur: ") + out.failure, Theme::error);
    }
    setSaving(false);
}

void NouveauMariagePage::_afficherCopiePDF() {
    QPointer<NouveauMariagePage> self(this);
    MarriagePreview::_afficherCopiePDF(this, MarriagePreview::look(MarriageDocuments::Screen::NewAct),
                                       [self] { return self ? self->_buildBodyData() : Fields(); });
}

void NouveauMariagePage::_afficherExtraitPDF() {
    QPointer<NouveauMariagePage> self(this);
    MarriagePreview::_afficherExtraitPDF(
        this, MarriagePreview::look(MarriageDocuments::Screen::NewAct), [self](const ExtraitTemplate& choice) {
            if (!self) return Fields();
            return MarriageDocuments::extractBody(MarriageDocuments::Screen::NewAct, self->documentSource(),
                                                  choice.settings);
        });
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouveauMariagePage"), [](const ScreenArgs& a) {
    return new NouveauMariagePage(a.value(QStringLiteral("isArchive")).toBool());
});
