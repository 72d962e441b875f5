#include "screens/certificats/certificat_vie_individuel.h"

#include "screens/certificats/certificat_residence.h"
#include "services/api.h"
#include "widgets/notices.h"
#include "widgets/screen_factory.h"

#include <QPointer>

using namespace Certificate;

namespace VieIndividuel {
QList<FieldSpec> fields(bool correction) {
    QList<FieldSpec> list;
    if (correction) list << VieCertificats::field("id_acte", correction);
    list << FieldSpec{.key = "numero_identifiant",
                      .label = correction ? "N° d'Identifiant de l'acte" : "N° d'Identifiant",
                      .icon = "#",
                      .required = true}
         << VieCertificats::field("date_delivrance", correction) << VieCertificats::field("civilite", correction)
         << VieCertificats::field("nom_complet", correction)
         // A plain text: a bare year or a full date.
         << FieldSpec{.key = "date_naissance", .label = "Né(e) le", .icon = "🎂", .hint = "JJ/MM/AAAA", .required = true}
         << VieCertificats::field("lieu_naissance", correction) << VieCertificats::field("profession", correction)
         << FieldSpec{.key = "domicile", .label = "Domicile actuel", .icon = "🏠", .required = true}
         << VieCertificats::field("type_piece", correction) << VieCertificats::field("piece_num", correction)
         << FieldSpec{.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date}
         << VieCertificats::field("officier_signataire", correction)
         << VieCertificats::field("qualite_signataire", correction);
    return list;
}

QList<FormLoad::Reading> readings() {
    // Unlike the residence, the birth date is converted too.
    using FormLoad::date;
    using FormLoad::text;
    return {text("numero_identifiant"), date("date_delivrance"), date("date_naissance"), date("piece_date"),
            text("nom_complet"),        text("lieu_naissance"),  text("profession"),     text("domicile"),
            text("piece_num"),          text("civilite"),        text("type_piece"),     text("officier_signataire"),
            text("qualite_signataire")};
}
} // namespace VieIndividuel

namespace {
Config vieIndividuelConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatVieIndividuelPage");
    c.title = QStringLiteral("CERTIFICAT DE VIE INDIVIDUEL");
    c.loadLogLabel = QStringLiteral("Erreur initialisation : ");
    c.fields = VieIndividuel::fields(false);
    c.lines = {
        section("RÉFÉRENCES DE L'ACTE"),
        fields({"numero_identifiant", "date_delivrance"}),
        divider(),
        section("IDENTITÉ DU TITULAIRE"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"profession"}),
        fields({"domicile"}),
        divider(),
        section("PIÈCE PRODUITE"),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        divider(),
        section("SIGNATURE"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

CertificatVieIndividuelPage::CertificatVieIndividuelPage(QWidget* parent)
    : CertificateFrame(vieIndividuelConfig(), parent) {
    m_previewButton = addButton(QStringLiteral("previewButton"), QStringLiteral("APERÇU"), QStringLiteral("📄"),
                                Theme::warning, [this] { _afficherApercuPDF(); });
    m_saveButton = addButton(QStringLiteral("saveButton"), QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                             Theme::primary, [this] { _sauvegarder(); });
    setBusyButton(m_saveButton, QStringLiteral("💾"));
    _initialiserPage();
}

QCoro::Task<void> CertificatVieIndividuelPage::_initialiserPage() {
    QPointer<CertificatVieIndividuelPage> self(this);
    const bool loaded = co_await load();
    if (!self || !loaded) co_return; // a failed local read skips the prediction
    // The form shows only once the prediction has been answered.
    setLoading(true);
    co_await _fetchNextId();
    if (!self) co_return;
    setLoading(false);
}

QCoro::Task<void> CertificatVieIndividuelPage::_fetchNextId() {
    QPointer<CertificatVieIndividuelPage> self(this);
    const HttpResult r = co_await Api::get(Api::url(QStringLiteral("get_next_acte_id.php")));
    if (!self) co_return;
    m_predictedId = CertificateRules::VieIndividuel::nextId(r).value_or(QString());
}

void CertificatVieIndividuelPage::refreshActions() {
    if (!m_saveButton) return;
    m_saveButton->setText(isSaved() ? QStringLiteral("ENREGISTRÉ") : QStringLiteral("ENREGISTRER"));
    m_saveButton->setEnabled(!isSaving() && !isSaved());
    const bool previewable = isSaved() || !idActe().isEmpty() || !m_predictedId.isEmpty();
    m_previewButton->setEnabled(previewable);
    m_previewButton->setLook(m_previewButton->text(), QStringLiteral("📄"),
                             previewable ? Theme::warning : Theme::disabledGrey);
}

QCoro::Task<void> CertificatVieIndividuelPage::_sauvegarder() {
    // The prediction is never posted as the act's identifier: another workstation may have taken it meanwhile.
    // The first save sends "0" and keeps what the server answers.
    co_await save(QStringLiteral("save_certificat_vie_individuel.php"), CertificateRules::VieIndividuel::saveBody(),
                  QStringLiteral("Erreur serveur"));
}

void CertificatVieIndividuelPage::_afficherApercuPDF() {
    if (idActe().isEmpty() && m_predictedId.isEmpty() && !isSaved()) {
        Notices::show(this, QStringLiteral("⚠️ Veuillez enregistrer avant l'aperçu"), Theme::defaultNotice);
        return;
    }
    CertificateRules::Values extra;
    if (idActe().isEmpty()) extra.insert(QStringLiteral("id_acte"), m_predictedId);
    preview(QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_individuel_pdf.php"),
            CertificateRules::VieIndividuel::previewBody(), CertificateRules::VieIndividuel::previewFallbacks(), extra);
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatVieIndividuelPage"),
                        [](const ScreenArgs&) { return new CertificatVieIndividuelPage(); });
