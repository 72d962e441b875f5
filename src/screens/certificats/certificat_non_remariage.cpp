#include "screens/certificats/certificat_non_remariage.h"

#include "screens/certificats/certificat_celibat.h"
#include "widgets/screen_factory.h"

using namespace Certificate;

namespace NonRemariageForm {

QList<FieldSpec> fieldSpecs() {
    return {
        {.key = "numero_identifiant", .label = "N° d'Identifiant de l'acte", .icon = "#", .required = true},
        {.key = "date_delivrance", .label = "Date d'établissement", .kind = Kind::Date, .today = true},
        {.key = "civilite",
         .label = "Civilité",
         .kind = Kind::Choice,
         .icon = "👤",
         .items = Celibat::civilites(),
         .required = true},
        {.key = "nom_complet", .label = "Nom et Prénoms", .icon = "👤", .recase = true, .required = true},
        {.key = "date_naissance", .label = "Né(e) le", .icon = "🎂", .required = true, .calendar = true},
        {.key = "lieu_naissance", .label = "À (Lieu)", .icon = "📍", .required = true},
        {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
        {.key = "domicile", .label = "Domicile actuel", .icon = "🏠", .required = true},
        {.key = "conjoint_nom", .label = "Nom du conjoint décédé", .icon = "👤", .recase = true, .required = true},
        {.key = "date_deces", .label = "Date du décès", .icon = "📅", .calendar = true},
        // Optional here and on the correction alike.
        {.key = "lieu_deces", .label = "À (Lieu du décès)", .icon = "📍"},
        {.key = "temoin1_nom", .label = "Témoin 1 (Nom)", .icon = "👥", .recase = true, .required = true},
        {.key = "temoin1_piece_num", .label = "N° Pièce T1"},
        {.key = "temoin1_piece_date", .label = "Délivrée le (T1)", .kind = Kind::Date},
        {.key = "temoin2_nom", .label = "Témoin 2 (Nom)", .icon = "👥", .recase = true, .required = true},
        {.key = "temoin2_piece_num", .label = "N° Pièce T2"},
        {.key = "temoin2_piece_date", .label = "Délivrée le (T2)", .kind = Kind::Date},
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
}

QList<Line> lines(bool correction) {
    QList<Line> l;
    if (correction) {
        l << section("RÉFÉRENCES") << fields({"id_acte", "numero_identifiant"}) << fields({"date_delivrance"})
          << divider();
    } else {
        l << section("RÉFÉRENCES DE L'ACTE") << fields({"numero_identifiant", "date_delivrance"});
    }
    l << section("IDENTITÉ DU TITULAIRE") << fields({"civilite"}) << fields({"nom_complet"})
      << fields({"date_naissance", "lieu_naissance"}) << fields({"profession", "domicile"});
    if (correction) l << divider();
    l << section(correction ? "PRÉCÉDENT CONJOINT" : "PRÉCÉDENT CONJOINT (DÉCÉDÉ)") << fields({"conjoint_nom"})
      << fields({"date_deces", "lieu_deces"});
    if (correction) l << divider();
    l << section("TÉMOINS") << fields({"temoin1_nom", "temoin1_piece_num"}) << fields({"temoin1_piece_date"})
      << fields({"temoin2_nom", "temoin2_piece_num"}) << fields({"temoin2_piece_date"});
    if (correction) l << divider();
    l << section("SIGNATURE") << fields({"officier_signataire", "qualite_signataire"});
    return l;
}

} // namespace NonRemariageForm

namespace {
Config nonRemariageConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatNonRemariagePage");
    c.title = QStringLiteral("NON-REMARIAGE");
    c.loadLogLabel = QStringLiteral("Erreur Initialisation: ");
    c.fields = NonRemariageForm::fieldSpecs();
    c.lines = NonRemariageForm::lines(false);
    return c;
}
} // namespace

CertificatNonRemariagePage::CertificatNonRemariagePage(QWidget* parent)
    : CertificateFrame(nonRemariageConfig(), parent) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_saveButton = addButton(QStringLiteral("saveButton"), QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             Theme::primary, [this] { _sauvegarder(); });
    setBusyButton(m_saveButton, QStringLiteral("💾"));
    _initialiserPage();
}

QCoro::Task<void> CertificatNonRemariagePage::_initialiserPage() {
    co_await load();
}

void CertificatNonRemariagePage::refreshActions() {
    if (!m_saveButton) return;
    m_saveButton->setText(idActe().isEmpty() ? QStringLiteral("ENREGISTRER") : QStringLiteral("MODIFIER"));
    m_saveButton->setEnabled(!isSaving() && !isSaved());
    // Grey and inert until the certificate is saved.
    m_previewButton->setEnabled(isSaved());
    m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"), isSaved() ? Theme::warning : Qt::gray);
}

QCoro::Task<void> CertificatNonRemariagePage::_sauvegarder() {
    co_await save(QStringLiteral("save_non_remariage.php"), CertificateRules::NonRemariage::saveBody(),
                  QStringLiteral("Erreur SQL"));
}

void CertificatNonRemariagePage::_afficherApercuPDF() {
    if (!isSaved() || !validate()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_remariage_pdf.php"),
            CertificateRules::NonRemariage::previewBody(), CertificateRules::NonRemariage::fallbacks());
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatNonRemariagePage"),
                        [](const ScreenArgs&) { return new CertificatNonRemariagePage(); });
