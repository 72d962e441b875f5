#include "screens/certificats/mod_non_remariage.h"

#include "screens/certificats/certificat_non_remariage.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;

namespace {
Config modNonRemariageConfig() {
    Config c;
    c.objectName = QStringLiteral("ModNonRemariagePage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = QList<FieldSpec>{{.key = "id_acte", .label = "ID Système (Protégé)", .icon = "🔒", .readOnly = true}} +
               NonRemariageForm::fieldSpecs();
    relabel(c.fields, {{"lieu_naissance", "À (Lieu de naissance)"},
                       {"lieu_deces", "Lieu du décès"},
                       {"officier_signataire", "Officier Signataire"}});
    for (FieldSpec& f : c.fields)
        if (f.key == QLatin1String("date_delivrance")) f.today = false;
    c.lines = NonRemariageForm::lines(true);
    using FormLoad::date;
    using FormLoad::text;
    // The birth and death dates show as stored; the row names the deceased spouse conjoint_decede.
    c.readings = {text("numero_identifiant"), text("nom_complet"),       text("domicile"),
                  text("profession"),         text("lieu_naissance"),    text("conjoint_nom", "conjoint_decede"),
                  text("lieu_deces"),         text("temoin1_nom"),       text("temoin1_piece_num"),
                  text("temoin2_nom"),        text("temoin2_piece_num"), text("date_naissance"),
                  text("date_deces"),         date("date_delivrance"),   date("temoin1_piece_date"),
                  date("temoin2_piece_date"), text("civilite"),          text("officier_signataire"),
                  text("qualite_signataire")};
    return c;
}
} // namespace

ModNonRemariagePage::ModNonRemariagePage(QJsonObject acteData, QWidget* parent)
    : CertificateFrame(modNonRemariageConfig(), parent), m_acteData(std::move(acteData)) {
    m_deleteButton = addButton(QStringLiteral("deleteButton"), QStringLiteral("SUPPRIMER"), QStringLiteral("🗑"),
                               Theme::error, [this] { _supprimerActe(); });
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_updateButton = addButton(QStringLiteral("updateButton"), QStringLiteral("MODIFIER"), QStringLiteral("✎"),
                               Theme::primary, [this] { _sauvegarderModification(); });
    setBusyButton(m_updateButton, QStringLiteral("✎"));
    _chargerEtRemplir();
}

QCoro::Task<void> ModNonRemariagePage::_chargerEtRemplir() {
    co_await load(m_acteData);
}

void ModNonRemariagePage::refreshActions() {
    if (!m_updateButton) return;
    m_updateButton->setEnabled(isLoaded() && !isSaving());
    m_deleteButton->setEnabled(isLoaded() && !isSaving());
    m_previewButton->setEnabled(isLoaded());
}

QCoro::Task<void> ModNonRemariagePage::_sauvegarderModification() {
    if (isSaving() || !isLoaded() || !validate()) co_return;
    QPointer<ModNonRemariagePage> self(this);
    const Fields body = CertificateRules::buildBody(CertificateRules::NonRemariage::updateBody(), {values(), {}});
    const auto outcome = co_await send(QStringLiteral("update_non_remariage.php"), body, SendOptions{});
    if (!self || !outcome) co_return;
    if (outcome->ok()) {
        // The screen stays open: the agent may preview or correct again.
        Notices::success(this, QStringLiteral("Mis à jour réussie"));
    } else if (outcome->kind == CertificateRules::Outcome::Kind::Refused) {
        Notices::error(this, outcome->error);
    } else {
        Notices::show(this, QStringLiteral("❌ Erreur : ") + outcome->error, Theme::darkRed);
    }
}

void ModNonRemariagePage::_afficherApercuPDF() {
    if (!isLoaded()) return;
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_remariage_pdf.php"),
            CertificateRules::NonRemariage::correctionPreviewBody(),
            CertificateRules::NonRemariage::correctionFallbacks());
}

QCoro::Task<void> ModNonRemariagePage::_supprimerActe() {
    if (!isLoaded()) co_return;
    co_await deleteActe(
        {.question = QStringLiteral("Voulez-vous supprimer l'acte de "), .errorPrefix = QStringLiteral("Erreur : ")});
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModNonRemariagePage"), [](const ScreenArgs& args) {
    return new ModNonRemariagePage(args.value(QStringLiteral("acteData")).toJsonObject());
});
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModNonRemariagePage"), QStringLiteral("NON_REMARIAGE"));
