// What only the new death act screen's save does (the save both registers share is tested in tests/registres):
// the identifier kept from the answer and named by the documents, and a day without its month refused.
#include "canned.h"
#include "death_world.h"
#include "faults.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "app/my_app.h"

#include <QTest>

using namespace NewDeath;

class TestNouveauDecesSave : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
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
        auto* page = w.openLoaded(false);
        QCOMPARE(valueOf(page->_buildPdfBody(), "id_deces_sql"), QString("0"));
        w.server.setJsonText(kSave, answer);
        button(page, "saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(page->savedId(), id);
        // The documents name the saved act.
        QCOMPARE(openDocument(w, page, "copieButton").body.value(6),
                 qMakePair(QString("id_deces_sql"), QString::number(id)));
    }

    // A day typed while "Mois" stays "Inconnu" (the year typed and left before it) is never stored: the save says
    // the month is missing under "Mois" and sends nothing; once a month is chosen the message goes and the act
    // is sent. No day at all is an unknown date, sent as such.
    void dayWithoutItsMonthIsRefused() {
        DeathWorld w;
        auto* page = w.openLoaded(false);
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
        auto* page = w.openLoaded(false);
        edit(page, "annee_deces")->setText("2025");
        edit(page, "jour_deces")->setText("  ");
        button(page, "saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);
        QCOMPARE(w.server.last(kSave).field("mois_deces"), QString("Inconnu"));
        QCOMPARE(fieldError(page, "mois_deces"), QString());
    }
};

VELTARO_TEST_MAIN(TestNouveauDecesSave)
#include "test_nouveau_deces_save.moc"
