// The widget-free load of a stored record into a form's values, and the ordered body tables made of them.
#include "services/app_config.h"
#include "services/body_table.h"
#include "services/form_load.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using FormLoad::Reading;

// Checks the two steps that carry a stored record into a document body without any widget.
// FormLoad::load turns JSON members into texts by a list of readings and stops at the first member
// that is an object or a list. Body::build and FormValues::ordered then turn held texts into an
// ordered list of fields. The body tests start from values written by hand, so each step is
// checked apart from the other. Ticks pass between the steps as the texts "true" and "false".
class TestFormLoad : public TestBase {
    Q_OBJECT

private slots:
    void readings_data() {
        QTest::addColumn<QJsonValue>("member"); // undefined = absent
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("expected");
        // The kinds travel through the int column and are cast back to FormLoad::How in
        // readings().
        const int text = int(FormLoad::How::Text), date = int(FormLoad::How::Date), sex = int(FormLoad::How::Sex),
                  tick = int(FormLoad::How::Tick);
        QTest::newRow("text") << QJsonValue("Ouaga ") << text << "Ouaga ";
        QTest::newRow("number as text") << QJsonValue(12) << text << "12";
        QTest::newRow("real as text") << QJsonValue(12.5) << text << "12.5";
        QTest::newRow("bool as text") << QJsonValue(true) << text << "true";
        // Null and absent both take the fallback of a text reading. An absent sex or tick ignores
        // it and gives "Masculin" or "false", as the rows further down show.
        QTest::newRow("null gives the fallback") << QJsonValue(QJsonValue::Null) << text << "défaut";
        QTest::newRow("absent gives the fallback") << QJsonValue(QJsonValue::Undefined) << text << "défaut";
        QTest::newRow("iso date") << QJsonValue("2024-03-05") << date << "05/03/2024";
        QTest::newRow("iso date and time") << QJsonValue("2024-03-05 10:30:00") << date << "05/03/2024";
        QTest::newRow("french date kept") << QJsonValue("05/03/2024") << date << "05/03/2024";
        // A zero date becomes empty, while a word that is no date, such as "inconnue", is kept so
        // that what was recorded is not lost.
        QTest::newRow("zero date") << QJsonValue("0000-00-00") << date << "";
        QTest::newRow("word kept") << QJsonValue("inconnue") << date << "inconnue";
        QTest::newRow("sex F") << QJsonValue("F") << sex << "Féminin";
        // Capital F and small féminin both give "Féminin"; the unknown X ends up as "Masculin",
        // not as the fallback.
        QTest::newRow("sex f") << QJsonValue("féminin") << sex << "Féminin";
        QTest::newRow("sex M") << QJsonValue("M") << sex << "Masculin";
        QTest::newRow("sex X") << QJsonValue("X") << sex << "Masculin";
        QTest::newRow("sex absent") << QJsonValue(QJsonValue::Undefined) << sex << "Masculin";
        QTest::newRow("tick 1") << QJsonValue(1) << tick << "true";
        QTest::newRow("tick \"1\"") << QJsonValue("1") << tick << "true";
        QTest::newRow("tick true") << QJsonValue(true) << tick << "true";
        QTest::newRow("tick \"true\"") << QJsonValue("true") << tick << "true";
        QTest::newRow("tick 0") << QJsonValue(0) << tick << "false";
        // "OUI" does not count as ticked on loading, although the TickOuiNon source writes that
        // word into a body.
        QTest::newRow("tick \"OUI\"") << QJsonValue("OUI") << tick << "false";
        QTest::newRow("tick absent") << QJsonValue(QJsonValue::Undefined) << tick << "false";
    }
    void readings() {
        QFETCH(QJsonValue, member);
        QFETCH(int, how);
        QFETCH(QString, expected);
        QJsonObject record;
        // An undefined value stands for an absent member, so the record stays empty and the load
        // has to cope with the missing key.
        if (!member.isUndefined()) record.insert("m", member);
        const FormLoad::Loaded loaded =
            FormLoad::load(record, {Reading{"k", "m", FormLoad::How(how), QStringLiteral("défaut")}});
        QVERIFY(loaded.ok());
        QCOMPARE(loaded.values.value("k"), expected);
    }

    void anObjectOrAListStopsTheLoadThere_data() {
        QTest::addColumn<QJsonValue>("bad");
        QTest::newRow("list") << QJsonValue(QJsonArray{"a"});
        QTest::newRow("object") << QJsonValue(QJsonObject{{"a", 1}});
    }
    // The bad member sits between two good ones, which shows that the first was read and the third
    // was not. The values stay partly filled after a failure, so a caller has to look at ok()
    // before using them.
    void anObjectOrAListStopsTheLoadThere() {
        QFETCH(QJsonValue, bad);
        const QJsonObject record{{"nom_prenoms", "KABORÉ Awa"}, {"num_registre", bad}, {"lieu_naissance", "Pô"}};
        const FormLoad::Loaded loaded = FormLoad::load(
            record, {FormLoad::text("nom_prenoms"), FormLoad::text("num_registre"), FormLoad::text("lieu_naissance")});
        QVERIFY(!loaded.ok());
        QCOMPARE(loaded.failedMember, QString("num_registre"));
        QVERIFY(loaded.error().contains("num_registre"));
        // What was read before stays; nothing after it is read.
        QCOMPARE(loaded.values.value("nom_prenoms"), QString("KABORÉ Awa"));
        // contains() is needed because value() would give an empty text for a key that was never
        // read.
        QVERIFY(!loaded.values.contains("lieu_naissance"));
    }

    // The second argument of text() names the record's member; left empty, the key itself is
    // looked up. So id_sql reads id_naissance and turns 7 into "7", type_acte reads its own name,
    // and the fallback serves only mois_naissance, which the record lacks.
    void aReadingNamesItsMemberOrItsKey() {
        const QJsonObject record{{"id_naissance", 7}, {"type_acte", "Jugement"}};
        const FormLoad::Loaded loaded = FormLoad::load(
            record, {FormLoad::text("id_sql", "id_naissance"), FormLoad::text("type_acte", {}, "Déclaration"),
                     FormLoad::text("mois_naissance", {}, "Inconnu")});
        QCOMPARE(loaded.values.value("id_sql"), QString("7"));
        QCOMPARE(loaded.values.value("type_acte"), QString("Jugement"));
        QCOMPARE(loaded.values.value("mois_naissance"), QString("Inconnu"));
    }

    void bodyTableSourcesInTheirOrder() {
        AppConfig::resetForTests();
        // The first part holds the form's values as texts and the third the settings with their
        // own types. Blanks and a date without leading zeros make the raw, trimmed and converted
        // sources give different results.
        const Body::Input input{{{"identifiant_acte", "0025/1995"},
                                 {"nom", " Awa "},
                                 {"pere_decede", "true"},
                                 {"mere_decedee", "false"},
                                 {"date_acte", "5/3/2024"},
                                 {"id", ""}},
                                {},
                                {{"marge_haut", 20.0}, {"afficher_logo", 0}, {"afficher_sexe", 1},
                                 {"alignement_timbre", " Gauche "}}};
        // Each source adds one field, in list order, and a name may repeat. beforeSlash cuts
        // "0025/1995" to "0025" but returns a text without a slash whole, blanks included.
        // idOrZero turns the empty id into "0". For a missing setting, settingOn gives "false" and
        // settingOnUnlessOff gives "true".
        const Fields body = Body::build(
            {Body::fixed("action", "update"), Body::typed("nom"), Body::trimmed("nom"),
             Body::beforeSlash("identifiant_acte"), Body::beforeSlash("id_court", "nom"), Body::idOrZero("id", "id"),
             Body::tick("pere_decede"), Body::tick("pere_decede", Body::Source::TickOuiNon),
             Body::tick("mere_decedee", Body::Source::TickOuiNon), Body::tick("pere_decede", Body::Source::TickOneZero),
             Body::isoDate("date_acte"), Body::setting("marge_haut", "15.0"), Body::setting("marge_bas", "15.0"),
             Body::settingTrimmed("alignement_timbre", "Centré"), Body::settingOn("afficher_sexe"),
             Body::settingOn("afficher_timbre"), Body::settingOnUnlessOff("afficher_logo"),
             Body::settingOnUnlessOff("afficher_autre")},
            input);
        const Fields expected{{"action", "update"},
                              {"nom", " Awa "},
                              {"nom", "Awa"},
                              {"identifiant_acte", "0025"},
                              {"id_court", " Awa "},
                              {"id", "0"},
                              {"pere_decede", "true"},
                              {"pere_decede", "OUI"},
                              {"mere_decedee", "NON"},
                              {"pere_decede", "1"},
                              {"date_acte", "2024-03-05"},
                              {"marge_haut", "20.0"},
                              {"marge_bas", "15.0"},
                              {"alignement_timbre", "Gauche"},
                              {"afficher_sexe", "true"},
                              {"afficher_timbre", "false"},
                              {"afficher_logo", "false"},
                              {"afficher_autre", "true"}};
        // Fields compares as an ordered list, so a moved or dropped repeat of nom or pere_decede
        // fails here even if the values are right.
        QCOMPARE(body, expected);
    }

    // A value held as the load wrote it goes as it came; the others are trimmed as typed text is, and a copy of
    // the values keeps the mark.
    void aValueHeldAsLoadedIsNeverTrimmed() {
        FormValues::Values held{{"nom", " KABORÉ  Awa "}, {"lieu", " Pô "}};
        // The mark belongs to one key: lieu has none and is still trimmed.
        held.asLoaded.insert("nom");
        FormValues::Values copy = held;
        // Changing the copy must not clear the mark either. The added id is in none of the lists
        // below, so it does not show up in the results.
        copy.insert("id", "7");
        const Fields expected{{"nom", " KABORÉ  Awa "}, {"lieu", "Pô"}};
        QCOMPARE(Body::build({Body::trimmed("nom"), Body::trimmed("lieu")}, {copy, {}, {}}), expected);
        QCOMPARE(FormValues::ordered(copy, {"nom", "lieu"}, true), expected);
        // Without the third argument nothing is trimmed, so lieu keeps its blanks too; the mark
        // matters only when trimming is asked for.
        QCOMPARE(FormValues::ordered(copy, {"nom", "lieu"}), (Fields{{"nom", " KABORÉ  Awa "}, {"lieu", " Pô "}}));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestFormLoad)
#include "test_form_load.moc"
