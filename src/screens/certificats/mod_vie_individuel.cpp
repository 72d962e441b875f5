#include "screens/certificats/mod_vie_individuel.h"

#include "screens/certificats/certificat_vie_individuel.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;

namespace {
Config modVieIndividuelConfig() {
    Config c;
    c.objectName = QStringLiteral("ModVieIndividuelPage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = VieIndividuel::fields(true);
    c.readings = VieIndividuel::readings();
    c.lines = {
        section("RÉFÉRENCES SYSTÈME"),
        fields({"id_acte", "numero_identifiant"}),
        fields({"date_delivrance"}),
        divider(),
        section("IDENTITÉ DU TITULAIRE"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"profession"}),
        fields({"domicile"}),
        divider(),
        section("PIÈCE D'IDENTITÉ"),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        divider(),
        section("SIGNATURE"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

ModVieIndividuelPage::ModVieIndividuelPage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modVieIndividuelConfig(), parent), m_acteData(std::move(acteData)) {
    m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                               Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("💾"),
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, QStringLiteral("💾"));
    _chargerEtRemplir();
}

QCoro::Task<void> ModVieIndividuelPage::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void ModVieIndividuelPage::refreshActions() {
    if (!m_updateButton) return;
    // No deletion while an update or a deletion runs: their answers would cross.
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    m_deleteButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded());
}

QCoro::Task<void> ModVieIndividuelPage::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    QPointer<ModVieIndividuelPage> self(this);
    const Fields body = CertificateRules::buildBody(CertificateRules::VieIndividuel::updateBody(), {values(), {}});
    const auto outcome = co_await send(QStringLiteral("update_vie_individuel.php"), body, {});
    if (!self || !outcome) co_return;
    if (outcome->ok())
        Notices::success(this, QStringLiteral("Mis à jour réussie"));
    else
        Notices::show(this, QStringLiteral("❌ Erreur : ") + outcome->error, Theme::darkRed);
}

void ModVieIndividuelPage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    // The body opens with the officer's sentence ("Nous, … certifions que :").
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_individuel_pdf.php"),
            CertificateRules::VieIndividuel::correctionPreviewBody(),
            CertificateRules::VieIndividuel::correctionPreviewFallbacks());
}

QCoro::Task<void> ModVieIndividuelPage::_supprimerActe() {
    if (!isLoaded()) co_return;
    co_await deleteActe({.question = QStringLiteral("Voulez-vous supprimer définitivement le certificat de "),
                         .successNotice = QStringLiteral("✅ Acte supprimé"),
                         .errorPrefix = QStringLiteral("Erreur : ")});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModVieIndividuelPage"), [](const ScreenArgs& args) {
    return new ModVieIndividuelPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModVieIndividuelPage"), QStringLiteral("VIE_INDIVIDUEL"));
