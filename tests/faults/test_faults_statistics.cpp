// The statistics requests against the shared fault table: a failure shows in the red box with the screen's own
// words, never as a notice, takes the sheet and its PDF away and leaves the panel usable; a "success" is drawn,
// its spoilt members counting as absent.
#include "fault_checks.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/stats/statistiques_annuelles.h"
#include "screens/stats/statistiques_mensuelles.h"
#include "widgets/url_opener.h"

#include <QHash>
#include <QTest>

namespace {
using namespace StatsTestKit;

// The sheet a request draws: its data script and the screen that asks it.
struct StatRequest {
    QString script;
    std::function<QWidget*()> make;
    const char* sheetName;
    int fiche; // the sheet button pressed first (0: none)
};

const QList<StatRequest>& statRequests() {
    static const QList<StatRequest> list{
        {"get_stat_annuelle.php", [] { return new StatistiquesAnnuellesPage; }, "rapport", 0},
        {"get_stat_fiche1.php", [] { return new StatistiquesMensuellesPage; }, "fiche1", 1},
        {"get_stat_fiche2.php", [] { return new StatistiquesMensuellesPage; }, "fiche2", 2},
    };
    return list;
}

QStringList statScripts() {
    return FaultChecks::namesOf(statRequests(), &StatRequest::script);
}

const QByteArray kReport = R"({"status":"success","mairie":{"commune":"Koudougou"},
    "naissances":{"decl_m":1,"total":12,"masculin":5},"autres_pieces":{"celibat":43}})";

// The red box's text for a failed request ("" when the request succeeds); a trailing "*" matches any end.
QString boxText(const QString& fault) {
    if (!faultFails(fault, FaultReads::Status)) return {};
    static const QHash<QString, QString> texts{
        {"unreachable", "Erreur de connexion : *"},
        {"timeout", "Erreur de connexion : Délai d'attente dépassé"},
        {"http500_html", "Erreur de connexion : *"},
        {"empty_body", "Erreur de connexion : *"},
        {"not_json", "Erreur de connexion : *"},
        {"json_null", "Erreur de connexion : *"},
        {"json_array", "Erreur de connexion : *"},
        // A message that is not text is no message.
        {"json_wrong_kinds", "Erreur inconnue"},
        {"status_error_no_message", "Erreur inconnue"},
        {"http500_json", "Erreur serveur"},
    };
    return texts.value(fault, QStringLiteral("*"));
}

void checkBoxText(const QString& shown, const QString& expected) {
    if (expected.endsWith(u'*'))
        QVERIFY2(shown.startsWith(expected.chopped(1)) && shown.size() > expected.size(), qPrintable(shown));
    else
        QCOMPARE(shown, expected);
}

QWidget* openOn(AdminWorld& w, const StatRequest& r) {
    QWidget* page = r.make();
    w.nav.open(page);
    if (r.fiche) page->findChild<QPushButton*>(QStringLiteral("fiche%1Button").arg(r.fiche))->click();
    return page;
}

} // namespace

class TestFaultsStatistics : public FaultTestBase {
    Q_OBJECT

protected:
    void initTestCase() override {
        FaultTestBase::initTestCase();
        UrlOpener::setRecording(true);
    }
    void init() override {
        FaultTestBase::init();
        UrlOpener::clearHistory();
    }

private Q_SLOTS:
    // A sheet is shown first, so that each failure is seen to take it away.
    void sheetRequests_data() { FaultChecks::addRequestRows(statScripts()); }
    void sheetRequests() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        const StatRequest& r = statRequests().at(request);
        AdminWorld w;
        w.server.setJsonText(r.script, kReport);
        QWidget* page = openOn(w, r);
        QVERIFY(generate(page, 20000));
        QVERIFY(page->findChild<QWidget*>(r.sheetName));

        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, r.script, fault);
        // Below the late answer's delay; the other rows keep the program's own time-out.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        QVERIFY(generate(page, 20000));
        Api::setTimeoutScale(1.0);

        const QString expected = boxText(fault);
        auto* pdf = page->findChild<QToolButton*>(QStringLiteral("pdfButton"));
        auto* box = page->findChild<QWidget*>(QStringLiteral("errorBox"));
        QWidget* sheet = page->findChild<QWidget*>(r.sheetName);
        QVERIFY(Notices::history().isEmpty());
        QVERIFY(page->findChild<QPushButton*>(QStringLiteral("genererButton"))->isEnabled());
        QCOMPARE(w.nav.current(), page);
        if (expected.isEmpty()) {
            // Odd members of a success are the server's figures as far as they read: the rest counts as absent.
            QVERIFY(sheet);
            QVERIFY(!box->isVisible());
            QVERIFY(pdf->isVisible());
            pdf->click();
            QCOMPARE(UrlOpener::history().size(), 1);
            return;
        }
        checkBoxText(textOf(page, "errorMessage"), expected);
        RETURN_IF_FAILED();
        QCOMPARE(page->findChild<QLabel*>(QStringLiteral("errorMessage"))->textFormat(), Qt::PlainText);
        QVERIFY(box->isVisible());
        // Neither the failed sheet nor the PDF of the one before stays on offer.
        QVERIFY(!sheet);
        QVERIFY(!pdf->isVisible());
        QVERIFY(UrlOpener::history().isEmpty());
        if (fault == "unreachable") return;

        // The panel asks again and the next answer is drawn.
        w.server.setJsonText(r.script, kReport);
        QVERIFY(generate(page, 20000));
        QVERIFY(page->findChild<QWidget*>(r.sheetName));
        QVERIFY(!box->isVisible());
    }

    // The agent leaves while the figures never come: no question (nothing is being saved), nothing said, the
    // screen gone once its request ended.
    void leftWhileHeld_data() {
        QTest::addColumn<int>("request");
        for (int i = 0; i < statRequests().size(); ++i)
            QTest::newRow(qPrintable(statRequests().at(i).script)) << i;
    }
    void leftWhileHeld() {
        QFETCH(int, request);
        const StatRequest& r = statRequests().at(request);
        AdminWorld w;
        QWidget* page = openOn(w, r);
        bool asked = true;
        leaveWhileHeld(
            w.server, r.script, page, [page] { ScreenKit::press(page, "genererButton"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(!asked);
        QVERIFY(Notices::history().isEmpty());
        QVERIFY(UrlOpener::history().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestFaultsStatistics)
#include "test_faults_statistics.moc"
