#include "screens/certificats/mod_residence.h"

#include "screens/certificats/certificat_residence.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;

namespace {
Config modResidenceConfig() {
    Config c;
    c.objectName = QStringLiteral("ModResidencePage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = Residence::fields(true);
    c.readings = Residence::readings();
    c.lines = {
        section("RÉFÉRENCES"),
        fields({"id_acte", "numero_identifiant"}),
        fields({"date_delivrance"}),
        divider(),
        section("IDENTITÉ ET DOMICILE"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"profession"}),
        fields({"domicile"}),
        fields({"date_residence"}),
        divider(),
        section("PIÈCE D'IDENTITÉ ET QUITTANCE"),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        fields({"quittance_num", "quittance_date"}),
        divider(),
        section("SIGNATURE"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

ModResidencePage::ModResidencePage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modResidenceConfig(), parent), m_acteData(std::move(acteData)) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("💾"),
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, QStringLiteral("💾"));
    _chargerEtRemplir();
}

QCoro::Task<void> ModResidencePage::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void ModResidencePage::refreshActions() {
    if (!m_updateButton) return;
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded());
}

QCoro::Task<void> ModResidencePage::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    QPointer<ModResidencePage> self(this);
    const Fields body = CertificateRules::buildBody(CertificateRules::Residence::updateBody(), {values(), {}});
    const auto outcome = co_await send(QStringLiteral("update_residence.php"), body, {});
    if (!self || !outcome) co_return;
    if (outcome->ok())
        Notices::success(this, QStringLiteral("Résidence mise à jour"));
    else
        Notices::error(this, outcome->error);
}

void ModResidencePage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(QStringLiteral("Aperçu PDF - Résidence"), QStringLiteral("apercu_residence_pdf.php"),
            CertificateRules::Residence::correctionPreviewBody(), {});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModResidencePage"), [](const ScreenArgs& args) {
    return new ModResidencePage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModResidencePage"), QStringLiteral("RESIDENCE"));
