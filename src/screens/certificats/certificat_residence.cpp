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

FieldSpec field(const QString& key, bool correction) {
    if (key == u"id_acte") return {.key = key, .label = "ID Système (Protégé)", .icon = "🔒", .readOnly = true};
    if (key == u"civilite")
        return {
            .key = key, .label = "Civilité", .kind = Kind::Choice, .icon = "👤", .items = civilites(), .required = true};
    if (key == u"nom_complet")
        return {.key = key, .label = "Nom et Prénoms", .icon = "👤", .recase = true, .required = true};
    if (key == u"lieu_naissance")
        return {.key = key,
                .label = correction ? "À (Lieu de naissance)" : "Lieu de naissance",
                .icon = "📍",
                .required = true};
    if (key == u"profession") return {.key = key, .label = "Profession", .icon = "💼", .required = true};
    if (key == u"type_piece")
        return {.key = key,
                .label = "Type de pièce",
                .kind = Kind::Choice,
                .icon = "🪪",
                .items = typesPiece(),
                .required = true};
    if (key == u"piece_num")
        return {.key = key, .label = correction ? "N° de la pièce" : "N° de pièce", .icon = "#", .required = true};
    if (key == u"officier_signataire")
        return {.key = key,
                .label = correction ? "Officier Signataire" : "Signataire",
                .kind = Kind::Choice,
                .icon = "✍",
                .required = true,
                .itemsFrom = "signataires"};
    if (key == u"qualite_signataire")
        return {.key = key,
                .label = correction ? "En qualité de" : "Qualité",
                .kind = Kind::Choice,
                .icon = "🏅",
                .items = Certificate::qualites(),
                .required = true};
    // date_delivrance
    return {.key = key, .label = "Date d'établissement", .kind = Kind::Date, .today = !correction};
}
} // namespace VieCertificats

namespace Residence {
QList<FieldSpec> fields(bool correction) {
    QList<FieldSpec> list;
    if (correction) list << VieCertificats::field("id_acte", correction);
    list << FieldSpec{.key = "numero_identifiant", .label = "N° d'Identifiant de l'acte", .icon = "#", .required = true}
         << VieCertificats::field("date_delivrance", correction) << VieCertificats::field("civilite", correction)
         << VieCertificats::field("nom_complet", correction)
         << FieldSpec{.key = "date_naissance",
                      .label = correction ? "Né(e) le" : "Né(e) le (ex: 1985)",
                      .icon = "🎂",
                      .required = true,
                      .calendar = true}
         << VieCertificats::field("lieu_naissance", correction) << VieCertificats::field("profession", correction)
         << FieldSpec{.key = "domicile", .label = "Résidant actuellement à", .icon = "🏠", .required = true}
         << FieldSpec{.key = "date_residence", .label = "Résidant depuis", .icon = "📅", .calendar = true}
         << VieCertificats::field("type_piece", correction) << VieCertificats::field("piece_num", correction)
         << FieldSpec{.key = "piece_date",
                      .label = correction ? "Délivrée le" : "Date établissement pièce",
                      .kind = Kind::Date}
         << FieldSpec{.key = "quittance_num", .label = "Quittance N°", .icon = "🧾", .required = true}
         << FieldSpec{.key = "quittance_date", .label = "Date quittance", .kind = Kind::Date}
         << VieCertificats::field("officier_signataire", correction)
         << VieCertificats::field("qualite_signataire", correction);
    return list;
}

QList<FormLoad::Reading> readings() {
    // The birth date and the residence date are shown as stored; the other dates are converted.
    using FormLoad::date;
    using FormLoad::text;
    return {
        text("numero_identifiant"), date("date_delivrance"), date("piece_date"),          date("quittance_date"),
        text("nom_complet"),        text("lieu_naissance"),  text("profession"),          text("domicile"),
        text("date_naissance"),     text("date_residence"),  text("piece_num"),           text("quittance_num"),
        text("civilite"),           text("type_piece"),      text("officier_signataire"), text("qualite_signataire")};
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
