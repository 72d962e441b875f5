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

namespace BirthDocuments {

namespace {

using namespace Body;

Table jugement() {
    return typedKeys(
        {QStringLiteral("jugement_num"), QStringLiteral("jugement_date"), QStringLiteral("jugement_tribunal")});
}

Table officer() {
    return typedKeys({QStringLiteral("officier_nom"), QStringLiteral("officier_qualite")});
}

const Table& extractLayout() {
    static const Table table{settingOn(QStringLiteral("show_sexe"), QStringLiteral("afficher_sexe")),
                             setting(QStringLiteral("marge_haut"), QStringLiteral("20.0")),
                             setting(QStringLiteral("marge_bas"), QStringLiteral("20.0")),
                             setting(QStringLiteral("marge_gauche"), QStringLiteral("15.0")),
                             setting(QStringLiteral("marge_droite"), QStringLiteral("15.0")),
                             setting(QStringLiteral("taille_titre"), QStringLiteral("16.0")),
                             setting(QStringLiteral("taille_corps"), QStringLiteral("12.0")),
                             settingOnUnlessOff(QStringLiteral("afficher_logo")),
                             settingOn(QStringLiteral("afficher_timbre")),
                             setting(QStringLiteral("alignement_timbre"), QStringLiteral("Droite"))};
    return table;
}

Table actHead() {
    return typedKeys({QStringLiteral("type_acte"), QStringLiteral("identifiant_acte"), QStringLiteral("date_acte"),
                      QStringLiteral("num_registre"), QStringLiteral("centre_etat_civil"),
                      QStringLiteral("nom_prenoms"), QStringLiteral("sexe"), QStringLiteral("jour_naissance"),
                      QStringLiteral("mois_naissance"), QStringLiteral("annee_naissance"),
                      QStringLiteral("heure_naissance"), QStringLiteral("lieu_naissance")});
}

// The parents (each followed by the deceased tick in the given form), the declarant, the judgment, the officer.
Table actBody(Source tickForm) {
    auto parent = [tickForm](const QString& p, const QString& tickKey) {
        return typedKeys({p + "_nom_prenoms", p + "_date_naissance", p + "_lieu_naissance", p + "_profession",
                          p + "_domicile"}) +
               Table{tick(tickKey, tickForm)};
    };
    return parent(QStringLiteral("pere"), QStringLiteral("pere_decede")) +
           parent(QStringLiteral("mere"), QStringLiteral("mere_decedee")) +
           typedKeys({QStringLiteral("declarant_nom_prenoms"), QStringLiteral("declarant_lien_parente"),
                      QStringLiteral("declarant_profession"), QStringLiteral("declarant_domicile")}) +
           jugement() + officer();
}

// The extract's part of the act: the identifier without its year, no register number, no centre.
Table extractAct() {
    return Table{typed(QStringLiteral("type_acte")), beforeSlash(QStringLiteral("identifiant_acte"))} +
           typedKeys({QStringLiteral("date_acte"), QStringLiteral("nom_prenoms"), QStringLiteral("sexe"),
                      QStringLiteral("jour_naissance"), QStringLiteral("mois_naissance"),
                      QStringLiteral("annee_naissance"), QStringLiteral("heure_naissance"),
                      QStringLiteral("lieu_naissance"), QStringLiteral("pere_nom_prenoms"),
                      QStringLiteral("mere_nom_prenoms")}) +
           officer() + Table{entete(QStringLiteral("fonction_signataire"))} + jugement();
}

PdfEntete enteteOf(const StoredAct& act, bool mairieIdFromRow, const QDate& today) {
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = mairieIdFromRow;
    return PdfEntete::build(act.mairie, act.signataires, act.values.value(QStringLiteral("officier_nom")), fallbacks,
                            today);
}

const Table kIdSql{typed(QStringLiteral("id_naissance_sql"), QStringLiteral("id_sql"))};

} // namespace

Fields correctionCopyBody(const StoredAct& act, const QDate& today) {
    static const Table table = entetes(PdfEntetes::lieux()) + actHead() + actBody(Source::TickTrueFalse) +
                               entetes({QStringLiteral("fonction_signataire"), QStringLiteral("date_delivrance_texte"),
                                        QStringLiteral("mairie_id")}) +
                               kIdSql + Table{settingOnUnlessOff(QStringLiteral("afficher_logo"))} +
                               Table{entete(QStringLiteral("logo_base64"))};
    return build(table, {act.values, enteteOf(act, false, today), act.extrait.value_or(Row())});
}

Fields correctionExtractBody(const StoredAct& act, const Row& templateRow, const QDate& today) {
    static const Table table = entetes(PdfEntetes::lieux()) + extractAct() +
                               Table{entete(QStringLiteral("mairie_id"))} + kIdSql + extractLayout() +
                               Table{entete(QStringLiteral("date_delivrance_texte"))};
    return build(table, {act.values, enteteOf(act, false, today), templateRow});
}

Fields consultationCopyBody(const StoredAct& act, const QDate& today) {
    static const Table table = entetes(PdfEntetes::lieux() + QStringList{QStringLiteral("mairie_id")}) + kIdSql +
                               Table{settingOnUnlessOff(QStringLiteral("afficher_logo"))} + actHead() +
                               actBody(Source::TickOuiNon) +
                               entetes({QStringLiteral("fonction_signataire"), QStringLiteral("date_delivrance_texte"),
                                        QStringLiteral("logo_base64")}) +
                               typedKeys(BirthRules::mentionKeys());
    return build(table, {act.values, enteteOf(act, true, today), act.extrait.value_or(Row())});
}

Fields consultationExtractBody(const StoredAct& act, const Row& templateRow, const QDate& today) {
    static const Table table =
        entetes(PdfEntetes::lieux() + QStringList{QStringLiteral("mairie_id")}) + kIdSql + extractAct() +
        extractLayout() +
        Table{entete(QStringLiteral("date_delivrance_texte")), typed(QStringLiteral("autres_mentions"))};
    return build(table, {act.values, enteteOf(act, true, today), templateRow});
}

} // namespace BirthDocuments
