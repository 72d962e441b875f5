/*
 * Opens a stored celibacy certificate for correction, with preview, update and deletion. One
 * function describes the form and how the stored act is read into it, another describes the three
 * operations, and the constructor passes both to the CertificateCorrection base along with the
 * act's data. The two registrations at the end make the page available by name and link that name
 * to its type code.
 */
#include "screens/certificats/mod_celibat.h"

#include "machinery/screen_factory.h"

using namespace Certificate;

namespace {
// A field appears under the same key in up to three lists: fields defines it, readings fills it
// from the stored act, lines places it on screen. They are joined only by these strings, so a
// misspelt key still compiles. In the designated initializers, members must follow their
// declaration order, which is why recase comes before required.
Config modCelibatConfig() {
    Config c;
    c.objectName = QStringLiteral("ModCelibatPage");
    c.title = QStringLiteral("MODIFIER ACTE : ");
    c.titleField = QStringLiteral("nom_complet");
    c.look = Look::Plain;
    c.maxWidth = 1000;
    c.loadLogLabel = QStringLiteral("Erreur chargement : ");
    c.fields =
        QList<FieldSpec>{
            protectedIdField(),
            referenceField(),
            issueDateField(false),
            civiliteField(),
            holderNameField(),
            {.key = "date_naissance",
             .label = "Né(e) le",
             .icon = "🎂",
             .hint = "JJ/MM/AAAA",
             .required = true,
             .entry = FrenchDates::Entry::DateOrYear},
            {.key = "lieu_naissance", .label = "À (Lieu de naissance)", .icon = "📍", .required = true},
            {.key = "type_piece",
             .label = "Type de pièce d'identité",
             .kind = Kind::Choice,
             .icon = "🪪",
             .items = {"CNIB", "Passeport", "Carte AES", "Permis", "Acte de naissance"},
             .required = true},
            {.key = "piece_num", .label = "N° de la pièce", .icon = "#", .required = true},
            {.key = "piece_date", .label = "Délivrée le", .kind = Kind::Date},
            {.key = "profession", .label = "Profession", .icon = "💼", .required = true},
            {.key = "domicile", .label = "Domicile habituel", .icon = "🏠", .required = true},
            {.key = "nom_pere", .label = "Fils / Fille de (Père)", .icon = "👨", .recase = true},
            {.key = "nom_mere", .label = "Et de (Mère)", .icon = "👩", .recase = true},
            {.key = "temoin1_nom", .label = "Premier Témoin", .icon = "👥", .recase = true, .required = true},
            {.key = "temoin2_nom", .label = "Second Témoin", .icon = "👥", .recase = true, .required = true},
        } +
        signatureFields("Officier Signataire");
    using FormLoad::date;
    using FormLoad::text;
    // The three dates go through date(), the rest through text(). The birth date is among them
    // although its field also accepts a bare year. The id_acte field has a place in the lines
    // below but no reading in this list.
    c.readings = {text("numero_identifiant"), date("date_delivrance"), text("civilite"),    text("nom_complet"),
                  date("date_naissance"),     text("lieu_naissance"),  text("type_piece"),  text("piece_num"),
                  date("piece_date"),         text("profession"),      text("domicile"),    text("nom_pere"),
                  text("nom_mere"),           text("temoin1_nom"),     text("temoin2_nom"), text("officier_signataire"),
                  text("qualite_signataire")};
    c.lines = {
        fields({"id_acte", "numero_identifiant"}),
        fields({"date_delivrance"}),
        divider(),
        section("Identité du bénéficiaire"),
        fields({"civilite"}),
        fields({"nom_complet"}),
        fields({"date_naissance", "lieu_naissance"}),
        fields({"type_piece"}),
        fields({"piece_num", "piece_date"}),
        fields({"profession", "domicile"}),
        fields({"nom_pere", "nom_mere"}),
        section("Témoins"),
        fields({"temoin1_nom"}),
        fields({"temoin2_nom"}),
        divider(),
        section("Signature"),
        fields({"officier_signataire", "qualite_signataire"}),
    };
    return c;
}

// Preview and update each have their own body, so a field added to the form may need adding to
// both. The update waits up to 20000 ms, that is 20 seconds, and closes the page only on success;
// a refusal and a failure share the same dark red.
CorrectionSpec modCelibatSpec() {
    return {.deletion =
                DeletionTexts{.question = QStringLiteral("Voulez-vous vraiment supprimer définitivement l'acte de "),
                              .successNotice = QStringLiteral("✅ Acte supprimé avec succès"),
                              .errorPrefix = QStringLiteral("❌ Erreur suppression : ")},
            .document = {QStringLiteral("Aperçu Modification"), QStringLiteral("apercu_celibat_pdf.php"),
                         CertificateRules::Celibat::previewBody(), CertificateRules::celibatFallbacks()},
            .update = {.script = QStringLiteral("update_celibat.php"),
                       .body = CertificateRules::Celibat::updateBody(),
                       .options = {.timeoutMs = 20000, .http200Only = true},
                       .successNotice = QStringLiteral("Certificat mis à jour avec succès"),
                       .closesOnSuccess = true,
                       .refusalColour = Theme::darkRed,
                       .failureColour = Theme::darkRed},
            .updateGlyph = QStringLiteral("✎")};
}
} // namespace

// Both descriptions come from free functions, so they can be built before the base class exists.
// The act is taken by value and moved on, which avoids a second copy.
ModCelibatPage::ModCelibatPage(QJsonObject acteData, QWidget* parent)
    : CertificateCorrection(modCelibatConfig(), modCelibatSpec(), std::move(acteData), parent) {}

// A QVariant holding no JSON object converts to an empty one, so a missing "acteData" still builds
// the page, only without stored values. The page is created with no parent, which leaves its
// ownership to the code that asked for it.
VELTARO_REGISTER_SCREEN(QStringLiteral("ModCelibatPage"), [](const ScreenArgs& a) {
    return new ModCelibatPage(a.value(QStringLiteral("acteData")).toJsonObject());
});
// The screen name must be spelled exactly as in the registration above, since the string is the
// only link between the type code and the page.
VELTARO_REGISTER_TYPE_CODES(QStringLiteral("ModCelibatPage"), QStringLiteral("CELIBAT"));
