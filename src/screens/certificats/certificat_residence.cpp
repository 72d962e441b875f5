/*
 * Builds the residence certificate form, and a set of field descriptions that the individual life
 * certificate uses too. Both forms ask field() for a shared key and get the wording of a creation
 * or of a correction; fields specific to residence are written in place. fields() says what is
 * held, lines() where it stands and readings() how a stored row fills it, all three joined by key.
 * The constructor passes the creation variants to CertificateEntry, then starts the page.
 */
#include "screens/certificats/certificat_residence.h"

#include "machinery/screen_factory.h"

using namespace Certificate;

namespace VieCertificats {
// Built on the first call and kept for the life of the program, so the returned reference stays
// valid.
const QStringList& typesPiece() {
    static const QStringList items{QStringLiteral("Acte de naissance"), QStringLiteral("CNIB"),
                                   QStringLiteral("Passeport"), QStringLiteral("Permis"), QStringLiteral("Carte AES")};
    return items;
}

// Looks the key up in a chain of tests, and the last return catches whatever matched none. A key
// without a branch therefore comes back as the issue date field, whose own key is date_delivrance:
// a new shared field needs its test before that return.
FieldSpec field(const QString& key, bool correction) {
    if (key == u"id_acte") return protectedIdField();
    if (key == u"civilite") return civiliteField();
    if (key == u"nom_complet") return holderNameField();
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
    // The officers' names are absent from the description: the frame fills them at load from the
    // signataires table.
    if (key == u"officier_signataire")
        return officerChoice(correction ? "Officier Signataire" : "Signataire", QStringLiteral("✍"));
    if (key == u"qualite_signataire")
        return qualityChoice(correction ? "En qualité de" : "Qualité", QStringLiteral("🏅"));
    // date_delivrance
    return issueDateField(!correction);
}
} // namespace VieCertificats

namespace Residence {
// The creation has 16 fields; the correction has 17, the protected id_acte coming first. Declaring
// id_acte here also keeps the frame from adding its hidden one. The issue date asks for today's
// date on a creation alone, as field() passes the negated flag, so that a correction shows the
// stored date.
QList<FieldSpec> fields(bool correction) {
    QList<FieldSpec> list;
    if (correction) list << VieCertificats::field("id_acte", correction);
    list << referenceField() << VieCertificats::field("date_delivrance", correction)
         << VieCertificats::field("civilite", correction) << VieCertificats::field("nom_complet", correction)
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

QList<Line> lines(bool correction) {
    using Certificate::fields; // not the form's field list of the same name
    QList<Line> l = referenceLines(correction ? "RÉFÉRENCES" : "RÉFÉRENCES DE L'ACTE", correction);
    // A two-key line becomes a row whose fields stand side by side or stacked according to the
    // width available; a single key takes the whole line.
    l << divider() << section("IDENTITÉ ET DOMICILE") << fields({"civilite"}) << fields({"nom_complet"})
      << fields({"date_naissance", "lieu_naissance"}) << fields({"profession"}) << fields({"domicile"})
      << fields({"date_residence"}) << divider() << section("PIÈCE D'IDENTITÉ ET QUITTANCE") << fields({"type_piece"})
      << fields({"piece_num", "piece_date"}) << fields({"quittance_num", "quittance_date"}) << divider()
      << section("SIGNATURE") << fields({"officier_signataire", "qualite_signataire"});
    return l;
}

// Covers the 16 fields of the creation; the frame puts id_acte in front itself. A field added to
// fields() without a reading here would stay unfilled in the correction.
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
// Leaving titleField unset is what makes the frame treat the screen as a creation.
Config residenceConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatResidencePage");
    c.title = QStringLiteral("CERTIFICAT DE RÉSIDENCE");
    c.fields = Residence::fields(false);
    c.lines = Residence::lines(false);
    return c;
}
} // namespace

CertificatResidencePage::CertificatResidencePage(QWidget* parent)
    : CertificateEntry(residenceConfig(),
                       // A "success" without id_acte counts as saved: the server holds the act, a second save
                       // would store it twice.
                       {.saveScript = QStringLiteral("save_certificat_residence.php"),
                        .saveBody = CertificateRules::Residence::saveBody(),
                        .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_residence_pdf.php"),
                                     CertificateRules::Residence::previewBody()},
                        .previewFrom = PreviewFrom::Identified,
                        .previewValidates = false,
                        .asksToSave = true,
                        .previewOffColour = Theme::disabledGrey},
                       parent) {
    _initialiserPage();
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatResidencePage"),
                        [](const ScreenArgs&) { return new CertificatResidencePage(); });
