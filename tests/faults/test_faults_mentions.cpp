// The marginal mentions of the register lists against every shared bad answer: a mention that was not saved
// leaves the row as it was and the dialog open with its type and text, ready to try again; one that was saved
// closes the dialog and joins the row. A save whose answer never comes keeps the list on screen until it ends.
#include "fault_checks.h"
#include "machinery/pending.h"
#include "screen_world.h"
#include "services/mention_rules.h"
#include "test_registry.h"
#include "waits.h"

#include <QJsonArray>
#include <QTest>

namespace {

// One register's mention as the test writes it.
struct ListMention {
    QString name;
    QString screen;
    QString listScript;
    QString mentionScript;
    QJsonObject row;
    QString item;   // the kind chosen
    QString member; // the row member it joins
    QString entry;  // what the member holds once saved
    QColor savedColour;
};

const QString kTyped = QStringLiteral("  Jugement n° 12  ");

QList<ListMention> mentions() {
    const QColor teal(0x00, 0x89, 0x7B);
    return {
        {"births", "ListeNaissancesPage", "get_naissance.php", "save_mention.php",
         QJsonObject{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}, {"mention_divorce", ""}}, "Divorce",
         "mention_divorce", "[5/3/2025] : Jugement n° 12", teal},
        {"marriages", "ListeMariagesPage", "get_liste_mariages.php", "save_mention_mariage.php",
         QJsonObject{{"id", "0007/2024"}, {"id_sql", "21"}, {"epoux_nom_prenoms", "ZONGO Paul"}}, "Rectification",
         "mentions", "[5/3/2025 - Rectification] : Jugement n° 12", teal},
        {"deaths", "ListeDecesPage", "get_deces.php", "save_mention_deces.php",
         QJsonObject{{"id", "0031/2024"}, {"id_sql", 31}, {"nom", "TRAORÉ Moussa"}}, "Mort pour le Burkina Faso",
         "mention_mort_bf", "[5/3/2025] : Jugement n° 12", Theme::success},
    };
}

QStringList mentionNames() {
    return FaultChecks::namesOf(mentions(), &ListMention::name);
}

// A refusal is read whatever the status code; without a message of its own it says "Erreur serveur".
bool isRefusal(const QString& fault) {
    return fault == "status_error_no_message" || fault == "json_wrong_kinds" || fault == "http500_json";
}

const QString kTimedOut = QStringLiteral("Le serveur n'a pas répondu à temps : la mention a peut-être été "
                                         "enregistrée. Vérifiez les mentions ci-dessus avant de réessayer.");

} // namespace

class TestFaultsMentions : public FaultWorldTestBase<RegisterListWorld> {
    Q_OBJECT

    // The dialog is the agent's again with what was typed, and the row and the list are as before.
    static void checkKeptAsTyped(RegisterListPage* page, MentionDialog* d, const ListMention& m) {
        QTRY_VERIFY_WITH_TIMEOUT(!d->isSaving(), 20000);
        QVERIFY(d->isVisible());
        QCOMPARE(d->findChild<QComboBox*>("mentionType")->currentText(), m.item);
        QCOMPARE(d->findChild<QPlainTextEdit*>("mentionDetail")->toPlainText(), kTyped);
        QVERIFY(!d->findChild<QPlainTextEdit*>("mentionDetail")->isReadOnly());
        QVERIFY(d->findChild<QComboBox*>("mentionType")->isEnabled());
        QVERIFY(d->findChild<QPushButton*>("cancelButton")->isEnabled());
        QCOMPARE(page->model()->member(0, m.member), QString());
        QVERIFY(!page->model()->isBusyRow(0));
        QVERIFY(!Pending::awaitingOutcome(page));
    }

protected:
    void init() override {
        FaultWorldTestBase::init();
        MentionRules::setClockForTests([] { return QDate(2025, 3, 5); });
    }
    void cleanup() override {
        MentionRules::setClockForTests({});
        FaultWorldTestBase::cleanup();
    }

private Q_SLOTS:
    void mentionFaults_data() { FaultChecks::addRequestRows(mentionNames()); }
    void mentionFaults() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        const ListMention m = mentions().at(request);
        const bool fails = FaultChecks::failsWithin(fault, FaultReads::Status, true);
        Server server;
        server.setJson(m.listScript, listAnswer({m.row}));
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        // The list loads before the fault applies: "unreachable" stops the whole server.
        auto* page = openRegisterListNamed(server, m.screen);
        applyFault(server, m.mentionScript, fault);
        Notices::clearHistory();
        QVERIFY(writeMentionOnRow(page, 0, m.item, kTyped));
        QPointer<MentionDialog> d = mentionDialog(page);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        const Notice said = Notices::history().first();
        if (!fails) {
            QCOMPARE(said.text, QString("Mention enregistrée"));
            QCOMPARE(said.color, m.savedColour);
            QTRY_VERIFY_WITH_TIMEOUT(!d, 20000);
            QCOMPARE(page->model()->member(0, m.member), m.entry);
            QTRY_VERIFY_WITH_TIMEOUT(!Pending::awaitingOutcome(page), 20000);
            return;
        }
        if (isRefusal(fault)) {
            QCOMPARE(said.text, QString("Erreur serveur"));
            QCOMPARE(said.color, Theme::warning);
        } else {
            QCOMPARE(said.text, fault == "timeout" ? kTimedOut : QString("Erreur de connexion"));
            QCOMPARE(said.color, Theme::error);
        }
        QVERIFY(d);
        checkKeptAsTyped(page, d, m);
        RETURN_IF_FAILED();
        auto* save = d->findChild<QPushButton*>("saveButton");
        if (fault == "timeout") {
            // It may be stored: saving again waits until the list shows the server's mentions.
            QVERIFY(d->findChild<QLabel*>("mentionStatus")->isVisible());
            QVERIFY(server.waitForRequest(m.listScript, 2));
        }
        QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 20000);
        if (fault == "unreachable") return;
        // Tried again from the same dialog, the mention joins the row once.
        server.setJson(m.mentionScript, QJsonObject{{"status", "success"}});
        Notices::clearHistory();
        save->click();
        QTRY_VERIFY_WITH_TIMEOUT(!d, 20000);
        QCOMPARE(Notices::last().text, QString("Mention enregistrée"));
        QCOMPARE(page->model()->member(0, m.member), m.entry);
    }

    // The answer never comes: the list cannot be left behind the saving dialog; once the server is gone the
    // failure is said and the dialog keeps the mention.
    void mentionHeldThenServerGone_data() { FaultChecks::addRequestNameRows(mentionNames()); }
    void mentionHeldThenServerGone() {
        QFETCH(int, request);
        const ListMention m = mentions().at(request);
        Server server;
        server.setJson(m.listScript, listAnswer({m.row}));
        auto* page = openRegisterListNamed(server, m.screen);
        heldFaultCase().apply(server, m.mentionScript);
        QVERIFY(writeMentionOnRow(page, 0, m.item, kTyped));
        QPointer<MentionDialog> d = mentionDialog(page);
        QVERIFY(server.waitForHeld(m.mentionScript));
        QVERIFY(Pending::awaitingOutcome(page));
        QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
        QCoreApplication::processEvents();
        QCOMPARE(nav()->current(), page);
        QVERIFY(d && d->isVisible() && d->isSaving());
        Notices::clearHistory();
        server.stop();
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QCOMPARE(Notices::last().text, QString("Erreur de connexion"));
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(d);
        checkKeptAsTyped(page, d, m);
    }
};

VELTARO_TEST_MAIN(TestFaultsMentions)
#include "test_faults_mentions.moc"
