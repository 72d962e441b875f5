#include "screens/deces/nouveau_deces.h"

#include "screens/deces/death_fields.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "services/json_read.h"
#include "services/local_refs.h"
#include "widgets/date_alert.h"
#include "widgets/document_openers.h"
#include "widgets/doublon_dialog.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

using DeathRules::DateEvent;

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};
const QColor kExtraitColour{0x45, 0x5A, 0x64};
const QColor kArchiveSaveColour{0x60, 0x7D, 0x8B};
const QString kOfficierSaisi = DeathRules::kOfficierSaisi;

} // namespace

NouveauDecesPage::NouveauDecesPage(bool isArchive, QWidget* parent)
    : FormKit::FormPage(isArchive ? QStringLiteral("SAISIE DES ARCHIVES : DÉCÈS")
                                  : QStringLiteral("ENREGISTREMENT D'UN DÉCÈS"),
                        isArchive ? kArchiveColour : Theme::darkRed, 700, parent),
      m_isArchive(isArchive) {
    setObjectName(QStringLiteral("NouveauDecesPage"));
    buildForm();
    setLoading(true);
    _initialiserDonnees();
}

void NouveauDecesPage::buildForm() {
    m_form = new FormKit::Form(this, m_isArchive ? Theme::blueGrey : Theme::primary);
    m_form->add(DeathFields::fields(FormKit::Mode::New, m_isArchive));
    FormKit::Form& f = *m_form;
    const QColor parentColour = m_isArchive ? kArchiveColour : Theme::primary;

    addSection(QStringLiteral("1. RÉFÉRENCES DE L'ACTE"),
               {f.row({"type_acte", "identifiant_acte"}), f.row({"date_acte", "num_registre", "centre_etat_civil"})});
    m_mariageRow = f.row({"date_mariage", "nom_epoux_se"});
    addSection(QStringLiteral("2. LE DÉFUNT"),
               {f.row({"nom_prenoms", "sexe"}),
                f.row({"date_naissance_defunt", "heure_naissance_defunt", "lieu_naissance_defunt"}),
                FormKit::buildCaption(QStringLiteral("DATE DÉCÈS (STATISTIQUES)"), Theme::error),
                f.row({"jour_deces", "mois_deces", "annee_deces"}), f.row({"heure_deces", "lieu_deces"}),
                f.row({"profession_defunt", "domicile_defunt"}), f.widget("situation_matrimoniale"), m_mariageRow});
    addSection(QStringLiteral("3. LES PARENTS DU DÉFUNT"),
               {f.parentHeader(QStringLiteral("LE PÈRE"), "pere_decede", parentColour), f.widget("nom_pere"),
                f.row({"date_naissance_pere", "lieu_naissance_pere"}), f.row({"profession_pere", "domicile_pere"}),
                FormKit::buildDivider(), f.parentHeader(QStringLiteral("LA MÈRE"), "mere_decedee", parentColour),
                f.widget("nom_mere"), f.row({"date_naissance_mere", "lieu_naissance_mere"}),
                f.row({"profession_mere", "domicile_mere"})});
    m_declarant =
        addSection(QStringLiteral("4. DÉCLARANT"),
                   {f.tickLine(QStringLiteral("Cocher si : "), {"declarant_pere", "declarant_mere"}),
                    f.widget("declarant_nom_prenoms"), f.row({"declarant_lien_parente", "declarant_profession"}),
                    f.widget("declarant_domicile")});
    m_jugement = addSection(QStringLiteral("4. JUGEMENT"),
                            {f.row({"jugement_num", "jugement_date"}), f.widget("jugement_tribunal")});
    addSection(QStringLiteral("5. SIGNATURE ET IMPRESSION"),
               {f.row({m_isArchive ? kOfficierSaisi : QStringLiteral("officier_nom"), "officier_qualite",
                       "date_impression"})});
    setTypeActe(f.value("type_acte"));
    setSituation(f.value("situation_matrimoniale"));

    addAction(QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), kExtraitColour, [this] {
        _afficherExtraitPDF();
    })->setObjectName(QStringLiteral("extraitButton"));
    addAction(QStringLiteral("COPIE"), QStringLiteral("▤"), Theme::darkRed, [this] {
        _afficherCopiePDF();
    })->setObjectName(QStringLiteral("copieButton"));
    m_saveButton = addAction(QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             m_isArchive ? kArchiveSaveColour : Theme::primary, [this] {
                                 if (isSaving() || isSaved()) return;
                                 _sauvegarderActe();
                             });
    m_saveButton->setObjectName(QStringLiteral("saveButton"));

    f.onChosen("type_acte", [this](const QString& type) { setTypeActe(type); });
    f.onChosen("situation_matrimoniale", [this](const QString& situation) { setSituation(situation); });
    if (!m_isArchive) f.onChosen("officier_nom", [this](const QString& name) { _majQualiteDepuisSignataire(name); });
    // Every event of the date fields goes to the rules, which decide when the death date is checked.
    f.onEdited("jour_deces", [this](const QString&) { onDateEvent(DateEvent::DayEdited); });
    f.onBlur("jour_deces", [this] { onDateEvent(DateEvent::DayLeft); });
    f.onChosen("mois_deces", [this](const QString&) { onDateEvent(DateEvent::MonthChosen); });
    f.onEdited("annee_deces", [this](const QString&) { onDateEvent(DateEvent::YearEdited); });
    f.onBlur("annee_deces", [this] { onDateEvent(DateEvent::YearLeft); });
    auto parent = [](const char* tick, const char* link, const QString& suffix) {
        return FormKit::Form::DeclarantSource{
            QString::fromUtf8(tick),
            QString::fromUtf8(link),
            {{QStringLiteral("nom") + suffix, QStringLiteral("declarant_nom_prenoms")},
             {QStringLiteral("profession") + suffix, QStringLiteral("declarant_profession")},
             {QStringLiteral("domicile") + suffix, QStringLiteral("declarant_domicile")}}};
    };
    f.bindDeclarantTicks(parent("declarant_pere", "Père", QStringLiteral("_pere")),
                         parent("declarant_mere", "Mère", QStringLiteral("_mere")), "declarant_lien_parente");
}

void NouveauDecesPage::setTypeActe(const QString& type) {
    const bool jugement = type == QLatin1String("Jugement");
    showSection(m_declarant, !jugement);
    showSection(m_jugement, jugement);
}

void NouveauDecesPage::setSituation(const QString& situation) {
    m_mariageRow->setVisible(DeathRules::isMarried(situation));
}

QCoro::Task<void> NouveauDecesPage::_initialiserDonnees() {
    QPointer<NouveauDecesPage> self(this);
    setLoading(true);
    m_form->setValue(QStringLiteral("jugement_tribunal"), DeathRules::defaultTribunal(Params::nomMairieEntete));
    const LocalRefs::Refs refs = co_await LocalRefs::read(LocalRefs::Extrait::OwnTownHall);
    if (!self) co_return;
    m_signataires = refs.signataires;
    m_mairie = refs.mairie;
    m_layout = refs.extrait;
    const QStringList centreNames = refs.centreNames();
    const QStringList officers = refs.officerNames();
    m_form->choice(QStringLiteral("centre_etat_civil"))->setItems(centreNames);
    if (!m_isArchive) m_form->choice(QStringLiteral("officier_nom"))->setItems(officers);
    if (!centreNames.isEmpty()) m_form->setValue(QStringLiteral("centre_etat_civil"), centreNames.first());
    if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    if (!refs.ok()) qDebug().noquote() << QStringLiteral("Erreur SQLite Décès: ") + refs.error;
    setLoading(false);
}

void NouveauDecesPage::_majQualiteDepuisSignataire(const QString& name) {
    m_form->setValue(QStringLiteral("officier_nom"), name);
    m_form->setValue(QStringLiteral("officier_qualite"), BirthRules::qualityForOfficer(m_signataires, name));
}

void NouveauDecesPage::onDateEvent(DateEvent event) {
    const std::optional<QString> message = DeathRules::dateAlert(event, m_form->value(QStringLiteral("jour_deces")),
                                                                 m_form->value(QStringLiteral("mois_deces")),
                                                                 m_form->value(QStringLiteral("annee_deces")));
    if (message) _alerteDate(*message);
}

void NouveauDecesPage::_alerteDate(const QString& message) {
    QPointer<NouveauDecesPage> self(this);
    if (DateAlert::show(this, message) && self) m_form->setValue(QStringLiteral("jour_deces"), QString());
}

QCoro::Task<QJsonArray> NouveauDecesPage::_verifierDoublon() {
    const Fields body = DeathRules::doublonBody(m_form->values(), AppConfig::mairieId());
    co_return co_await Doublon::check(Api::url(QStringLiteral("verif_doublon_deces.php")), body);
}

bool NouveauDecesPage::_afficherDialogDoublon(const QJsonArray& records) {
    static const Doublon::Layout layout = Doublon::registerLayout(
        QStringLiteral("nom_prenoms"), QStringLiteral("sexe"), QStringLiteral("jour_deces"),
        QStringLiteral("mois_deces"), QStringLiteral("annee_deces"), QStringLiteral("lieu_deces"),
        QStringLiteral("nom_pere"), QStringLiteral("nom_mere"), QStringLiteral("identifiant_acte"));
    Doublon::Texts texts;
    texts.overrideColour = Theme::darkRed;
    return Doublon::show(this, records, layout, texts);
}

Fields NouveauDecesPage::saveFields() const {
    return DeathRules::saveBody(m_form->values(), AppConfig::mairieId(), m_isArchive);
}

Fields NouveauDecesPage::_buildPdfBody() const {
    DeathDocuments::Source source;
    source.act = DeathRules::actValues(m_form->values(), m_isArchive);
    source.idDecesSql = QString::number(m_savedId);
    source.mairie = m_mairie;
    source.layout = m_layout;
    source.signataires = m_signataires;
    return DeathDocuments::pdfBody(source);
}

QCoro::Task<void> NouveauDecesPage::_sauvegarderActe() {
    QPointer<NouveauDecesPage> self(this);
    if (isSaving() || isSaved()) co_return;
    if (!FormKit::centreListed(*m_form)) co_return;
    RegisterSave::Steps steps;
    steps.check = [this] { return _verifierDoublon(); };
    steps.confirm = [this](const QJsonArray& records) { return _afficherDialogDoublon(records); };
    steps.body = [this] { return saveFields(); };
    steps.script = QStringLiteral("save_nouveau_deces.php");
    const RegisterSave::Outcome out = co_await RegisterSave::saveNewAct(this, m_saveButton, std::move(steps),
                                                                        QStringLiteral("✅ Acte de décès enregistré"));
    if (!self || out.kind != RegisterSave::Outcome::Kind::Saved) co_return;
    // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
    m_savedId = Json::integer(out.answer.value(QStringLiteral("id_deces"))).value_or(0);
}

void NouveauDecesPage::_afficherCopiePDF() {
    QPointer<NouveauDecesPage> self(this);
    DeathDocuments::_afficherCopiePDF(this, DeathDocuments::newActTitles(),
                                      [self] { return self ? self->_buildPdfBody() : Fields(); });
}

void NouveauDecesPage::_afficherExtraitPDF() {
    QPointer<NouveauDecesPage> self(this);
    DeathDocuments::_afficherExtraitPDF(
        this, DeathDocuments::newActTitles(),
        [self](const Row& row) {
            if (self) self->m_layout = row;
        },
        [self] { return self ? self->_buildPdfBody() : Fields(); });
}

VELTARO_REGISTER_SCREEN(QStringLiteral("NouveauDecesPage"), [](const ScreenArgs& a) {
    return new NouveauDecesPage(a.value(QStringLiteral("isArchive")).toBool());
});
