// The new death act screen's duplicate check: its answers and faults, its dialog by role, and the
// dialog closed or the screen gone while it is open.
#include "death_world.h"
#include "faults.h"
#include "test_registry.h"

#include "app/my_app.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QtTest>

namespace {

// One act as the duplicate check lists it. Everything but the name and the parents is fixed, so
// the dialog's line for it can be foreseen: "Masculin — 5 Mars 2024 — Ziniaré". A parent not given
// is sent as an empty text rather than left out.
QJsonObject record(const QString& name, const QString& father = {}, const QString& mother = {}) {
    return {{"nom_prenoms", name},  {"sexe", "Masculin"},    {"jour_deces", "5"},
            {"mois_deces", "Mars"}, {"annee_deces", "2024"}, {"lieu_deces", "Ziniaré"},
            {"nom_pere", father},   {"nom_mere", mother},    {"identifiant_acte", "0001/2024"}};
}

} // namespace

using namespace NewDeath;

// The tests follow one order: open the page, wait until it has loaded, set the answer to the
// duplicate check, then hand the page to a shared check function that drives the save. The class
// derives from QObject directly, so it prepares the process itself in initTestCase.
class TestNouveauDecesDoublon : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test runs this once before the first test, so the locale and the theme are in place
    // before a page is built.
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    // The dialog needs both the status "found" and a list with at least one record. Anything else
    // counts as no duplicate, including a body that cannot be read.
    void duplicateOutcomes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("found") << found({record("ZONGO Ali")}) << 200 << true;
        // The body decides, not the HTTP code: a 500 that carries a proper "found" answer still
        // opens the dialog.
        QTest::newRow("found with http 500") << found({record("ZONGO Ali")}) << 500 << true;
        QTest::newRow("found, empty list") << found({}) << 200 << false;
        // Records alone are not enough; under the status "success" they are not taken as
        // duplicates.
        QTest::newRow("other status with records")
            << QByteArray(R"({"status":"success","records":[{"nom_prenoms":"A"}]})") << 200 << false;
        QTest::newRow("records missing") << QByteArray(R"({"status":"found"})") << 200 << false;
        QTest::newRow("records not a list") << QByteArray(R"({"status":"found","records":{"a":1}})") << 200 << false;
        QTest::newRow("not json") << QByteArray("<b>Fatal error</b>") << 200 << false;
    }
    void duplicateOutcomes() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, dialog);
        DeathWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The answer is set after the load and before the save, which is when the duplicate check
        // is asked.
        w.server.setJsonText(kVerif, answer, status);
        // Refused by a user who may not override: nothing posted, no notice, the button still offered.
        checkDuplicateRefusal(w.server, kScripts, page, dialog);
    }

    void checkFaultsLetTheSaveGoOn_data() { addFaultRows(); }
    void checkFaultsLetTheSaveGoOn() {
        QFETCH(QString, fault);
        DeathWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkFaultLetsTheSaveGoOn(w.server, kScripts, page, fault);
    }

    void dialogRoleMatrix_data() { addOverrideRoleRows("admin in other capitals"); }
    void dialogRoleMatrix() {
        QFETCH(QString, role);
        QFETCH(bool, mayOverride);
        DeathWorld w(role);
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The two records complement each other: the first names the mother alone, the second the
        // father alone. The texts expected below therefore hold one "Mère :" line and one "Père :"
        // line, with none for the parent left empty.
        w.server.setJsonText(kVerif, found({record("ZONGO Ali", "", "SANOU Léa"), record("KONÉ Awa", "KONÉ Issa")}));
        DoublonSeen seen;
        checkDialogForRole(w.server, kScripts, page, mayOverride, seen,
                           {"ZONGO Ali", "Masculin — 5 Mars 2024 — Ziniaré", "Mère : SANOU Léa", "N° 0001/2024",
                            "KONÉ Awa", "Masculin — 5 Mars 2024 — Ziniaré", "Père : KONÉ Issa", "N° 0001/2024"});
        // A failed check inside the helper returns from the helper alone. Without this line the
        // test would go on and judge a style that may not have been recorded.
        RETURN_IF_FAILED();
        // The style of the override button is looked at only for roles that may override. The
        // colour is compared without regard to case, since a style sheet may write it either way.
        if (mayOverride)
            QVERIFY2(seen.overrideStyle.contains("#b71c1c", Qt::CaseInsensitive), qPrintable(seen.overrideStyle));
    }

    void adminClosingTheDialogCancels() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkClosingTheDialogCancels(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }

    void closedDuringDialogSendsNothing() {
        DeathWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkClosedDuringDialog(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }
};

VELTARO_TEST_MAIN(TestNouveauDecesDoublon)
#include "test_nouveau_deces_doublon.moc"
