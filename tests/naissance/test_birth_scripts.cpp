// The trial server's birth correction script driven as the correction and consultation screens drive it: a
// saved act is read back in the server's own forms, read by the birth readings, corrected by the 38-key update
// without losing its mentions, and read again; an unknown or empty id is refused.
#include "services/api.h"
#include "services/app_config.h"
#include "services/birth_rules.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_script_test_base.h"
#include "trial_server_process.h"

#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

class TestBirthScripts : public TrialScriptTestBase {
    Q_OBJECT

    HttpResult getAct(const QString& id) {
        return QCoro::waitFor(Api::get(
            Api::url("sync_naissance.php?" + Api::encodeQuery({{"action", "get"}, {"id_naissance", id}})), 20000));
    }

private Q_SLOTS:
    void init() override {
        TrialScriptTestBase::init();
        if (QTest::currentTestFailed()) return;
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Mairie de Ziniaré")));
    }

    void savedActIsReadCorrectedAndReadAgain() {
        const Fields save{{"mairie_id", "1"},          {"type_acte", "Jugement"},     {"identifiant_acte", "0025/2024"},
                          {"date_acte", "06/03/2024"}, {"num_registre", "12"},        {"nom_prenoms", "OUÉDRAOGO Awa"},
                          {"sexe", "Féminin"},         {"jour_naissance", "5"},       {"mois_naissance", "Mars"},
                          {"annee_naissance", "2024"}, {"lieu_naissance", "Ziniaré"}, {"pere_decede", "true"},
                          {"mere_decedee", "false"},   {"jugement_date", ""},         {"officier_nom", "KABORÉ Issa"},
                          {"is_archive", "false"}};
        const HttpResult saved = QCoro::waitFor(Api::postForm(Api::url("save_nouvelle_naissance.php"), save, 20000));
        const QString id =
            QString::number(saved.jsonObject().value_or(QJsonObject()).value("id_naissance").toInteger());
        QVERIFY(id != "0");

        // The server's own forms: numbers, 1/0 ticks, ISO and zero dates, the mentions present.
        const HttpResult got = getAct(id);
        const QJsonObject data = got.jsonObject()->value("data").toObject();
        QCOMPARE(data.value("id_naissance").toInteger(), id.toLongLong());
        QCOMPARE(data.value("jour_naissance"), QJsonValue(5));
        QCOMPARE(data.value("pere_decede"), QJsonValue(1));
        QCOMPARE(data.value("date_acte").toString(), QString("2024-03-06"));
        QCOMPARE(data.value("jugement_date").toString(), QString("0000-00-00"));
        for (const QString& key : BirthRules::mentionKeys())
            QVERIFY2(data.contains(key), qPrintable(key));

        // Read as the correction reads it, corrected, sent back.
        const BirthRules::ActLoad act = BirthRules::readAct(got, true);
        QVERIFY2(act.ok, qPrintable(act.cause));
        QCOMPARE(act.values.value("date_acte"), QString("06/03/2024"));
        QCOMPARE(act.values.value("pere_decede"), QString("true"));
        BirthRules::Values form = act.values;
        form.insert("nom_prenoms", " OUÉDRAOGO Awa Marie ");
        const HttpResult updated = QCoro::waitFor(Api::postForm(
            Api::url("sync_naissance.php"), BirthRules::updateBody(form, act.values.value("id_sql")), 20000));
        QCOMPARE(updated.jsonObject()->value("status").toString(), QString("success"));

        const BirthRules::ActLoad again = BirthRules::readAct(getAct(id), false);
        QVERIFY2(again.ok, qPrintable(again.cause));
        QCOMPARE(again.values.value("nom_prenoms"), QString("OUÉDRAOGO Awa Marie"));
        QCOMPARE(again.values.value("type_acte"), QString("Jugement"));
        // A deceased father sent as "true" is still read as deceased.
        QCOMPARE(again.values.value("pere_decede"), QString("true"));
        QVERIFY(again.record.contains("mention_mariage"));
    }

    void unknownOrEmptyIdIsRefused_data() {
        QTest::addColumn<QString>("id");
        QTest::newRow("unknown") << "9999";
        QTest::newRow("empty") << "";
        QTest::newRow("not a number") << "abc";
    }
    void unknownOrEmptyIdIsRefused() {
        QFETCH(QString, id);
        const HttpResult r = getAct(id);
        QVERIFY(r.answered());
        const QJsonObject a = r.jsonObject().value_or(QJsonObject());
        QVERIFY(a.value("status").toString() != QLatin1String("success"));
        QVERIFY(!a.value("message").toString().isEmpty());
        QVERIFY(!BirthRules::readAct(r, false).ok);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestBirthScripts)
#include "test_birth_scripts.moc"
