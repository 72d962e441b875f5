#include "services/birth_documents.h"

#include "services/birth_rules.h"
#include "services/extrait_template.h"
#include "services/form_values.h"
#include "services/pdf_entete.h"

namespace BirthDocuments {

namespace {

QString field(const Fields& fields, const QString& key) {
    for (const auto& [k, v] : fields)
        if (k == key) return v;
    return {};
}

void appendFields(Fields& body, const Fields& from, const QStringList& keys) {
    for (const QString& key : keys)
        body.append({key, field(from, key)});
}

PdfEntete enteteOf(const NewBirthForm& form) {
    return PdfEntete::build(form.mairie, form.signataires, field(form.saveFields, QStringLiteral("officier_nom")));
}

} // namespace

Fields copyBody(const NewBirthForm& form) {
    const PdfEntete entete = enteteOf(form);
    Fields body;
    entete.appendTo(body, PdfEntetes::lieux());
    // Every act field of the save, in its order, but the derived text and the archive flag.
    QStringList actKeys = BirthRules::saveKeys();
    actKeys.removeAll(QStringLiteral("mairie_id"));
    actKeys.removeAll(QStringLiteral("date_naissance_texte"));
    actKeys.removeAll(QStringLiteral("is_archive"));
    appendFields(body, form.saveFields, actKeys);
    entete.appendTo(body, {QStringLiteral("fonction_signataire"), QStringLiteral("mairie_id")});
    // The copy shows the logo unless the settings say otherwise.
    const Row settings = form.extrait.value_or(Row());
    const bool logo = !ExtraitTemplates::hasSetting(settings, QStringLiteral("afficher_logo")) ||
                      ExtraitTemplates::settingIsOne(settings.value(QStringLiteral("afficher_logo")));
    body.append({QStringLiteral("afficher_logo"), FormValues::trueFalse(logo)});
    entete.appendTo(body, {QStringLiteral("logo_base64")});
    return body;
}

Fields extractBody(const NewBirthForm& form, const Row& settings) {
    using ExtraitTemplates::settingIsOne;
    using ExtraitTemplates::settingText;
    const PdfEntete entete = enteteOf(form);
    Fields body;
    entete.appendTo(body, {QStringLiteral("mairie_id")});
    entete.appendTo(body, PdfEntetes::lieux());
    appendFields(body, form.saveFields, {QStringLiteral("type_acte")});
    // The extract carries the act's number without the year.
    const QString identifiant = field(form.saveFields, QStringLiteral("identifiant_acte"));
    body.append({QStringLiteral("identifiant_acte"), identifiant.section(u'/', 0, 0)});
    appendFields(body, form.saveFields,
                 {QStringLiteral("date_acte"), QStringLiteral("nom_prenoms"), QStringLiteral("sexe"),
                  QStringLiteral("jour_naissance"), QStringLiteral("mois_naissance"), QStringLiteral("annee_naissance"),
                  QStringLiteral("heure_naissance"), QStringLiteral("lieu_naissance"),
                  QStringLiteral("pere_nom_prenoms"), QStringLiteral("mere_nom_prenoms"),
                  QStringLiteral("officier_nom"), QStringLiteral("officier_qualite")});
    entete.appendTo(body, {QStringLiteral("fonction_signataire")});
    appendFields(
        body, form.saveFields,
        {QStringLiteral("jugement_num"), QStringLiteral("jugement_date"), QStringLiteral("jugement_tribunal")});
    body.append({QStringLiteral("show_sexe"),
                 FormValues::trueFalse(settingIsOne(settings.value(QStringLiteral("afficher_sexe"))))});
    body.append({QStringLiteral("afficher_logo"),
                 FormValues::trueFalse(settingIsOne(settings.value(QStringLiteral("afficher_logo"))))});
    body.append({QStringLiteral("alignement_timbre"),
                 settingText(settings, QStringLiteral("alignement_timbre"), QStringLiteral("Centré")).trimmed()});
    for (const QString& key : {QStringLiteral("marge_haut"), QStringLiteral("marge_bas"),
                               QStringLiteral("marge_gauche"), QStringLiteral("marge_droite")})
        body.append({key, settingText(settings, key, QStringLiteral("15.0"))});
    return body;
}

} // namespace BirthDocuments
