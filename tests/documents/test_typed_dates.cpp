// What a typed date or hour must be before it leaves the workstation: a real calendar date (slashes optional),
// a real time of day, a register's event no later than today; a bare year where free text is taken.
#include "services/french_dates.h"
#include "test_base.h"
#include "test_registry.h"

#include <QTest>

using FrenchDates::Entry;

namespace {
// Passed as today to dateProblem() and eventDateProblem(), so the rows don't depend on the
// machine's clock. The rows for today (18/12/2026), tomorrow (19/12/2026) and next year (2027) are
// written against this value: moving it means rewriting them.
const QDate kToday(2026, 12, 18);
} // namespace

// Qt Test runs each slot once per row of the _data() slot that bears its name, and QFETCH and
// QTEST find a column by its exact text. The class is declared in a .cpp, so its Q_OBJECT needs
// the .moc included at the end.
class TestTypedDates : public TestBase {
    Q_OBJECT

private slots:
    void readTyped_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDate>("date"); // invalid: not a date
        QTest::newRow("slashes") << "15/03/2020" << QDate(2020, 3, 15);
        QTest::newRow("no slashes") << "15032020" << QDate(2020, 3, 15);
        QTest::newRow("one-digit day and month") << "5/3/2020" << QDate(2020, 3, 5);
        QTest::newRow("blanks around") << " 05/03/2020 " << QDate(2020, 3, 5);
        QTest::newRow("29 February of a leap year") << "29/02/2024" << QDate(2024, 2, 29);
        QTest::newRow("29 February otherwise") << "29/02/2025" << QDate();
        QTest::newRow("31 April") << "31/04/2019" << QDate();
        QTest::newRow("month 13") << "01/13/2020" << QDate();
        QTest::newRow("day 0") << "00/03/2020" << QDate();
        QTest::newRow("two-digit year") << "15/03/20" << QDate();
        // Without slashes the day and the month take two digits each and the year four; seven
        // digits can't be cut up that way.
        QTest::newRow("seven digits") << "1503202" << QDate();
        QTest::newRow("ISO") << "2020-03-15" << QDate();
        QTest::newRow("a year") << "1985" << QDate();
        QTest::newRow("empty") << "" << QDate();
    }
    void readTyped() {
        QFETCH(QString, text);
        QFETCH(QDate, date);
        // readTyped() gives an empty optional for a text it refuses; value_or() turns that into
        // the invalid QDate the refusal rows expect.
        QCOMPARE(FrenchDates::readTyped(text).value_or(QDate()), date);
    }

    void withSlashes_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("written");
        QTest::newRow("eight digits of a date") << "15032020"
                                                << "15/03/2020";
        // The slashes go in only when the eight digits make a real date. 31 April doesn't exist,
        // so the text comes back as typed.
        QTest::newRow("eight digits of no date") << "31042019"
                                                 << "31042019";
        QTest::newRow("already slashed") << "5/3/2020"
                                         << "5/3/2020";
        QTest::newRow("a year") << "1985"
                                << "1985";
        QTest::newRow("free text") << "vers 1950"
                                   << "vers 1950";
    }
    void withSlashes() {
        QFETCH(QString, text);
        QTEST(FrenchDates::withSlashes(text), "written");
    }

    void dateProblem_data() {
        QTest::addColumn<QString>("text");
        // The enum travels as an int, a type Qt Test columns already know, and is cast back to
        // Entry in dateProblem().
        QTest::addColumn<int>("entry");
        QTest::addColumn<bool>("pastOnly");
        QTest::addColumn<QString>("message");
        const int date = int(Entry::Date);
        const int free = int(Entry::DateOrYear);
        const QString invalid = FrenchDates::kDateInvalide;
        const QString future = FrenchDates::kDateFuture;
        // An empty message means no problem, so a field left blank passes even where a date is
        // expected.
        QTest::newRow("date: empty") << "" << date << true << "";
        QTest::newRow("date: real") << "05/03/2020" << date << true << "";
        QTest::newRow("date: today") << "18/12/2026" << date << true << "";
        // The same day is refused here and taken in the next row: only pastOnly differs, and it
        // sets kToday as the last day allowed.
        QTest::newRow("date: tomorrow, an event") << "19/12/2026" << date << true << future;
        QTest::newRow("date: tomorrow, free") << "19/12/2026" << date << false << "";
        QTest::newRow("date: impossible") << "30/02/2012" << date << false << invalid;
        QTest::newRow("date: ISO left as stored") << "2019-04-31" << date << false << invalid;
        QTest::newRow("date: a year") << "1985" << date << true << invalid;
        QTest::newRow("date: before 1900") << "31/12/1899" << date << false << invalid;
        // This day lies in 2100 itself, so the upper limit of a full date is 1 January 2100 at the
        // latest. pastOnly is false, hence the invalid message and not the future one.
        QTest::newRow("date: after 2100") << "02/01/2100" << date << false << invalid;
        QTest::newRow("free: a year") << "1985" << free << true << "";
        // A short number is left alone as free text, while four digits are weighed as a year: 2027
        // in the next row is past 2026 and so refused for an event.
        QTest::newRow("free: an age") << "12" << free << true << "";
        QTest::newRow("free: next year") << "2027" << free << true << future;
        QTest::newRow("free: next year, not an event") << "2027" << free << false << "";
        QTest::newRow("free: words") << "vers 1950" << free << true << "";
        QTest::newRow("free: real d/m/y") << "5/3/1980" << free << true << "";
        // Free text split by slashes into three parts is held to be a date and must be a real one,
        // even when the parts are letters. "12/2020" has two parts and passes.
        QTest::newRow("free: impossible d/m/y") << "31/04/2015" << free << true << invalid;
        QTest::newRow("free: impossible digits") << "29022025" << free << false << invalid;
        QTest::newRow("free: d/m/y lying ahead") << "12/05/2030" << free << true << future;
        QTest::newRow("free: month and year") << "12/2020" << free << false << "";
        QTest::newRow("free: d/m/y of letters") << "aa/bb/cccc" << free << false << invalid;
        // The lower limit of 1900 binds Entry::Date only; the free entry takes an older full date.
        QTest::newRow("free: before 1900 taken") << "05/03/1890" << free << true << "";
        // With pastOnly set, passing shows that 75 isn't read as 2075, which would lie ahead of
        // kToday.
        QTest::newRow("free: two-digit year") << "3/4/75" << free << true << "";
        // Neither 1975 nor 2075 is a leap year, so the 29th is impossible in either century. In
        // the next row 2024 is a leap year and its 29 February is before kToday.
        QTest::newRow("free: two-digit year, impossible") << "29/02/75" << free << true << invalid;
        QTest::newRow("free: two-digit year of this century") << "29/02/24" << free << true << "";
        QTest::newRow("date: two-digit year") << "3/4/75" << date << false << invalid;
    }
    void dateProblem() {
        QFETCH(QString, text);
        QFETCH(int, entry);
        QFETCH(bool, pastOnly);
        QTEST(FrenchDates::dateProblem(text, Entry(entry), pastOnly, kToday), "message");
    }

    void pastOnly_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("pastOnly");
        // Keys whose dates can't lie ahead. The word "date" in a key doesn't decide it: "nais" is
        // here without it, and "piece_date" is in the other list with it.
        for (const char* key : {"date_naissance", "pere_date_naissance", "date_naissance_defunt", "date_deces",
                                "date_mariage", "date_acte", "nais", "date_evenement", "temoin_epoux_date_naiss"})
            QTest::newRow(key) << key << true;
        for (const char* key : {"date_delivrance", "piece_date", "quittance_date", "date_impression", "jugement_date",
                                "date_livret", "date_residence"})
            QTest::newRow(key) << key << false;
    }
    void pastOnly() {
        QFETCH(QString, key);
        QTEST(FrenchDates::pastOnly(key), "pastOnly");
    }

    void hourProblem_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("real");
        // Minutes and seconds may be left out, the separator may be a colon or an h of either
        // case, and blanks may stand around the h. An empty text is no problem.
        for (const char* hour :
             {"", "14:30", "9:05", "00:00", "23:59", "14h30", "14H30", "14h", "14", "14:30:00", "14 h 30"})
            QTest::newRow(hour) << hour << true;
        // The last hour is 23:59, minutes need two digits and stop at 59. Four digits in a row are
        // refused, though eight are taken for a date.
        for (const char* hour : {"25:70", "24:00", "12:60", "12:30:61", "1430", "midi", "12:3", "-1:00"})
            QTest::newRow(hour) << hour << false;
    }
    void hourProblem() {
        QFETCH(QString, text);
        QFETCH(bool, real);
        QCOMPARE(FrenchDates::hourProblem(text), real ? QString() : FrenchDates::kHeureInvalide);
    }

    void eventDateProblem_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message");
        const QString invalid = FrenchDates::kDateInvalide;
        const QString future = FrenchDates::kDateFuture;
        // The month comes as its French name, and "Inconnu" stands for a month not known. An empty
        // day or year is likewise a part not known.
        QTest::newRow("whole and past") << "15"
                                        << "Mars"
                                        << "2020"
                                        << "";
        QTest::newRow("today") << "18"
                               << "Décembre"
                               << "2026"
                               << "";
        QTest::newRow("tomorrow") << "19"
                                  << "Décembre"
                                  << "2026" << future;
        // The year alone is enough to place an event ahead: 2027 is after 2026 whatever the day
        // and month.
        QTest::newRow("next year") << ""
                                   << "Inconnu"
                                   << "2027" << future;
        // Day 31 is past kToday's 18, but without a month it can't be said to lie ahead, so it
        // passes.
        QTest::newRow("this year, month unknown") << "31"
                                                  << "Inconnu"
                                                  << "2026"
                                                  << "";
        // December is kToday's own month; with no day given, the event may already have happened.
        QTest::newRow("later this year") << ""
                                         << "Décembre"
                                         << "2026"
                                         << "";
        QTest::newRow("31 April") << "31"
                                  << "Avril"
                                  << "2019" << invalid;
        QTest::newRow("29 February 2025") << "29"
                                          << "Février"
                                          << "2025" << invalid;
        QTest::newRow("29 February 2024") << "29"
                                          << "Février"
                                          << "2024"
                                          << "";
        // Without a year the 29th is accepted, since some years have it. The 30th in the next row
        // exists in no year and is refused.
        QTest::newRow("29 February, no year") << "29"
                                              << "Février"
                                              << ""
                                              << "";
        QTest::newRow("30 February, no year") << "30"
                                              << "Février"
                                              << "" << invalid;
        // A day above 31 fits no month, so it is refused even with the month unknown.
        QTest::newRow("day 32") << "32"
                                << "Inconnu"
                                << "2020" << invalid;
        QTest::newRow("day of letters") << "x"
                                        << "Mars"
                                        << "2020" << invalid;
        QTest::newRow("nothing typed") << ""
                                       << "Inconnu"
                                       << ""
                                       << "";
    }
    void eventDateProblem() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QTEST(FrenchDates::eventDateProblem(day, month, year, kToday), "message");
    }
};

VELTARO_TEST_GUILESS_MAIN(TestTypedDates)
#include "test_typed_dates.moc"
