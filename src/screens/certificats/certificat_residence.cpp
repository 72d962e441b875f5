#include "screens/certificats/certificat_residence.h"

#include "widgets/notices.h"
#include "widgets/screen_factory.h"

using namespace Certificate;

namespace VieCertificats {
const QStringList& civilites() {
    static const QStringList items{QStringLiteral("Monsieur"), QStringLiteral("Madame"),
                                   QStringLiteral("Mademoiselle")};
    return items;
}
const QStringList& typesPiece() {
    static const QStringList items{QStringLiteral("Acte de naissance"), QStringLiteral("CNIB"),
                                   QStringLiteral("Passeport"), QStringLiteral("Permis"), QStringLiteral("Carte AES")};
    return items;
}
} // namespace VieCertificats

namespace Residence {
QList<Field> fields(bool correction) {
    // The correction reads each field from the row member of its name; only these dates are converted.
    auto fromRow = [correction](Field f, bool storedDate = false) {
        if (correction) {
            f.acteKey = f.key;
            f.storedDate = storedDate;
        }
        return f;
    };
    QList<Field> list;
    if (correction) list << Field{.key = "id_acte", .label = "ID Système (Protégé)", .kind = FieldKind::Protected};
    list << fromRow({.key = "numero_identifiant", .label = "N° d'Identifiant de l'acte", .icon = "#", .required = true})
         << fromRow({.key = "date_delivrance",
                     .label = "Date d'établissement",
                     .kind = FieldKind::StandardDate,
                     .today = !correction},
                    true)
         << fromRow({.key = "civilite",
                     .label = "Civilité",
                     .kind = FieldKind::Choice,
                     .icon = "👤",
                     .required = true,
                     .items = VieCertificats::civilites()})
         << fromRow({.key = "nom_complet", .label = "Nom et Prénoms", .icon = "👤", .required = true, .recase = true})
         // Shown as stored on the correction: a bare year stays one.
         << fromRow({.key = "date_naissance",
                     .label = correction ? "Né(e) le" : "Né(e) le (ex: 1985)",
                     .kind = FieldKind::FlexibleDate,
                     .icon = "🎂",
                     .required = true})
         << fromRow({.key = "lieu_naissance",
                     .label = correction ? "À (Lieu de naissance)" : "Lieu de naissance",
                     .icon = "📍",
                     .required = true})
         << fromRow({.key = "profession", .label = "Profession", .icon = "💼", .required = true})
         << fromRow({.key = "domicile", .label = "Résidant actuellement à", .icon = "🏠", .required = true})
         << fromRow({.key = "date_residence", .label = "Résidant depuis", .kind = FieldKind::FlexibleDate, .icon = "📅"})
         << fromRow({.key = "type_piece",
                     .label = "Type de pièce",
                     .kind = FieldKind::Choice,
                     .icon = "🪪",
                     .required = true,
                     .items = VieCertificats::typesPiece()})
         << fromRow({.key = "piece_num",
                     .label = correction ? "N° de la pièce" : "N° de pièce",
                     .icon = "#",
                     .required = true})
         << fromRow({.key = "piece_date",
                     .label = correction ? "Délivrée le" : "Date établissement pièce",
                     .kind = FieldKind::StandardDate},
                    true)
         << fromRow({.key = "quittance_num", .label = "Quittance N°", .icon = "🧾", .required = true})
         << fromRow({.key = "quittance_date", .label = "Date quittance", .kind = FieldKind::StandardDate}, true)
         << fromRow({.key = "officier_signataire",
                     .label = correction ? "Officier Signataire" : "Signataire",
                     .kind = FieldKind::Choice,
                     .icon = "✍",
                     .required = true,
                     .officers = true})
         << fromRow({.key = "qualite_signataire",
                     .label = correction ? "En qualité de" : "Qualité",
                     .kind = FieldKind::Choice,
                     .icon = "🏅",
                     .required = true,
                     .items = Certificate::qualites()});
    return list;
}
} // namespace Residence

namespace {
Config residenceConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatResidencePage");
    c.title = QStringLiteral("CERTIFICAT DE RÉSIDENCE");
    c.fields = Residence::fields(false);
    c.lines = {
        section("RÉFÉRENCES DE L'ACTE"),
        fields({"numero_identifiant", "date_delivrance"}),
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

CertificatResidencePage::CertificatResidencePage(QWidget* parent) : CertificateFrame(residenceConfig(), parent) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_saveButton = addButton(QStringLiteral("saveButton"), QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             Theme::primary, [this] { _sauvegarder(); });
    setBusyButton(m_saveButton, QStringLiteral("💾"));
    _initialiserPage();
}

QCoro::Task<void> CertificatResidencePage::_initialiserPage() {
    co_await load();
}

void CertificatResidencePage::refreshActions() {
    if (!m_saveButton) return;
    m_saveButton->setText(isSaved() ? QStringLiteral("ENREGISTRÉ") : QStringLiteral("ENREGISTRER"));
    m_saveButton->setEnabled(!isSaving() && !isSaved());
    const bool previewable = isSaved() || !idActe().isEmpty();
    m_previewButton->setEnabled(previewable);
    m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"),
                             previewable ? Theme::warning : Theme::disabledGrey);
}

QCoro::Task<void> CertificatResidencePage::_sauvegarder() {
    // A "success" without id_acte counts as saved: the server holds the act, a second save would store it twice.
    co_await save(QStringLiteral("save_certificat_residence.php"), CertificateRules::Residence::saveBody(),
                  QStringLiteral("Erreur serveur"));
}

void CertificatResidencePage::_afficherApercuPDF() {
    if (idActe().isEmpty() && !isSaved()) {
        Notices::show(this, QStringLiteral("⚠️ Veuillez enregistrer avant l'aperçu"), Theme::defaultNotice);
        return;
    }
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_residence_pdf.php"),
            CertificateRules::Residence::previewBody(), {});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatResidencePage"),
                        [](const ScreenArgs&) { return new CertificatResidencePage(); });
