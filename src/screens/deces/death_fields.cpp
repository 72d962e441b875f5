/*
 * Builds the death register's field list from one table, adapting each entry to the mode asked
 * for. Small local helpers settle what varies: the label, the required flag and whether a date is
 * picked or typed. The officer and the printing date depend on the mode, so they are appended
 * after the common entries. The typing rules are applied last, on the finished list. The same keys
 * serve the pages' layouts, and the declarant binding below relies on their naming pattern.
 */
#include "screens/deces/death_fields.h"

#include "services/birth_rules.h"
#include "services/death_rules.h"

#include <QDate>

using FormKit::FieldSpec;
using FormKit::Kind;
using FormKit::Mode;

namespace {

using FormKit::Specs::choice;
using FormKit::Specs::only;
using FormKit::Specs::text;
using FormKit::Specs::tick;

// A drop-down whose entries are a local reference list.
FieldSpec fromList(FieldSpec s, const char* list) {
    // Only the list's name is stored here; the callers pass no entries of their own to choice().
    s.itemsFrom = QString::fromLatin1(list);
    return s;
}

} // namespace

namespace DeathFields {

// The archive flag matters for a new act only: it empties the identifier's prefill and turns the
// officer into a typed field. In the other two modes it changes nothing.
QList<FieldSpec> fields(Mode mode, bool isArchive) {
    const bool creating = mode == Mode::New;
    const bool correcting = mode == Mode::Correction;
    const bool consulting = mode == Mode::Consultation;
    // The new act's labels, then the stored act's where they differ (marks of required fields dropped when read
    // only).
    const auto label = [mode](const char* onNew, const char* correction = nullptr, const char* consultation = nullptr) {
        // A null variant falls back to the new act's label. With ("Centre *", nullptr, "Centre"),
        // the new act and the correction show "Centre *" and the consultation shows "Centre".
        const char* l = mode == Mode::Correction && correction       ? correction
                        : mode == Mode::Consultation && consultation ? consultation
                                                                     : onNew;
        return QString::fromUtf8(l);
    };
    // The flag is raised for the correction alone. On a new act the same fields carry a star in
    // their label while this flag stays false.
    const auto required = [correcting](FieldSpec s) {
        s.required = correcting;
        return s;
    };
    // The stored act's dates are picked from a calendar on the correction.
    const auto date = [correcting](FieldSpec s) {
        // The typing hint is cleared because a picked date needs no format to follow. The other
        // modes keep the text field as it was declared.
        if (correcting) {
            s.kind = Kind::Date;
            s.hint.clear();
        }
        return s;
    };
    using namespace BirthRules; // the registers share their types, sexes, months and qualities

    // Built ahead of the list because its prefill needs more than one call can express.
    FieldSpec identifiant = required(text("identifiant_acte", label("N° d'Identifiant *", nullptr, "N° d'Identifiant"),
                                          "#", creating ? "ex: 0025/1995" : ""));
    if (creating) {
        // A new act entered in 2024 starts with "0000/2024". An archive entry starts empty, as its
        // year is not the current one by rule.
        identifiant.initial =
            isArchive ? QString() : QStringLiteral("0000/") + QString::number(QDate::currentDate().year());
        // Only the untouched prefill goes away on a tap: a typed identifier is kept.
        identifiant.clearPrefillOnTap = true;
    }

    // Fields wrapped in only() are limited to the modes given: the deceased's birth hour belongs
    // to the new act, and the declarant's ticks, profession and domicile are left out of the
    // consultation. A page must lay out only keys its mode has. Defaults such as "Déclaration",
    // "Masculin" or "Inconnu" have to match an entry of their vocabulary exactly, accents
    // included.
    QList<FieldSpec> out{
        choice("type_acte", label("Type d'acte *", nullptr, "Type d'acte"), "☰", actTypes(),
               QStringLiteral("Déclaration")),
        identifiant,
        date(text("date_acte", label("Du * (Date acte/joug.)", "Date Acte", "Date Acte"), "◷", "JJ/MM/AAAA")),
        text("num_registre", label("N° Registre *", "N° Registre", "N° Registre"), "▤"),
        fromList(choice("centre_etat_civil", label("Centre *", nullptr, "Centre"), "⌂", {}, {}), "centres"),
        required(text("nom_prenoms", label("Nom et Prénoms *", nullptr, "Nom et Prénoms"), "☺", {}, !consulting)),
        choice("sexe", label("Sexe *", nullptr, "Sexe"), "⚥", sexes(), QStringLiteral("Masculin")),
        text("date_naissance_defunt", "Date de naissance", "◷", creating ? "ex: Vers 1950" : ""),
        only(text("heure_naissance_defunt", "Heure naiss.", "◔"), {Mode::New}),
        text("lieu_naissance_defunt", "Lieu naissance", "⚑"),
        text("jour_deces", "Jour", "◷", creating ? "01-31" : ""),
        choice("mois_deces", "Mois", "◷", months(), QStringLiteral("Inconnu")),
        required(text("annee_deces", label("Année *", nullptr, "Année"), "◷", creating ? "2024" : "")),
        text("heure_deces", "Heure décès", "◔", creating ? "HH:MM" : ""),
        required(text("lieu_deces", label("Lieu du décès *", nullptr, "Lieu du décès"), "⚑")),
        text("profession_defunt", "Profession", "⚒"),
        text("domicile_defunt", "Domicile", "⌂"),
        choice("situation_matrimoniale", "Situation Matrimoniale", "⚭", DeathRules::maritalSituations(),
               QStringLiteral("Célibataire")),
        date(text("date_mariage", "Date de mariage", "◷")),
        text("nom_epoux_se", "Conjoint(e)", "☺", {}, !consulting),
        tick("pere_decede", label("Père décédé", "Père décédé (Feu)", "Décédé(e)")),
        text("nom_pere", "Nom du Père", "☺", {}, !consulting),
        text("date_naissance_pere", label("Né le", "Né(e) le", "Né(e) le"), "◷"),
        text("lieu_naissance_pere", "Lieu", "⚑"),
        text("profession_pere", "Profession", "⚒"),
        text("domicile_pere", "Domicile", "⌂"),
        tick("mere_decedee", label("Mère décédée", "Mère décédée (Feue)", "Décédé(e)")),
        text("nom_mere", "Nom de la Mère", "☺", {}, !consulting),
        text("date_naissance_mere", "Née le", "◷"),
        text("lieu_naissance_mere", "Lieu", "⚑"),
        text("profession_mere", "Profession", "⚒"),
        text("domicile_mere", "Domicile", "⌂"),
        only(tick("declarant_pere", "Le Père"), {Mode::New, Mode::Correction}),
        only(tick("declarant_mere", "La Mère"), {Mode::New, Mode::Correction}),
        text("declarant_nom_prenoms", "Nom du déclarant", "☺", {}, !consulting),
        text("declarant_lien_parente", "Lien parenté", "↔"),
        // Typed for the declarant ticks' copy, never loaded nor sent.
        only(text("declarant_profession", "Profession", "⚒"), {Mode::New, Mode::Correction}),
        only(text("declarant_domicile", "Domicile", "⌂"), {Mode::New, Mode::Correction}),
        text("jugement_num", "N° Jugement", "§"),
        date(text("jugement_date", "Date Jugement", "◷", creating ? "JJ/MM/AAAA" : "")),
        text("jugement_tribunal", "Tribunal", "⚖"),
    };
    // The typed officer has its own key, so a page laying out the signature section must pick the
    // key by the same archive test. All other cases choose from the "signataires" list under
    // officier_nom.
    if (creating && isArchive)
        out << text(DeathRules::kOfficierSaisi, "Nom Officier", "✒");
    else
        out << fromList(choice("officier_nom", "Officier", "✒", {}, {}), "signataires");
    // The quality starts without a default, unlike the other vocabularies that preselect an entry.
    out << choice("officier_qualite", "Qualité", "★", qualities(), {});
    // The printing date exists on a new act only; the other two modes have no such key.
    if (creating) {
        FieldSpec dateImp = text("date_impression", "Date Imp.", "🖨");
        dateImp.today = true;
        out << dateImp;
    }
    using Entry = FrenchDates::Entry;
    // Runs once the list is complete, since it works on the entries by key. The table is the same
    // in every mode, so it also names date_impression where that field was not added. A new date,
    // hour, day or year field needs its line here as well as its entry above.
    FormKit::typedAs(out, {{"date_acte", Entry::Date},
                           {"jugement_date", Entry::Date},
                           {"date_impression", Entry::Date},
                           {"date_mariage", Entry::DateOrYear},
                           {"date_naissance_defunt", Entry::DateOrYear},
                           {"date_naissance_pere", Entry::DateOrYear},
                           {"date_naissance_mere", Entry::DateOrYear},
                           {"heure_naissance_defunt", Entry::Hour},
                           {"heure_deces", Entry::Hour},
                           {"jour_deces", Entry::EventDay},
                           {"annee_deces", Entry::EventYear}});
    return out;
}

// Both editing pages call this after their fields have been added to the form. The form itself
// does the copying; this function only tells it which keys feed which.
void bindDeclarantTicks(FormKit::Form& form) {
    // The suffix completes the source keys: "_pere" gives nom_pere, profession_pere and
    // domicile_pere, copied to the declarant's name, profession and domicile. Renaming a parent
    // field in the table without keeping this pattern breaks the copy.
    auto parent = [](const char* tick, const char* link, const QString& suffix) {
        return FormKit::Form::DeclarantSource{
            QString::fromUtf8(tick),
            QString::fromUtf8(link),
            {{QStringLiteral("nom") + suffix, QStringLiteral("declarant_nom_prenoms")},
             {QStringLiteral("profession") + suffix, QStringLiteral("declarant_profession")},
             {QStringLiteral("domicile") + suffix, QStringLiteral("declarant_domicile")}}};
    };
    // The last argument is the field that receives the link, "Père" or "Mère" according to the
    // tick.
    form.bindDeclarantTicks(parent("declarant_pere", "Père", QStringLiteral("_pere")),
                            parent("declarant_mere", "Mère", QStringLiteral("_mere")), "declarant_lien_parente");
}

} // namespace DeathFields
