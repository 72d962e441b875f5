// The step screens' reads held while the agent leaves by Escape or the back arrow: a read alone asks nothing
// and stops with its screen, whatever its answer then; typed work asks first, and RESTER keeps the screen, the
// typing and the read's outcome.
#include "certificate_corrections.h"
#include "certificate_rows.h"
#include "held_checks.h"
#include "machinery/pending.h"
#include "screens/certificats/mod_extrait_livret.h"
#include "test_registry.h"

namespace {

// A read of a step screen, and how the screen that sends it is opened.
struct StepRead {
    QString script;
    QJsonObject answer;
    std::function<Certificate::CertificateFrame*()> make;
    bool onLeavingStep1; // else the read is part of the load
};

const StepRead& stepRead(const QString& name) {
    using namespace CertificateCorrectionFaults;
    static const QHash<QString, StepRead> reads{
        {"spouse",
         {"get_conjoint.php", kSpouse, [] { return new ModNonDivorcePage(person(27, "NON_DIVORCE")); }, true}},
        {"children",
         {"get_enfants.php", kChildren, [] { return new ModVieCollectifPage(person(28, "VIE_COLLECTIF")); }, true}},
        {"booklet details",
         {"get_details_livret.php", CertificateRows::livretDetails(),
          [] { return new ModExtraitLivretPage(CertificateRows::livretRow()); }, false}},
    };
    return *reads.find(name);
}

const FakeAnswer kNotJson{200, "oops", "text/html"};
const QString kUnsaved = QStringLiteral("Quitter sans enregistrer ?");

} // namespace

class TestFaultsLeftReads : public FaultWorldTestBase<CertificateWorld> {
    Q_OBJECT

private Q_SLOTS:
    void leftDuringTheRead_data() {
        QTest::addColumn<QString>("read");
        QTest::addColumn<QString>("trigger"); // "escape" or "back"
        QTest::addColumn<bool>("typed");      // the agent typed on step 1 before leaving it
        QTest::addColumn<QString>("choice");  // the answer to "Quitter sans enregistrer ?"; "" when none comes
        QTest::addColumn<bool>("succeeds");   // the read's answer, once released
        QTest::newRow("spouse, escape") << "spouse"
                                        << "escape" << false << "" << false;
        QTest::newRow("spouse, back arrow") << "spouse"
                                            << "back" << false << "" << true;
        QTest::newRow("spouse, typed, escape, QUITTER") << "spouse"
                                                        << "escape" << true << "QUITTER" << true;
        QTest::newRow("spouse, typed, escape, RESTER") << "spouse"
                                                       << "escape" << true << "RESTER" << true;
        QTest::newRow("children, escape") << "children"
                                          << "escape" << false << "" << true;
        QTest::newRow("children, back arrow") << "children"
                                              << "back" << false << "" << false;
        QTest::newRow("children, typed, back arrow, QUITTER") << "children"
                                                              << "back" << true << "QUITTER" << false;
        QTest::newRow("children, typed, back arrow, RESTER") << "children"
                                                             << "back" << true << "RESTER" << false;
        QTest::newRow("booklet details, escape") << "booklet details"
                                                 << "escape" << false << "" << true;
        QTest::newRow("booklet details, back arrow") << "booklet details"
                                                     << "back" << false << "" << false;
    }
    void leftDuringTheRead() {
        QFETCH(QString, read);
        QFETCH(QString, trigger);
        QFETCH(bool, typed);
        QFETCH(QString, choice);
        QFETCH(bool, succeeds);
        const StepRead& r = stepRead(read);
        Server server;
        server.setJson(r.script, r.answer);
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        QWidget* home = nav()->current();
        server.hold(r.script);
        QPointer<Certificate::CertificateFrame> page = r.make();
        nav()->open(page);
        if (r.onLeavingStep1) {
            waitLoaded(page.data());
            if (typed) QTest::keyClicks(edit(page, "profession"), "s");
            press(page, "nextButton");
        }
        QVERIFY(server.waitForHeld(r.script));
        QVERIFY(page->isLoading());
        const qsizetype sent = server.requests().size();

        QString question;
        if (!choice.isEmpty()) answerQuestion(&question, choice);
        if (trigger == "escape") {
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Escape);
        } else {
            QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
        }
        // A read is no outcome: only typed work asks.
        QCOMPARE(Dialogs::shownTitles(), typed ? QStringList{kUnsaved} : QStringList());
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        const bool stays = choice == "RESTER";
        QCOMPARE(nav()->current(), stays ? static_cast<QWidget*>(page.data()) : home);

        QVERIFY(succeeds ? server.release(r.script) : server.release(r.script, kNotJson));
        QVERIFY(waitForNetworkIdle());
        if (!stays) {
            // Gone with its read, which neither said nor sent anything more.
            QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 20000);
            QCOMPARE(nav()->current(), home);
            QVERIFY(Notices::history().isEmpty());
            QCOMPARE(server.requests().size(), sent);
            return;
        }
        // Kept: the read's outcome on its screen, the typing with it, still to be saved.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->step(), succeeds ? 1 : 0);
        if (succeeds) {
            QVERIFY(Notices::history().isEmpty());
        } else {
            QCOMPARE(Notices::history().size(), 1);
            QCOMPARE(Notices::last().color, Theme::error);
        }
        QCOMPARE(textOf(page, "profession"), QString("Commerçantes"));
        QVERIFY(Pending::unsaved(Pending::screenOf(page)));
        QVERIFY(HeldChecks::formEditable(page, "profession"));
    }
};

VELTARO_TEST_MAIN(TestFaultsLeftReads)
#include "test_faults_left_reads.moc"
