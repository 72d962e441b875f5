/*
 * Describes the birth-act form as data for FormKit: which fields exist, how they are laid out, and
 * how a parent can stand as the declarant. fields() builds the specs and adjusts them by mode,
 * while lines() arranges the same fields into rows by naming their keys. The string keys are the
 * only tie between the two and the declarant binding, so renaming one means changing it in the
 * label table, the lists, both layouts and the binding. Both functions take the mode and the
 * archive flag and must be given the same pair, since the officer's field depends on them.
 */
#include "screens/naissance/birth_form.h"

#include "services/birth_rules.h"
#include "widgets/theme.h"

#include <QDate>

using FormKit::FieldSpec;
using FormKit::Kind;
using FormKit::Mode;

namespace BirthForm {

namespace {

using FormKit::Specs::choice;
using FormKit::Specs::text;
using FormKit::Specs::tick;

// Text field for a person's name, marked for recasing. It serves the child, the parents, the
// declarant and the typed officer, so a change here reaches all of them.
FieldSpec name(const QString& key, const QString& label) {
    FieldSpec s = text(key, label, QStringLiteral("☺"));
    s.recase = true;
    return s;
}

// Labels of the correction (c) and the consultation (v) where they differ from the new-act screen's.
struct Labels {
    // Compared as Latin-1 with the field's key, so keys stay plain ASCII. A key that matches no
    // field is passed over silently.
    const char* key;
    // A null label means the new-act label stands in that mode. Labels carry accents and are read
    // as UTF-8.
    const char* correction;
    const char* consultation;
};
// For example, "sexe" stays "Sexe *" in the correction but reads "Sexe" in the consultation.
// "pere_profession" is plain "Profession" on the new-act screen and "Profession Père" in the other
// two modes, whereas the declarant's profession has no row here and reads "Profession" everywhere.
const Labels kLabels[] = {
    {"type_acte", nullptr, "Type d'acte"},
    {"identifiant_acte", nullptr, "N° d'Identifiant"},
    {"centre_etat_civil", nullptr, "Centre"},
    {"nom_prenoms", nullptr, "Nom et Prénoms"},
    {"sexe", nullptr, "Sexe"},
    {"annee_naissance", nullptr, "Année"},
    {"heure_naissance", "Heure de Naissance", "Heure de Naissance"},
    {"lieu_naissance", nullptr, "Lieu de naissance"},
    {"pere_date_naissance", "Date / Âge du Père", "Date / Âge du Père"},
    {"pere_lieu_naissance", "Lieu Naissance Père", "Lieu Naissance Père"},
    {"pere_profession", "Profession Père", "Profession Père"},
    {"pere_domicile", "Domicile Père", "Domicile Père"},
    {"mere_date_naissance", "Date / Âge de la Mère", "Date / Âge de la Mère"},
    {"mere_lieu_naissance", "Lieu Naissance Mère", "Lieu Naissance Mère"},
    {"mere_profession", "Profession Mère", "Profession Mère"},
    {"mere_domicile", "Domicile Mère", "Domicile Mère"},
    {"pere_decede", nullptr, "Décédé(e)"},
    {"mere_decedee", nullptr, "Décédé(e)"},
};
// The correction's required fields and date fields.
const QStringList kRequiredInCorrection{"identifiant_acte", "nom_prenoms", "jour_naissance", "annee_naissance",
                                        "lieu_naissance"};
// In the correction these two become Kind::Date; in the other modes they keep the kind that text()
// gave them.
const QStringList kDatesInCorrection{"date_acte", "jugement_date"};

} // namespace

// Returns every field of the act whatever the mode; a field that belongs to some modes only says
// so in its modes list. Local specs are prepared first and then copied into the list.
QList<FieldSpec> fields(Mode mode, bool isArchive) {
    const QList<Mode> newOnly{Mode::New};
    FieldSpec identifiant = text("identifiant_acte", "N° d'Identifiant *", "#", "ex: 0025/1995");
    // A new act that is not an archive starts from a number ending in the current year, such as
    // "0000/2025" during 2025. The year comes from the local clock each time the specs are built.
    if (mode == Mode::New && !isArchive)
        identifiant.initial = QStringLiteral("0000/") + QString::number(QDate::currentDate().year());
    // Set for archive entry too, although that one is given no starting number here.
    identifiant.clearPrefillOnTap = mode == Mode::New;
    FieldSpec dateImp = text("date_impression", "Date Imp.", "🖨");
    dateImp.today = true;
    dateImp.modes = newOnly;
    FieldSpec declarantPere = tick("declarant_pere", "Le Père");
    FieldSpec declarantMere = tick("declarant_mere", "La Mère");
    // The consultation is left out, which matches lines(), where the tick row of the second layout
    // is kept for the correction alone. Change both together.
    declarantPere.modes = declarantMere.modes = {Mode::New, Mode::Correction};
    FieldSpec officier = choice("officier_nom", "Officier", "✒", {});
    // The choice is declared with no options of its own; itemsFrom names the list that supplies
    // them. The centre below works the same way.
    officier.itemsFrom = QStringLiteral("signataires");
    FieldSpec officierSaisi = name(BirthRules::kOfficierSaisi, "Nom Officier");
    // Replaces the icon set by name(), so the typed officer and the chosen one look alike.
    officierSaisi.icon = QStringLiteral("✒");
    // Archive entry types the officer; every other screen picks a signatory.
    const FieldSpec& officerField = mode == Mode::New && isArchive ? officierSaisi : officier;
    FieldSpec centre = choice("centre_etat_civil", "Centre *", "⌂", {});
    centre.itemsFrom = QStringLiteral("centres");

    // The list copies the specs prepared above, so a later change to one of those locals would not
    // reach the form. Only one of the two officer fields goes in.
    QList<FieldSpec> out{
        choice("type_acte", "Type d'acte *", "☰", BirthRules::actTypes(), "Déclaration"),
        identifiant,
        text("date_acte", "Date Acte", "◷", "JJ/MM/AAAA"),
        text("num_registre", "N° Registre", "▤"),
        centre,
        name("nom_prenoms", "Nom et Prénoms *"),
        choice("sexe", "Sexe *", "⚥", BirthRules::sexes(), "Masculin"),
        text("jour_naissance", "Jour", "◷", "01-31"),
        choice("mois_naissance", "Mois", "◷", BirthRules::months(), "Inconnu"),
        text("annee_naissance", "Année *", "◷", "1990"),
        text("heure_naissance", "Heure", "◔", "HH:MM"),
        text("lieu_naissance", "Lieu de naissance *", "⚑"),
        tick("pere_decede", "Père décédé (Feu)"),
        name("pere_nom_prenoms", "Nom et Prénoms du Père"),
        text("pere_date_naissance", "Né le", "◷"),
        text("pere_lieu_naissance", "À (Lieu)", "⚑"),
        text("pere_profession", "Profession", "⚒"),
        text("pere_domicile", "Domicile", "⌂"),
        tick("mere_decedee", "Mère décédée (Feue)"),
        name("mere_nom_prenoms", "Nom et Prénoms de la Mère"),
        text("mere_date_naissance", "Née le", "◷"),
        text("mere_lieu_naissance", "À (Lieu)", "⚑"),
        text("mere_profession", "Profession", "⚒"),
        text("mere_domicile", "Domicile", "⌂"),
        declarantPere,
        declarantMere,
        name("declarant_nom_prenoms", "Nom du déclarant"),
        text("declarant_lien_parente", "Lien parenté", "↔"),
        text("declarant_profession", "Profession", "⚒"),
        text("declarant_domicile", "Domicile", "⌂"),
        text("jugement_num", "N° Jugement", "§"),
        text("jugement_date", "Date Jugement", "◷", "JJ/MM/AAAA"),
        text("jugement_tribunal", "Tribunal", "⚖"),
        officerField,
        choice("officier_qualite", "Qualité", "★", BirthRules::qualities()),
        dateImp,
    };
    // By reference, so that the labels, required flag and kind are written into the list itself
    // and not into copies.
    for (FieldSpec& s : out) {
        for (const Labels& l : kLabels) {
            if (s.key != QLatin1String(l.key)) continue;
            if (l.correction) s.labels.insert(Mode::Correction, QString::fromUtf8(l.correction));
            if (l.consultation) s.labels.insert(Mode::Consultation, QString::fromUtf8(l.consultation));
        }
        if (mode == Mode::Correction) {
            // Assigned to every field, so in the correction this list alone decides what is
            // required, overriding any earlier value. The asterisk in a label is only text and
            // plays no part here.
            s.required = kRequiredInCorrection.contains(s.key);
            if (kDatesInCorrection.contains(s.key)) s.kind = Kind::Date;
        }
    }
    using Entry = FrenchDates::Entry;
    // Sets how dates, hours and years are typed, in every mode. The parents' dates use DateOrYear,
    // so a year alone is an accepted form for them, unlike the act's and the judgment's dates.
    FormKit::typedAs(out, {{"date_acte", Entry::Date},
                           {"jugement_date", Entry::Date},
                           {"date_impression", Entry::Date},
                           {"pere_date_naissance", Entry::DateOrYear},
                           {"mere_date_naissance", Entry::DateOrYear},
                           {"heure_naissance", Entry::Hour},
                           {"jour_naissance", Entry::EventDay},
                           {"annee_naissance", Entry::EventYear}});
    return out;
}

// Gives the rows from top to bottom: one layout for a new act, another shared by the correction
// and the consultation.
QList<FormKit::Line> lines(Mode mode, bool isArchive) {
    using namespace FormKit;
    // Must name the same officer field that fields() put in the list. Only the new-act layout
    // reads it; the other one always uses "officier_nom", as fields() does outside New.
    const QString officer = isArchive ? BirthRules::kOfficierSaisi : QStringLiteral("officier_nom");
    if (mode == Mode::New)
        return {
            // The row builder is written FormKit::fields because a bare fields would find
            // BirthForm::fields, which hides the one brought in by the using directive.
            section("1. RÉFÉRENCES DE L'ACTE"),
            FormKit::fields({"type_acte", "identifiant_acte"}),
            FormKit::fields({"date_acte", "num_registre", "centre_etat_civil"}),
            section("2. L'ENFANT"),
            FormKit::fields({"nom_prenoms", "sexe"}),
            caption(QStringLiteral("DATE DE NAISSANCE (STATISTIQUES)"), Theme::error),
            FormKit::fields({"jour_naissance", "mois_naissance", "annee_naissance"}),
            FormKit::fields({"heure_naissance", "lieu_naissance"}),
            section("3. LES PARENTS"),
            parentHeader("LE PÈRE", "pere_decede"),
            FormKit::fields({"pere_nom_prenoms"}),
            FormKit::fields({"pere_date_naissance", "pere_lieu_naissance"}),
            FormKit::fields({"pere_profession", "pere_domicile"}),
            divider(),
            parentHeader("LA MÈRE", "mere_decedee"),
            FormKit::fields({"mere_nom_prenoms"}),
            FormKit::fields({"mere_date_naissance", "mere_lieu_naissance"}),
            FormKit::fields({"mere_profession", "mere_domicile"}),
            section("4. DÉCLARANT", "declarant"),
            tickLine("Cocher si : ", {"declarant_pere", "declarant_mere"}),
            FormKit::fields({"declarant_nom_prenoms"}),
            FormKit::fields({"declarant_lien_parente", "declarant_profession"}),
            FormKit::fields({"declarant_domicile"}),
            section("4. JUGEMENT", "jugement"),
            FormKit::fields({"jugement_num", "jugement_date"}),
            FormKit::fields({"jugement_tribunal"}),
            section("5. SIGNATURE ET IMPRESSION"),
            FormKit::fields({officer, "officier_qualite", "date_impression"}),
        };
    // Shared by the correction and the consultation. It has no "date_impression" row, as that
    // field exists for new acts only, and it puts the judgment before the declarant. The tick row
    // is limited to the correction, the only one of the two modes that has those fields.
    return {
        section("1. RÉFÉRENCES DE L'ACTE"),
        FormKit::fields({"type_acte", "identifiant_acte"}),
        FormKit::fields({"date_acte", "num_registre", "centre_etat_civil"}),
        section("2. L'ENFANT"),
        FormKit::fields({"nom_prenoms"}),
        FormKit::fields({"sexe", "heure_naissance"}),
        FormKit::fields({"jour_naissance", "mois_naissance", "annee_naissance"}),
        FormKit::fields({"lieu_naissance"}),
        section("3. LES PARENTS"),
        parentHeader("LE PÈRE", "pere_decede"),
        FormKit::fields({"pere_nom_prenoms"}),
        FormKit::fields({"pere_date_naissance", "pere_lieu_naissance"}),
        FormKit::fields({"pere_profession", "pere_domicile"}),
        divider(),
        parentHeader("LA MÈRE", "mere_decedee"),
        FormKit::fields({"mere_nom_prenoms"}),
        FormKit::fields({"mere_date_naissance", "mere_lieu_naissance"}),
        FormKit::fields({"mere_profession", "mere_domicile"}),
        section("4. JUGEMENT", "jugement"),
        FormKit::fields({"jugement_num", "jugement_date"}),
        FormKit::fields({"jugement_tribunal"}),
        section("5. DÉCLARANT"),
        tickLine("Cocher si : ", {"declarant_pere", "declarant_mere"}).in({Mode::Correction}),
        FormKit::fields({"declarant_nom_prenoms"}),
        FormKit::fields({"declarant_lien_parente", "declarant_profession"}),
        FormKit::fields({"declarant_domicile"}),
        section("6. SIGNATURE"),
        FormKit::fields({"officier_nom", "officier_qualite"}),
    };
}

// Ties each parent's tick to the declarant's fields. The form must hold the keys named here, as
// built by fields().
void bindDeclarantTicks(FormKit::Form& form) {
    // Builds one parent's source from a key prefix: "pere" pairs "pere_nom_prenoms" with
    // "declarant_nom_prenoms", and likewise the profession and the domicile. This relies on both
    // parents' keys having the same endings. Birth date and place are not paired, as the declarant
    // has no such fields.
    auto parent = [](const QString& tick, const QString& link, const QString& prefix) {
        return FormKit::Form::DeclarantSource{tick,
                                              link,
                                              {{prefix + "_nom_prenoms", "declarant_nom_prenoms"},
                                               {prefix + "_profession", "declarant_profession"},
                                               {prefix + "_domicile", "declarant_domicile"}}};
    };
    // "Père" and "Mère" are the relationship texts that go with "declarant_lien_parente", the
    // field named last.
    form.bindDeclarantTicks(parent("declarant_pere", "Père", "pere"), parent("declarant_mere", "Mère", "mere"),
                            "declarant_lien_parente");
}

} // namespace BirthForm
