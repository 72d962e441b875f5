#include "screens/naissance/nouvelle_naissance.h"

#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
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

using FormKit::FieldSpec;
using FormKit::Kind;

namespace {

const QColor kArchiveColour{0x37, 0x47, 0x4F};
const QColor kGrey{0x9E, 0x9E, 0x9E};
const QString kOfficierSaisi = BirthRules::kOfficierSaisi;

QColor titleColour(bool isArchive) {
    return isArchive ? kArchiveColour : Theme::primary;
}

QString prefilledIdentifier(bool isArchive) {
    return isArchive ? QString() : QStringLiteral("0000/") + QString::number(QDate::currentDate().year());
}

// The form's fields, in screen order.
QList<FieldSpec> birthFields(bool isArchive) {
    auto text = [](QString key, QString label, QString icon, QString hint = QString()) {
        FieldSpec s;
        s.key = std::move(key);
        s.label = std::move(label);
        s.icon = std::move(icon);
        s.hint = std::move(hint);
        return s;
    };
    auto choice = [](QString key, QString label, QString icon, QStringList items, QString initial) {
        FieldSpec s;
        s.key = std::move(key);
        s.label = std::move(label);
        s.kind = Kind::Choice;
        s.icon = std::move(icon);
        s.items = std::move(items);
        s.initial = std::move(initial);
        return s;
    };
    auto tick = [](QString key, QString label) {
        FieldSpec s;
        s.key = std::move(key);
        s.label = std::move(label);
        s.kind = Kind::Tick;
        s.initial = QStringLiteral("false");
        return s;
    };

    FieldSpec identifiant = text("identifiant_acte", "N° d'Identifiant *", "#", "ex: 0025/1995");
    identifiant.initial = prefilledIdentifier(isArchive);
    identifiant.clearPrefillOnTap = true;
    FieldSpec dateImp = text("date_impression", "Date Imp.", "🖨");
    dateImp.initial = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    QList<FieldSpec> fields{
        choice("type_acte", "Type d'acte *", "☰", BirthRules::actTypes(), "Déclaration"),
        identifiant,
        text("date_acte", "Date Acte", "◷", "JJ/MM/AAAA"),
        text("num_registre", "N° Registre", "▤"),
        choice("centre_etat_civil", "Centre *", "⌂", {}, {}),
        text("nom_prenoms", "Nom et Prénoms *", "☺"),
        choice("sexe", "Sexe *", "⚥", BirthRules::sexes(), "Masculin"),
        text("jour_naissance", "Jour", "◷", "01-31"),
        choice("mois_naissance", "Mois", "◷", BirthRules::months(), "Inconnu"),
        text("annee_naissance", "Année *", "◷", "1990"),
        text("heure_naissance", "Heure", "◔", "HH:MM"),
        text("lieu_naissance", "Lieu de naissance *", "⚑"),
        tick("pere_decede", "Père décédé (Feu)"),
        text("pere_nom_prenoms", "Nom et Prénoms du Père", "☺"),
        text("pere_date_naissance", "Né le", "◷"),
        text("pere_lieu_naissance", "À (Lieu)", "⚑"),
        text("pere_profession", "Profession", "⚒"),
        text("pere_domicile", "Domicile", "⌂"),
        tick("mere_decedee", "Mère décédée (Feue)"),
        text("mere_nom_prenoms", "Nom et Prénoms de la Mère", "☺"),
        text("mere_date_naissance", "Née le", "◷"),
        text("mere_lieu_naissance", "À (Lieu)", "⚑"),
        text("mere_profession", "Profession", "⚒"),
        text("mere_domicile", "Domicile", "⌂"),
        tick("declarant_pere", "Le Père"),
        tick("declarant_mere", "La Mère"),
        text("declarant_nom_prenoms", "Nom du déclarant", "☺"),
        text("declarant_lien_parente", "Lien parenté", "↔"),
        text("declarant_profession", "Profession", "⚒"),
        text("declarant_domicile", "Domicile", "⌂"),
        text("jugement_num", "N° Jugement", "§"),
        text("jugement_date", "Date Jugement", "◷", "JJ/MM/AAAA"),
        text("jugement_tribunal", "Tribunal", "⚖"),
        isArchive ? text(kOfficierSaisi, "Nom Officier", "✒") : choice("officier_nom", "Officier", "✒", {}, {}),
        choice("officier_qualite", "Qualité", "★", BirthRules::qualities(), {}),
        dateImp,
    };
    return fields;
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
    m_form->add(birthFields(m_isArchive));
    FormKit::Form& f = *m_form;
    const QColor colour = titleColour(m_isArchive);

    addSection(QStringLiteral("1. RÉFÉRENCES DE L'ACTE"),
               {f.row({"type_acte", "identifiant_acte"}), f.row({"date_acte", "num_registre", "centre_etat_civil"})});
    addSection(QStringLiteral("2. L'ENFANT"),
               {f.row({"nom_prenoms", "sexe"}),
                FormKit::buildCaption(QStringLiteral("DATE DE NAISSANCE (STATISTIQUES)"), Theme::error),
                f.row({"jour_naissance", "mois_naissance", "annee_naissance"}),
                f.row({"heure_naissance", "lieu_naissance"})});
    addSection(QStringLiteral("3. LES PARENTS"),
               {f.parentHeader(QStringLiteral("LE PÈRE"), "pere_decede", colour), f.widget("pere_nom_prenoms"),
                f.row({"pere_date_naissance", "pere_lieu_naissance"}), f.row({"pere_profession", "pere_domicile"}),
                FormKit::buildDivider(), f.parentHeader(QStringLiteral("LA MÈRE"), "mere_decedee", colour),
                f.widget("mere_nom_prenoms"), f.row({"mere_date_naissance", "mere_lieu_naissance"}),
                f.row({"mere_profession", "mere_domicile"})});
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
    for (const QString& key : {QStringLiteral("nom_prenoms"), QStringLiteral("pere_nom_prenoms"),
                               QStringLiteral("mere_nom_prenoms"), QStringLiteral("declarant_nom_prenoms")})
        f.onBlur(key, [this, key] { _formatName(m_form->text(key)); });
    if (m_isArchive) f.onBlur(kOfficierSaisi, [this] { _formatName(m_form->text(kOfficierSaisi)); });
    auto parent = [](const QString& tick, const QString& link, const QString& prefix) {
        return FormKit::Form::DeclarantSource{tick,
                                              link,
                                              {{prefix + "_nom_prenoms", "declarant_nom_prenoms"},
                                               {prefix + "_profession", "declarant_profession"},
                                               {prefix + "_domicile", "declarant_domicile"}}};
    };
    f.bindDeclarantTicks(parent("declarant_pere", "Père", "pere"), parent("declarant_mere", "Mère", "mere"),
                         "declarant_lien_parente");
}

void NouvelleNaissancePage::setTypeActe(const QString& type) {
    const bool jugement = type == QLatin1String("Jugement");
    showSection(m_declarant, !jugement);
    showSection(m_jugement, jugement);
}

QCoro::Task<void> NouvelleNaissancePage::_initialiserPage() {
    QPointer<NouvelleNaissancePage> self(this);
    setLoading(true);
    try {
        DatabaseHelper& helper = DatabaseHelper::instance();
        co_await helper.database();
        if (!self) co_return;
        const QList<Row> mairies = co_await helper.query(QStringLiteral("mairie_config"));
        if (!self) co_return;
        const QList<Row> extraits = co_await helper.query(QStringLiteral("extrait_config"));
        if (!self) co_return;
        m_mairie = mairies.isEmpty() ? std::nullopt : std::optional<Row>(mairies.first());
        m_extrait = extraits.isEmpty() ? std::nullopt : std::optional<Row>(extraits.first());
        m_form->setValue(QStringLiteral("jugement_tribunal"),
                         BirthRules::defaultTribunal(m_mairie, Params::nomMairieEntete));

        const QList<Row> centres = co_await helper.query(QStringLiteral("centres"));
        if (!self) co_return;
        const QStringList centreNames = FormKit::columnTexts(centres, QStringLiteral("nom_centre"));
        m_form->choice(QStringLiteral("centre_etat_civil"))->setItems(centreNames);

        m_signataires = co_await helper.query(QStringLiteral("signataires"));
        if (!self) co_return;
        const QStringList officers = FormKit::columnTexts(m_signataires, QStringLiteral("nom"));
        if (!m_isArchive) m_form->choice(QStringLiteral("officier_nom"))->setItems(officers);

        if (!centreNames.isEmpty()) m_form->setValue(QStringLiteral("centre_etat_civil"), centreNames.first());
        if (!m_isArchive && !officers.isEmpty()) _majQualiteDepuisSignataire(officers.first());
    } catch (const DatabaseError& e) {
        qDebug().noquote() << QStringLiteral("Erreur SQLite Naissance: ") + e.message();
    }
    if (!self) co_return;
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
    QPointer<NouvelleNaissancePage> self(this);
    if (isSaving() || isSaved()) co_return;
    if (!FormKit::centreListed(*m_form)) co_return;
    setSaving(true);
    RegisterSave::Steps steps;
    steps.check = [this] { return _verifierDoublon(); };
    steps.confirm = [this](const QJsonArray& records) { return _afficherDialogDoublon(records); };
    steps.body = [this] { return saveFields(); };
    steps.script = QStringLiteral("save_nouvelle_naissance.php");
    steps.refusalFallback = QStringLiteral("Erreur");
    const RegisterSave::Outcome out = co_await RegisterSave::run(this, std::move(steps));
    if (!self) co_return;
    using Kind = RegisterSave::Outcome::Kind;
    if (out.kind == Kind::Saved) {
        setSaved(true);
        m_saveButton->setLook(QStringLiteral("ENREGISTRÉ"), QStringLiteral("✔"), kGrey);
        Notices::show(this, QStringLiteral("✅ Acte enregistré avec succès"), Theme::success, 4000);
    } else if (out.kind == Kind::Failed) {
        Notices::show(this, QStringLiteral("❌ Erreur: ") + out.failure, Theme::error, 4000);
    }
    setSaving(false);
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
