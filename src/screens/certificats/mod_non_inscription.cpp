#include "screens/certificats/mod_non_inscription.h"

#include "screens/certificats/certificat_non_inscription.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;
using CertificateRules::NonInscription::Mode;
namespace Rules = CertificateRules::NonInscription;

namespace {

const Mode& modeOfRow(const QJsonObject& acte) {
    return Rules::modeOfTypeActe(CertificateRules::member(acte, QStringLiteral("type_acte")));
}

Config modNonInscriptionConfig(const Mode& mode) {
    Config c;
    c.objectName = QStringLiteral("ModNonInscriptionPage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = QList<FieldSpec>{{.key = "id_acte", .label = "ID Système (Protégé)", .icon = "🔒", .readOnly = true}} +
               NonInscriptionForm::fieldSpecs();
    relabel(c.fields, {{Rules::kDateField, mode.dateLabel},
                       {Rules::kPlaceField, mode.placeLabel},
                       {"nom_pere", "Nom du Père"},
                       {"temoin1_nom", "Premier Témoin"},
                       {"temoin2_nom", "Second Témoin"},
                       {"officier_signataire", "Officier Signataire"}});
    for (FieldSpec& f : c.fields) {
        if (f.key == QLatin1String("date_delivrance")) f.today = false;
        if (f.key == Rules::kDateField) f.hint = QStringLiteral("JJ/MM/AAAA");
    }
    c.lines = NonInscriptionForm::lines(true);
    using FormLoad::date;
    using FormLoad::text;
    using FormLoad::tick;
    c.readings = {text("numero_identifiant"),
                  date("date_delivrance"),
                  text("nom_complet"),
                  date(Rules::kDateField, mode.dateKey),
                  text(Rules::kPlaceField, mode.placeKey),
                  text("nom_pere"),
                  text("domicile_pere"),
                  text("nom_mere"),
                  text("domicile_mere"),
                  text("temoin1_nom"),
                  text("temoin2_nom"),
                  text("sexe"),
                  text("officier_signataire"),
                  text("qualite_signataire"),
                  tick("pere_decede"),
                  tick("mere_decedee")};
    return c;
}

} // namespace

ModNonInscriptionPage::ModNonInscriptionPage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modNonInscriptionConfig(modeOfRow(acteData)), parent), m_acteData(std::move(acteData)),
      m_mode(modeOfRow(m_acteData)) {
    m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                               Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("💾"),
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, QStringLiteral("💾"));
    _chargerEtRemplir();
}

QCoro::Task<void> ModNonInscriptionPage::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void ModNonInscriptionPage::refreshActions() {
    if (!m_updateButton) return;
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    m_deleteButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded());
}

QCoro::Task<void> ModNonInscriptionPage::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    QPointer<ModNonInscriptionPage> self(this);
    const Fields body = CertificateRules::buildBody(Rules::updateBody(m_mode), {values(), {}});
    const auto outcome = co_await send(QStringLiteral("update_non_inscription.php"), body, SendOptions{});
    if (!self || !outcome) co_return;
    if (outcome->ok()) {
        Notices::success(this, QStringLiteral("Mis à jour réussie"));
        co_return;
    }
    if (outcome->kind == CertificateRules::Outcome::Kind::Failed) qDebug().noquote() << outcome->error;
    Notices::error(this, outcome->error);
}

void ModNonInscriptionPage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_inscription_pdf.php"),
            Rules::correctionPreviewBody(m_mode), Rules::fallbacks());
}

QCoro::Task<void> ModNonInscriptionPage::_supprimerActe() {
    if (!isLoaded()) co_return;
    co_await deleteActe({.question = QStringLiteral("Voulez-vous supprimer définitivement l'acte de "),
                         .successNotice = QStringLiteral("✅ Acte supprimé"),
                         .errorPrefix = QStringLiteral("Erreur : ")});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModNonInscriptionPage"), [](const ScreenArgs& args) {
    return new ModNonInscriptionPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModNonInscriptionPage"), QStringLiteral("NON_INSCRIPTION"),
                            QStringLiteral("NON_INS_NAISSANCE"), QStringLiteral("NON_INS_DECES"));
