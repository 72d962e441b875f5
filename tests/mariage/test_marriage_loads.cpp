// Reading a stored marriage act for the correction and the consultation: what completes a load, what each
// screen keeps as stored, and which list rows name an act.
#include "canned.h"
#include "services/marriage_loads.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonDocument>
#include <QTest>

namespace {

// Wraps data in the success envelope, {"status":"success","data":{...}}. It can build nothing
// else, so the rows that need a refusal, a broken body or a data member that is a list write their
// bytes by hand.
QByteArray act(const QJsonObject& data) {
    return QJsonDocument(QJsonObject{{"status", "success"}, {"data", data}}).toJson();
}

} // namespace

// Each test hands ready-made input to one function and checks what comes back, with no screen
// involved. For read(), that is an answer and a list of readings, giving an Outcome: complete, the
// cause when the load failed, and the values by key. The correction and the consultation differ
// only in the list of readings they pass.
class TestMarriageLoads : public TestBase {
    Q_OBJECT

private Q_SLOTS:
    void correctionKeepsWhatIsStored() {
        // The act mixes the kinds of values a load has to cope with: numbers beside text, an ISO
        // date, a zero date and a date already written day first. Several members are left out on
        // purpose, epouse_nom_prenoms and temoin_epouse_sexe among them.
        const QJsonObject data{{"identifiant_acte", "0012/2024"},
                               {"num_registre", 7},
                               {"jour_mariage", 5},
                               {"annee_mariage", 2024},
                               {"mois_mariage", "mars"},
                               {"regime_matrimonial", "Communauté"},
                               {"epoux_date_naissance", "1990-05-17"},
                               {"epouse_date_naissance", "0000-00-00"},
                               {"temoin_epoux_date_naiss", "17/05/1990"},
                               {"temoin_epoux_sexe", "Masculin"},
                               {"officier_nom", "Ancien Maire"},
                               {"officier_qualite", "Maire"}};
        const MarriageLoads::Outcome out =
            MarriageLoads::read(answer(200, act(data)), MarriageLoads::correctionReadings());
        QVERIFY(out.complete);
        const MarriageRules::Values& v = out.values;
        // Numbers reach the form as plain text: the JSON number 7 becomes "7".
        QCOMPARE(v.value("num_registre"), QString("7"));
        QCOMPARE(v.value("jour_mariage"), QString("5"));
        QCOMPARE(v.value("annee_mariage"), QString("2024"));
        // A foreign month, regime, officer and quality stay as stored until picked.
        QCOMPARE(v.value("mois_mariage"), QString("mars"));
        QCOMPARE(v.value("regime_matrimonial"), QString("Communauté"));
        QCOMPARE(v.value("officier_nom"), QString("Ancien Maire"));
        QCOMPARE(v.value("officier_qualite"), QString("Maire"));
        // An ISO date is turned day first, 1990-05-17 to 17/05/1990. The zero date that follows
        // becomes empty, and a text already day first comes through unchanged.
        QCOMPARE(v.value("epoux_date_naissance"), QString("17/05/1990"));
        QCOMPARE(v.value("epouse_date_naissance"), QString());
        QCOMPARE(v.value("temoin_epoux_date_naiss"), QString("17/05/1990"));
        // A witness's sex: an odd one kept, an absent one "M".
        QCOMPARE(v.value("temoin_epoux_sexe"), QString("Masculin"));
        QCOMPARE(v.value("temoin_epouse_sexe"), QString("M"));
        QCOMPARE(v.value("epouse_nom_prenoms"), QString());
        // An absent member still gets an entry, empty or defaulted, so a complete load holds as
        // many values as there are readings. value() alone would not show this, since it also
        // gives an empty text for a missing key.
        QCOMPARE(v.size(), MarriageLoads::correctionReadings().size());
    }

    // Each row is one way for a load to fail, with the cause shown to the user. A refusal can come
    // with HTTP 200, so the status member of the body counts as well as the HTTP status.
    void failedLoads_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("cause");
        QTest::addColumn<QString>("filled"); // epoux_nom_prenoms as read before the failure
        QTest::newRow("refused with a message")
            << 200 << QByteArray(R"({"status":"error","message":"Acte introuvable"})") << "Acte introuvable"
            << "";
        // A refusal without a message falls back on "Acte introuvable". The first row's message
        // has the same wording, so it is the 404 row, with its longer text, that shows the
        // server's own message being used.
        QTest::newRow("refused without one") << 200 << QByteArray(R"({"status":"error"})") << "Acte introuvable"
                                             << "";
        QTest::newRow("404 that explains")
            << 404 << QByteArray(R"({"status":"error","message":"Acte de mariage introuvable"})")
            << "Acte de mariage introuvable"
            << "";
        // The body is no JSON that could explain the error, so the cause is built from the HTTP
        // status.
        QTest::newRow("500 page") << 500 << QByteArray("<html>oops</html>") << "Erreur HTTP 500"
                                  << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<b>Warning</b>") << "Réponse invalide du serveur"
                                  << "";
        QTest::newRow("data not an object")
            << 200 << QByteArray(R"({"status":"success","data":[1]})") << "Réponse invalide du serveur"
            << "";
        // The fill stops at the first value it cannot read and names its key in the cause. The
        // husband's name, read before it, stays in the values.
        QTest::newRow("a member that is a list stops the fill")
            << 200 << act({{"epoux_nom_prenoms", "KABORÉ Issa"}, {"epoux_pere_nom", QJsonArray{1}}})
            << "valeur illisible pour « epoux_pere_nom »"
            << "KABORÉ Issa";
    }
    void failedLoads() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, cause);
        QFETCH(QString, filled);
        const MarriageLoads::Outcome out =
            MarriageLoads::read(answer(status, body), MarriageLoads::correctionReadings());
        QVERIFY(!out.complete);
        QCOMPARE(out.cause, cause);
        QCOMPARE(out.values.value("epoux_nom_prenoms"), filled);
        // Tests for the key and not for its value: a completed fill would have left an entry for
        // the officer even though no row sends one, so a missing key proves that the fill stopped
        // or did not start.
        QVERIFY(!out.values.contains("officier_nom"));
    }

    void unreachableIsAFailedLoad() {
        // Only the failure is set, with no status or body, so the cause can come from nothing but
        // the kind of failure.
        HttpResult r;
        r.failure = HttpResult::Failure::ConnectionRefused;
        const MarriageLoads::Outcome out = MarriageLoads::read(r, MarriageLoads::consultationReadings());
        QVERIFY(!out.complete);
        QCOMPARE(out.cause, QString("Connexion refusée par le serveur"));
    }

    void consultationReadsItsDates() {
        // Takes the same kind of mixed data through the consultation's readings. The birth date
        // carries a time, which is dropped: "1990-05-17 00:00:00" reads as 17/05/1990.
        const MarriageLoads::Outcome out =
            MarriageLoads::read(answer(200, act({{"id_mariage", 17},
                                                 {"date_mariage", "2023-12-02"},
                                                 {"epoux_date_naissance", "1990-05-17 00:00:00"},
                                                 {"temoin_epouse_date_naiss", "0000-00-00"},
                                                 {"temoin_epouse_sexe", "F"},
                                                 {"mois_mariage", "Décembre"},
                                                 {"num_registre", 12}})),
                                MarriageLoads::consultationReadings());
        QVERIFY(out.complete);
        QCOMPARE(out.values.value("id_mariage"), QString("17"));
        QCOMPARE(out.values.value("date_mariage"), QString("02/12/2023"));
        QCOMPARE(out.values.value("epoux_date_naissance"), QString("17/05/1990"));
        QCOMPARE(out.values.value("temoin_epouse_date_naiss"), QString());
        QCOMPARE(out.values.value("temoin_epouse_sexe"), QString("F"));
        // The sex of the husband's witness is not in the data, so it takes the same default as in
        // the correction.
        QCOMPARE(out.values.value("temoin_epoux_sexe"), QString("M"));
        QCOMPARE(out.values.value("num_registre"), QString("12"));
        // Not shown, but the documents wait for a month of the list.
        QCOMPARE(out.values.value("mois_mariage"), QString("Décembre"));
    }

    void qualityFill_data() {
        QTest::addColumn<QString>("officer");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("after");
        QTest::newRow("empty quality of a listed officer") << "ZONGO Ali"
                                                           << ""
                                                           << "Officier d'Etat Civil Délégué";
        // "Officier de l'Etat Civil Délégué" is not the exact wording of the delegated quality, so
        // this officer gets the plain one.
        QTest::newRow("listed officer, birth wording") << "SANOU Léa"
                                                       << ""
                                                       << "Officier d'Etat Civil";
        QTest::newRow("a stored quality stays") << "ZONGO Ali"
                                                << "Maire"
                                                << "Maire";
        // Here fillQuality parts from MarriageRules::qualityForOfficer, which answers "Officier
        // d'Etat Civil" for a name it does not find. A stored act whose officer is not listed
        // keeps its empty quality.
        QTest::newRow("an unlisted officer stays unfilled") << "Ancien Maire"
                                                            << ""
                                                            << "";
        QTest::newRow("no officer") << ""
                                    << ""
                                    << "";
    }
    void qualityFill() {
        QFETCH(QString, officer);
        QFETCH(QString, quality);
        QFETCH(QString, after);
        MarriageRules::Values v{{"officier_nom", officer}, {"officier_qualite", quality}};
        // The map is changed in place. Only the quality may move, which is why the officer's name
        // is compared again afterwards.
        MarriageLoads::fillQuality(v, {Row{{"nom", "ZONGO Ali"}, {"fonction", "Officier d'Etat Civil Délégué"}},
                                       Row{{"nom", "SANOU Léa"}, {"fonction", "Officier de l'Etat Civil Délégué"}}});
        QCOMPARE(v.value("officier_nom"), officer);
        QCOMPARE(v.value("officier_qualite"), after);
    }

    void rowActId_data() {
        // The column holds a QJsonValue so that text, number, null and absent reach rowActId as
        // distinct kinds.
        QTest::addColumn<QJsonValue>("idSql");
        QTest::addColumn<qint64>("id"); // 0 = none
        QTest::newRow("digit text") << QJsonValue("12") << qint64(12);
        QTest::newRow("number") << QJsonValue(12) << qint64(12);
        QTest::newRow("blanks around") << QJsonValue(" 12 ") << qint64(12);
        QTest::newRow("zero") << QJsonValue("0") << qint64(0);
        QTest::newRow("negative") << QJsonValue(-3) << qint64(0);
        // A fraction is not rounded to a neighbouring id: 1.5 names no act, neither 1 nor 2. In
        // the same way "12a" is refused whole and not cut to 12.
        QTest::newRow("fraction") << QJsonValue(1.5) << qint64(0);
        QTest::newRow("letters") << QJsonValue("12a") << qint64(0);
        // Undefined is what QJsonObject::value() gives for a missing key; the default-constructed
        // value in the next row is a JSON null. Both name no act.
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << qint64(0);
        QTest::newRow("null") << QJsonValue() << qint64(0);
    }
    void rowActId() {
        QFETCH(QJsonValue, idSql);
        QFETCH(qint64, id);
        QCOMPARE(MarriageLoads::rowActId(idSql).value_or(0), id);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestMarriageLoads)
#include "test_marriage_loads.moc"
