#include "screens/certificats/mod_celibat.h"

#include "screens/certificats/certificat_celibat.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;

namespace {
Config modCelibatConfig() {
    Config c;
    c.objectName = QStringLiteral("ModCelibatPage");
    c.title = QStringLiteral("MODIFIER ACTE : ");
    c.titleField = QStringLiteral("nom_complet");
    c.look = Look::Plain;
    c.maxWidth = 1000;
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = {
        {.key = "id_acte", .label = "ID Système (Protégé)", .icon = "🔒", .readOnly = true},
        {.key = "numero_identifiant", .label = "N° d'Identifiant de l'acte", .icon = "#", .required = true},
        {.key = "date_delivrance", .label = "Date d'établissement", .kind = Kind::Date},
        {.key = "civilite",
         .label = "Civilité",
         .kind = Kind::Choice,
         .icon = "👤",
         .items = Celibat::civilites(),
         .required = true},
        {.key = "nom_complet", .label = "Nom et Prénoms", .icon = "👤", .recase = true, .required = true},
        {.key = "date_naissance", .label = "Né(e) le", .icon = "🎂", .hint = "JJ/MM/AAAA", .required = true},
        {.key = "lieu_naissance", .label = "À (Lieu de naissance)", .icon = "📍", .required = true},
        {.key = "type_piece",
         .label = "Type de pièce d'identité",
         .kind = Kind::Choice,
         .icon = "🪪",
         .items = {"CNIB", "Passeport", "Carte AES", "Permis", "Acte de naissance"},
         .required = true},
        {.key = "piece_num", .label = "N° de la pièce", .icon = "#", .required = true},
        {.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date},
        {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
        {.key = "domicile", .label = "Domicile habituel", .icon = "🏠", .required = true},
        {.key = "nom_pere", .label = "Fils / Fille de (Père)", .icon = "👨", .recase = true},
        {.key = "nom_mere", .label = "Et de (Mère)", .icon = "👩", .recase = true},
        {.key = "temoin1_nom", .label = "Premier Témoin", .icon = "👥", .recase = true, .required = true},
        {.key = "temoin2_nom", .label = "Second Témoin", .icon = "👥", .recase = true, .required = true},
        {.key = "officier_signataire",
         .label = "Officier Signataire",
         .kind = Kind::Choice,
         .icon = "✍",
         .required = true,
         .itemsFrom = "signataires"},
        {.key = "qualite_signataire",
         .label = "En qualité de",
         .kind = Kind::Choice,
         .icon = "🏅",
         .items = Certificate::qualites(),
         .required = true},
    };
    using FormLoad::date;
    using FormLoad::text;
    c.readings = {text("numero_identifiant"), date("date_delivrance"), text("civilite"),    text("nom_complet"),
                  date("date_naissance"),     text("lieu_naissance"),  text("type_piece"),  text("piece_num"),
                  date("piece_date"),         text("profession"),      text("domicile"),    text("nom_pere"),
                  text("nom_mere"),           text("temoin1_nom"),     text("temoin2_nom"), text("officier_signataire"),
                  text("qualite_signataire")};
    c.lines = {
        fields({"id_acte", "numero_identifiant"}),
        fields({"date_delivrance"}),
        divider(),
        section("Identité du bénéficiaire"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        fields({"profession", "domicile"}),
        fields({"nom_pere", "nom_mere"}),
        section("Témoins"),
        fields({"temoin1_nom"}),
        fields({"temoin2_nom"}),
        divider(),
        section("Signature"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

ModCelibatPage::ModCelibatPage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modCelibatConfig(), parent), m_acteData(std::move(acteData)) {
    m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                               Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("✎"),
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, QStringLiteral("✎"));
    _chargerEtRemplir();
}

QCoro::Task<void> ModCelibatPage::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void ModCelibatPage::refreshActions() {
    if (!m_updateButton) return;
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    m_deleteButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded());
}

QCoro::Task<void> ModCelibatPage::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    QPointer<ModCelibatPage> self(this);
    const Fields body = CertificateRules::buildBody(CertificateRules::Celibat::updateBody(), {values(), {}});
    const auto outcome =
        co_await send(QStringLiteral("update_celibat.php"), body, SendOptions{.timeoutMs = 20000, .http200Only = true});
    if (!self || !outcome) co_return;
    if (outcome->ok()) {
        Notices::success(this, QStringLiteral("Certificat mis à jour avec succès"));
        closeWith(true);
        co_return;
    }
    Notices::show(this, QStringLiteral("❌ Erreur : ") + outcome->error, Theme::darkRed);
}

void ModCelibatPage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(QStringLiteral("Aperçu Modification"), QStringLiteral("apercu_celibat_pdf.php"),
            CertificateRules::Celibat::previewBody(), CertificateRules::celibatFallbacks());
}

QCoro::Task<void> ModCelibatPage::_supprimerActe() {
    if (!isLoaded()) co_return;
    co_await deleteActe({.question = QStringLiteral("Voulez-vous vraiment supprimer définitivement l'acte de "),
                         .successNotice = QStringLiteral("✅ Acte supprimé avec succès"),
                         .errorPrefix = QStringLiteral("❌ Erreur suppression : ")});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModCelibatPage"), [](const ScreenArgs& a) {
    return new ModCelibatPage(a.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModCelibatPage"), QStringLiteral("CELIBAT"));
