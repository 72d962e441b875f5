#include "screens/deces/nouveau_deces.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "services/json_read.h"
#include "widgets/date_alert.h"
#include "widgets/document_openers.h"
#include "widgets/doublon_dialog.h"
#include "widgets/notices.h"
#include "widgets/register_save.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDate>
#include <QDebug>
#include <QJsonObject>
#include <QLabel>
#include <QPointer>

using DeathRules::DateEvent;
using FormKit::FieldSpec;
using FormKit::Kind;

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};
const QColor kExtraitColour{0x45, 0x5A, 0x64};
const QColor kArchiveSaveColour{0x60, 0x7D, 0x8B};
const QColor kGrey{0x9E, 0x9E, 0x9E};
const QString kOfficierSaisi = DeathRules::kOfficierSaisi;

QString prefilledIdentifier(bool isArchive) {
    return isArchive ? QString() : QStringLiteral("0000/") + QString::number(QDate::currentDate().year());
}

FieldSpec text(QString key, QString label, QString icon, QString hint = QString(), bool recase = false) {
    FieldSpec s;
    s.key = std::move(key);
    s.label = std::move(label);
    s.icon = std::move(icon);
    s.hint = std::move(hint);
    s.recase = recase;
    return s;
}

FieldSpec choice(QString key, QString label, QString icon, QStringList items, QString initial) {
    FieldSpec s;
    s.key = std::move(key);
    s.label = std::move(label);
    s.kind = Kind::Choice;
    s.icon = std::move(icon);
    s.items = std::move(items);
    s.initial = std::move(initial);
    return s;
}

FieldSpec tick(QString key, QString label) {
    FieldSpec s;
    s.key = std::move(key);
    s.label = std::move(label);
    s.kind = Kind::Tick;
    s.initial = QStringLiteral("false");
    return s;
}

// The form's fields, in screen order.
QList<FieldSpec> deathFields(bool isArchive) {
    FieldSpec identifiant = text("identifiant_acte", "N° d'Identifiant *", "#", "ex: 0025/1995");
    identifiant.initial = prefilledIdentifier(isArchive);
    // Only the untouched prefill goes away on a tap: a typed identifier is kept.
    identifiant.clearPrefillOnTap = true;
    FieldSpec dateImp = text("date_impression", "Date Imp.", "🖨");
    dateImp.initial = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
    // The registers share their vocabularies: types, sexes, months with "Inconnu", qualities.
    using namespace BirthRules;

    return {
        choice("type_acte", "Type d'acte *", "☰", actTypes(), "Déclaration"),
        identifiant,
        text("date_acte", "Du * (Date acte/joug.)", "◷", "JJ/MM/AAAA"),
        text("num_registre", "N° Registre *", "▤"),
        choice("centre_etat_civil", "Centre *", "⌂", {}, {}),
        text("nom_prenoms", "Nom et Prénoms *", "☺", {}, true),
        choice("sexe", "Sexe *", "⚥", sexes(), "Masculin"),
        text("date_naissance_defunt", "Date de naissance", "◷", "ex: Vers 1950"),
        text("heure_naissance_defunt", "Heure naiss.", "◔"),
        text("lieu_naissance_defunt", "Lieu naissance", "⚑"),
        text("jour_deces", "Jour", "◷", "01-31"),
        choice("mois_deces", "Mois", "◷", months(), "Inconnu"),
        text("annee_deces", "Année *", "◷", "2024"),
        text("heure_deces", "Heure décès", "◔", "HH:MM"),
        text("lieu_deces", "Lieu du décès *", "⚑"),
        text("profession_defunt", "Profession", "⚒"),
        text("domicile_defunt", "Domicile", "⌂"),
        choice("situation_matrimoniale", "Situation Matrimoniale", "⚭", DeathRules::maritalSituations(), "Célibataire"),
        text("date_mariage", "Date de mariage", "◷"),
        text("nom_epoux_se", "Conjoint(e)", "☺", {}, true),
        tick("pere_decede", "Père décédé"),
        text("nom_pere", "Nom du Père", "☺", {}, true),
        text("date_naissance_pere", "Né le", "◷"),
        text("lieu_naissance_pere", "Lieu", "⚑"),
        text("profession_pere", "Profession", "⚒"),
        text("domicile_pere", "Domicile", "⌂"),
        tick("mere_decedee", "Mère décédée"),
        text("nom_mere", "Nom de la Mère", "☺", {}, true),
        text("date_naissance_mere", "Née le", "◷"),
        text("lieu_naissance_mere", "Lieu", "⚑"),
        text("profession_mere", "Profession", "⚒"),
        text("domicile_mere", "Domicile", "⌂"),
        tick("declarant_pere", "Le Père"),
        tick("declarant_mere", "La Mère"),
        text("declarant_nom_prenoms", "Nom du déclarant", "☺", {}, true),
        text("declarant_lien_parente", "Lien parenté", "↔"),
        text("declarant_profession", "Profession", "⚒"),
        text("declarant_domicile", "Domicile", "⌂"),
        text("jugement_num", "N° Jugement", "§"),
        text("jugement_date", "Date Jugement", "◷", "JJ/MM/AAAA"),
        text("jugement_tribunal", "Tribunal", "⚖"),
        isArchive ? text(kOfficierSaisi, "Nom Officier", "✒") : choice("officier_nom", "Officier", "✒", {}, {}),
        choice("officier_qualite", "Qualité", "★", qualities(), {}),
        dateImp,
    };
}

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
    m_form->add(deathFields(m_isArchive));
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
    try {
        DatabaseHelper& helper = DatabaseHelper::instance();
        const QList<Row> centres = co_await helper.query(QStringLiteral("centres"));
        if (!self) co_return;
        const QStringList centreNames = FormKit::columnTexts(centres, QStringLiteral("nom_centre"));
        m_form->choice(QStringLiteral("centre_etat_civil"))->setItems(centreNames);

        m_signataires = co_await helper.query(QStringLiteral("signataires"));
        if (!self) co_return;
        const QStringList officers = FormKit::columnTexts(m_signataires, QStringLiteral("nom"));
        if (!m_isArchive) m_form->choice(QStringLiteral("officier_nom"))->setItems(officers);

        const QList<Row> mairies = co_await helper.query(QStringLiteral("mairie_config"));
        if (!self) co_return;
        m_mairie = mairies.isEmpty() ? std::nullopt : std::optional<Row>(mairies.first());

        Database* db = co_await helper.database();
        if (!self) co_return;
        const QList<Row> layouts =
            db->select(QStringLiteral("SELECT * FROM extrait_config WHERE mairie_id = ?"), {AppConfig::mairieId()});
        m_layout = layouts.isEmpty() ? std::nullopt : std::optional<Row>(layouts.first());

        if (!centreNames.isEmpty()) m_form->setValue(QStringLiteral("centre_etat_civil"), centreNames.first());
        if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur SQLite Décès: ") + e.message();
    }
    if (!self) co_return;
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
    setSaving(true);
    RegisterSave::Steps steps;
    steps.check = [this] { return _verifierDoublon(); };
    steps.confirm = [this](const QJsonArray& records) { return _afficherDialogDoublon(records); };
    steps.body = [this] { return saveFields(); };
    steps.script = QStringLiteral("save_nouveau_deces.php");
    const RegisterSave::Outcome out = co_await RegisterSave::run(this, std::move(steps));
    if (!self) co_return;
    using Kind = RegisterSave::Outcome::Kind;
    if (out.kind == Kind::Saved) {
        setSaved(true);
        // A text of digits is taken too; any other form leaves 0, the act being on the server all the same.
        m_savedId = Json::integer(out.answer.value(QStringLiteral("id_deces"))).value_or(0);
        m_saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), kGrey);
        Notices::show(this, QStringLiteral("✅ Acte de décès enregistré"), Theme::success, 4000);
    } else if (out.kind == Kind::Failed) {
        Notices::show(this, QStringLiteral("❌ Erreur: ") + out.failure, Theme::error);
    }
    setSaving(false);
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
