#include "screens/deces/mod_deces.h"

#include "screens/deces/death_fields.h"
#include "services/app_config.h"
#include "services/death_documents.h"
#include "services/death_rules.h"
#include "services/json_read.h"
#include "services/local_refs.h"
#include "widgets/document_openers.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QDebug>
#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using FormKit::Mode;

namespace {
const QColor kExtraitColour{0x37, 0x47, 0x4F};
const QString kDeclaration = QStringLiteral("Déclaration");
} // namespace

ModDecesPage::ModDecesPage(QJsonObject decesData, bool /*isArchive: the correction never reads it*/, QWidget* parent)
    : FormKit::FormPage(QStringLiteral("MODIFICATION D'UN DÉCÈS"), Theme::darkRed, 700, parent,
                        FormKit::FormPage::Actions::FixedBar),
      m_decesData(std::move(decesData)) {
    setObjectName(QStringLiteral("ModDecesPage"));
    buildForm();
    setLoading(true);
    _chargerDonneesCompletes();
}

void ModDecesPage::buildForm() {
    using namespace FormKit;
    m_form = new Form(this, Theme::primary, Mode::Correction);
    m_form->add(DeathFields::fields(Mode::Correction));
    // The declarant's ticks and fields show for a declaration only; the section stays, numbered 5, otherwise.
    const auto declarant = [this](Form& f) {
        m_declarantBody = new QWidget(this);
        auto* column = new QVBoxLayout(m_declarantBody);
        column->setContentsMargins(0, 0, 0, 0);
        column->addWidget(f.tickLine(QStringLiteral("Cocher si : "), {"declarant_pere", "declarant_mere"}));
        column->addWidget(f.widget("declarant_nom_prenoms"));
        column->addWidget(f.row({"declarant_lien_parente", "declarant_profession"}));
        column->addWidget(f.widget("declarant_domicile"));
        return m_declarantBody;
    };
    const auto mariage = [this](Form& f) {
        m_mariageRow = f.row({"date_mariage", "nom_epoux_se"});
        return m_mariageRow;
    };
    addLines(*m_form, {FormKit::section(QStringLiteral("1. RÉFÉRENCES DE L'ACTE")),
                       fields({"type_acte", "identifiant_acte"}),
                       fields({"date_acte", "num_registre", "centre_etat_civil"}),
                       FormKit::section(QStringLiteral("2. LE DÉFUNT")),
                       fields({"nom_prenoms", "sexe"}),
                       fields({"date_naissance_defunt", "lieu_naissance_defunt"}),
                       caption(QStringLiteral("DATE DÉCÈS (STATISTIQUES)"), Theme::error),
                       fields({"jour_deces", "mois_deces", "annee_deces"}),
                       fields({"heure_deces", "lieu_deces"}),
                       fields({"profession_defunt", "domicile_defunt"}),
                       fields({"situation_matrimoniale"}),
                       custom(mariage),
                       FormKit::section(QStringLiteral("3. LES PARENTS DU DÉFUNT")),
                       parentHeader(QStringLiteral("LE PÈRE"), "pere_decede"),
                       fields({"nom_pere"}),
                       fields({"date_naissance_pere", "lieu_naissance_pere"}),
                       fields({"profession_pere", "domicile_pere"}),
                       divider(),
                       parentHeader(QStringLiteral("LA MÈRE"), "mere_decedee"),
                       fields({"nom_mere"}),
                       fields({"date_naissance_mere", "lieu_naissance_mere"}),
                       fields({"profession_mere", "domicile_mere"}),
                       FormKit::section(QStringLiteral("4. JUGEMENT"), QStringLiteral("jugement")),
                       fields({"jugement_num", "jugement_date"}),
                       fields({"jugement_tribunal"}),
                       FormKit::section(QStringLiteral("4. DÉCLARANT"), QStringLiteral("declarant")),
                       custom(declarant),
                       FormKit::section(QStringLiteral("5. SIGNATURE")),
                       fields({"officier_nom", "officier_qualite"})});

    addAction(
        QStringLiteral("EXTRAIT"), QStringLiteral("🖨"), kExtraitColour, [this] { _afficherExtraitPDF(); }, true)
        ->setObjectName(QStringLiteral("extraitButton"));
    addAction(
        QStringLiteral("COPIE INTÉGRALE"), QStringLiteral("▤"), Theme::darkRed, [this] { _afficherCopiePDF(); }, true)
        ->setObjectName(QStringLiteral("copieButton"));
    m_saveButton = addAction(
        QStringLiteral("ENREGISTRER"), QStringLiteral("💾"), Theme::primary, [this] { _sauvegarderModification(); },
        true);
    m_saveButton->setObjectName(QStringLiteral("saveButton"));

    Form& f = *m_form;
    f.onChosen("type_acte", [this](const QString& type) { setTypeActe(type); });
    f.onChosen("situation_matrimoniale", [this](const QString& situation) { setSituation(situation); });
    // Choosing an officer keeps the quality as it was.
    auto parent = [](const char* tick, const char* link, const QString& suffix) {
        return Form::DeclarantSource{QString::fromUtf8(tick),
                                     QString::fromUtf8(link),
                                     {{QStringLiteral("nom") + suffix, QStringLiteral("declarant_nom_prenoms")},
                                      {QStringLiteral("profession") + suffix, QStringLiteral("declarant_profession")},
                                      {QStringLiteral("domicile") + suffix, QStringLiteral("declarant_domicile")}}};
    };
    f.bindDeclarantTicks(parent("declarant_pere", "Père", QStringLiteral("_pere")),
                         parent("declarant_mere", "Mère", QStringLiteral("_mere")), "declarant_lien_parente");
    setTypeActe(f.value("type_acte"));
    setSituation(f.value("situation_matrimoniale"));
}

void ModDecesPage::setTypeActe(const QString& type) {
    const bool declaration = type == kDeclaration;
    showSection(QStringLiteral("jugement"), type == QLatin1String("Jugement"));
    section(QStringLiteral("declarant"))
        .title->setText(declaration ? QStringLiteral("4. DÉCLARANT") : QStringLiteral("5. DÉCLARANT"));
    m_declarantBody->setVisible(declaration);
}

void ModDecesPage::setSituation(const QString& situation) {
    m_mariageRow->setVisible(DeathRules::isMarried(situation));
}

QCoro::Task<void> ModDecesPage::_chargerDonneesCompletes() {
    QPointer<ModDecesPage> self(this);
    setLoading(true);
    const DeathRules::StoredAct stored = co_await DeathRules::readStored(m_decesData, true);
    if (!self) co_return;
    // What could be read is shown; the gate below keeps a partial act from being saved or printed.
    m_form->setValues(stored.act.values);
    m_idSql = stored.act.values.value(DeathRules::kIdDeces);
    m_signataires = stored.refs.signataires;
    m_mairie = stored.refs.mairie;
    m_layout = stored.refs.extrait;
    m_form->setItemsFrom(QStringLiteral("signataires"), stored.refs.officerNames());
    m_form->setItemsFrom(QStringLiteral("centres"), stored.refs.centreNames());
    const QString cause = stored.cause;
    setTypeActe(m_form->value(QStringLiteral("type_acte")));
    setSituation(m_form->value(QStringLiteral("situation_matrimoniale")));
    if (cause.isEmpty()) {
        setLoadSucceeded();
    } else {
        qDebug().noquote() << QStringLiteral("Erreur ModDeces: ") + cause;
        setLoadFailed(cause, QStringLiteral("Enregistrement et documents désactivés."));
    }
    setLoading(false);
}

Fields ModDecesPage::updateFields() const {
    return DeathRules::updateBody(m_form->values(), m_idSql);
}

QCoro::Task<void> ModDecesPage::_sauvegarderModification() {
    QPointer<ModDecesPage> self(this);
    // A partial form never overwrites the stored act.
    if (isSaving() || !isLoaded()) co_return;
    if (!m_form->validate()) co_return;
    setSaving(true);
    const HttpResult r = co_await Api::postForm(Api::url(QStringLiteral("sync_deces.php")), updateFields());
    if (!self) co_return;
    // The answer is read whatever its status code.
    const std::optional<QJsonObject> answer = r.answered() ? r.jsonObject() : std::nullopt;
    if (answer && Json::isSuccess(*answer)) {
        setModified(true);
        m_saveButton->setLook(QStringLiteral("MODIFIÉ"), QStringLiteral("✔"), Theme::primary);
        Notices::show(this, QStringLiteral("✅ Acte mis à jour"), Theme::success, 4000);
    } else if (answer) {
        Notices::error(this, Json::message(*answer, QStringLiteral("Erreur")));
    } else {
        Notices::error(this, r.describe());
    }
    setSaving(false);
}

Fields ModDecesPage::_buildPdfBody() const {
    DeathDocuments::Source source;
    source.act = DeathRules::actValues(m_form->values(), false);
    source.idDecesSql = m_idSql;
    source.mairie = m_mairie;
    source.layout = m_layout;
    source.signataires = m_signataires;
    return DeathDocuments::pdfBody(source);
}

void ModDecesPage::_afficherCopiePDF() {
    if (!isLoaded() || !m_form->validate()) return;
    QPointer<ModDecesPage> self(this);
    DeathDocuments::_afficherCopiePDF(this, DeathDocuments::plainTitles(),
                                      [self] { return self ? self->_buildPdfBody() : Fields(); });
}

void ModDecesPage::_afficherExtraitPDF() {
    if (!isLoaded() || !m_form->validate()) return;
    QPointer<ModDecesPage> self(this);
    // The extract's template row becomes the layout row of the later copies too.
    DeathDocuments::_afficherExtraitPDF(
        this, DeathDocuments::plainTitles(),
        [self](const Row& row) {
            if (self) self->m_layout = row;
        },
        [self] { return self ? self->_buildPdfBody() : Fields(); });
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModDecesPage"), [](const ScreenArgs& a) {
    return new ModDecesPage(a.value(QStringLiteral("decesData")).toJsonObject(),
                            a.value(QStringLiteral("isArchive")).toBool());
});
