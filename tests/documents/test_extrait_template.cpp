// The extract template choice and the way settings values are written in a document body.
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/extrait_template.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "town_hall_rule_test_base.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

// Checks how an extract's template is picked from a settings row and how single settings values
// become text or on/off states. The pure tests pass a Row or a value straight to ExtraitTemplates,
// while the database tests insert into extrait_config and go through choose, which hands back an
// error message, or an empty string on success. Both routes share the static Params values, which
// supply the format and the model when a row has none, so a test that depends on them sets them
// before the call. The metatype declaration lets a Row travel through the QTest data columns.
Q_DECLARE_METATYPE(Row)

namespace {

// An invalid QVariant leaves its key out of the row, but a typed null QVariant is still valid and
// goes in as a null member. Data rows can therefore hold a null setting, which is a different case
// from an absent one.
Row settingsRow(const QVariant& modele, const QVariant& format) {
    Row row;
    if (modele.isValid()) row.insert(QStringLiteral("modele_selectionne"), modele);
    if (format.isValid()) row.insert(QStringLiteral("format_extrait"), format);
    return row;
}

// The caller gives the id instead of letting the table number the row, so a test can name the
// exact row it expects back.
void insertSettings(int id, int mairieId, const QString& modele, const QString& format) {
    Database* db = DatabaseHelper::instance().open();
    db->exec(QStringLiteral("INSERT INTO extrait_config (id, mairie_id, modele_selectionne, format_extrait) "
                            "VALUES (?, ?, ?, ?)"),
             {id, mairieId, modele, format});
}

// QCoro::waitFor never returns from a task that throws: the error is caught in here.
QCoro::Task<QString> choose(QString suffix, ExtraitTemplate* out) {
    // Only DatabaseError becomes text; another exception type would still leave the task. The out
    // pointer has to stay valid until the task ends, which holds because the callers block in
    // waitFor on a local template.
    try {
        *out = co_await ExtraitTemplates::choisirModele(suffix);
        // Empty means success, so callers compare with QString() before they read the template.
        co_return QString();
    } catch (const DatabaseError& e) {
        // The await threw before the assignment, so *out still holds whatever it had before the
        // call.
        co_return e.message();
    }
}

} // namespace

// The database slots count on starting with an empty extrait_config: noRowUsesTheSelectionValues
// runs after rowPriority has inserted rows, and realsStoredInTheTableComeBackWithADecimal after
// the table was dropped. This class has no init of its own, so that state must come from the base
// class.
class TestExtraitTemplate : public TownHallRuleTestBase {
    Q_OBJECT

private slots:

    // The expected script name is "modele", the digits of the label, a part for the act, "_A5" for
    // that format, then ".php". Modèle 3 with marriage and A5 gives modele3_mariage_A5.php.
    void templateFromSettings_data() {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("script");

        // The format is trimmed and upper-cased, so " a5 " counts as A5. A birth adds no act part
        // to the script name.
        QTest::newRow("model 3, a5 with blanks, birth")
            << settingsRow(QStringLiteral("Modèle 3"), QStringLiteral(" a5 ")) << ExtraitTemplates::naissance << "A5"
            << "Modèle 3"
            << "modele3_A5.php";
        QTest::newRow("model 3, a5, marriage")
            << settingsRow(QStringLiteral("Modèle 3"), QStringLiteral("a5")) << ExtraitTemplates::mariage << "A5"
            << "Modèle 3"
            << "modele3_mariage_A5.php";
        QTest::newRow("model 2, A4, death")
            << settingsRow(QStringLiteral("Modèle 2"), QStringLiteral("A4")) << ExtraitTemplates::deces << "A4"
            << "Modèle 2"
            << "modele2_deces.php";
        QTest::newRow("model 2, A5, death")
            << settingsRow(QStringLiteral("Modèle 2"), QStringLiteral("A5")) << ExtraitTemplates::deces << "A5"
            << "Modèle 2"
            << "modele2_deces_A5.php";
        // A label without digits falls back to number 1 for the script only; the label itself
        // stays "Classique".
        QTest::newRow("no digits gives model 1")
            << settingsRow(QStringLiteral("Classique"), QStringLiteral("A4")) << ExtraitTemplates::naissance << "A4"
            << "Classique"
            << "modele1.php";
        QTest::newRow("two digits") << settingsRow(QStringLiteral("Modèle 12"), QStringLiteral("A4"))
                                    << ExtraitTemplates::naissance << "A4"
                                    << "Modèle 12"
                                    << "modele12.php";
        // Digits are gathered over the whole label, so 1 and 2 join into 12. The label loses its
        // outer blanks and keeps the inner ones.
        QTest::newRow("every digit in order") << settingsRow(QStringLiteral(" Modèle 1 bis 2 "), QStringLiteral("A4"))
                                              << ExtraitTemplates::naissance << "A4"
                                              << "Modèle 1 bis 2"
                                              << "modele12.php";
        QTest::newRow("another format is plain")
            << settingsRow(QStringLiteral("Modèle 4"), QStringLiteral("A3")) << ExtraitTemplates::naissance << "A3"
            << "Modèle 4"
            << "modele4.php";
        // The whole format has to equal A5. "A5 PAYSAGE" merely contains it, so the script gets no
        // "_A5".
        QTest::newRow("A5 inside a longer text is not A5")
            << settingsRow(QStringLiteral("Modèle 4"), QStringLiteral("A5 paysage")) << ExtraitTemplates::naissance
            << "A5 PAYSAGE"
            << "Modèle 4"
            << "modele4.php";
        // The expected A5 and Modèle 2 are the Params values set in templateFromSettings. They are
        // set there as "a5", so the fallback is upper-cased too.
        QTest::newRow("empty row takes the selection values") << Row() << ExtraitTemplates::mariage << "A5"
                                                              << "Modèle 2"
                                                              << "modele2_mariage_A5.php";
        QTest::newRow("null members take the selection values")
            << settingsRow(QVariant(QMetaType::fromType<QString>()), QVariant(QMetaType::fromType<QString>()))
            << ExtraitTemplates::naissance << "A5"
            << "Modèle 2"
            << "modele2_A5.php";
    }

    void templateFromSettings() {
        QFETCH(Row, row);
        QFETCH(QString, suffix);
        Params::formatExtrait = QStringLiteral("a5");
        Params::modeleSelectionne = QStringLiteral("Modèle 2");
        const ExtraitTemplate t = ExtraitTemplates::fromSettings(row, suffix);
        QTEST(t.format, "format");
        QTEST(t.modele, "modele");
        QTEST(t.script, "script");
        // The row comes back untouched: for " a5 " the settings keep the blanks and the small
        // letter while t.format is "A5".
        QCOMPARE(t.settings, row);
    }

    // This is the last level of fallback: no row value, no format in Params and a model made only
    // of blanks. The blanks must count as empty, or the label would not become "Modèle 1".
    void nothingNamesTheModelOrFormat() {
        Params::formatExtrait.clear();
        Params::modeleSelectionne = QStringLiteral("  ");
        const ExtraitTemplate t = ExtraitTemplates::fromSettings(Row(), ExtraitTemplates::naissance);
        QCOMPARE(t.format, QStringLiteral("A4"));
        QCOMPARE(t.modele, QStringLiteral("Modèle 1"));
        QCOMPARE(t.script, QStringLiteral("modele1.php"));
    }

    // The rows of the first half must still be there in the second. Id 8 of town hall 9 is then
    // the highest, so sorting by id alone would return it again instead of id 5 of town hall 7.
    void rowPriority() {
        // Another town hall's rows only: its newest one.
        insertSettings(3, 9, QStringLiteral("Modèle 2"), QStringLiteral("A4"));
        insertSettings(8, 9, QStringLiteral("Modèle 4"), QStringLiteral("A5"));
        ExtraitTemplate t;
        QCOMPARE(QCoro::waitFor(choose(ExtraitTemplates::naissance, &t)), QString());
        QCOMPARE(t.settings.value("id").toInt(), 8);
        QCOMPARE(t.script, QStringLiteral("modele4_A5.php"));

        // Rows of this town hall win over a newer row of another, newest first.
        insertSettings(2, 7, QStringLiteral("Modèle 1"), QStringLiteral("A4"));
        insertSettings(5, 7, QStringLiteral("Modèle 3"), QStringLiteral("a5"));
        // t still holds the first result here, so a failed call would leave id 8 in it. Checking
        // the message first keeps that from being read as an answer.
        QCOMPARE(QCoro::waitFor(choose(ExtraitTemplates::mariage, &t)), QString());
        QCOMPARE(t.settings.value("id").toInt(), 5);
        QCOMPARE(t.script, QStringLiteral("modele3_mariage_A5.php"));
    }

    // An empty table is not an error: the choice succeeds with empty settings and builds the
    // script from Params.
    void noRowUsesTheSelectionValues() {
        Params::formatExtrait = QStringLiteral("A5");
        Params::modeleSelectionne = QStringLiteral("Modèle 2");
        ExtraitTemplate t;
        QCOMPARE(QCoro::waitFor(choose(ExtraitTemplates::deces, &t)), QString());
        QVERIFY(t.settings.isEmpty());
        QCOMPARE(t.script, QStringLiteral("modele2_deces_A5.php"));
    }

    // A failed query must not pass for a table without rows, which would quietly give the template
    // made from Params.
    void databaseFailureReachesTheCaller() {
        DatabaseHelper::instance().open()->exec(QStringLiteral("DROP TABLE extrait_config"));
        ExtraitTemplate t;
        QVERIFY(!QCoro::waitFor(choose(ExtraitTemplates::naissance, &t)).isEmpty());
    }

    // Reals keep at least one decimal (20.0 gives "20.0") and integers get none (15 gives "15").
    // Texts pass unchanged, even " Droite " with its blanks.
    void settingValues_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("integral real") << QVariant(20.0) << "20.0";
        QTest::newRow("real") << QVariant(12.5) << "12.5";
        QTest::newRow("small real") << QVariant(0.1) << "0.1";
        QTest::newRow("integer") << QVariant(15) << "15";
        QTest::newRow("long integer") << QVariant(qlonglong(30)) << "30";
        QTest::newRow("text unchanged") << QVariant(QStringLiteral(" Droite ")) << " Droite ";
        QTest::newRow("numeric text unchanged") << QVariant(QStringLiteral("20")) << "20";
        // A null double takes the fallback like an absent value; converting it directly would give
        // 0.
        QTest::newRow("null") << QVariant(QMetaType::fromType<double>()) << "fallback";
        QTest::newRow("absent") << QVariant() << "fallback";
    }

    void settingValues() {
        QFETCH(QVariant, value);
        QTEST(ExtraitTemplates::settingText(value, QStringLiteral("fallback")), "text");
    }

    void realsStoredInTheTableComeBackWithADecimal() {
        // A margin written as the integer 20 is kept as a real by the column's type.
        Database* db = DatabaseHelper::instance().open();
        db->exec(QStringLiteral("INSERT INTO extrait_config (id, mairie_id, marge_haut, marge_bas, afficher_logo) "
                                "VALUES (1, 7, ?, ?, ?)"),
                 {20, 12.5, 1});
        const Row row = db->select(QStringLiteral("SELECT * FROM extrait_config")).first();
        // The bound value is an integer, which settingText would write as "20", so this result
        // depends on the column having turned it into a real.
        QCOMPARE(ExtraitTemplates::settingText(row, "marge_haut", "15.0"), QStringLiteral("20.0"));
        QCOMPARE(ExtraitTemplates::settingText(row, "marge_bas", "15.0"), QStringLiteral("12.5"));
        QCOMPARE(ExtraitTemplates::settingText(row, "marge_gauche", "15.0"), QStringLiteral("15.0"));
        QVERIFY(ExtraitTemplates::settingIsOne(row.value("afficher_logo")));
    }

    // On means a number equal to one, or true. The text "1" is off here, whereas the Tick reading
    // of FormLoad accepts it.
    void switches_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<bool>("on");
        QTest::newRow("1") << QVariant(1) << true;
        QTest::newRow("1 long") << QVariant(qlonglong(1)) << true;
        QTest::newRow("1.0") << QVariant(1.0) << true;
        QTest::newRow("true") << QVariant(true) << true;
        QTest::newRow("0") << QVariant(0) << false;
        QTest::newRow("2") << QVariant(2) << false;
        QTest::newRow("text 1") << QVariant(QStringLiteral("1")) << false;
        QTest::newRow("null") << QVariant(QMetaType::fromType<qlonglong>()) << false;
        QTest::newRow("absent") << QVariant() << false;
    }

    void switches() {
        QFETCH(QVariant, value);
        QTEST(ExtraitTemplates::settingIsOne(value), "on");
    }
};

VELTARO_TEST_GUILESS_MAIN(TestExtraitTemplate)
#include "test_extrait_template.moc"
