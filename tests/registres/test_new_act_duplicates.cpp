// The new birth and death act screens' duplicate check, one row a register: its answers and faults, its dialog
// by role and with many records, and the dialog closed or the screen gone while it is open.
#include "faults.h"
#include "new_act_registers.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include "widgets/doublon_dialog.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QScrollArea>
#include <QTest>

using namespace NewActChecks;
using namespace NewActRegisters;

// Puts the birth and the death screens through the same duplicate checks, one data row for each
// register. A Register holds what differs between the two: name, script names, record builder,
// description line and colour. Data functions store its name in the "registre" column, and the
// test gets the whole back with fetchRegister(), opens the matching screen and hands server,
// scripts and page to the shared helpers. A new test therefore needs register rows of its own,
// even when it has no other data.
class TestNewActDuplicates : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void duplicateOutcomes_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<QByteArray>("answer"); // "" = found, with this register's act
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("dialog");
        // The prefix p goes before each row name, so the same case stays distinct from one
        // register to the other.
        forEachRegister([](const Register& r, const QString& p) {
            QTest::newRow(qPrintable(p + "found")) << r.name << QByteArray() << 200 << true;
            // The same body with a failing HTTP status still opens the dialog: what counts is the
            // answer's content.
            QTest::newRow(qPrintable(p + "found with http 500")) << r.name << QByteArray() << 500 << true;
            // "found" alone is not enough; with no record to show, the save goes on without a
            // dialog.
            QTest::newRow(qPrintable(p + "found, empty list")) << r.name << found({}) << 200 << false;
            QTest::newRow(qPrintable(p + "other status with records"))
                << r.name << QByteArray(R"({"status":"success","records":[{"nom_prenoms":"A"}]})") << 200 << false;
            QTest::newRow(qPrintable(p + "records missing"))
                << r.name << QByteArray(R"({"status":"found"})") << 200 << false;
            // The records are an object here, not an array, and are treated as if there were none.
            QTest::newRow(qPrintable(p + "records not a list"))
                << r.name << QByteArray(R"({"status":"found","records":{"a":1}})") << 200 << false;
            QTest::newRow(qPrintable(p + "not json")) << r.name << QByteArray("<b>Fatal error</b>") << 200 << false;
        });
    }
    void duplicateOutcomes() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(bool, dialog);
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r, "Utilisateur");
        // The default answer is built here and not in the data rows, because the record's fields
        // depend on the register.
        o.server().setJsonText(r.scripts.verif, answer.isEmpty() ? found({r.record("ZONGO Ali", {}, {})}) : answer,
                               status);
        // Refused by a user who may not override: nothing posted, no notice, the button still offered.
        checkDuplicateRefusal(o.server(), r.scripts, o.page, dialog);
    }

    void checkFaultsLetTheSaveGoOn_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<QString>("fault");
        // Every fault is crossed with every register; both loops take their cases from shared
        // lists, so a fault added there is tested here as well.
        forEachRegister([](const Register& r, const QString& p) {
            for (const FaultCase& c : faultCases())
                QTest::newRow(qPrintable(p + c.name)) << r.name << c.name;
        });
    }
    // A check that fails must not keep the act from being saved, in either register.
    void checkFaultsLetTheSaveGoOn() {
        QFETCH(QString, fault);
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r, "Utilisateur");
        checkFaultLetsTheSaveGoOn(o.server(), r.scripts, o.page, fault);
    }

    void dialogRoleMatrix_data() {
        QTest::addColumn<QString>("registre");
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("mayOverride");
        forEachRegister([](const Register& r, const QString& p) {
            // Each entry is the row's name, then the role and whether it may override.
            // "SuperADMIN" may, whatever its capitals, while "Super-Utilisateur" may not although
            // it begins alike; a user with no role may not either.
            const QList<QPair<QString, QPair<QString, bool>>> roles{
                {"Administrateur", {"Administrateur", true}},
                {"other capitals", {"SuperADMIN", true}},
                {"Super-Utilisateur", {"Super-Utilisateur", false}},
                {"Utilisateur", {"Utilisateur", false}},
                {"no role", {"", false}},
            };
            for (const auto& [tag, row] : roles)
                QTest::newRow(qPrintable(p + tag)) << r.name << row.first << row.second;
        });
    }
    void dialogRoleMatrix() {
        QFETCH(QString, role);
        QFETCH(bool, mayOverride);
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r, role);
        // One record has only a mother and the other only a father, so the expected texts also
        // show that an empty parent adds no line.
        o.server().setJsonText(r.scripts.verif,
                               found({r.record("ZONGO Ali", "", "SANOU Léa"), r.record("KONÉ Awa", "KONÉ Issa", "")}));
        DoublonSeen seen;
        // The description line comes from the register, since the two kinds of act do not describe
        // themselves in the same way; the other texts are common to both.
        checkDialogForRole(o.server(), r.scripts, o.page, mayOverride, seen,
                           {"ZONGO Ali", r.cardLine, "Mère : SANOU Léa", "N° 0001/2024", "KONÉ Awa", r.cardLine,
                            "Père : KONÉ Issa", "N° 0001/2024"});
        // The helper fills "seen" on its way, so its content is worth reading only if the helper
        // went through.
        RETURN_IF_FAILED();
        // Looks at the override button only for roles that are offered one. The colour is searched
        // without regard to capitals, as a style sheet may write it either way.
        if (mayOverride)
            QVERIFY2(seen.overrideStyle.contains(r.colour, Qt::CaseInsensitive), qPrintable(seen.overrideStyle));
    }

    void adminClosingTheDialogCancels_data() { addEachRegisterRow(); }
    // Opened with the default role. Having the right to override is not the same as using it:
    // closing the dialog sends no save.
    void adminClosingTheDialogCancels() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        checkClosingTheDialogCancels(o.server(), r.scripts, o.page, found({r.record("ZONGO Ali", {}, {})}));
    }

    void manyRecordsScrollInsideTheDialog_data() { addEachRegisterRow(); }
    void manyRecordsScrollInsideTheDialog() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        // Twenty records, to make the list longer than the room the dialog gives it.
        QJsonArray many;
        for (int i = 0; i < 20; ++i)
            many.append(r.record(QString("ENFANT %1").arg(i), "PÈRE", {}));
        int scrollHeight = 0, cards = 0;
        // Runs while the dialog is open, inside the save started below; the two measures are
        // copied out before reject() closes it.
        Dialogs::answerNext([&](QDialog* d) {
            auto* scroll = d->findChild<QScrollArea*>("doublonScroll");
            scrollHeight = scroll->height();
            cards = int(d->findChildren<QWidget*>("doublonCard").size());
            d->reject();
        });
        o.server().setJsonText(r.scripts.verif, found(many));
        saveButton(o.page)->click();
        // The refusal has to bring the page out of its saving state before the results are read.
        QTRY_VERIFY_WITH_TIMEOUT(!o.page->isSaving(), 20000);
        QCOMPARE(cards, 20);
        // Above zero shows that the list was laid out, and at most 250 that it scrolls instead of
        // stretching the dialog. The measured height is printed on failure.
        QVERIFY2(scrollHeight > 0 && scrollHeight <= 250, qPrintable(QString::number(scrollHeight)));
        QCOMPARE(o.server().count(r.scripts.save), 0);
    }

    void closedDuringDialogSendsNothing_data() { addEachRegisterRow(); }
    // The page pointer in "o" is no longer valid once the helper has destroyed the screen, so
    // nothing may use it after that call.
    void closedDuringDialogSendsNothing() {
        const Register r = fetchRegister();
        const Opened o = openLoadedScreen(r);
        // The screen is destroyed while its dialog is open.
        checkClosedDuringDialog(o.server(), r.scripts, o.page, found({r.record("ZONGO Ali", {}, {})}));
    }
};

VELTARO_TEST_MAIN(TestNewActDuplicates)
#include "test_new_act_duplicates.moc"
