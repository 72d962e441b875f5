/*
 * Describes the non-remarriage certificate as data and leaves the work to CertificateEntry. The
 * field list and the line list are tied by their keys: a line places the field of the same key.
 * The constructor hands both over in a Config, with the save script, the preview script and their
 * body tables, then starts the page. The correction flag changes headings, dividers and the
 * reference lines, while the fields stay the same.
 */
#include "screens/certificats/certificat_non_remariage.h"

#include "machinery/screen_factory.h"

using namespace Certificate;

namespace NonRemariageForm {

// The signature pair is appended by list concatenation, so it comes after the witnesses in the
// form's field order. A new field needs its key in lines() as well, since the frame lays out what
// the lines name.
QList<FieldSpec> fieldSpecs() {
    return QList<FieldSpec>{
               referenceField(),
               issueDateField(true),
               civiliteField(),
               holderNameField(),
               {.key = "date_naissance", .label = "Né(e) le", .icon = "🎂", .required = true, .calendar = true},
               {.key = "lieu_naissance", .label = "À (Lieu)", .icon = "📍", .required = true},
               {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
               {.key = "domicile", .label = "Domicile actuel", .icon = "🏠", .required = true},
               {.key = "conjoint_nom",
                .label = "Nom du conjoint décédé",
                .icon = "👤",
                .recase = true,
                .required = true},
               {.key = "date_deces", .label = "Date du décès", .icon = "📅", .calendar = true},
               // Optional here and on the correction alike.
               {.key = "lieu_deces", .label = "À (Lieu du décès)", .icon = "📍"},
               {.key = "temoin1_nom", .label = "Témoin 1 (Nom)", .icon = "👥", .recase = true, .required = true},
               {.key = "temoin1_piece_num", .label = "N° Pièce T1"},
               {.key = "temoin1_piece_date", .label = "Délivrée le (T1)", .kind = Kind::Date},
               {.key = "temoin2_nom", .label = "Témoin 2 (Nom)", .icon = "👥", .recase = true, .required = true},
               {.key = "temoin2_piece_num", .label = "N° Pièce T2"},
               {.key = "temoin2_piece_date", .label = "Délivrée le (T2)", .kind = Kind::Date},
           } +
           signatureFields("Signataire");
}

// The creation gets five titled sections in a row; the correction gets the same five parted by
// four dividers, and its first section also shows the protected act identifier.
QList<Line> lines(bool correction) {
    QList<Line> l = referenceLines(correction ? "RÉFÉRENCES" : "RÉFÉRENCES DE L'ACTE", correction);
    if (correction) l << divider();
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

// The preview fallbacks travel inside the document and reach the PDF heading built by the frame.
CertificatNonRemariagePage::CertificatNonRemariagePage(QWidget* parent)
    : CertificateEntry(
          nonRemariageConfig(),
          {.saveScript = QStringLiteral("save_non_remariage.php"),
           .saveBody = CertificateRules::NonRemariage::saveBody(),
           .refusalFallback = QStringLiteral("Erreur SQL"),
           .modifyOnceIdentified = true,
           .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_non_remariage_pdf.php"),
                        CertificateRules::NonRemariage::previewBody(), CertificateRules::NonRemariage::fallbacks()},
           // Grey and inert until the certificate is saved.
           .previewFrom = PreviewFrom::Saved,
           .previewOffColour = QColor(Qt::gray)},
          parent) {
    // Runs from the constructor body, once the frame and its fields exist for the load to fill.
    _initialiserPage();
}

// The screen is made without a parent, so its owner is whoever asked the factory for it.
VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatNonRemariagePage"),
                        [](const ScreenArgs&) { return new CertificatNonRemariagePage(); });
