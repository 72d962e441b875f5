/*
 * Builds the ordered request bodies for a birth act's full copy and extract, from a new act or a
 * stored one. Each public function keeps a static table, concatenated from smaller ones; the order
 * of concatenation is the order of the keys, so moving a block changes the request. Body::build
 * then fills the table from three sources: the act's values, the letterhead made by PdfEntete, and
 * a settings row. New acts first have their save fields turned into values, while stored acts
 * arrive with theirs ready.
 */
#include "services/birth_documents.h"

#include "services/birth_rules.h"
#include "services/extrait_template.h"
#include "services/form_values.h"
#include "services/pdf_entete.h"
#include "services/register_rules.h"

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

// Shared by the two stored-act extracts only. extractBody states its own layout, with other
// margins (15.0 and 15.0 against 20.0 and 15.0) and "Centré" instead of "Droite" for the stamp, so
// a change here does not reach the new act screen.
const Table& extractLayout() {
    static const Table table =
        Table{settingOn(QStringLiteral("show_sexe"), QStringLiteral("afficher_sexe"))} +
        margins(QStringLiteral("20.0"), QStringLiteral("15.0")) +
        Table{setting(QStringLiteral("taille_titre"), QStringLiteral("16.0")),
              setting(QStringLiteral("taille_corps"), QStringLiteral("12.0")),
              settingOnUnlessOff(QStringLiteral("afficher_logo")), settingOn(QStringLiteral("afficher_timbre")),
              setting(QStringLiteral("alignement_timbre"), QStringLiteral("Droite"))};
    return table;
}

Table actHead() {
    return typedKeys(RegisterRules::actHeadKeys() +
                     QStringList{QStringLiteral("jour_naissance"), QStringLiteral("mois_naissance"),
                                 QStringLiteral("annee_naissance"), QStringLiteral("heure_naissance"),
                                 QStringLiteral("lieu_naissance")});
}

// The parents (each followed by the deceased tick in the given form), the declarant, the judgment, the officer.
Table actBody(Source tickForm) {
    // The five text keys follow one pattern, so "pere" gives pere_nom_prenoms, pere_date_naissance
    // and so on. The tick's key is passed separately because its ending changes with the parent:
    // pere_decede but mere_decedee.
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

// Correction passes false for mairieIdFromRow and consultation passes true; the rest of the
// letterhead is built alike for both. The officer's name comes from the act's values, so the
// letterhead follows the officer shown on the form.
PdfEntete enteteOf(const StoredAct& act, bool mairieIdFromRow, const QDate& today) {
    PdfEnteteFallbacks fallbacks;
    fallbacks.mairieIdFromRow = mairieIdFromRow;
    return PdfEntete::build(act.mairie, act.signataires, act.values.value(QStringLiteral("officier_nom")), fallbacks,
                            today);
}

// Gives the save fields the keyed form that Body::build and the officer lookup need. Their order
// is lost here without harm, since the tables set the order of the body.
FormValues::Values newActValues(const NewBirthForm& form) {
    FormValues::Values v;
    for (const auto& [k, value] : form.saveFields)
        v.insert(k, value);
    return v;
}

PdfEntete newActEntete(const NewBirthForm& form) {
    // Unlike enteteOf, passes neither fallbacks nor a date, so the defaults of PdfEntete::build
    // apply to a new act.
    return PdfEntete::build(form.mairie, form.signataires, newActValues(form).value(QStringLiteral("officier_nom")));
}

// The request calls the id id_naissance_sql while the form holds it under id_sql. The
// function-level tables copy this constant on their first use, so no body may be built from
// another unit's static initialiser.
const Table kIdSql{typed(QStringLiteral("id_naissance_sql"), QStringLiteral("id_sql"))};

} // namespace

Fields correctionCopyBody(const StoredAct& act, const QDate& today) {
    static const Table table = entetes(PdfEntetes::lieux()) + actHead() + actBody(Source::TickTrueFalse) +
                               entetes({QStringLiteral("fonction_signataire"), QStringLiteral("date_delivrance_texte"),
                                        QStringLiteral("mairie_id")}) +
                               kIdSql + Table{settingOnUnlessOff(QStringLiteral("afficher_logo"))} +
                               Table{entete(QStringLiteral("logo_base64"))};
    // The letterhead is rebuilt on each call while the table is built once, so nothing specific to
    // an act may go into the table. An absent settings row becomes an empty one.
    return build(table, {act.values, enteteOf(act, false, today), act.extrait.value_or(Row())});
}

// The settings come from templateRow; the screen's own act.extrait is not read, so the chosen
// template alone decides the layout.
Fields correctionExtractBody(const StoredAct& act, const Row& templateRow, const QDate& today) {
    static const Table table = entetes(PdfEntetes::lieux()) + extractAct() +
                               Table{entete(QStringLiteral("mairie_id"))} + kIdSql + extractLayout() +
                               Table{entete(QStringLiteral("date_delivrance_texte"))};
    return build(table, {act.values, enteteOf(act, false, today), templateRow});
}

Fields consultationCopyBody(const StoredAct& act, const QDate& today) {
    // Same act blocks as the correction's copy, but mairie_id and the id come before the act and
    // the mentions are added at the end. The two tables cannot be merged without changing the
    // order of one request.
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

Fields copyBody(const NewBirthForm& form) {
    // Every act field of the save in its order, without the derived date text and the archive flag.
    static const Table table =
        entetes(PdfEntetes::lieux()) + actHead() + actBody(Source::TickTrueFalse) +
        entetes({QStringLiteral("fonction_signataire"), QStringLiteral("mairie_id")}) +
        Table{settingOnUnlessOff(QStringLiteral("afficher_logo")), entete(QStringLiteral("logo_base64"))};
    return build(table, {newActValues(form), newActEntete(form), form.extrait.value_or(Row())});
}

Fields extractBody(const NewBirthForm& form, const Row& settings) {
    // No id is sent, since the form holds an act that is still being entered. The stamp switch,
    // the two text sizes and the delivery date of the stored extracts are also left out.
    static const Table table = Table{entete(QStringLiteral("mairie_id"))} + entetes(PdfEntetes::lieux()) +
                               extractAct() +
                               Table{settingOn(QStringLiteral("show_sexe"), QStringLiteral("afficher_sexe")),
                                     settingOn(QStringLiteral("afficher_logo")),
                                     settingTrimmed(QStringLiteral("alignement_timbre"), QStringLiteral("Centré"))} +
                               margins(QStringLiteral("15.0"), QStringLiteral("15.0"));
    return build(table, {newActValues(form), newActEntete(form), settings});
}

} // namespace BirthDocuments
