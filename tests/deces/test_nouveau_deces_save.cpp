// The new death act screen's save against a fake server: the body sent, the identifier kept, the
// failures shown, a second press while saving, and a day without its month refused.
#include "canned.h"
#include "death_world.h"
#include "faults.h"
#include "test_registry.h"

#include "app/my_app.h"

#include <QtTest>

using namespace NewDeath;

class TestNouveauDecesSave : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("new act") << false;
        QTest::newRow("archive act") << true;
    }
    void saveBody() {
        QFETCH(bool, archive);
        DeathWorld w;
        auto* page = w.openPage(archive);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        fillForm(page, archive);
        button(page, "saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);

        Fields expected{{"mairie_id", "7"}};
        expected += filledActFields(archive);
        expected.append(qMakePair(QString("is_archive"), QString(archive ? "true" : "false")));
        const Fields check{{"mairie_id", "7"},
                           {"identifiant_acte", "0025/1995"},
                           {"nom_prenoms", "NOM_PRENOMS"},
                           {"sexe", "Féminin"},
                           {"jour_deces", "12"},
                           {"mois_deces", "Mars"},
                           {"annee_deces", "annee_deces"},
                           {"nom_pere", "NOM_PERE"},
                           {"nom_mere", "NOM_MERE"}};
        checkSavedWith(w.server, kScripts, page, expected, check, "✅ Acte de décès enregistré");
        RETURN_IF_FAILED();
        QCOMPARE(page->savedId(), 41);
        button(page, "saveButton")->click();
        QTest::qWait(50);
        QCOMPARE(w.server.count(kSave), 1);
    }

    void savedIdentifier_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<qint64>("id");
        QTest::newRow("number") << QByteArray(R"({"status":"success","id_deces":41})") << qint64(41);
        QTest::newRow("digits as text") << QByteArray(R"({"status":"success","id_deces":"42"})") << qint64(42);
        QTest::newRow("missing") << QByteArray(R"({"status":"success"})") << qint64(0);
        QTest::newRow("null") << QByteArray(R"({"status":"success","id_deces":null})") << qint64(0);
        QTest::newRow("real") << QByteArray(R"({"status":"success","id_deces":4.5})") << qint64(0);
    }
    void savedIdentifier() {
        QFETCH(QByteArray, answer);
        QFETCH(qint64, id);
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(valueOf(page->_buildPdfBody(), "id_deces_sql"), QString("0"));
        w.server.setJsonText(kSave, answer);
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(page->savedId(), id);
        // The documents name the saved act.
        QCOMPARE(openDocument(w, page, "copieButton").body.value(6),
                 qMakePair(QString("id_deces_sql"), QString::number(id)));
    }

    void saveFailures_data() { addFaultRows(); }
    void saveFailures() {
        QFETCH(QString, fault);
        const QHash<QString, QString> expected{
            {"unreachable", "❌ Erreur: Connexion refusée par le serveur"},
            // The save has no time-out: the late answer is taken.
            {"timeout", "✅ Acte de décès enregistré"},
            {"http500_html", "❌ Erreur: Erreur HTTP 500"},
            {"empty_body", "❌ Erreur: Réponse invalide du serveur"},
            {"not_json", "❌ Erreur: Réponse invalide du serveur"},
            {"json_null", "❌ Erreur: Réponse invalide du serveur"},
            {"json_array", "❌ Erreur: Réponse invalide du serveur"},
            {"json_wrong_kinds", "❌ Erreur: Erreur serveur"},
            {"status_error_no_message", "❌ Erreur: Erreur serveur"},
            {"http500_json", "❌ Erreur: Erreur serveur"},
            // The save reads no id it needs: an odd success is the server's word that the act is stored.
            {"success_id_empty", "✅ Acte de décès enregistré"},
            {"success_id_zero", "✅ Acte de décès enregistré"},
            {"success_id_true", "✅ Acte de décès enregistré"},
            {"success_id_list", "✅ Acte de décès enregistré"},
            {"success_wrong_kinds", "✅ Acte de décès enregistré"},
        };
        QVERIFY2(expected.contains(fault), qPrintable(fault));
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkSaveFault(w.server, kScripts, page, fault, expected.value(fault));
        RETURN_IF_FAILED();
        const bool saved = fault == "timeout" || !faultFails(fault, FaultReads::Status);
        QVERIFY(!page->findChild<QWidget*>("savingBar")->isVisible());
        if (!saved && fault != "unreachable") {
            w.server.setJsonText(kSave, R"({"status":"success","id_deces":3})");
            button(page, "saveButton")->click();
            QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
            QCOMPARE(page->savedId(), 3);
        }
    }

    void refusalShowsServerMessageAsPlainText() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkRefusalAsPlainText(w.server, kScripts, page);
        RETURN_IF_FAILED();
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
    }

    // A day typed while "Mois" stays "Inconnu" (the year typed and left before it) is never stored: the save says
    // the month is missing under "Mois" and sends nothing; once a month is chosen the message goes and the act
    // is sent. No day at all is an unknown date, sent as such.
    void dayWithoutItsMonthIsRefused() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "annee_deces")->setText("2025");
        edit(page, "jour_deces")->setText("12");
        QCOMPARE(choice(page, "mois_deces")->value(), QString("Inconnu"));
        button(page, "saveButton")->click();
        QCOMPARE(fieldError(page, "mois_deces"), QString("Veuillez préciser le mois."));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kVerif), 0);
        QCOMPARE(w.server.count(kSave), 0);
        QVERIFY(!page->isSaved());

        choice(page, "mois_deces")->choose("Mars");
        QCOMPARE(fieldError(page, "mois_deces"), QString());
        button(page, "saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);
        QCOMPARE(w.server.last(kSave).field("jour_deces"), QString("12"));
        QCOMPARE(w.server.last(kSave).field("mois_deces"), QString("Mars"));
    }
    void noDayIsSentWithMonthUnknown() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        edit(page, "annee_deces")->setText("2025");
        edit(page, "jour_deces")->setText("  ");
        button(page, "saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);
        QCOMPARE(w.server.last(kSave).field("mois_deces"), QString("Inconnu"));
        QCOMPARE(fieldError(page, "mois_deces"), QString());
    }

    void secondPressDuringSaveSendsNothing() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkSavingWithSlowCheck(w.server, kScripts, page);
        RETURN_IF_FAILED();
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(w.server.count(kVerif), 1);
        QCOMPARE(w.server.count(kSave), 1);
    }
};

VELTARO_TEST_MAIN(TestNouveauDecesSave)
#include "test_nouveau_deces_save.moc"
