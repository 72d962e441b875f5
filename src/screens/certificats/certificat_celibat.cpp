#include "screens/certificats/certificat_celibat.h"

#include "widgets/screen_factory.h"

using namespace Certificate;

namespace Celibat {
const QStringList& civilites() {
    static const QStringList items{QStringLiteral("Monsieur"), QStringLiteral("Madame"),
                                   QStringLiteral("Mademoiselle")};
    return items;
}
} // namespace Celibat

namespace {
Config celibatConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatCelibatPage");
    c.title = QStringLiteral("CERTIFICAT DE CÉLIBAT");
    c.loadLogLabel = QStringLiteral("Erreur Initialisation: ");
    c.fields = {
        {.key = "numero_identifiant", .label = "N° d'Identifiant de l'acte", .icon = "#", .required = true},
        {.key = "date_delivrance", .label = "Date d'établissement", .kind = Kind::Date, .today = true},
        {.key = "civilite",
         .label = "Civilité",
         .kind = Kind::Choice,
         .icon = "👤",
         .items = Celibat::civilites(),
         .required = true},
        {.key = "nom_complet", .label = "Nom et Prénoms", .icon = "👤", .recase = true, .required = true},
        {.key = "date_naissance", .label = "Né(e) le", .icon = "🎂", .hint = "25/12/1998", .required = true},
        {.key = "lieu_naissance", .label = "À (Lieu)", .icon = "📍", .required = true},
        {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
        {.key = "domicile", .label = "Domicile", .icon = "🏠", .required = true},
        {.key = "nom_pere", .label = "Nom du Père", .icon = "👨", .recase = true},
        {.key = "nom_mere", .label = "Nom de la Mère", .icon = "👩", .recase = true},
        {.key = "type_piece",
         .label = "Type de pièce",
         .kind = Kind::Choice,
         .icon = "🪪",
         .items = {"CNIB", "Passeport", "Carte AES", "Permis de conduire", "Acte de naissance"},
         .required = true},
        {.key = "piece_num", .label = "N° de pièce", .icon = "#", .required = true},
        {.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date},
        {.key = "temoin1_nom", .label = "Premier Témoin", .icon = "👥", .recase = true, .required = true},
        {.key = "temoin2_nom", .label = "Second Témoin", .icon = "👥", .recase = true, .required = true},
        {.key = "officier_signataire",
         .label = "Signataire",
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
    c.lines = {
        section("RÉFÉRENCES DE L'ACTE"),
        fields({"numero_identifiant"}),
        fields({"date_delivrance"}),
        section("IDENTITÉ DU TITULAIRE"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"profession", "domicile"}),
        section("FILIATION"),
        fields({"nom_pere", "nom_mere"}),
        section("PIÈCE PRODUITE"),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        section("TÉMOINS"),
        fields({"temoin1_nom", "temoin2_nom"}),
        section("SIGNATURE"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

CertificatCelibatPage::CertificatCelibatPage(QWidget* parent) : CertificateFrame(celibatConfig(), parent) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_saveButton = addButton(QStringLiteral("saveButton"), QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             Theme::primary, [this] { _sauvegarder(); });
    setBusyButton(m_saveButton, QStringLiteral("💾"));
    _initialiserPage();
}

QCoro::Task<void> CertificatCelibatPage::_initialiserPage() {
    co_await load();
}

void CertificatCelibatPage::refreshActions() {
    if (!m_saveButton) return;
    m_saveButton->setText(isSaved() ? QStringLiteral("ENREGISTRÉ") : QStringLiteral("ENREGISTRER"));
    m_saveButton->setEnabled(!isSaving() && !isSaved());
}

QCoro::Task<void> CertificatCelibatPage::_sauvegarder() {
    co_await save(QStringLiteral("save_certificat_celibat.php"), CertificateRules::Celibat::saveBody(),
                  QStringLiteral("Erreur inconnue"));
}

void CertificatCelibatPage::_afficherApercuPDF() {
    if (!validate()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_celibat_pdf.php"),
            CertificateRules::Celibat::previewBody(), CertificateRules::celibatFallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatCelibatPage"),
                        [](const ScreenArgs&) { return new CertificatCelibatPage(); });
