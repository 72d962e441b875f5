// The statistics screens against the trial server: acts saved through plain requests come back
// counted on both monthly sheets and on the annual report, and the PDF addresses answer a PDF.
#include "app/my_app.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/stats/statistiques_annuelles.h"
#include "screens/stats/statistiques_mensuelles.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"
#include "widgets/dialogs.h"
#include "widgets/url_opener.h"

#include <QComboBox>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <memory>

namespace {
using namespace StatsTestKit;

// Posts one form and waits for the answer. It returns a bool instead of checking by itself, so
// that the caller's QVERIFY ends the set-up at the first act that was not stored.
bool saved(const QString& script, const Fields& fields) {
    const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(script), fields, 10000));
    const auto o = r.jsonObject();
    // A 200 alone does not count as saved: the body must also be a JSON object whose "status" is
    // "success". The test on `o` comes before `o->value`, which needs an object to read.
    if (!r.http200() || !o || o->value("status").toString() != "success") {
        qWarning() << script << r.status << r.body;
        return false;
    }
    return true;
}

// The day and month of birth are the same for each act, 3 June, so an act counted on the March
// sheet got there by its date_acte. A "Jugement" is born in 2015 and any other type in 2025; fiche
// 2 relies on that age.
Fields birth(const QString& nom, const QString& sexe, const QString& type, const QString& dateActe) {
    return {{"mairie_id", "1"},
            {"nom_prenoms", nom},
            {"sexe", sexe},
            {"type_acte", type},
            {"date_acte", dateActe},
            {"jour_naissance", "3"},
            {"mois_naissance", "Juin"},
            {"annee_naissance", type == "Jugement" ? "2015" : "2025"}};
}

// The date of death stays 2 March 2025; name, sex, type and act date are what the callers vary.
Fields death(const QString& nom, const QString& sexe, const QString& type, const QString& dateActe) {
    return {{"mairie_id", "1"},      {"nom_prenoms", nom}, {"sexe", sexe},         {"type_acte", type},
            {"date_acte", dateActe}, {"jour_deces", "2"},  {"mois_deces", "Mars"}, {"annee_deces", "2025"}};
}
} // namespace

// One server and one set of acts serve all the tests. The tests only read, so the figures they
// expect hold in any order; an act added to the set-up changes the figures expected below.
class TestStatsRoad : public ScreenTestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> env;
    // Declared before `server`, which works in this directory: members are destroyed in reverse
    // order, so the directory outlives the process.
    std::unique_ptr<QTemporaryDir> data;
    std::unique_ptr<TrialServerProcess> server;

    // Presses the PDF button and checks that the address it opens answers a PDF.
    static void pdfOpens(QWidget* page, const QString& expectedScriptAndQuery) {
        // Emptied first, so that a history of exactly one entry proves that this click opened one
        // address.
        UrlOpener::clearHistory();
        auto* pdf = page->findChild<QToolButton*>("pdfButton");
        // Requires the page to be shown. A failed check here leaves this helper only, not the test
        // that called it.
        QVERIFY(pdf->isVisible());
        pdf->click();
        QCOMPARE(UrlOpener::history().size(), 1);
        const QString url = UrlOpener::lastUrl().toString(QUrl::FullyEncoded);
        QCOMPARE(url, Api::url(expectedScriptAndQuery));
        const HttpResult r = QCoro::waitFor(Api::get(url, 30000));
        QCOMPARE(r.status, 200);
        // A PDF file begins with the signature %PDF; on failure the first 200 bytes show what the
        // server answered instead.
        QVERIFY2(r.body.startsWith("%PDF"), r.body.left(200).constData());
    }

private slots:
    void initTestCase() override {
        ScreenTestBase::initTestCase();
        Dialogs::setRejectUnanswered(true);
        UrlOpener::setRecording(true);
        env = std::make_unique<TestEnv>();
        data = std::make_unique<QTemporaryDir>();
        // The server must be running and its address saved before the first act is posted.
        server = std::make_unique<TrialServerProcess>(data->path());
        QVERIFY2(server->isRunning(), qPrintable(server->errorOutput()));
        AppConfig::resetForTests();
        Params::resetAll();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server->address())));
        // Town hall 1 is also the mairie_id of each stored act and of the PDF addresses; the three
        // must agree.
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));

        // March 2025: three declared births, one judged birth (born in 2015), two deaths, a celibacy
        // certificate; April 2025: one more declared birth, for the year only.
        QVERIFY(saved("save_nouvelle_naissance.php", birth("SAWADOGO Issa", "Masculin", "Déclaration", "05/03/2025")));
        QVERIFY(saved("save_nouvelle_naissance.php", birth("ZONGO Ali", "Masculin", "Déclaration", "12/03/2025")));
        QVERIFY(saved("save_nouvelle_naissance.php", birth("KONÉ Awa", "Féminin", "Déclaration", "20/03/2025")));
        QVERIFY(saved("save_nouvelle_naissance.php", birth("TRAORÉ Paul", "Masculin", "Jugement", "25/03/2025")));
        QVERIFY(saved("save_nouvelle_naissance.php", birth("NIKIEMA Sali", "Féminin", "Déclaration", "02/04/2025")));
        QVERIFY(saved("save_nouveau_deces.php", death("ILBOUDO Marc", "Masculin", "Déclaration", "10/03/2025")));
        QVERIFY(saved("save_nouveau_deces.php", death("SANOU Rose", "Féminin", "Jugement", "15/03/2025")));
        QVERIFY(saved("save_certificat_celibat.php",
                      {{"mairie_id", "1"}, {"nom_complet", "ZONGO Ali"}, {"date_delivrance", "03/03/2025"}}));
    }
    // Takes things down in the reverse order of the set-up: network, server, then environment.
    // After a failed set-up, reset() on a pointer still empty does nothing.
    void cleanupTestCase() {
        Api::resetNetwork();
        server.reset();
        env.reset();
    }

    // No sheet button is pressed here: the page shows fiche 1 from the start.
    void fiche1CountsTheStoredActs() {
        std::unique_ptr<StatistiquesMensuellesPage> page(new StatistiquesMensuellesPage);
        page->resize(1000, 900);
        page->show();
        QVERIFY(choose(page.get(), "anneeCombo", 2025));
        QVERIFY(choose(page.get(), "moisCombo", 3));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("fiche1");
        // Without a sheet, the failure prints the page's own error message.
        QVERIFY2(sheet, qPrintable(textOf(page.get(), "errorMessage")));
        QCOMPARE(textOf(sheet, "moisLigne"), QStringLiteral("MOIS DE : MARS 2025"));
        const Rows births = rowsOf(sheet->findChild<QWidget*>("tableNaissancesDeces"));
        // Declared acts only: births of two boys (SAWADOGO, ZONGO) and one girl (KONÉ), then the
        // death of one man (ILBOUDO) and no woman. The judged acts of TRAORÉ and SANOU are left
        // out, hence the totals 3 and 1.
        QCOMPARE(births.at(2), (QStringList{"Sous-total", "2", "1", "1", "0"}));
        QCOMPARE(births.at(3), (QStringList{"Total", "3", "1"}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableMariages")).at(2), (QStringList{"Total général", "0"}));
        const Rows centres = rowsOf(sheet->findChild<QWidget*>("tableCentres"));
        QCOMPARE(centres.at(2), (QStringList{"Sous total", "0", "1", "1", "0"}));
        QCOMPARE(centres.at(3), (QStringList{"Total général", "2"}));

        QStringList head;
        // Keeps the header's texts in child order, without the empty labels and those starting
        // with an asterisk.
        for (auto* l : sheet->findChild<QWidget*>("entete")->findChildren<QLabel*>())
            if (!l->text().isEmpty() && !l->text().startsWith('*')) head << l->text();
        QCOMPARE(head.mid(0, 4),
                 (QStringList{"PLATEAU-CENTRAL", "OUBRITENGA", "COMMUNE DE ZINIARÉ", "MAIRIE DE ZINIARÉ"}));
        // Only the start is compared, whatever date follows.
        QVERIFY(textOf(sheet, "signatureLieuDate").startsWith("Ziniaré, le "));
        QCOMPARE(textOf(sheet, "signatureFonction"), QStringLiteral("Maire"));
        QCOMPARE(textOf(sheet, "signatureNom"), QStringLiteral("OUÉDRAOGO MARIAM"));
        // The town hall's logo comes from its address on the server.
        auto* logo = sheet->findChild<QLabel*>("logoMairie");
        // The logo arrives after the sheet is built, so the check polls for up to 20 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(logo->property("logoShown").toBool(), 20000);

        pdfOpens(page.get(), "stat_fiche1_pdf.php?mairie_id=1&annee=2025&mois=3");
    }

    void fiche2CountsTheJudgements() {
        std::unique_ptr<StatistiquesMensuellesPage> page(new StatistiquesMensuellesPage);
        page->resize(1000, 900);
        page->show();
        page->findChild<QPushButton*>("fiche2Button")->click();
        QVERIFY(choose(page.get(), "anneeCombo", 2025));
        QVERIFY(choose(page.get(), "moisCombo", 3));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("fiche2");
        QVERIFY2(sheet, qPrintable(textOf(page.get(), "errorMessage")));
        const Rows j = rowsOf(sheet->findChild<QWidget*>("tableJugementsNaissance"));
        // Born in June 2015, judged in March 2025: the band of 5 to 16 years.
        QCOMPARE(j.at(2), (QStringList{"Sous total 1", "0", "0", "1", "0", "0", "0"}));
        // Each cell adds a pair from the row above: 0+0, 1+0, 0+0.
        QCOMPARE(j.at(3), (QStringList{"Sous total 2", "0", "1", "0"}));
        QCOMPARE(j.at(4), (QStringList{"Total général", "1"}));
        // ILBOUDO's death was declared, so SANOU's is the only one counted.
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableJugementsDeces")),
                 (Rows{{"Genre", "Masculin", "Féminin"}, {"Sous-total", "0", "1"}, {"Total général", "1"}}));

        pdfOpens(page.get(), "stat_fiche2_pdf.php?mairie_id=1&annee=2025&mois=3");
    }

    void annualReportCountsTheYear() {
        std::unique_ptr<StatistiquesAnnuellesPage> page(new StatistiquesAnnuellesPage);
        page->resize(1000, 900);
        page->show();
        QVERIFY(choose(page.get(), "anneeCombo", 2025));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("rapport");
        QVERIFY2(sheet, qPrintable(textOf(page.get(), "errorMessage")));
        QCOMPARE(textOf(sheet, "titre"), QStringLiteral("RAPPORT ANNUEL DE 2025 DE L'ETAT CIVIL"));
        const Rows births = rowsOf(sheet->findChild<QWidget*>("tableNaissances"));
        // Declared births are 2 and 2, the April one included; judged ones are 1 and 0. The 5
        // between them is all births, so the next row reads 4, 5 and 1.
        QCOMPARE(births.at(3), (QStringList{"", "2", "2", "5", "1", "0"}));
        QCOMPARE(births.at(4), (QStringList{"TOTAL", "4", "5", "1"}));
        const Rows deaths = rowsOf(sheet->findChild<QWidget*>("tableDeces"));
        // The same layout for deaths: 1 and 0 declared, 2 in all, 0 and 1 judged.
        QCOMPARE(deaths.at(3), (QStringList{"", "1", "0", "2", "0", "1"}));
        QCOMPARE(deaths.at(4), (QStringList{"TOTAL", "1", "2", "1"}));
        const Rows others = rowsOf(sheet->findChild<QWidget*>("tableAutresPieces"));
        QCOMPARE(others.at(3), (QStringList{"Certificat de célibat", "1"}));
        QCOMPARE(others.at(1), (QStringList{"Certificat de vie individuel", "0"}));

        pdfOpens(page.get(), "stat_annuelle_pdf.php?mairie_id=1&annee=2025");

        // Another year has nothing stored.
        QVERIFY(choose(page.get(), "anneeCombo", 2021));
        QVERIFY(generate(page.get()));
        // An empty year still gives the whole table, filled with zeros. The table is looked up
        // from the page again, since `sheet` was found before this second generation.
        QCOMPARE(rowsOf(page->findChild<QWidget*>("tableNaissances")).at(4), (QStringList{"TOTAL", "0", "0", "0"}));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its moc output is included after it.
VELTARO_TEST_MAIN(TestStatsRoad)
#include "test_stats_road.moc"
