/*
 * Builds the individual life certificate, borrowing the shared field descriptions of the residence
 * form. Before showing itself the page reads the local data, then asks the server for the next act
 * identifier and keeps it in m_predictedId. That value opens the preview before a save and fills
 * id_acte in the previewed document; it stays out of the form, so a save does not send it. Once
 * the act has its own identifier, that one is used instead.
 */
#include "screens/certificats/certificat_vie_individuel.h"

#include "machinery/screen_factory.h"
#include "screens/certificats/certificat_residence.h"

using namespace Certificate;

namespace VieIndividuel {
// The creation has 13 fields and the correction 14, with id_acte in front. The birth date is
// entered here as text that accepts a year alone, such as 1985, or a full date, whereas the
// residence form uses a calendar field.
QList<FieldSpec> fields(bool correction) {
    QList<FieldSpec> list;
    if (correction) list << VieCertificats::field("id_acte", correction);
    list << referenceField(correction ? "N° d'Identifiant de l'acte" : "N° d'Identifiant")
         << VieCertificats::field("date_delivrance", correction) << VieCertificats::field("civilite", correction)
         << VieCertificats::field("nom_complet", correction)
         // A plain text: a bare year or a full date.
         << FieldSpec{.key = "date_naissance",
                      .label = "Né(e) le",
                      .icon = "🎂",
                      .hint = "JJ/MM/AAAA",
                      .required = true,
                      .entry = FrenchDates::Entry::DateOrYear}
         << VieCertificats::field("lieu_naissance", correction) << VieCertificats::field("profession", correction)
         << FieldSpec{.key = "domicile", .label = "Domicile actuel", .icon = "🏠", .required = true}
         << VieCertificats::field("type_piece", correction) << VieCertificats::field("piece_num", correction)
         << FieldSpec{.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date}
         << VieCertificats::field("officier_signataire", correction)
         << VieCertificats::field("qualite_signataire", correction);
    return list;
}

QList<Line> lines(bool correction) {
    using Certificate::fields; // not the form's field list of the same name
    QList<Line> l = referenceLines(correction ? "RÉFÉRENCES SYSTÈME" : "RÉFÉRENCES DE L'ACTE", correction);
    l << divider() << section("IDENTITÉ DU TITULAIRE") << fields({"civilite"}) << fields({"nom_complet"})
      << fields({"date_naissance", "lieu_naissance"}) << fields({"profession"}) << fields({"domicile"}) << divider()
      << section(correction ? "PIÈCE D'IDENTITÉ" : "PIÈCE PRODUITE") << fields({"type_piece"})
      << fields({"piece_num", "piece_date"}) << divider() << section("SIGNATURE")
      << fields({"officier_signataire", "qualite_signataire"});
    return l;
}

// One reading for each of the 13 creation fields; id_acte is read by the frame itself.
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
    c.lines = VieIndividuel::lines(false);
    return c;
}
} // namespace

CertificatVieIndividuelPage::CertificatVieIndividuelPage(QWidget* parent)
    : CertificateEntry(vieIndividuelConfig(),
                       // The prediction is never posted as the act's identifier: another workstation may have taken
                       // it meanwhile. The first save sends "0" and keeps what the server answers.
                       {.saveScript = QStringLiteral("save_certificat_vie_individuel.php"),
                        .saveBody = CertificateRules::VieIndividuel::saveBody(),
                        .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_vie_individuel_pdf.php"),
                                     CertificateRules::VieIndividuel::previewBody(),
                                     CertificateRules::VieIndividuel::previewFallbacks()},
                        .previewFrom = PreviewFrom::Identified,
                        .previewValidates = false,
                        .asksToSave = true,
                        .previewOffColour = Theme::disabledGrey},
                       parent) {
    // Inside this constructor the virtual call reaches the override below, since the base parts
    // are already built. The task is not awaited: it carries on from the event loop after the
    // constructor returns.
    _initialiserPage();
}

// Replaces the base's start-up: local data first, the prediction second. After each wait the
// coroutine stops if the result is empty, before touching the screen again.
QCoro::Task<void> CertificatVieIndividuelPage::_initialiserPage() {
    const std::optional<bool> loaded = co_await alive(load());
    if (!loaded || !*loaded) co_return; // a failed local read skips the prediction
    // The form shows only once the prediction has been answered.
    setLoading(true);
    const auto fetched = co_await alive(_fetchNextId());
    if (!fetched) co_return;
    setLoading(false);
}

// Turns an answer without an identifier into an empty text, which leaves previewable() to the
// base's rule. When send() gives nothing back, the earlier value stands.
QCoro::Task<void> CertificatVieIndividuelPage::_fetchNextId() {
    Send::Request<QString> request;
    request.script = QStringLiteral("get_next_acte_id.php");
    request.read = [](const HttpResult& answer) {
        return CertificateRules::VieIndividuel::nextId(answer).value_or(QString());
    };
    const std::optional<QString> next = co_await send(request);
    if (next) m_predictedId = *next;
}

// The predicted identifier lets the certificate be previewed before it is saved.
bool CertificatVieIndividuelPage::previewable() const {
    return CertificateEntry::previewable() || !m_predictedId.isEmpty();
}

// The frame inserts extras last, over the form's values, so the prediction takes the place of the
// empty id_acte. With no id and a prediction of 57, the document gets 57; once the save has stored
// 58, the map is empty and 58 goes out.
CertificateRules::Values CertificatVieIndividuelPage::previewExtra() const {
    CertificateRules::Values extra;
    if (idActe().isEmpty()) extra.insert(QStringLiteral("id_acte"), m_predictedId);
    return extra;
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatVieIndividuelPage"),
                        [](const ScreenArgs&) { return new CertificatVieIndividuelPage(); });
