#include "screens/naissance/nouvelle_naissance.h"

#include "screens/naissance/birth_form.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "services/local_refs.h"
#include "widgets/date_alert.h"
#include "widgets/document_openers.h"
#include "widgets/doublon_dialog.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDate>
#include <QDebug>
#include <QLabel>
#include <QPointer>

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};

QColor titleColour(bool isArchive) {
    return isArchive ? kArchiveColour : Theme::primary;
}

} // namespace

NouvelleNaissancePage::NouvelleNaissancePage(bool isArchive, QWidget* parent)
    : FormKit::FormPage(isArchive ? QStringLiteral("SAISIE DES ARCHIVES : NAISSANCE")
                                  : QStringLiteral("ENREGISTREMENT D'UNE NAISSANCE"),
                        titleColour(isArchive), 700, parent),
      m_isArchive(isArchive) {
    setObjectName(QStringLiteral("NouvelleNaissancePage"));
    buildForm();
    setLoading(true);
    _initialiserPage();
}

void NouvelleNaissancePage::buildForm() {
    m_form = new FormKit::Form(this, m_isArchive ? Theme::blueGrey : Theme::primary);
    m_form->add(BirthForm::fields(FormKit::Mode::New, m_isArchive));
    FormKit::Form& f = *m_form;
    const QColor colour = titleColour(m_isArchive);
    addLines(f, BirthForm::lines(FormKit::Mode::New, m_isArchive));
    setTypeActe(f.value("type_acte"));

    addAction(QStringLiteral("EXTRAIT"), QStringLiteral("▤"), Theme::blueGrey, [this] {
        _afficherExtraitPDF();
    })->setObjectName(QStringLiteral("extraitButton"));
    addAction(QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("🖨"), Theme::blueGrey, [this] {
        _afficherApercuPDF();
    })->setObjectName(QStringLiteral("copieButton"));
    m_saveButton = addAction(QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), colour, [this] {
        if (isSaving() || isSaved()) return;
        _sauvegarderActe();
    });
    m_saveButton->setObjectName(QStringLiteral("saveButton"));

    f.onChosen("type_acte", [this](const QString& type) { setTypeActe(type); });
    f.onChosen("mois_naissance", [this](const QString&) { _verifierCoherenceDate(); });
    f.onBlur("annee_naissance", [this] { _verifierCoherenceDate(); });
    if (!m_isArchive) f.onChosen("officier_nom", [this](const QString& name) { _majQualiteDepuisSignataire(name); });
    BirthForm::bindDeclarantTicks(f);
}

void NouvelleNaissancePage::setTypeActe(const QString& type) {
    const bool jugement = type == QLatin1String("Jugement");
    showSection(QStringLiteral("declarant"), !jugement);
    showSection(QStringLiteral("jugement"), jugement);
}

QCoro::Task<void> NouvelleNaissancePage::_initialiserPage() {
    QPointer<NouvelleNaissancePage> self(this);
    setLoading(true);
    const LocalRefs::Refs refs = co_await LocalRefs::read(LocalRefs::Extrait::First);
    if (!self) co_return;
    m_mairie = refs.mairie;
    m_extrait = refs.extrait;
    m_signataires = refs.signataires;
    m_form->setValue(QStringLiteral("jugement_tribunal"),
                     BirthRules::defaultTribunal(m_mairie, Params::nomMairieEntete));
    const QStringList centreNames = refs.centreNames();
    const QStringList officers = refs.officerNames();
    m_form->setItemsFrom(QStringLiteral("centres"), centreNames);
    m_form->setItemsFrom(QStringLiteral("signataires"), officers);
    if (!centreNames.isEmpty()) m_form->setValue(QStringLiteral("centre_etat_civil"), centreNames.first());
    if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    if (!refs.ok()) qDebug().noquote() << QStringLiteral("Erreur SQLite Naissance: ") + refs.error;
    setLoading(false);
}

void NouvelleNaissancePage::_majQualiteDepuisSignataire(const QString& name) {
    m_form->setValue(QStringLiteral("officier_nom"), name);
    m_form->setValue(QStringLiteral("officier_qualite"), BirthRules::qualityForOfficer(m_signataires, name));
}

void NouvelleNaissancePage::_formatName(QLineEdit* field) {
    FormKit::recaseField(field);
}

void NouvelleNaissancePage::_verifierCoherenceDate() {
    const std::optional<QString> message = BirthRules::dateCoherenceMessage(
        m_form->value(QStringLiteral("jour_naissance")), m_form->value(QStringLiteral("mois_naissance")),
        m_form->value(QStringLiteral("annee_naissance")));
    if (message) _alerteDate(*message);
}

void NouvelleNaissancePage::_alerteDate(const QString& message) {
    QPointer<NouvelleNaissancePage> self(this);
    if (DateAlert::show(this, message) && self) m_form->setValue(QStringLiteral("jour_naissance"), QString());
}

QCoro::Task<QJsonArray> NouvelleNaissancePage::_verifierDoublon() {
    const Fields body = BirthRules::doublonBody(m_form->values(), AppConfig::mairieId());
    co_return co_await Doublon::check(Api::url(QStringLiteral("verif_doublon_naissance.php")), body);
}

bool NouvelleNaissancePage::_afficherDialogDoublon(const QJsonArray& records) {
    static const Doublon::Layout layout = Doublon::registerLayout(
        QStringLiteral("nom_prenoms"), QStringLiteral("sexe"), QStringLiteral("jour_naissance"),
        QStringLiteral("mois_naissance"), QStringLiteral("annee_naissance"), QStringLiteral("lieu_naissance"),
        QStringLiteral("pere_nom_prenoms"), QStringLiteral("mere_nom_prenoms"), QStringLiteral("identifiant_acte"));
    return Doublon::show(this, records, layout);
}

Fields NouvelleNaissancePage::saveFields() const {
    return BirthRules::saveBody(m_form->values(), AppConfig::mairieId(), m_isArchive);
}

QCoro::Task<void> NouvelleNaissancePage::_sauvegarderActe() {
    if (isSaving() || isSaved()) co_return;
    if (!FormKit::centreListed(*m_form)) co_return;
    RegisterSave::Steps steps;
    steps.check = [this] { return _verifierDoublon(); };
    steps.confirm = [this](const QJsonArray& records) { return _afficherDialogDoublon(records); };
    steps.body = [this] { return saveFields(); };
    steps.script = QStringLiteral("save_nouvelle_naissance.php");
    steps.refusalFallback = QStringLiteral("Erreur");
    co_await RegisterSave::saveNewAct(this, m_saveButton, std::move(steps),
                                      QStringLiteral("✅ Acte enregistré avec succès"));
}

void NouvelleNaissancePage::_afficherApercuPDF() {
    BirthDocuments::_afficherApercuPDF(this, {saveFields(), m_mairie, m_extrait, m_signataires});
}

void NouvelleNaissancePage::_afficherExtraitPDF() {
    BirthDocuments::_afficherExtraitPDF(this, {saveFields(), m_mairie, m_extrait, m_signataires});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouvelleNaissancePage"), [](const ScreenArgs& a) {
    return new NouvelleNaissancePage(a.value(QStringLiteral("isArchive")).toBool());
});
