#include "screens/deces/mod_deces.h"

#include "services/json_read.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

using FormKit::Mode;

namespace {
const QColor kExtraitColour{0x37, 0x47, 0x4F};
const QString kDeclaration = QStringLiteral("Déclaration");
} // namespace

ModDecesPage::ModDecesPage(QJsonObject decesData, bool /*isArchive: the correction never reads it*/, QWidget* parent)
    : StoredDeathPage(std::move(decesData), Mode::Correction, QStringLiteral("MODIFICATION D'UN DÉCÈS"), Theme::darkRed,
                      parent) {
    setObjectName(QStringLiteral("ModDecesPage"));
    buildForm();
    _chargerDonneesCompletes();
}

void ModDecesPage::buildForm() {
    using namespace FormKit;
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
                       mariageLine(),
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
    f.onChosen("situation_matrimoniale", [this](const QString&) { showMariage(); });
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
    showAct();
}

void ModDecesPage::showAct() {
    setTypeActe(m_form->value(QStringLiteral("type_acte")));
    showMariage();
}

void ModDecesPage::setTypeActe(const QString& type) {
    const bool declaration = type == kDeclaration;
    showSection(QStringLiteral("jugement"), type == QLatin1String("Jugement"));
    section(QStringLiteral("declarant"))
        .title->setText(declaration ? QStringLiteral("4. DÉCLARANT") : QStringLiteral("5. DÉCLARANT"));
    m_declarantBody->setVisible(declaration);
}

Fields ModDecesPage::updateFields() const {
    return DeathRules::updateBody(m_form->values(), idSql());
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
    return DeathDocuments::pdfBody(source(DeathRules::actValues(m_form->values(), false)));
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModDecesPage"), [](const ScreenArgs& a) {
    return new ModDecesPage(a.value(QStringLiteral("decesData")).toJsonObject(),
                            a.value(QStringLiteral("isArchive")).toBool());
});
