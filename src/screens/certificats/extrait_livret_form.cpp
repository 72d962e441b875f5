/*
 * Describes the booklet form as data, once for two screens. The Screen argument selects the
 * differences: a few labels, the preset of the issue date, the validator text of the cards and a
 * stricter check on the civilité. Small builders make the single fields, and card() turns five of
 * them into a row list. Fields, lines and row lists refer to one another by key or name strings
 * alone, so a renamed one has to change everywhere it is used.
 */
#include "screens/certificats/extrait_livret_form.h"

#include "services/certificate_rules.h"

using namespace Certificate;

namespace LivretForm {

namespace {
const QString kDateHint = QStringLiteral("JJ/MM/AAAA ou AAAA");

// Serves both as the choices offered and as the values the correction's validator accepts, so the
// two cannot drift apart.
const QStringList& headCivilites() {
    static const QStringList items{QStringLiteral("Monsieur"), QStringLiteral("Madame")};
    return items;
}

// The star in the label decides whether the field is required: "N° Livret *" is, "Profession" is
// not. The flag is set when the spec is built, so a label replaced later through relabel() does
// not come back through this test.
FieldSpec text(const QString& key, const QString& label, bool recase = false) {
    return FieldSpec{.key = key, .label = label, .recase = recase, .required = label.contains(u'*')};
}
// A full date or a bare year, typed freely.
FieldSpec flexibleDate(const QString& key, const QString& label) {
    // Built through text(), so the star rule holds for dates too: "Né le (ou Année) *" is
    // required, "Fait le (ou Année)" is optional.
    FieldSpec f = text(key, label);
    f.hint = kDateHint;
    f.endIcon = QStringLiteral("📅");
    f.entry = FrenchDates::Entry::DateOrYear;
    return f;
}

// Expects at least five fields, read by position with at(): the first stands alone on its line and
// is the numbered one, the second and third share a line, then the fourth and fifth. For a wife
// that gives the name, then birth date and place, then marriage act number and date.
Certificate::RowListSpec card(const QString& name, const QList<FieldSpec>& fields, Screen screen,
                              const QHash<QString, QString>& correctionLabels) {
    RowListSpec spec;
    spec.name = name;
    spec.fields = fields;
    // Works on the copy held by the spec, and finds the fields by key, so the correction needs to
    // list only the labels that differ.
    if (screen == Screen::Correction) relabel(spec.fields, correctionLabels);
    spec.lines = {{fields.at(0).key}, {fields.at(1).key, fields.at(2).key}, {fields.at(3).key, fields.at(4).key}};
    spec.numberedKey = fields.at(0).key;
    spec.validatorText = screen == Screen::Correction ? QStringLiteral("*") : QStringLiteral("Obligatoire");
    spec.rowRule = RowRule::OwnWidth;
    return spec;
}
} // namespace

QList<FieldSpec> fieldSpecs(Screen screen) {
    QList<FieldSpec> specs{
        text(QStringLiteral("numero_identifiant"), QStringLiteral("N° Identifiant *")),
        // Picked only; the picker opens on today whatever the field holds.
        {.key = QStringLiteral("date_delivrance"),
         .label = QStringLiteral("Délivré le *"),
         .kind = Kind::Date,
         .required = true,
         .today = screen == Screen::Extrait},
        text(QStringLiteral("numero_livret"), QStringLiteral("N° Livret *")),
        flexibleDate(QStringLiteral("date_livret"), QStringLiteral("Fait le (ou Année)")),
        text(QStringLiteral("lieu_livret"), QStringLiteral("Lieu de délivrance Livret")),
        // Optional on the extract; the correction asks for one of the items (below).
        {.key = QStringLiteral("civilite"),
         .label = QStringLiteral("Civilité"),
         .kind = Kind::Choice,
         .items = headCivilites()},
        text(QStringLiteral("nom_complet"), QStringLiteral("Nom Complet Chef *"), true),
        flexibleDate(QStringLiteral("date_naissance"), QStringLiteral("Né le (ou Année) *")),
        text(QStringLiteral("lieu_naissance"), QStringLiteral("Lieu Naissance")),
        text(QStringLiteral("profession"), QStringLiteral("Profession")),
        text(QStringLiteral("domicile"), QStringLiteral("Domicile")),
        officerChoice(QStringLiteral("Signataire *")),
        qualityChoice(QStringLiteral("Qualité *")),
    };
    // The replacement label for date_naissance keeps its star, in line with the required flag
    // already set from the first label.
    if (screen == Screen::Correction) {
        relabel(specs, {{QStringLiteral("date_livret"), QStringLiteral("Fait le (Année)")},
                        {QStringLiteral("date_naissance"), QStringLiteral("Né le (Année) *")}});
        // A stored civilité that is none of the items ("", or one from another list) is shown as it is, but
        // step 1 passes only once one of the items is chosen.
        for (FieldSpec& s : specs)
            if (s.key == u"civilite")
                s.validator = [](const QString& held) {
                    // An empty string means the value passes. "Madame" gives an empty string,
                    // while "" or "Mme" gives "*".
                    return headCivilites().contains(held) ? QString() : QStringLiteral("*");
                };
    }
    return specs;
}

// Labels are matched to wifeKeys() by index, so the order of that list matters: name, birth date,
// birth place, act number, marriage date. Swapping two keys there would still compile, but would
// send a value under the wrong member.
Certificate::RowListSpec wifeCard(Screen screen) {
    const QStringList& k = CertificateRules::Livret::wifeKeys();
    return card(QStringLiteral("epouses"),
                {text(k.at(0), QStringLiteral("Nom Épouse "), true),
                 flexibleDate(k.at(1), QStringLiteral("Née le (ou Année)")), text(k.at(2), QStringLiteral("Lieu")),
                 text(k.at(3), QStringLiteral("N° Acte Mariage")),
                 flexibleDate(k.at(4), QStringLiteral("Mariée le (ou Année)"))},
                screen, {{k.at(1), QStringLiteral("Née le")}, {k.at(4), QStringLiteral("Mariée le")}});
}

// Same layout and same dependence on key order as wifeCard(), here with childKeys().
Certificate::RowListSpec childCard(Screen screen) {
    const QStringList& k = CertificateRules::Livret::childKeys();
    return card(QStringLiteral("enfants"),
                {text(k.at(0), QStringLiteral("Nom Enfant "), true),
                 flexibleDate(k.at(1), QStringLiteral("Né le (ou Année)")), text(k.at(2), QStringLiteral("Lieu")),
                 text(k.at(3), QStringLiteral("N° Acte Nais")),
                 flexibleDate(k.at(4), QStringLiteral("Fait le (ou Année)"))},
                screen, {{k.at(1), QStringLiteral("Né le")}, {k.at(4), QStringLiteral("Fait le")}});
}

QList<ListText> listTexts() {
    namespace Livret = CertificateRules::Livret;
    // The middle names must equal those given to card() in wifeCard() and childCard(), since they
    // tie each body list to its rows: kConjoints goes with "epouses", kEnfants with "enfants".
    return {{Livret::kConjoints, QStringLiteral("epouses"), Livret::wifeMembers()},
            {Livret::kEnfants, QStringLiteral("enfants"), Livret::childMembers()}};
}

// Each key here must exist in fieldSpecs(). The officer pair is left out so that each screen can
// place it on the step it wants.
QList<Line> headLines() {
    return {fields({QStringLiteral("numero_identifiant"), QStringLiteral("date_delivrance")}),
            fields({QStringLiteral("numero_livret"), QStringLiteral("date_livret")}),
            fields({QStringLiteral("lieu_livret")}),
            divider(),
            fields({QStringLiteral("civilite"), QStringLiteral("nom_complet")}),
            fields({QStringLiteral("date_naissance"), QStringLiteral("lieu_naissance")}),
            fields({QStringLiteral("profession"), QStringLiteral("domicile")})};
}

} // namespace LivretForm
