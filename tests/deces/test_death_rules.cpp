// The death register's rules: when the date is checked and what it says, the save and duplicate-check bodies.
#include "services/death_rules.h"
#include "test_base.h"
#include "test_registry.h"

#include <QTest>

using DeathRules::DateEvent;

// Lets the test table carry the enum from addColumn to QFETCH. The macro has to stand outside any
// namespace and name the type in full.
Q_DECLARE_METATYPE(DeathRules::DateEvent)

namespace {

// Every form key the death screen holds, each with its own text (blanks kept), the ticks as given.
DeathRules::Values formValues(const QString& pere, const QString& mere) {
    DeathRules::Values v;
    // Each value is its own key between two blanks, such as " nom_pere ". A value sent under the
    // wrong key is then visible at once, and so is any trimming.
    for (const QString& key : DeathRules::actKeys())
        v.insert(key, QStringLiteral(" %1 ").arg(key));
    // These keys get realistic values in place of the generated ones. "Jugement" matters for the
    // save body, whose expected fields include the judgment's.
    v.insert(QStringLiteral("type_acte"), QStringLiteral("Jugement"));
    v.insert(QStringLiteral("sexe"), QStringLiteral("Féminin"));
    v.insert(QStringLiteral("mois_deces"), QStringLiteral("Inconnu"));
    v.insert(QStringLiteral("officier_nom"), QStringLiteral("ZONGO Ali"));
    // The officer typed for an archive has its own key and differs from the chosen "ZONGO Ali", so
    // a test can tell which one was sent. Its blanks show whether it was trimmed.
    v.insert(DeathRules::kOfficierSaisi, QStringLiteral(" KONÉ Awa "));
    // A null string means that the key is missing altogether, which is not the same as holding an
    // empty text. Only the father's tick can be left out this way; the mother's is always
    // inserted.
    if (!pere.isNull())
        v.insert(QStringLiteral("pere_decede"), pere);
    else
        v.remove(QStringLiteral("pere_decede"));
    v.insert(QStringLiteral("mere_decedee"), mere);
    // Screen-only fields go nowhere.
    v.insert(QStringLiteral("heure_naissance_defunt"), QStringLiteral("08:00"));
    // None of these keys may appear in a body. The exact comparison in saveBody() would fail if
    // one did.
    v.insert(QStringLiteral("declarant_profession"), QStringLiteral("Cultivateur"));
    v.insert(QStringLiteral("declarant_domicile"), QStringLiteral("Secteur 4"));
    v.insert(QStringLiteral("date_impression"), QStringLiteral("01/01/2025"));
    return v;
}

} // namespace

// Checks the rules as plain functions of text, with no screen or server: form values go in, and a
// message or an ordered list of fields comes out. Most checks are tables, where a _data function
// supplies the rows for the test of the same name.
class TestDeathRules : public TestBase {
    Q_OBJECT

private Q_SLOTS:
    void dateAlert_data() {
        // Values are streamed into a row by position, so the row helper below must keep this
        // column order, and QFETCH must use the same names.
        QTest::addColumn<DateEvent>("event");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message"); // "" = no alert
        const QString range = QStringLiteral("Le jour doit être compris entre 1 et 31.");
        const QString noMonth = QStringLiteral("Veuillez préciser le mois.");
        const auto E = DateEvent::DayEdited;

        const auto row = [](const char* tag, DateEvent event, const QString& day, const QString& month,
                            const QString& year,
                            const QString& message) { QTest::newRow(tag) << event << day << month << year << message; };
        // The day is trimmed first, so blanks count as no day and there is nothing to check.
        row("blank day", E, "   ", "Inconnu", "", "");
        // While typing, a lone "0" may still become "05" and is let through, whether or not the
        // month is known. "00" can no longer become a valid day and gets the range message.
        row("first keystroke of 05 raises nothing", E, "0", "Mars", "", "");
        row("0 before the month is known", E, " 0 ", "Inconnu", "", "");
        row("00 typed", E, "00", "Mars", "", range);
        row("32", E, "32", "Janvier", "2000", range);
        row("letters", E, "a", "Janvier", "", range);
        row("negative", E, "-3", "Janvier", "", range);
        // A plausible day with no month stays silent during typing, but 32 is refused at once: the
        // range comes before the month.
        row("day before the month waits for it", E, "1", "Inconnu", "", "");
        row("32 before the month", E, "32", "Inconnu", "", range);
        row("3 of 31 in Avril", E, "3", "Avril", "", "");
        // A thirty-day month needs no year to be checked, so day 31 is refused with the year
        // blank.
        row("31 Avril", E, "31", "Avril", "", "Le mois de Avril ne compte que 30 jours.");
        row("31 Juin", E, "31", "Juin", "", "Le mois de Juin ne compte que 30 jours.");
        row("31 Septembre", E, "31", "Septembre", "1990", "Le mois de Septembre ne compte que 30 jours.");
        row("31 Novembre", E, " 31 ", "Novembre", "", "Le mois de Novembre ne compte que 30 jours.");
        row("30 Novembre", E, "30", "Novembre", "", "");
        row("31 Décembre", E, "31", "Décembre", "2023", "");
        row("31 Janvier", E, "31", "Janvier", "", "");
        // Without a year, 29 is accepted because the year could be a leap one; 30 is refused since
        // no February has it.
        row("29 Février, no year", E, "29", "Février", "", "");
        row("30 Février, no year", E, "30", "Février", "", "Février ne peut pas dépasser 29 jours.");
        // A year that is not a number is treated like a missing one, hence the message without a
        // year.
        row("30 Février, year not a number", E, "30", "Février", "19xx", "Février ne peut pas dépasser 29 jours.");
        // 1900 divides by 100 but not by 400, so its February has 28 days. 2000 divides by 400 and
        // accepts the 29th.
        row("29 Février 1900", E, "29", "Février", "1900", "En 1900, Février ne compte que 28 jours.");
        row("29 Février 2023", E, "29", "Février", "2023", "En 2023, Février ne compte que 28 jours.");
        row("28 Février 2023", E, "28", "Février", "2023", "");
        row("29 Février 2000", E, "29", "Février", "2000", "");
        row("29 Février 2024", E, "29", "Février", "2024", "");
        // In a leap year the message changes: it names the year as "bissextile" and gives 29 days.
        row("30 Février 2024", E, "30", "Février", "2024", "En 2024 (bissextile), Février compte 29 jours.");
        // The year is read as a number, so " 02024 " is checked as 2024 and also printed that way.
        row("year with blanks and a zero", E, "30", "Février", " 02024 ",
            "En 2024 (bissextile), Février compte 29 jours.");
        row("no check against today", E, "31", "Décembre", "2999", "");

        // The moments of the check.
        row("month chosen", DateEvent::MonthChosen, "12", "Inconnu", "", noMonth);
        // Choosing the month checks again a day typed earlier: 31 was acceptable until Avril was
        // picked.
        row("month chosen, Avril", DateEvent::MonthChosen, "31", "Avril", "",
            "Le mois de Avril ne compte que 30 jours.");
        row("year left", DateEvent::YearLeft, "29", "Février", "2023", "En 2023, Février ne compte que 28 jours.");
        row("year left empty", DateEvent::YearLeft, "30", "Février", "", "Février ne peut pas dépasser 29 jours.");
        // Once the day is left, a lone "0" can no longer grow into "05", so what typing tolerated
        // is now out of range.
        row("day left: a lone 0", DateEvent::DayLeft, "0", "Inconnu", "", range);
        // With no year yet, the user is expected to go on to the month, so nothing is said.
        row("day left before the month: it waits for the month", DateEvent::DayLeft, "12", "Inconnu", "", "");
        // The year typed and left first: leaving the day is the last moment the missing month can be said.
        row("day left with the year given, before the month", DateEvent::DayLeft, "12", "Inconnu", "2025", noMonth);
        // A year made of blanks counts as not given, so this behaves like the row with an empty
        // year.
        row("day left with blanks for a year", DateEvent::DayLeft, "12", "Inconnu", "   ", "");
        // Same values as the row that raises the missing month on leaving the day; during typing
        // the message is held back.
        row("day typed with the year given, before the month", E, "12", "Inconnu", "2025", "");
        row("year left before the month", DateEvent::YearLeft, "12", "Inconnu", "1990", noMonth);
        // The range message wins over the missing month here too.
        row("day left out of range before the month", DateEvent::DayLeft, "40", "Inconnu", "", range);
        row("day left, 31 Juin", DateEvent::DayLeft, "31", "Juin", "", "Le mois de Juin ne compte que 30 jours.");
        // 29 Février 2023 is wrong and is reported when the year is left, but not while it is
        // typed, when the year may be incomplete.
        row("year typed checks nothing", DateEvent::YearEdited, "29", "Février", "2023", "");
    }
    void dateAlert() {
        QFETCH(DateEvent, event);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        const std::optional<QString> alert = DeathRules::dateAlert(event, day, month, year);
        QCOMPARE(alert.value_or(QString()), message);
        // The first comparison would accept an alert holding an empty text as no alert. This one
        // demands that the optional itself be empty.
        QCOMPARE(alert.has_value(), !message.isEmpty());
    }

    // The save refuses a day whose month is unknown, and only that.
    void saveDateProblem_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("problem");
        const QString noMonth = QStringLiteral("Veuillez préciser le mois.");
        QTest::newRow("a day, month unknown") << "12"
                                              << "Inconnu" << noMonth;
        // The day is trimmed before the test: " 5 " counts as a day, while the blanks-only row
        // below counts as none.
        QTest::newRow("a day between blanks, month unknown") << " 5 "
                                                             << "Inconnu" << noMonth;
        QTest::newRow("no day, month unknown") << ""
                                               << "Inconnu"
                                               << "";
        QTest::newRow("blanks, month unknown") << "   "
                                               << "Inconnu"
                                               << "";
        QTest::newRow("a day and its month") << "12"
                                             << "Mars"
                                             << "";
        // dateAlert() gives a message for this same date, but this function returns an empty text:
        // it looks only for a day without a month.
        QTest::newRow("an impossible day is not the save's concern") << "31"
                                                                     << "Avril"
                                                                     << "";
    }
    void saveDateProblem() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, problem);
        QCOMPARE(DeathRules::saveDateProblem(day, month), problem);
    }

    // Has to agree with the table above: YearEdited is the one event that checks nothing in both.
    void checkedEvents() {
        QVERIFY(DeathRules::checksDateOn(DateEvent::DayEdited));
        QVERIFY(DeathRules::checksDateOn(DateEvent::MonthChosen));
        QVERIFY(DeathRules::checksDateOn(DateEvent::YearLeft));
        QVERIFY(DeathRules::checksDateOn(DateEvent::DayLeft));
        QVERIFY(!DeathRules::checksDateOn(DateEvent::YearEdited));
    }

    // The flag changes two things in the expected body: which officer is sent, and the
    // "is_archive" text.
    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive act") << true;
    }
    void saveBody() {
        QFETCH(bool, archive);
        // The two ticks are given opposite values so that a swap of father and mother would show.
        const Fields body = DeathRules::saveBody(formValues("true", "false"), 12, archive);
        // Fields keeps its pairs in order, so the comparison covers the sequence as well as the
        // content. Blanks are expected to survive: the save sends the text as it was entered.
        Fields expected{{"mairie_id", "12"},
                        {"type_acte", "Jugement"},
                        {"identifiant_acte", " identifiant_acte "},
                        {"date_acte", " date_acte "},
                        {"num_registre", " num_registre "},
                        {"centre_etat_civil", " centre_etat_civil "},
                        {"nom_prenoms", " nom_prenoms "},
                        {"sexe", "Féminin"},
                        {"date_naissance_defunt", " date_naissance_defunt "},
                        {"lieu_naissance_defunt", " lieu_naissance_defunt "},
                        {"jour_deces", " jour_deces "},
                        {"mois_deces", "Inconnu"},
                        {"annee_deces", " annee_deces "},
                        {"heure_deces", " heure_deces "},
                        {"lieu_deces", " lieu_deces "},
                        {"profession_defunt", " profession_defunt "},
                        {"domicile_defunt", " domicile_defunt "},
                        {"situation_matrimoniale", " situation_matrimoniale "},
                        {"date_mariage", " date_mariage "},
                        {"nom_epoux_se", " nom_epoux_se "},
                        {"nom_pere", " nom_pere "},
                        {"date_naissance_pere", " date_naissance_pere "},
                        {"lieu_naissance_pere", " lieu_naissance_pere "},
                        {"profession_pere", " profession_pere "},
                        {"domicile_pere", " domicile_pere "},
                        {"pere_decede", "true"},
                        {"nom_mere", " nom_mere "},
                        {"date_naissance_mere", " date_naissance_mere "},
                        {"lieu_naissance_mere", " lieu_naissance_mere "},
                        {"profession_mere", " profession_mere "},
                        {"domicile_mere", " domicile_mere "},
                        {"mere_decedee", "false"},
                        // A judgment sends the declarant beside the judgment.
                        {"declarant_nom_prenoms", " declarant_nom_prenoms "},
                        {"declarant_lien_parente", " declarant_lien_parente "},
                        {"jugement_num", " jugement_num "},
                        {"jugement_date", " jugement_date "},
                        {"jugement_tribunal", " jugement_tribunal "},
                        {"officier_nom", archive ? " KONÉ Awa " : "ZONGO Ali"},
                        {"officier_qualite", " officier_qualite "},
                        {"is_archive", archive ? "true" : "false"}};
        QCOMPARE(body, expected);
        // Adding or moving a field touches more than the list above: this count, saveKeys(), and
        // the positions 25, 31, 37 and 38 used by the tests below.
        QCOMPARE(body.size(), 40);
        QStringList keys;
        for (const auto& [k, v] : body)
            keys << k;
        // Ties the published key list to the body actually built, in the same order.
        QCOMPARE(keys, DeathRules::saveKeys());
    }

    void ticksAreTrueOrFalse_data() {
        QTest::addColumn<QString>("tick");
        QTest::addColumn<QString>("sent");
        QTest::newRow("ticked") << "true"
                                << "true";
        QTest::newRow("unticked") << "false"
                                  << "false";
        // A null QString makes formValues() drop the father's key, so this row covers a tick that
        // the form never supplied.
        QTest::newRow("absent") << QString() << "false";
        // Only the exact text "true" is sent as true; "OUI" becomes "false" instead of being
        // passed on.
        QTest::newRow("other text") << "OUI"
                                    << "false";
    }
    void ticksAreTrueOrFalse() {
        QFETCH(QString, tick);
        QFETCH(QString, sent);
        // For the absent row the mother's tick is given as "false", since formValues() removes
        // only the father's key. Both columns still expect "false".
        const Fields body = DeathRules::saveBody(formValues(tick, tick.isNull() ? "false" : tick), 1, false);
        // Positions count from 0: the father's tick closes his block at 25 and the mother's closes
        // hers at 31.
        QCOMPARE(body.at(25), qMakePair(QString("pere_decede"), sent));
        QCOMPARE(body.at(31), qMakePair(QString("mere_decedee"), sent));
    }

    void emptyFormIsSentAllTheSame() {
        // An empty map still gives all 40 fields. Missing values are sent as empty texts instead
        // of being left out, and the officer at position 37 is empty as well.
        const Fields body = DeathRules::saveBody({}, 3, false);
        QCOMPARE(body.size(), 40);
        QCOMPARE(body.first(), qMakePair(QString("mairie_id"), QString("3")));
        QCOMPARE(body.at(37), qMakePair(QString("officier_nom"), QString()));
        QCOMPARE(body.at(38), qMakePair(QString("officier_qualite"), QString()));
    }

    void doublonBodyIsTrimmed() {
        DeathRules::Values v = formValues("true", "true");
        // Replaces the "Inconnu" set by formValues(), so the search is tested with a known month.
        v.insert(QStringLiteral("mois_deces"), QStringLiteral("Mars"));
        // Unlike the save, the duplicate search sends trimmed text: " nom_pere " goes out as
        // "nom_pere". It carries nine fields, the town hall's id and those that identify the
        // death, and leaves out the officer, the judgment and the ticks.
        const Fields expected{{"mairie_id", "7"},
                              {"identifiant_acte", "identifiant_acte"},
                              {"nom_prenoms", "nom_prenoms"},
                              {"sexe", "Féminin"},
                              {"jour_deces", "jour_deces"},
                              {"mois_deces", "Mars"},
                              {"annee_deces", "annee_deces"},
                              {"nom_pere", "nom_pere"},
                              {"nom_mere", "nom_mere"}};
        QCOMPARE(DeathRules::doublonBody(v, 7), expected);
    }

    void marriedSituations() {
        QCOMPARE(DeathRules::maritalSituations(),
                 (QStringList{"Célibataire", "Marié", "Mariée", "Divorcé", "Divorcée", "Veuf", "Veuve"}));
        QStringList married;
        // Every offered situation is passed through isMarried(), so the result proves both that
        // the two married forms are accepted and that the divorced, widowed and single ones are
        // not.
        for (const QString& s : DeathRules::maritalSituations())
            if (DeathRules::isMarried(s)) married << s;
        QCOMPARE(married, (QStringList{"Marié", "Mariée"}));
    }
};

// No test here opens a window, so the runner without a GUI is enough.
VELTARO_TEST_GUILESS_MAIN(TestDeathRules)
#include "test_death_rules.moc"
