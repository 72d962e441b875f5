// The marriage register's rules: the date check and its moments, the officer rule, the re-casing, what the save
// refuses, and the save and correction bodies.
#include "date_rows.h"
#include "services/marriage_rules.h"
#include "services/text_utils.h"
#include "test_base.h"
#include "test_registry.h"

#include <QTest>

using MarriageRules::DateEvent;

// Lets QTest hold the enum in a data column and QFETCH read it back. The macro has to stand
// outside any namespace and after the type's definition.
Q_DECLARE_METATYPE(MarriageRules::DateEvent)

namespace {

const QString kRange = QStringLiteral("Le jour doit être compris entre 1 et 31.");
// Written as "key=message", the form in which saveProblems() lists what it found.
const QString kDayDigits = QStringLiteral("jour_mariage=Jour sur 1 ou 2 chiffres");

// Every key a marriage form holds, each with its own text between blanks; the choices as picked.
MarriageRules::Values ruleFormValues() {
    MarriageRules::Values v;
    // Each field's text is its own key between blanks, such as " epoux_domicile ". A value sent
    // under the wrong key or trimmed on the way then shows at once. The inserts that follow
    // replace some of these texts.
    for (const QString& key : MarriageRules::saveKeys())
        v.insert(key, QStringLiteral(" %1 ").arg(key));
    v.insert(QStringLiteral("jour_mariage"), QStringLiteral(" 5 "));
    v.insert(QStringLiteral("mois_mariage"), QStringLiteral("Mars"));
    v.insert(QStringLiteral("annee_mariage"), QStringLiteral(" 2025 "));
    // The regime and the quality are left empty to show that an empty choice is still sent, as an
    // empty text.
    v.insert(QStringLiteral("regime_matrimonial"), QString());
    v.insert(QStringLiteral("temoin_epoux_sexe"), QStringLiteral("M"));
    // Neither "M" nor "F": the bodies must pass on what is stored and not correct it.
    v.insert(QStringLiteral("temoin_epouse_sexe"), QStringLiteral("X"));
    v.insert(QStringLiteral("officier_nom"), QStringLiteral("ZONGO Ali"));
    v.insert(QStringLiteral("officier_qualite"), QString());
    // What the screen holds but sends nowhere, and keys the rules compose themselves.
    v.insert(QStringLiteral("date_impression"), QStringLiteral("01/01/2025"));
    // These three texts must not get through. The date is composed from its parts, the town hall's
    // number comes from the argument, and the archive flag from the bool, so "typed elsewhere",
    // "99" and "maybe" would betray a plain copy.
    v.insert(QStringLiteral("date_mariage"), QStringLiteral("typed elsewhere"));
    v.insert(QStringLiteral("mairie_id"), QStringLiteral("99"));
    v.insert(QStringLiteral("is_archive"), QStringLiteral("maybe"));
    return v;
}

// Builds one signatory row with the two members the officer rule is tested on.
QVariantMap signataire(const QString& nom, const QString& fonction) {
    return {{QStringLiteral("nom"), nom}, {QStringLiteral("fonction"), fonction}};
}

} // namespace

// The rules are plain functions on texts and maps, so no screen is needed. The date tests show a
// difference worth keeping in mind: what is tolerated while typing can still be refused at the
// save, and the composing functions take even parts that the save would refuse.
class TestMarriageRules : public TestBase {
    Q_OBJECT

private Q_SLOTS:
    void lists() {
        QCOMPARE(MarriageRules::months().size(), 12);
        QCOMPARE(MarriageRules::months().first(), QStringLiteral("Janvier"));
        // "Inconnu" is not a month that can be picked here, and monthNumber gives 0 for it as for
        // any text outside the list.
        QVERIFY(!MarriageRules::months().contains(QStringLiteral("Inconnu")));
        QCOMPARE(MarriageRules::regimes(),
                 QStringList({"Monogamie biens communs", "Monogamie biens séparés", "Polygamie biens séparés"}));
        QCOMPARE(MarriageRules::qualities(), QStringList({"Officier d'Etat Civil", "Officier d'Etat Civil Délégué"}));
        // Month numbers start at 1, which leaves 0 free to mean that the month is not in the list.
        QCOMPARE(MarriageRules::monthNumber("Décembre"), 12);
        QCOMPARE(MarriageRules::monthNumber("Inconnu"), 0);
        QCOMPARE(MarriageRules::monthNumber(""), 0);
    }

    // The columns are the day, month, year and expected message, where an empty message means no
    // alert. The day's range is judged first, then the length of the month, and the year matters
    // only for February.
    void dateMessage_data() {
        DateRows::addColumns();

        // An empty or blank day raises no alert while the form is being filled in; it is
        // saveProblems() that reports it as missing.
        DateRows::add("empty day", "", "Février", "2023", "");
        DateRows::add("blank day", "   ", "Avril", "", "");
        DateRows::add("lone 0", "0", "Mars", "", kRange);
        DateRows::add("letters", "a", "Janvier", "", kRange);
        // The day must be a number as a whole: "1a" is not read as 1.
        DateRows::add("digits then letters", "1a", "Janvier", "", kRange);
        DateRows::add("32", "32", "Janvier", "2024", kRange);
        DateRows::add("negative", "-1", "Janvier", "", kRange);
        DateRows::add("blanks around 5", " 5 ", "Février", "2023", "");
        DateRows::add("05", "05", "Janvier", "", "");
        // The day is read as a whole number while it is typed: a sign or a leading zero is no fault there (the
        // save says that a day is one or two digits).
        DateRows::add("+5", "+5", "Janvier", "", "");
        DateRows::add("005", "005", "Janvier", "", "");
        DateRows::add("031", "031", "Mai", "", "");
        // The zeros in front do not hide the value: "031" is read as 31, which April does not
        // have.
        DateRows::add("031 Avril", "031", "Avril", "", "Ce mois ne compte que 30 jours.");
        DateRows::add("blanks around +05", " +05 ", "Mars", "", "");
        // Blanks are trimmed at the ends only, so "0 5" is no number and falls under the range
        // message.
        DateRows::add("blank inside", "0 5", "Mars", "", kRange);
        DateRows::add("0032", "0032", "Mars", "", kRange);
        DateRows::add("31 Mai", "31", "Mai", "", "");
        DateRows::add("31 Avril", "31", "Avril", "", "Ce mois ne compte que 30 jours.");
        DateRows::add("31 Juin", "31", "Juin", "2024", "Ce mois ne compte que 30 jours.");
        DateRows::add("31 Septembre", "31", "Septembre", "", "Ce mois ne compte que 30 jours.");
        DateRows::add("31 Novembre", "31", "Novembre", "", "Ce mois ne compte que 30 jours.");
        DateRows::add("30 Novembre", "30", "Novembre", "", "");
        DateRows::add("29 Février 2024", "29", "Février", "2024", "");
        // With a readable year, the message names the true length of that February: 29 days in
        // 2024, 28 in 2023.
        DateRows::add("30 Février 2024", "30", "Février", "2024", "Février 2024 a 29 jours.");
        DateRows::add("29 Février 2023", "29", "Février", "2023", "Février 2023 a 28 jours.");
        DateRows::add("28 Février 2023", "28", "Février", "2023", "");
        // The century rule: 1900 divides by 100 but not by 400, so it has 28 days, while 2000
        // divides by 400 and has 29.
        DateRows::add("29 Février 1900", "29", "Février", "1900", "Février 1900 a 28 jours.");
        DateRows::add("29 Février 2000", "29", "Février", "2000", "");
        DateRows::add("year with blanks", "30", "Février", " 2024 ", "Février 2024 a 29 jours.");
        // Without a year the 29th may exist, so it passes; the 30th exists in no year and is
        // refused with a message that names no year.
        DateRows::add("29 Février without year", "29", "Février", "", "");
        DateRows::add("30 Février without year", "30", "Février", "", "Février ne peut pas dépasser 29 jours.");
        // A year that is not a number counts as no year at all: the 29th passes, and the 31st gets
        // the message without a year.
        DateRows::add("29 Février, year of letters", "29", "Février", "deux mille", "");
        DateRows::add("31 Février, year of letters", "31", "Février", "20x4", "Février ne peut pas dépasser 29 jours.");
    }
    void dateMessage() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        // No message and an empty message are treated alike here, which lets the rows write "" for
        // a day without fault.
        QCOMPARE(MarriageRules::dateCoherenceMessage(day, month, year).value_or(QString()), message);
    }

    // The same day is judged differently depending on what the user has just done. The month and
    // year are fixed at Avril 2024, so 31 is one day too many in every row.
    void dateMoments_data() {
        QTest::addColumn<DateEvent>("event");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("message");
        // While typing, a lone 0 waits for its second digit; leaving the day judges it.
        QTest::newRow("typing 0") << DateEvent::DayEdited << "0"
                                  << "";
        // The day is trimmed before it is compared with the lone 0, so a blank in front does not
        // end the wait.
        QTest::newRow("typing 0 with a blank") << DateEvent::DayEdited << " 0"
                                               << "";
        // Two digits are typed, so there is nothing left to wait for and 0 is out of range.
        QTest::newRow("typing 00") << DateEvent::DayEdited << "00" << kRange;
        QTest::newRow("typing 31") << DateEvent::DayEdited << "31"
                                   << "Ce mois ne compte que 30 jours.";
        QTest::newRow("leaving 0") << DateEvent::DayLeft << "0" << kRange;
        QTest::newRow("month after 0") << DateEvent::MonthChosen << "0" << kRange;
        QTest::newRow("month chosen") << DateEvent::MonthChosen << "31"
                                      << "Ce mois ne compte que 30 jours.";
        QTest::newRow("year left") << DateEvent::YearLeft << "31"
                                   << "Ce mois ne compte que 30 jours.";
        // A year still being typed is incomplete, so nothing is said until the field is left, as
        // the row above shows.
        QTest::newRow("year typed") << DateEvent::YearEdited << "31"
                                    << "";
    }
    void dateMoments() {
        QFETCH(DateEvent, event);
        QFETCH(QString, day);
        QFETCH(QString, message);
        QCOMPARE(MarriageRules::dateAlert(event, day, "Avril", "2024").value_or(QString()), message);
    }

    // The quality follows from the officer's function in the list of signatories. Just one exact
    // wording gives the delegated quality; each other case falls back on the plain one.
    void officerRule_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("quality");
        const QString officier = QStringLiteral("Officier d'Etat Civil");
        QTest::newRow("exact Délégué") << "ZONGO Ali"
                                       << "Officier d'Etat Civil Délégué";
        // The function reads "de l'Etat" where the register's quality has "d'Etat". The comparison
        // is exact, so it does not count as delegated.
        QTest::newRow("birth wording") << "SANOU Léa" << officier;
        QTest::newRow("mayor") << "KONÉ Awa" << officier;
        QTest::newRow("no match") << "Inconnu" << officier;
        QTest::newRow("case counts") << "zongo ali" << officier;
        // Two rows bear this name: "Adjoint" first, then the delegated officer. The search stops
        // at the first, so the second has no say.
        QTest::newRow("first namesake only") << "TRAORÉ Issa" << officier;
        QTest::newRow("no officer") << "" << officier;
    }
    void officerRule() {
        QFETCH(QString, name);
        QFETCH(QString, quality);
        // The order of the rows is part of the test: swapping the two TRAORÉ Issa rows would
        // change the expected quality.
        const QList<QVariantMap> rows{signataire("ZONGO Ali", "Officier d'Etat Civil Délégué"),
                                      signataire("SANOU Léa", "Officier de l'Etat Civil Délégué"),
                                      signataire("KONÉ Awa", "Maire"), signataire("TRAORÉ Issa", "Adjoint"),
                                      signataire("TRAORÉ Issa", "Officier d'Etat Civil Délégué")};
        QCOMPARE(MarriageRules::qualityForOfficer(rows, name), quality);
    }

    // The first word is taken as the surname and put in capitals; each later word gets one
    // capital. Blanks at both ends go, and runs between words stay in this mode.
    void recasing_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written"); // null = the field keeps its text
        QTest::newRow("runs of blanks kept") << "  ouédraogo   marie claire"
                                             << "OUÉDRAOGO   Marie Claire";
        // Only the case changes: a name typed without its accent does not gain one.
        QTest::newRow("two blanks") << "ouedraogo  jean"
                                    << "OUEDRAOGO  Jean";
        QTest::newRow("trailing blanks go") << "kaboré issa  "
                                            << "KABORÉ Issa";
        QTest::newRow("capitals lowered") << "ZONGO PAUL"
                                          << "ZONGO Paul";
        QTest::newRow("one word") << "sanou"
                                  << "SANOU";
        // A result comes back even when it equals the input, unlike the Name mode checked in
        // recasingModesDiffer().
        QTest::newRow("already in form is still written") << "KONÉ Awa"
                                                          << "KONÉ Awa";
        // The same person is written as on the birth and death acts.
        QTest::newRow("hyphenated first name") << "ouédraogo jean-baptiste"
                                               << "OUÉDRAOGO Jean-Baptiste";
        QTest::newRow("hyphen in capitals, run kept") << "SAWADOGO  MARIE-CLAIRE awa"
                                                      << "SAWADOGO  Marie-Claire Awa";
        // Both halves of the first word belong to the surname, so both are in capitals, while a
        // hyphenated first name gets one capital per half.
        QTest::newRow("hyphenated surname") << "kaboré-zongo awa"
                                            << "KABORÉ-ZONGO Awa";
        // A null QString, not "", stands for no result. recasing() tests isNull(), so writing ""
        // here would mean that the field is to be emptied.
        QTest::newRow("blanks only") << "   " << QString();
        QTest::newRow("empty") << "" << QString();
    }
    void recasing() {
        QFETCH(QString, text);
        QFETCH(QString, written);
        const std::optional<QString> out = TextUtils::recased(TextUtils::Recase::KeepBlanks, text);
        QCOMPARE(out.has_value(), !written.isNull());
        if (out) QCOMPARE(*out, written);
    }
    void recasingModesDiffer() {
        // The birth form folds runs of blanks and leaves a text already in form alone.
        QCOMPARE(TextUtils::recased(TextUtils::Recase::Name, "  ouédraogo   marie claire").value_or("kept"),
                 QStringLiteral("OUÉDRAOGO Marie Claire"));
        // No result means that the field is left alone: in Name mode because the text is already
        // in form, in None mode although "koné awa" is not.
        QVERIFY(!TextUtils::recased(TextUtils::Recase::Name, "KONÉ Awa"));
        QVERIFY(!TextUtils::recased(TextUtils::Recase::None, "koné awa"));
    }

    // The save is stricter than the alerts shown while typing: it requires the date parts and both
    // names, and it looks at how the day and year are written as well as at their value.
    void saveProblems_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("epoux");
        QTest::addColumn<QString>("epouse");
        QTest::addColumn<QStringList>("problems"); // key=message, in checked order

        // Keeps each case on one line; the order of the arguments must follow the order of the
        // columns above.
        const auto row = [](const char* tag, const QString& day, const QString& month, const QString& year,
                            const QString& epoux, const QString& epouse, const QStringList& problems) {
            QTest::newRow(tag) << day << month << year << epoux << epouse << problems;
        };
        row("a real date, both named", " 5 ", "Mars", " 2025 ", "A", "B", {});
        row("29 Février 2024", "29", "Février", "2024", "A", "B", {});
        // The wife's name is two blanks and still counts as missing. The month is not reported
        // because "Janvier" is in the list.
        row("nothing typed", "", "Janvier", "", "", "  ",
            {"jour_mariage=Requis", "annee_mariage=Requis", "epoux_nom_prenoms=Requis", "epouse_nom_prenoms=Requis"});
        row("29 Février 2023", "29", "Février", "2023", "A", "B", {"jour_mariage=Février 2023 a 28 jours."});
        row("31 Avril", "31", "Avril", "2024", "A", "B", {"jour_mariage=Ce mois ne compte que 30 jours."});
        // A lone 0 is one digit, so its form is accepted and the range message applies.
        row("a lone 0", "0", "Mars", "2024", "A", "B", {"jour_mariage=" + kRange});
        // dateCoherenceMessage accepts "+5" as the number 5. Here the day must be one or two
        // digits once trimmed, so the sign is refused.
        row("a signed day", "+5", "Mars", "2025", "A", "B", {kDayDigits});
        row("a day of three digits", "005", "Mars", "2025", "A", "B", {kDayDigits});
        row("a signed day between blanks", " +05 ", "Mars", "2025", "A", "B", {kDayDigits});
        // The 31st of May exists, so the fault is only the third digit.
        row("31 with a leading zero", "031", "Mai", "2025", "A", "B", {kDayDigits});
        row("two digits between blanks", " 05 ", "Mars", "2025", "A", "B", {});
        row("a signed year", "5", "Mars", "+2025", "A", "B", {"annee_mariage=Année sur 4 chiffres"});
        // "02025" would read as 2025, but the rule counts digits, so the fifth one is refused.
        row("a year of five digits", "5", "Mars", "02025", "A", "B", {"annee_mariage=Année sur 4 chiffres"});
        row("year of two digits", "5", "Mars", "24", "A", "B", {"annee_mariage=Année sur 4 chiffres"});
        // The third character is the letter O and not a zero, so the year is not made of four
        // digits.
        row("year of letters", "5", "Mars", "2O24", "A", "B", {"annee_mariage=Année sur 4 chiffres"});
        // The correction keeps a stored "mars" as it is, but it is not the list's "Mars". A month
        // has to be picked before such an act can be saved.
        row("a stored foreign month", "5", "mars", "2024", "A", "B", {"mois_mariage=Requis"});
        row("no month", "5", "", "2024", "A", "B", {"mois_mariage=Requis"});
    }
    void saveProblems() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, epoux);
        QFETCH(QString, epouse);
        QFETCH(QStringList, problems);
        // Only the five required fields are given, without a regime, officer or witness, and the
        // first rows still expect no problem.
        MarriageRules::Values v{{"jour_mariage", day},
                                {"mois_mariage", month},
                                {"annee_mariage", year},
                                {"epoux_nom_prenoms", epoux},
                                {"epouse_nom_prenoms", epouse}};
        const QHash<QString, QString> found = MarriageRules::saveProblems(v);
        QStringList got;
        // A QHash has no set order, so the problems are gathered by walking checkedKeys(). That
        // gives a stable order to compare, the one in which the fields are checked.
        for (const QString& key : MarriageRules::checkedKeys())
            if (found.contains(key)) got << key + "=" + found.value(key);
        QCOMPARE(got, problems);
    }

    // Composes the two forms of the date from the same parts: iso for the server, document for the
    // printed papers. The parts are trimmed and padded but not validated.
    void datesComposed_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("iso");
        QTest::addColumn<QString>("document");
        const auto row = [](const char* tag, const QString& day, const QString& month, const QString& year,
                            const QString& iso,
                            const QString& document) { QTest::newRow(tag) << day << month << year << iso << document; };
        row("5 Mars 2025", "5", "Mars", "2025", "2025-03-05", "05/03/2025");
        row("05", "05", "Mars", "2025", "2025-03-05", "05/03/2025");
        row("blanks around the parts", " 5 ", "Mars", " 2025 ", "2025-03-05", "05/03/2025");
        row("7 Août 1998", "7", "Août", "1998", "1998-08-07", "07/08/1998");
        // The two forms differ when a part is missing. The ISO text is still built, with 00 for
        // the day, while the document's date stays empty.
        row("no day", "", "Janvier", "2024", "2024-01-00", "");
        // The missing year leaves nothing before the first dash, giving "-12-12".
        row("no year", "12", "Décembre", "", "-12-12", "");
        row("blank year", "12", "Décembre", "  ", "-12-12", "");
        // Padding brings a part up to two characters but does not cut a longer one, so "123" stays
        // whole in both forms.
        row("three characters kept", "123", "Janvier", "2024", "2024-01-123", "123/01/2024");
        // monthNumber gives 0 for "mars", which is padded to 00. The document's date is still
        // written, because no part is missing.
        row("a foreign month", "5", "mars", "2024", "2024-00-05", "05/00/2024");
    }
    void datesComposed() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, iso);
        QFETCH(QString, document);
        QCOMPARE(MarriageRules::dateMariageIso(day, month, year), iso);
        QCOMPARE(MarriageRules::dateMariageDocument(day, month, year), document);
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive") << true;
    }
    // Runs once for a new act and once for an archive; of the whole body, only is_archive differs
    // between the two.
    void saveBody() {
        QFETCH(bool, archive);
        const Fields body = MarriageRules::saveBody(ruleFormValues(), 7, archive);
        // The 46 fields are those listed just below. The keys are gathered in the order of the
        // body, so a field that moved fails the comparison as much as one that was lost.
        QCOMPARE(body.size(), 46);
        QStringList keys;
        for (const auto& [k, v] : body)
            keys << k;
        // Spelled out in full and not taken from saveKeys(), because the form values are
        // themselves built from saveKeys(). A key dropped there would otherwise vanish from both
        // sides and go unnoticed.
        const QStringList expected{
            "mairie_id",
            "identifiant_acte",
            "num_registre",
            "jour_mariage",
            "mois_mariage",
            "annee_mariage",
            "date_mariage",
            "heure_mariage",
            "regime_matrimonial",
            "epoux_nom_prenoms",
            "epoux_profession",
            "epoux_domicile",
            "epoux_date_naissance",
            "epoux_lieu_naissance",
            "epoux_pere_nom",
            "epoux_pere_profession",
            "epoux_pere_domicile",
            "epoux_mere_nom",
            "epoux_mere_profession",
            "epoux_mere_domicile",
            "epouse_nom_prenoms",
            "epouse_profession",
            "epouse_domicile",
            "epouse_date_naissance",
            "epouse_lieu_naissance",
            "epouse_pere_nom",
            "epouse_pere_profession",
            "epouse_pere_domicile",
            "epouse_mere_nom",
            "epouse_mere_profession",
            "epouse_mere_domicile",
            "temoin_epoux_nom",
            "temoin_epoux_date_naiss",
            "temoin_epoux_lieu_naiss",
            "temoin_epoux_profession",
            "temoin_epoux_domicile",
            "temoin_epoux_sexe",
            "temoin_epouse_nom",
            "temoin_epouse_date_naiss",
            "temoin_epouse_lieu_naiss",
            "temoin_epouse_profession",
            "temoin_epouse_domicile",
            "temoin_epouse_sexe",
            "officier_nom",
            "officier_qualite",
            "is_archive",
        };
        QCOMPARE(keys, expected);
        for (const auto& [k, v] : body) {
            // The number passed as an argument wins over the "99" held in the form values.
            if (k == "mairie_id")
                QCOMPARE(v, QStringLiteral("7"));
            else if (k == "jour_mariage")
                QCOMPARE(v, QStringLiteral(" 5 ")); // as typed
            else if (k == "annee_mariage")
                QCOMPARE(v, QStringLiteral(" 2025 "));
            else if (k == "mois_mariage")
                QCOMPARE(v, QStringLiteral("Mars"));
            else if (k == "date_mariage")
                QCOMPARE(v, QStringLiteral("2025-03-05")); // from the trimmed parts
            else if (k == "regime_matrimonial" || k == "officier_qualite")
                QCOMPARE(v, QString());
            else if (k == "temoin_epoux_sexe")
                QCOMPARE(v, QStringLiteral("M"));
            else if (k == "temoin_epouse_sexe")
                QCOMPARE(v, QStringLiteral("X"));
            else if (k == "officier_nom")
                QCOMPARE(v, QStringLiteral("ZONGO Ali"));
            else if (k == "is_archive")
                QCOMPARE(v, archive ? QStringLiteral("true") : QStringLiteral("false"));
            else
                QCOMPARE(v, QStringLiteral(" %1 ").arg(k)); // every text as typed, blanks included
        }
    }

    // A correction sends the act's own number where a save sends the town hall and the archive
    // flag. That makes 46 - 2 + 1 = 45 fields.
    void updateBody() {
        MarriageRules::Values v = ruleFormValues();
        // A day of three characters and an empty year show that the body is composed without any
        // check; refusing such a date is left to saveProblems().
        v.insert("jour_mariage", "123");
        v.insert("annee_mariage", "");
        v.insert("mois_mariage", "Janvier");
        const Fields body = MarriageRules::updateBody(v, 41);
        QCOMPARE(body.size(), 45);
        QStringList keys;
        for (const auto& [k, value] : body)
            keys << k;
        // Starts from the save's keys and applies just the differences, so a field added to both
        // bodies needs no change here.
        QStringList expected = MarriageRules::saveKeys();
        expected.removeOne("mairie_id");
        expected.removeOne("is_archive");
        // The date parts and the composed date sit elsewhere in a correction, so they are taken
        // out first and put back at their new places.
        for (const char* k : {"jour_mariage", "mois_mariage", "annee_mariage", "date_mariage"})
            expected.removeOne(k);
        expected.prepend("id_mariage");
        expected.insert(expected.indexOf("heure_mariage"), "date_mariage");
        // Each insert goes directly after the regime and pushes the earlier ones back. Inserting
        // the year, then the month, then the day therefore leaves them as day, month, year.
        expected.insert(expected.indexOf("regime_matrimonial") + 1, "annee_mariage");
        expected.insert(expected.indexOf("regime_matrimonial") + 1, "mois_mariage");
        expected.insert(expected.indexOf("regime_matrimonial") + 1, "jour_mariage");
        QCOMPARE(keys, expected);
        QCOMPARE(body.at(0).second, QStringLiteral("41"));
        // Position 3 follows id_mariage, identifiant_acte and num_registre. The value is the empty
        // year, month 01 of Janvier and the uncut day 123, joined by dashes.
        QCOMPARE(body.at(3).second, QStringLiteral("-01-123"));
        QCOMPARE(body.at(1).second, QStringLiteral(" identifiant_acte "));
    }

    // The documents get one date ready to print in place of its three parts. It is composed again
    // from them, so the "typed elsewhere" held in the form values does not reach the paper; other
    // texts pass with their blanks.
    void documentValues() {
        const MarriageRules::Values v = MarriageRules::documentValues(ruleFormValues());
        QCOMPARE(v.value("date_mariage"), QStringLiteral("05/03/2025"));
        QCOMPARE(v.value("epoux_pere_nom"), QStringLiteral(" epoux_pere_nom "));
        QCOMPARE(v.value("temoin_epouse_sexe"), QStringLiteral("X"));
        // The date parts, the archive flag and the screen-only fields are not the documents'.
        for (const char* k :
             {"jour_mariage", "mois_mariage", "annee_mariage", "is_archive", "date_impression", "mairie_id"})
            QVERIFY2(!v.contains(k), k);
        // The 46 saved keys less the three date parts, the town hall and the archive flag leave
        // 41, the composed date being one of them.
        QCOMPARE(v.size(), 41);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestMarriageRules)
#include "test_marriage_rules.moc"
