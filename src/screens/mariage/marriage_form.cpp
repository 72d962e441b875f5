/*
 * Declares the marriage act's form as data for four screens. fields() builds the field
 * specifications, tabs() and consultationLines() place them on screen, look() gives the colours
 * and the mode, and load() prepares the read of a stored act. Text keys are the only link between
 * a field and its place, so a key must be spelled alike in both. The prefixes epoux_, epouse_,
 * temoin_epoux_ and temoin_epouse_ let one builder serve both sides of the marriage.
 */
#include "screens/mariage/marriage_form.h"

#include "widgets/theme.h"

#include <QDate>

using FormKit::FieldSpec;
using FormKit::Kind;

namespace MarriageForm {

namespace {

const QColor kDarkGreen{0x1B, 0x5E, 0x20};

using FormKit::Specs::choice;
using FormKit::Specs::only;
using FormKit::Specs::text;

// Every personal name typed on the form goes through here: the spouses, their parents and the
// witnesses, eight fields in all. The officer is a choice and does not.
FieldSpec name(const QString& key, const QString& label, const QString& icon) {
    FieldSpec s = text(key, label, icon);
    // Runs of blanks inside a name are kept on this register.
    s.recase = TextUtils::Recase::KeepBlanks;
    return s;
}

// A label the correction words its own way.
FieldSpec correctedAs(FieldSpec s, const QString& label) {
    // The specification is taken and returned by value, so these wrappers nest: parentField below
    // adds a correction label and then a consultation label to one field.
    s.labels.insert(FormKit::Mode::Correction, label);
    return s;
}

// A label the consultation words its own way.
FieldSpec consultedAs(FieldSpec s, const QString& label) {
    s.labels.insert(FormKit::Mode::Consultation, label);
    return s;
}

// The eleven fields of a spouse and the spouse's parents.
QList<FieldSpec> spouse(const QString& prefix, bool husband, bool correction) {
    // Only the correction tells the spouses apart by icon; the other screens use one figure for
    // both.
    const QString figure = correction ? (husband ? QStringLiteral("♂") : QStringLiteral("♀")) : QStringLiteral("☺");
    // The correction names the parent after the profession and the domicile; the consultation with "du"/"de la".
    const auto parentField = [](const QString& key, const char* what, const char* parent, const char* of,
                                const char* icon) {
        // The words arrive as plain bytes, and the accents in "Père" and "Mère" as well as the
        // icons need decoding as UTF-8.
        const QString w = QString::fromUtf8(what);
        const QString p = QString::fromUtf8(parent);
        // For "Profession", "Père" and "du ", the base label is "Profession", the correction shows
        // "Profession Père" and the consultation "Profession du Père". The linking word carries
        // its own trailing blank because none is added after it.
        return consultedAs(correctedAs(text(key, w, QString::fromUtf8(icon)), w + u' ' + p),
                           w + u' ' + QString::fromUtf8(of) + p);
    };
    // Each key is the prefix plus a fixed ending: epoux_ gives epoux_pere_nom. spouseLines() and
    // consultationLines() rebuild the same keys, so an ending changed here must change there too.
    return {
        name(prefix + "nom_prenoms", QStringLiteral("Nom et Prénoms"), figure),
        text(prefix + "profession", QStringLiteral("Profession"), QStringLiteral("⚒")),
        text(prefix + "domicile", QStringLiteral("Domicile"), QStringLiteral("⌂")),
        consultedAs(text(prefix + "date_naissance", QStringLiteral("Date Naissance"), QStringLiteral("◷")),
                    husband ? QStringLiteral("Né le") : QStringLiteral("Née le")),
        consultedAs(text(prefix + "lieu_naissance", QStringLiteral("Lieu Naissance"), QStringLiteral("⚑")),
                    QStringLiteral("À")),
        consultedAs(name(prefix + "pere_nom", QStringLiteral("Nom du Père"), QStringLiteral("☺")),
                    QStringLiteral("Père")),
        parentField(prefix + "pere_profession", "Profession", "Père", "du ", "⚒"),
        parentField(prefix + "pere_domicile", "Domicile", "Père", "du ", "⌂"),
        consultedAs(name(prefix + "mere_nom", QStringLiteral("Nom de la Mère"), QStringLiteral("☺")),
                    QStringLiteral("Mère")),
        parentField(prefix + "mere_profession", "Profession", "Mère", "de la ", "⚒"),
        parentField(prefix + "mere_domicile", "Domicile", "Mère", "de la ", "⌂"),
    };
}

// The six fields of one witness. The side only changes the consultation's date label; the sex is
// offered with "M" for both sides. The endings date_naiss and lieu_naiss are shorter than the
// spouse's date_naissance and lieu_naissance, so the two sets of keys cannot be swapped.
QList<FieldSpec> witness(const QString& prefix, bool husbands) {
    return {
        choice(prefix + "sexe", QStringLiteral("Sexe"), QStringLiteral("⚥"), MarriageRules::witnessSexes(), "M"),
        name(prefix + "nom", QStringLiteral("Nom et Prénoms"), QStringLiteral("☺")),
        // The consultation words the date by the side the witness stands for, whatever the sex.
        consultedAs(text(prefix + "date_naiss", QStringLiteral("Né(e) le"), QStringLiteral("◷")),
                    husbands ? QStringLiteral("Né le") : QStringLiteral("Née le")),
        text(prefix + "lieu_naiss", QStringLiteral("À"), QStringLiteral("⚑")),
        text(prefix + "profession", QStringLiteral("Profession"), QStringLiteral("⚒")),
        text(prefix + "domicile", QStringLiteral("Domicile"), QStringLiteral("⌂")),
    };
}

// Names all eleven keys that spouse() creates for this prefix. A field added there also needs a
// place here to appear on the tabs.
QList<FormKit::Line> spouseLines(const QString& prefix, const QString& title, const QString& parents) {
    using namespace FormKit;
    // The qualified FormKit::fields is needed: the plain name would find MarriageForm::fields
    // first, because names brought in by the using directive count as belonging to an outer scope.
    return {section(title),
            FormKit::fields({prefix + "nom_prenoms"}),
            FormKit::fields({prefix + "profession", prefix + "domicile"}),
            FormKit::fields({prefix + "date_naissance", prefix + "lieu_naissance"}),
            divider(),
            section(parents),
            FormKit::fields({prefix + "pere_nom"}),
            FormKit::fields({prefix + "pere_profession", prefix + "pere_domicile"}),
            FormKit::fields({prefix + "mere_nom"}),
            FormKit::fields({prefix + "mere_profession", prefix + "mere_domicile"})};
}

// Takes the prefix first and the title second. Both are strings, so swapping them would still
// compile.
QList<FormKit::Line> witnessLines(const QString& prefix, const QString& title) {
    using namespace FormKit;
    return {section(title), FormKit::fields({prefix + "sexe"}), FormKit::fields({prefix + "nom"}),
            FormKit::fields({prefix + "date_naiss", prefix + "lieu_naiss"}),
            FormKit::fields({prefix + "profession", prefix + "domicile"})};
}

} // namespace

// The new act and the archive share Mode::New, so labels and lines chosen by mode cannot tell them
// apart. What differs between these two has to be tested on the Screen value, as fields() does for
// the identifier.
Look look(Screen screen) {
    using FormKit::Mode;
    switch (screen) {
    case Screen::NewAct:
        return {QStringLiteral("NOUVEAU MARIAGE"), Theme::darkRed, Theme::error, kDarkGreen, Mode::New};
    case Screen::Archive:
        return {QStringLiteral("ARCHIVE : MARIAGE"), Theme::blueGrey, Theme::error, Theme::blueGrey, Mode::New};
    case Screen::Correction:
        return {QStringLiteral("MODIFICATION - MARIAGE"), Theme::warning, Theme::warning, Theme::warning,
                Mode::Correction};
    case Screen::Consultation:
        return {QStringLiteral("CONSULTATION - MARIAGE"), Theme::darkRed, Theme::darkRed, Theme::darkRed,
                Mode::Consultation};
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler that
    // checks enum switches can point out a newly added screen.
    return {};
}

// `current` is not called while the list is built: it is stored in the validators and runs when a
// field is checked. The consultation returns before any validator is set and so never uses it.
QList<FieldSpec> fields(Screen screen, std::function<MarriageRules::Values()> current) {
    const bool correction = screen == Screen::Correction;
    FieldSpec identifiant = text("identifiant_acte", QStringLiteral("N° d'Identifiant"), QStringLiteral("#"));
    if (screen == Screen::NewAct) {
        // In 2031 the prefill reads "0000/2031". The year is taken when the form is built, so a
        // form left open over New Year keeps the old one. The archive gets no prefill.
        identifiant.initial = QStringLiteral("0000/") + QString::number(QDate::currentDate().year());
        // A tap clears only the untouched prefill: a typed or stored identifier is kept.
        identifiant.clearPrefillOnTap = true;
    }
    identifiant = consultedAs(identifiant, QStringLiteral("N° Identifiant"));
    using FormKit::Mode;
    // The entry screens type the date in three parts; the consultation shows the stored date.
    const QList<Mode> entry{Mode::New, Mode::Correction};
    FieldSpec dateImpression =
        correctedAs(text("date_impression", QStringLiteral("Date Impression"), QStringLiteral("🖨")),
                    QStringLiteral("Date d'Impression"));
    dateImpression.today = true;

    // The month starts on "Janvier" for the new act and the archive but empty in the correction,
    // so a month the load does not supply is not mistaken for January.
    QList<FieldSpec> out{
        identifiant,
        consultedAs(text("num_registre", QStringLiteral("N° du Registre"), QStringLiteral("▤")),
                    QStringLiteral("N° Registre")),
        only(text("date_mariage", QStringLiteral("Date du Mariage"), QStringLiteral("◷")), {Mode::Consultation}),
        only(text("jour_mariage", QStringLiteral("Jour"), QStringLiteral("◷"), QStringLiteral("01-31")), entry),
        only(choice("mois_mariage", QStringLiteral("Mois"), QStringLiteral("◷"), MarriageRules::months(),
                    screen == Screen::NewAct || screen == Screen::Archive ? QStringLiteral("Janvier") : QString()),
             entry),
        only(text("annee_mariage", QStringLiteral("Année"), QStringLiteral("◷"), QStringLiteral("2024")), entry),
        consultedAs(text("heure_mariage", QStringLiteral("Heure du Mariage"), QStringLiteral("◔")),
                    QStringLiteral("Heure")),
        choice("regime_matrimonial", QStringLiteral("Régime Matrimonial"), QStringLiteral("⚭"),
               MarriageRules::regimes()),
    };
    // Eleven fields for each spouse and six for each witness: the four prefixes keep these 34 keys
    // distinct.
    out += spouse("epoux_", true, correction);
    out += spouse("epouse_", false, correction);
    out += witness("temoin_epoux_", true);
    out += witness("temoin_epouse_", false);
    // The officer starts with no items. MarriagePage::readReferences() fills this choice once the
    // signatories are read, and finds it by the key officier_nom.
    out << consultedAs(choice("officier_nom", QStringLiteral("Officier"), QStringLiteral("✒"), {}),
                       QStringLiteral("Officier d'État Civil"))
        << choice("officier_qualite", QStringLiteral("Qualité"), QStringLiteral("★"), MarriageRules::qualities())
        << only(dateImpression, entry);
    // The consultation stops here: it takes no typing rules and no validators.
    if (screen == Screen::Consultation) return out;
    using Entry = FrenchDates::Entry;
    // Maps typed fields to the way their text is entered. mois_mariage is absent because it is
    // picked from a list, not typed.
    QHash<QString, Entry> entries{{"date_impression", Entry::Date},
                                  {"heure_mariage", Entry::Hour},
                                  {"jour_mariage", Entry::EventDay},
                                  {"annee_mariage", Entry::EventYear}};
    // Each turn covers a spouse and the witness of the same side: "epoux_" yields
    // epoux_date_naissance and temoin_epoux_date_naiss. All four birth dates therefore accept a
    // full date or a year alone.
    for (const QString& side : {QStringLiteral("epoux_"), QStringLiteral("epouse_")}) {
        entries.insert(side + "date_naissance", Entry::DateOrYear);
        entries.insert(QStringLiteral("temoin_") + side + "date_naiss", Entry::DateOrYear);
    }
    // Applied after the last field is appended, since it works on the list as it stands.
    FormKit::typedAs(out, entries);

    // The save refuses an impossible date and unnamed spouses; the date's parts are judged together.
    for (FieldSpec& s : out)
        if (MarriageRules::checkedKeys().contains(s.key))
            s.validator = [current, key = s.key](const QString&) {
                // The field's own text is ignored: the check reads the whole form, so a day of 31
                // can be refused because of the month beside it. The key is copied into the
                // closure because the loop's reference does not outlive this function.
                return MarriageRules::fieldProblem(current(), key);
            };
    return out;
}

// One set of tabs serves the new act, the archive and the correction; lines limited with in()
// appear in the named modes only.
QList<FormKit::Tab> tabs() {
    using namespace FormKit;
    // The two captions exclude each other: the new act and the archive show the one marked
    // "STATISTIQUES", the correction the other.
    Tab general{QStringLiteral("GÉNÉRAL"),
                QStringLiteral("ℹ"),
                {FormKit::fields({"identifiant_acte", "num_registre"}),
                 caption(QStringLiteral("DATE DU MARIAGE (STATISTIQUES)"), Theme::error).in({Mode::New}),
                 caption(QStringLiteral("DATE DU MARIAGE"), Theme::warning).in({Mode::Correction}),
                 FormKit::fields({"jour_mariage", "mois_mariage", "annee_mariage"}),
                 FormKit::fields({"heure_mariage", "regime_matrimonial"})}};
    Tab epoux{QStringLiteral("ÉPOUX"), QStringLiteral("♂"),
              spouseLines("epoux_", QStringLiteral("L'ÉPOUX"), QStringLiteral("PARENTS DE L'ÉPOUX"))};
    Tab epouse{QStringLiteral("ÉPOUSE"), QStringLiteral("♀"),
               spouseLines("epouse_", QStringLiteral("L'ÉPOUSE"), QStringLiteral("PARENTS DE L'ÉPOUSE"))};
    Tab temoins{QStringLiteral("TÉMOINS"), QStringLiteral("☺"),
                witnessLines("temoin_epoux_", QStringLiteral("TÉMOIN ÉPOUX")) + QList<FormKit::Line>{divider()} +
                    witnessLines("temoin_epouse_", QStringLiteral("TÉMOIN ÉPOUSE"))};
    // The print date is placed only here. The consultation has no line for it, in step with
    // fields(), which limits it to the entry modes.
    Tab validation{QStringLiteral("VALIDATION"),
                   QStringLiteral("✔"),
                   {section(QStringLiteral("SIGNATURE")), FormKit::fields({"officier_nom", "officier_qualite"}),
                    FormKit::fields({"date_impression"})},
                   true};
    return {general, epoux, epouse, temoins, validation};
}

// Shows the stored date_mariage whole where the tabs lay out day, month and year. These keys must
// be ones that fields() keeps for the consultation.
QList<FormKit::Line> consultationLines() {
    using namespace FormKit;
    // Denser than spouseLines(): the parents' names share a line, and no divider or title
    // separates them from the spouse.
    const auto spouseSection = [](const QString& title, const QString& p) {
        return QList<FormKit::Line>{section(title),
                                    FormKit::fields({p + "nom_prenoms"}),
                                    FormKit::fields({p + "profession", p + "domicile"}),
                                    FormKit::fields({p + "date_naissance", p + "lieu_naissance"}),
                                    FormKit::fields({p + "pere_nom", p + "mere_nom"}),
                                    FormKit::fields({p + "pere_profession", p + "pere_domicile"}),
                                    FormKit::fields({p + "mere_profession", p + "mere_domicile"})};
    };
    // Hides the function of the same name above and takes its arguments in the opposite order,
    // title first.
    const auto witnessLines = [](const QString& title, const QString& p) {
        return QList<FormKit::Line>{caption(title, Theme::darkRed), FormKit::fields({p + "sexe"}),
                                    FormKit::fields({p + "nom"}), FormKit::fields({p + "date_naiss", p + "lieu_naiss"}),
                                    FormKit::fields({p + "profession", p + "domicile"})};
    };
    QList<FormKit::Line> out{
        section(QStringLiteral("1. RÉFÉRENCES DE L'ACTE")), FormKit::fields({"identifiant_acte", "num_registre"}),
        FormKit::fields({"date_mariage", "heure_mariage"}), FormKit::fields({"regime_matrimonial"})};
    out += spouseSection(QStringLiteral("2. L'ÉPOUX"), QStringLiteral("epoux_"));
    out += spouseSection(QStringLiteral("3. L'ÉPOUSE"), QStringLiteral("epouse_"));
    // Both witnesses sit under one numbered section, told apart by a caption each and a divider
    // between them.
    out << section(QStringLiteral("4. TÉMOINS"));
    out += witnessLines(QStringLiteral("TÉMOIN DE L'ÉPOUX"), QStringLiteral("temoin_epoux_"));
    out << divider();
    out += witnessLines(QStringLiteral("TÉMOIN DE L'ÉPOUSE"), QStringLiteral("temoin_epouse_"));
    out << section(QStringLiteral("5. SIGNATURE")) << FormKit::fields({"officier_nom", "officier_qualite"});
    return out;
}

// Only prepares the request; the caller sends it. Act 42 gives "get_mariage.php?id_mariage=42",
// and a number needs no escaping in the query.
Send::Request<MarriageLoads::Outcome> load(qint64 idMariage, const QList<FormLoad::Reading>& readings) {
    Send::Request<MarriageLoads::Outcome> r;
    r.script = QStringLiteral("get_mariage.php?id_mariage=") + QString::number(idMariage);
    // The readings are captured by copy because the answer arrives after this function has
    // returned.
    r.read = [readings](const HttpResult& answer) { return MarriageLoads::read(answer, readings); };
    return r;
}

} // namespace MarriageForm
