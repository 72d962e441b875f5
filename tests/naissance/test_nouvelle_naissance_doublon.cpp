// The new birth act screen's duplicate check: its answers and faults, its dialog by role and with many
// records, and the dialog closed or the screen gone while it is open.
#include "birth_world.h"
#include "faults.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "widgets/doublon_dialog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QtTest>

namespace {

// One act as the duplicate check returns it, with the day and year as text. Only the child's and
// the parents' names vary, so the records of a test share the same description line and act
// number.
QJsonObject record(const QString& name, const QString& father = {}, const QString& mother = {}) {
    return {{"nom_prenoms", name},        {"sexe", "Masculin"},         {"jour_naissance", "5"},
            {"mois_naissance", "Mars"},   {"annee_naissance", "2024"},  {"lieu_naissance", "Koudougou"},
            {"pere_nom_prenoms", father}, {"mere_nom_prenoms", mother}, {"identifiant_acte", "0001/2024"}};
}

} // namespace

using namespace NewBirth;
using FormKit::ChoiceBox;

// Presses save while the fake server gives a chosen answer to the duplicate check, then looks at
// whether the dialog opened and whether a save was sent. The order is the same throughout: open
// the page, let its loading end, set the server's answer, queue what the dialog should be told,
// then press. The checks themselves are shared helpers that receive the server, the two script
// names and the page.
class TestNouvelleNaissanceDoublon : public QObject, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    // The dialog needs both the status "found" and a list with at least one record; any other
    // answer counts as no duplicate.
    void duplicateOutcomes_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("found") << found({record("ZONGO Ali")}) << true;
        QTest::newRow("found, empty list") << found({}) << false;
        QTest::newRow("success with records")
            << QByteArray(R"({"status":"success","records":[{"nom_prenoms":"A"}]})") << false;
        QTest::newRow("found, records missing") << QByteArray(R"({"status":"found"})") << false;
        QTest::newRow("found, records not a list") << QByteArray(R"({"status":"found","records":{"a":1}})") << false;
        QTest::newRow("not json") << QByteArray("<b>Fatal error</b>") << false;
        QTest::newRow("found, http 500") << QByteArray() << true; // set below with status 500
    }
    // The role is one that may not override, so a dialog that opens can only end the save.
    void duplicateOutcomes() {
        QFETCH(QByteArray, answer);
        QFETCH(bool, dialog);
        BirthWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        if (answer.isEmpty())
            w.server.setJsonText(kVerif, found({record("X")}), 500);
        else
            w.server.setJsonText(kVerif, answer);
        // A dialog refused by a user who may not override ends the save without a notice.
        checkDuplicateRefusal(w.server, kScripts, page, dialog);
    }

    void checkFaultsLetTheSaveGoOn_data() { addFaultRows(); }
    // The check is a help and not a lock: when it fails, the act is saved without it.
    void checkFaultsLetTheSaveGoOn() {
        QFETCH(QString, fault);
        BirthWorld w("Utilisateur");
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkFaultLetsTheSaveGoOn(w.server, kScripts, page, fault);
    }

    void dialogRoleMatrix_data() { addOverrideRoleRows("other capitals"); }
    void dialogRoleMatrix() {
        QFETCH(QString, role);
        QFETCH(bool, mayOverride);
        BirthWorld w(role);
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The first child has only a mother and the second only a father. The expected texts hold
        // one parent line for each, so an empty parent must add no line.
        w.server.setJsonText(kVerif, found({record("ZONGO Ali", "", "SANOU Léa"), record("KONÉ Awa", "KONÉ Issa")}));
        DoublonSeen seen;
        checkDialogForRole(w.server, kScripts, page, mayOverride, seen,
                           {"ZONGO Ali", "Masculin — 5 Mars 2024 — Koudougou", "Mère : SANOU Léa", "N° 0001/2024",
                            "KONÉ Awa", "Masculin — 5 Mars 2024 — Koudougou", "Père : KONÉ Issa", "N° 0001/2024"});
    }

    // A user allowed to override still has to say so: closing the dialog counts as a refusal.
    void adminClosingTheDialogCancels() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkClosingTheDialogCancels(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }

    void manyRecordsScrollInsideTheDialog() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Enough cards to exceed the height allowed for the list, so the limit is really put to
        // the test.
        QJsonArray many;
        for (int i = 0; i < 20; ++i)
            many.append(record(QString("ENFANT %1").arg(i), "PÈRE"));
        int scrollHeight = 0, cards = 0;
        // The measures are taken while the dialog is open and kept in the locals, since its
        // widgets are out of reach once it has closed.
        Dialogs::answerNext([&](QDialog* d) {
            auto* scroll = d->findChild<QScrollArea*>("doublonScroll");
            scrollHeight = scroll->height();
            cards = int(d->findChildren<QWidget*>("doublonCard").size());
            d->reject();
        });
        w.server.setJsonText(kVerif, found(many));
        saveButton(page)->click();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QCOMPARE(cards, 20);
        // All 20 cards exist, yet the list stays within 250 pixels of height. Above zero rules out
        // a list that was never laid out.
        QVERIFY2(scrollHeight > 0 && scrollHeight <= 250, qPrintable(QString::number(scrollHeight)));
        QCOMPARE(w.server.count(kSave), 0);
    }

    void closedDuringDialogSendsNothing() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // The screen is destroyed while its dialog is open.
        checkClosedDuringDialog(w.server, kScripts, page, found({record("ZONGO Ali")}));
    }
};

// The class sits in a .cpp file, so the code moc makes for its Q_OBJECT is included at the end.
VELTARO_TEST_MAIN(TestNouvelleNaissanceDoublon)
#include "test_nouvelle_naissance_doublon.moc"
