/*
 * Sets up the correction of a non-registration certificate whose wording and keys depend on a
 * mode. modeOfRow() finds the mode from the row's type_acte, and the same mode then shapes the
 * labels, the readings, the update body and the preview body, so these agree with each other. The
 * page hands all this to CertificateCorrection and adds one check of its own: beforeUpdate()
 * searches the registers again when a name has changed.
 */
#include "screens/certificats/mod_non_inscription.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_non_inscription.h"

using namespace Certificate;
using CertificateRules::NonInscription::Mode;
namespace Rules = CertificateRules::NonInscription;

namespace {

// The reference is passed on from modeOfTypeActe(); the page copies the mode into m_mode, so its
// later searches do not need the row.
const Mode& modeOfRow(const QJsonObject& acte) {
    return Rules::modeOfTypeActe(CertificateRules::member(acte, QStringLiteral("type_acte")));
}

Config modNonInscriptionConfig(const Mode& mode) {
    Config c;
    c.objectName = QStringLiteral("ModNonInscriptionPage");
    c.title = QStringLiteral("MODIFIER : ");
    c.titleField = QStringLiteral("nom_complet");
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields = QList<FieldSpec>{protectedIdField()} + NonInscriptionForm::fieldSpecs();
    // The date and place fields have one key on the form whatever the mode; only their labels
    // change here. The other labels are the same for both.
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
    // Where a reading has two names, the first is the form's field and the second the row's
    // member. The date and place thus fill the same two fields from whichever members the mode
    // names.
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

CorrectionSpec modNonInscriptionSpec(const Mode& mode) {
    return {.deletion = DeletionTexts{.question = QStringLiteral("Voulez-vous supprimer définitivement l'acte de "),
                                      .successNotice = QStringLiteral("✅ Acte supprimé"),
                                      .errorPrefix = QStringLiteral("❌ Erreur : ")},
            .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_inscription_pdf.php"),
                         Rules::correctionPreviewBody(mode), Rules::fallbacks()},
            .update = {.script = QStringLiteral("update_non_inscription.php"),
                       .body = Rules::updateBody(mode),
                       .successNotice = QStringLiteral("Mis à jour réussie"),
                       .logsFailure = true}};
}

} // namespace

// The row is copied to the base, not moved: modeOfRow() reads it again for m_mode after the base
// is built, and a moved-from row could have lost its type_acte.
ModNonInscriptionPage::ModNonInscriptionPage(QJsonObject acteData, QWidget* parent)
    : CertificateCorrection(modNonInscriptionConfig(modeOfRow(acteData)), modNonInscriptionSpec(modeOfRow(acteData)),
                            acteData, parent),
      m_mode(modeOfRow(acteData)) {}

QCoro::Task<bool> ModNonInscriptionPage::beforeUpdate(CertificateRules::Values sent) {
    // The mode is the row's and cannot change here; the names can.
    bool changed = false;
    // The values about to be sent are compared with those the server holds. A change to
    // domicile_pere alone leaves changed false and goes without a search; a new nom_mere is enough
    // to ask for one.
    for (const char* key : {"nom_complet", "nom_pere", "nom_mere"})
        changed = changed || sent.value(QLatin1String(key)) != heldValue(QLatin1String(key));
    if (!changed) co_return true;
    const RegistrySearch search = NonInscriptionForm::radar(m_mode);
    // The search's answer becomes the answer of beforeUpdate().
    co_return co_await searchBeforeSave(search, sent);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("ModNonInscriptionPage"), [](const ScreenArgs& args) {
    return new ModNonInscriptionPage(args.value(QStringLiteral("acteData")).toJsonObject());
});
// Three type codes lead to this one page; the row's type_acte then decides the mode.
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModNonInscriptionPage"), QStringLiteral("NON_INSCRIPTION"),
                            QStringLiteral("NON_INS_NAISSANCE"), QStringLiteral("NON_INS_DECES"));
