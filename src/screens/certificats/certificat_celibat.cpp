/*
 * Describes the certificate of celibacy as data and leaves the behaviour to the shared certificate
 * base class. celibatConfig() declares the fields with their input rules, then places them on
 * screen by key; the constructor adds the save script, the request bodies and the preview
 * document. The page itself holds no state and no request code.
 */
#include "screens/certificats/certificat_celibat.h"

#include "machinery/screen_factory.h"

using namespace Certificate;

namespace {
// Fields and layout meet through their key strings alone, which the compiler does not check: a key
// renamed in one list has to be renamed in the other, and in the request bodies that use it.
Config celibatConfig() {
    Config c;
    c.objectName = QStringLiteral("CertificatCelibatPage");
    c.title = QStringLiteral("CERTIFICAT DE CÉLIBAT");
    c.loadLogLabel = QStringLiteral("Erreur Initialisation: ");
    // The parents' names and the issue date of the identity document are not marked required, so
    // the form accepts them empty; the document's type and number are required. The birth date
    // takes a full date such as 25/12/1998 or a bare year such as 1998.
    c.fields =
        QList<FieldSpec>{
            referenceField(),
            issueDateField(true),
            civiliteField(),
            holderNameField(),
            {.key = "date_naissance",
             .label = "Né(e) le",
             .icon = "🎂",
             .hint = "25/12/1998",
             .required = true,
             .entry = FrenchDates::Entry::DateOrYear},
            {.key = "lieu_naissance", .label = "À (Lieu)", .icon = "📍", .required = true},
            {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
            {.key = "domicile", .label = "Domicile", .icon = "🏠", .required = true},
            {.key = "nom_pere", .label = "Nom du Père", .icon = "👨", .recase = true},
            {.key = "nom_mere", .label = "Nom de la Mère", .icon = "👩", .recase = true},
            {.key = "type_piece",
             .label = "Type de pièce",
             .kind = Kind::Choice,
             .icon = "🪪",
             .items = {"CNIB", "Passeport", "Carte AES", "Permis de conduire", "Acte de naissance"},
             .required = true},
            {.key = "piece_num", .label = "N° de pièce", .icon = "#", .required = true},
            {.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date},
            {.key = "temoin1_nom", .label = "Premier Témoin", .icon = "👥", .recase = true, .required = true},
            {.key = "temoin2_nom", .label = "Second Témoin", .icon = "👥", .recase = true, .required = true},
        } +
        signatureFields("Signataire");
    // The order here is the order on screen. Keys given in one call share a row, as "type_piece"
    // stands alone while "piece_num" and "piece_date" sit side by side.
    c.lines = {
        section("RÉFÉRENCES DE L'ACTE"),
        fields({"numero_identifiant"}),
        fields({"date_delivrance"}),
        section("IDENTITÉ DU TITULAIRE"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"profession", "domicile"}),
        section("FILIATION"),
        fields({"nom_pere", "nom_mere"}),
        section("PIÈCE PRODUITE"),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        section("TÉMOINS"),
        fields({"temoin1_nom", "temoin2_nom"}),
        section("SIGNATURE"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}
} // namespace

CertificatCelibatPage::CertificatCelibatPage(QWidget* parent)
    : CertificateEntry(celibatConfig(),
                       {.saveScript = QStringLiteral("save_certificat_celibat.php"),
                        .saveBody = CertificateRules::Celibat::saveBody(),
                        .refusalFallback = QStringLiteral("Erreur inconnue"),
                        .document = {QStringLiteral("Aperçu PDF"), QStringLiteral("apercu_celibat_pdf.php"),
                                     CertificateRules::Celibat::previewBody(), CertificateRules::celibatFallbacks()}},
                       parent) {
    // Runs once the base holds the whole configuration, since the initialisation works on the form
    // it describes.
    _initialiserPage();
}

VELTARO_REGISTER_SCREEN(QStringLiteral("CertificatCelibatPage"),
                        [](const ScreenArgs&) { return new CertificatCelibatPage(); });
