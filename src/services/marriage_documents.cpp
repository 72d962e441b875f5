/*
 * Builds the ordered key and value maps that the copy and the extract of a marriage act post, and
 * the extract's title. Each screen resolves to a Variant, which decides the logo keys, the witness
 * order and the layout block. copyBody joins the letterhead from PdfEntete with the act's values;
 * extractBody starts from that map and merges the template row's layout into it. copyKeys lists
 * the keys of copyBody without building values, so the two must change together.
 */
#include "services/marriage_documents.h"

#include "services/form_values.h"
#include "services/pdf_entete.h"

namespace MarriageDocuments {

namespace {

LayoutEntry text(const char* key, const char* fallback) {
    return {QString::fromUtf8(key), QString::fromUtf8(key), false, QString::fromUtf8(fallback)};
}

// The key sent and the column read may differ: the consultation sends show_sexe from the column
// afficher_sexe.
LayoutEntry onOff(const char* key, const char* settingKey, bool fallback) {
    return {QString::fromUtf8(key), QString::fromUtf8(settingKey), true, FormValues::trueFalse(fallback)};
}

// A switch has three cases: a column the row lacks gives the default, a value settingIsOne accepts
// gives "true", another stored value gives "false". So a new act's extract keeps its logo when the
// template row has no afficher_logo, but loses it when the column holds a value that does not
// count as one.
QString layoutValue(const LayoutEntry& entry, const Row& row) {
    using namespace ExtraitTemplates;
    if (!entry.isSwitch) return settingText(row, entry.settingKey, entry.fallback);
    if (!hasSetting(row, entry.settingKey)) return entry.fallback;
    return FormValues::trueFalse(settingIsOne(row.value(entry.settingKey)));
}

// Shared by copyKeys and copyBody, so that the act's leading keys have one order in both.
const QStringList& actHeadKeys() {
    static const QStringList keys{QStringLiteral("identifiant_acte"), QStringLiteral("num_registre"),
                                  QStringLiteral("date_mariage"), QStringLiteral("heure_mariage"),
                                  QStringLiteral("regime_matrimonial")};
    return keys;
}

} // namespace

const Variant& variant(Screen screen) {
    // The new act and the correction send the same maps; the consultation its own letterhead and layout.
    static const Variant entry = [] {
        Variant v;
        v.extractLayout = {onOff("afficher_logo", "afficher_logo", true),
                           text("marge_haut", "15.0"),
                           text("marge_bas", "15.0"),
                           text("marge_gauche", "15.0"),
                           text("marge_droite", "15.0"),
                           text("taille_titre", "12.0"),
                           text("taille_corps", "10.0")};
        return v;
    }();
    static const Variant consultation = [] {
        Variant v;
        v.logoFromSettings = true;
        v.sendsLogo = true;
        v.witnessSexFirst = true;
        v.titleNamesModel = true;
        v.extractLayout = {onOff("show_sexe", "afficher_sexe", false),
                           text("marge_haut", "20.0"),
                           text("marge_bas", "20.0"),
                           text("marge_gauche", "15.0"),
                           text("marge_droite", "15.0"),
                           text("taille_titre", "16.0"),
                           text("taille_corps", "12.0"),
                           onOff("afficher_timbre", "afficher_timbre", false),
                           text("alignement_timbre", "Droite")};
        return v;
    }();
    return screen == Screen::Consultation ? consultation : entry;
}

QStringList copyKeys(Screen screen) {
    const Variant& v = variant(screen);
    QStringList keys = PdfEntetes::lieux();
    keys << QStringLiteral("mairie_id") << QStringLiteral("afficher_logo");
    if (v.sendsLogo) keys << QStringLiteral("logo_base64");
    keys << QStringLiteral("id_mariage");
    keys += actHeadKeys();
    keys += MarriageRules::spouseKeys();
    keys += MarriageRules::witnessKeys(v.witnessSexFirst);
    keys << QStringLiteral("officier_nom") << QStringLiteral("officier_qualite")
         << QStringLiteral("fonction_signataire") << QStringLiteral("date_delivrance_texte");
    return keys;
}

Fields copyBody(Screen screen, const Source& source, const QDate& today) {
    const Variant& v = variant(screen);
    const QString officier = source.act.value(QStringLiteral("officier_nom"));
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = true;
    PdfEntete entete = PdfEntete::build(source.mairie, source.signataires, officier, fallbacks, today);
    // No officer chosen names no signatory, even one stored without a name.
    if (officier.isEmpty()) entete.fonction_signataire.clear();

    // The logo stays on unless a stored setting turns it off: a screen that ignores settings, an
    // absent settings row and an absent column each leave it true.
    bool logo = true;
    if (v.logoFromSettings && source.settings) {
        const QString key = QStringLiteral("afficher_logo");
        logo = !ExtraitTemplates::hasSetting(*source.settings, key) ||
               ExtraitTemplates::settingIsOne(source.settings->value(key));
    }

    Fields body;
    entete.appendTo(body, PdfEntetes::lieux());
    entete.appendTo(body, {QStringLiteral("mairie_id")});
    body.append({QStringLiteral("afficher_logo"), FormValues::trueFalse(logo)});
    if (v.sendsLogo) entete.appendTo(body, {QStringLiteral("logo_base64")});
    body.append({QStringLiteral("id_mariage"), source.idMariage});
    // These keys follow the sequence of copyKeys, with the witness order taken from the variant; a
    // key added to one list must be added to the other.
    QStringList actKeys = actHeadKeys() + MarriageRules::spouseKeys() + MarriageRules::witnessKeys(v.witnessSexFirst);
    actKeys << QStringLiteral("officier_nom") << QStringLiteral("officier_qualite");
    body += FormValues::ordered(source.act, actKeys);
    entete.appendTo(body, {QStringLiteral("fonction_signataire"), QStringLiteral("date_delivrance_texte")});
    return body;
}

Fields extractBody(Screen screen, const Source& source, const Row& templateRow, const QDate& today) {
    Fields body = copyBody(screen, source, today);
    for (const LayoutEntry& entry : variant(screen).extractLayout) {
        const QString value = layoutValue(entry, templateRow);
        // A key the copy already has is overwritten where it stands, so it is not sent twice. For
        // a new act afficher_logo is there already, so the seven layout entries add six keys and
        // 51 become 57. On the consultation the nine entries are all new and 52 become 61; its
        // afficher_logo keeps the value drawn from source.settings.
        auto it = std::find_if(body.begin(), body.end(), [&](const auto& field) { return field.first == entry.key; });
        if (it != body.end())
            it->second = value;
        else
            body.append({entry.key, value});
    }
    return body;
}

// With format "A4" and model "Standard" the consultation gives "Extrait Mariage A4 - Standard",
// the two other screens "Extrait Mariage A4".
QString extractTitle(Screen screen, const ExtraitTemplate& choice) {
    QString title = QStringLiteral("Extrait Mariage ") + choice.format;
    if (variant(screen).titleNamesModel) title += QStringLiteral(" - ") + choice.modele;
    return title;
}

} // namespace MarriageDocuments
