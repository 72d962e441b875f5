// The statistics screens against a fake server: what they ask for, how they read the answer,
// what they draw and which PDF address they open.
#include "app/my_app.h"
#include "fake_server.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/stats/stat_tables.h"
#include "screens/stats/statistiques_annuelles.h"
#include "screens/stats/statistiques_mensuelles.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/stats_requests.h"
#include "test_env.h"
#include "test_registry.h"
#include "waits.h"
#include "widgets/dialogs.h"
#include "widgets/url_opener.h"

#include "widgets/notices.h"
#include "widgets/theme.h"
#include <QBuffer>
#include <QComboBox>
#include <QImage>
#include <QJsonDocument>
#include <QLabel>
#include <QLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <QCoro/QCoroTask>

#include <memory>

namespace {
using namespace StatsTestKit;

// Encodes a plain red image of the given size in memory. The logo test uses it both as stored
// bytes and as the server's answer, and checks only the height it is shown at.
QByteArray png(int w, int h) {
    QImage img(w, h, QImage::Format_ARGB32);
    img.fill(Qt::red);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// One world per test: a private HOME, a fake server set as the server address, town hall 7.
struct World {
    // Declared before the server, so it is built first and destroyed last: the private profile
    // exists for as long as the server does, and before the constructor body saves any settings in
    // it.
    TestEnv env;
    FakeServer server;
    World() {
        AppConfig::resetForTests();
        // Both saves are waited for, so that the address and town hall 7 are in place before a
        // test builds a page.
        QCoro::waitFor(AppConfig::saveIP(server.address()));
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Mairie de Baskuy")));
    }
    ~World() {
        // The client side is reset while the server still runs; only then does the server stop,
        // and the members are destroyed after this body.
        Api::resetNetwork();
        server.stop();
    }
};

// The figures differ from one another, so two swapped cells make a comparison fail. One of them,
// the births' "feminin", is a string, to check that text and numbers are drawn alike. The totals
// agree with their parts, for example 11 + 12 = 23 and 51 + 52 + 53 + 54 = 210.
const char* const kFiche1 = R"({"status":"success",
    "mairie":{"region":"Centre","province":"Kadiogo","commune":"Ouagadougou","nom_mairie":"Baskuy"},
    "signataire":{"nom":"Kaboré Issa","fonction":"Le Maire"},
    "naissances":{"masculin":11,"feminin":"12","total":23},
    "deces":{"masculin":31,"feminin":32,"total":63},
    "mariages":{"monogamie":41,"polygamie":42,"total":83},
    "centres":{"hopital":51,"cma_cm":52,"csps":53,"village_secteur":54,"total":210}})";

// The age groups add up to 3, 9 and 13, and these to 25. There is no signatory block, which
// fiche2Tables() relies on to see an empty signature.
const char* const kFiche2 = R"({"status":"success","mairie":{"commune":"Ouagadougou"},
    "jugements_naissance":{"t1":{"masculin":1,"feminin":2,"sous_total":3},
                           "t2":{"masculin":4,"feminin":5,"sous_total":9},
                           "t3":{"masculin":6,"feminin":7,"sous_total":13},"total":25},
    "jugements_deces":{"masculin":8,"feminin":9,"total":17}})";

// In each block the declared and judged figures add up to the total: for births 3 + 9 = 12, for
// deaths 43 + 49 = 92. Only the region is given for the town hall, so annualTables() also sees a
// letterhead with missing values.
const char* const kAnnuel = R"({"status":"success","mairie":{"region":"Centre"},
    "naissances":{"decl_m":1,"decl_f":2,"decl_t":3,"jug_m":4,"jug_f":5,"jug_t":9,"total":12},
    "deces":{"decl_m":21,"decl_f":22,"decl_t":43,"jug_m":24,"jug_f":25,"jug_t":49,"total":92},
    "mariages":{"monogamie":31,"polygamie":32,"total":63},
    "autres_pieces":{"vie_individuel":41,"residence":42,"celibat":43,"vie_collectif":44,"non_remariage":45,
                     "non_divorce":46,"non_inscription":47,"livret_famille":48,"pub_banc":49}})";

// Both lists hold masculine, feminine and total, in that order. The last row is shorter than the
// one above it because it has one total for each half of the table.
Rows fiche1Rows(const QStringList& n, const QStringList& d) {
    return {{"", "Naissances enregistrées dans les délais légaux de deux (2) mois",
             "Décès enregistrés dans les délais légaux de deux (2) mois"},
            {"Genre", "Masculin", "Féminin", "Masculin", "Féminin"},
            {"Sous-total", n[0], n[1], d[0], d[1]},
            {"Total", n[2], d[2]}};
}

// The total f[6] appears twice, once between the two pairs of figures and once in the last row.
// With 1, 2, 3, 4, 5, 9, 12 the figures row is 1, 2, 12, 4, 5 and the last row is 3, 12, 9.
Rows repartitionRows(const QString& titre, const QStringList& f) {
    // f: decl_m, decl_f, decl_t, jug_m, jug_f, jug_t, total
    return {{"", titre},
            {"", "Déclaration", "Total enregistré", "Jugement"},
            {"", "Masculin", "Féminin", "", "Masculin", "Féminin"},
            {"", f[0], f[1], f[6], f[3], f[4]},
            {"TOTAL", f[2], f[6], f[5]}};
}

// Pairs the figures with the nine document names by position, so the list must hold nine entries
// in the order of the names.
Rows autresRows(const QStringList& f) {
    const QStringList names{
        "Certificat de vie individuel",   "Certificat de résidence",      "Certificat de célibat",
        "Certificat de vie collectif",    "Certificat de non-remariage",  "Certificat de non-divorce",
        "Attestation de non-inscription", "Extrait du livret de famille", "Publication de banc pour mariage"};
    Rows rows{{"Document", "Nombre"}};
    for (int i = 0; i < names.size(); ++i)
        rows << QStringList{names[i], f[i]};
    return rows;
}

QStringList zeros(int n) {
    return QStringList(n, QStringLiteral("0"));
}
} // namespace

// Each test gets its own World from init(). The usual path is to set the server's answer, open a
// page, choose the year and month, generate, and then compare the drawn tables with rows built by
// the helpers above. Widgets are found by object name, so renaming one in a screen breaks the
// lookups here.
class TestStatistiques : public ScreenTestBase {
    Q_OBJECT

    std::unique_ptr<World> w;

    // Returns a page the caller owns. The single turn of the event loop lets the layout settle
    // before the test looks at it. The default width of 1000 lies above the 800 limit tested in
    // wideBreak(), so pages open in the wide layout unless a test asks otherwise.
    template <typename Page> Page* open(int width = 1000) {
        auto* page = new Page;
        page->resize(width, 900);
        page->show();
        QTest::qWait(0);
        return page;
    }
    // Gives null when no QPushButton has the name. The PDF button is a QToolButton and needs its
    // own helper below.
    static QPushButton* button(QWidget* page, const char* name) {
        return page->findChild<QPushButton*>(QString::fromLatin1(name));
    }
    static QComboBox* combo(QWidget* page, const char* name) {
        return page->findChild<QComboBox*>(QString::fromLatin1(name));
    }
    // Tests for existence, not visibility: a page without a sheet has no holder at all.
    static bool sheetShown(QWidget* page) {
        return page->findChild<QWidget*>(QStringLiteral("sheetHolder")) != nullptr;
    }
    // Unlike the sheet holder, the box is present in the page even after a success, so the tests
    // ask whether it is visible.
    static QWidget* errorBox(QWidget* page) { return page->findChild<QWidget*>(QStringLiteral("errorBox")); }
    static QToolButton* pdfButton(QWidget* page) { return page->findChild<QToolButton*>(QStringLiteral("pdfButton")); }

private slots:
    void initTestCase() override {
        ScreenTestBase::initTestCase();
        // These two switches are set once for the whole run; init() clears the recorded addresses
        // but leaves the recording on.
        Dialogs::setRejectUnanswered(true);
        UrlOpener::setRecording(true);
    }
    void init() {
        // The new world saves its own address and town hall first. The session values and both
        // histories are emptied after that, so a test that counts opened addresses or expects no
        // notice sees only its own.
        w = std::make_unique<World>();
        Params::resetAll();
        UrlOpener::clearHistory();
        Notices::clearHistory();
    }
    void cleanup() {
        // A failed check leaves a test at once, perhaps with the short time-out of outcomes()
        // still set. Restoring it here keeps that from reaching the next test.
        Api::setTimeoutScale(1.0);
        w.reset();
    }

    // The name a screen is registered under must also be its object name.
    void screensAreRegistered() {
        for (const char* name : {"StatistiquesMensuellesPage", "StatistiquesAnnuellesPage"}) {
            std::unique_ptr<QWidget> page(ScreenFactory::create(QString::fromLatin1(name)));
            QVERIFY2(page, name);
            QCOMPARE(page->objectName(), QString::fromLatin1(name));
        }
    }

    void yearsAndMonthsOffered() {
        // The years run downwards from the given date's year to 2020, both included: a date in
        // 2026 gives seven entries, and one in 2020 a single entry.
        QCOMPARE(StatTables::_annees(QDate(2026, 3, 5)), (QList<int>{2026, 2025, 2024, 2023, 2022, 2021, 2020}));
        QCOMPARE(StatTables::_annees(QDate(2020, 1, 1)), (QList<int>{2020}));

        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QComboBox* annee = combo(page.get(), "anneeCombo");
        QComboBox* mois = combo(page.get(), "moisCombo");
        const QDate today = QDate::currentDate();
        // Counted from today's date so that the check still holds in later years; in 2026 it
        // expects 7.
        QCOMPARE(annee->count(), today.year() - 2020 + 1);
        QCOMPARE(annee->currentText(), QString::number(today.year()));
        QCOMPARE(annee->itemText(annee->count() - 1), QStringLiteral("2020"));
        QCOMPARE(mois->count(), 12);
        // Positions start at 0, so February is item 1, while the data of each entry is the month's
        // own number from 1 to 12, as the check on the current month shows.
        QCOMPARE(mois->itemText(1), QStringLiteral("Février"));
        QCOMPARE(mois->itemText(7), QStringLiteral("Août"));
        QCOMPARE(mois->itemText(11), QStringLiteral("Décembre"));
        QCOMPARE(mois->currentData().toInt(), today.month());
        QVERIFY(button(page.get(), "fiche1Button")->isChecked());
        QVERIFY(!button(page.get(), "fiche2Button")->isChecked());
        // Nothing is asked until "GÉNÉRER" is pressed (the logo comes with the first sheet).
        QTest::qWait(50);
        // The short wait before this gives a request sent on opening the time to reach the server
        // and be counted.
        QCOMPARE(w->server.requests().size(), 0);

        std::unique_ptr<StatistiquesAnnuellesPage> annual(open<StatistiquesAnnuellesPage>());
        // The annual page must offer as many years as the monthly one.
        QCOMPARE(combo(annual.get(), "anneeCombo")->count(), annee->count());
        QCOMPARE(combo(annual.get(), "anneeCombo")->width(), 130);
    }

    void requestAndPdfAddresses_data() {
        QTest::addColumn<int>("fiche"); // 0: the annual report
        QTest::addColumn<int>("annee");
        QTest::addColumn<int>("mois");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("pdf");
        QTest::newRow("fiche 1, mars") << 1 << 2025 << 3 << "get_stat_fiche1.php"
                                       << "stat_fiche1_pdf.php?mairie_id=7&annee=2025&mois=3";
        QTest::newRow("fiche 2, décembre") << 2 << 2021 << 12 << "get_stat_fiche2.php"
                                           << "stat_fiche2_pdf.php?mairie_id=7&annee=2021&mois=12";
        // The annual report has no month: the 0 in this row is never chosen in a combo box nor
        // expected in the query.
        QTest::newRow("rapport annuel") << 0 << 2024 << 0 << "get_stat_annuelle.php"
                                        << "stat_annuelle_pdf.php?mairie_id=7&annee=2024";
    }
    void requestAndPdfAddresses() {
        QFETCH(int, fiche);
        QFETCH(int, annee);
        QFETCH(int, mois);
        QFETCH(QString, script);
        QFETCH(QString, pdf);
        // A bare success is enough here, since this test compares addresses and not figures.
        w->server.setJsonText(script, R"({"status":"success"})");

        std::unique_ptr<QWidget> page;
        if (fiche == 0) {
            page.reset(open<StatistiquesAnnuellesPage>());
        } else {
            page.reset(open<StatistiquesMensuellesPage>());
            button(page.get(), fiche == 1 ? "fiche1Button" : "fiche2Button")->click();
            QVERIFY(choose(page.get(), "moisCombo", mois));
        }
        QVERIFY(choose(page.get(), "anneeCombo", annee));
        // Before the first sheet there is nothing to export, so the button must be hidden; it
        // appears once generate() has drawn one.
        QVERIFY(!pdfButton(page.get())->isVisible());
        QVERIFY(generate(page.get()));

        const RecordedRequest r = w->server.last(script);
        QCOMPARE(r.method, QStringLiteral("GET"));
        // The query is compared as a list, so the order of the parameters counts as well as their
        // values.
        QList<QPair<QString, QString>> query{{"mairie_id", "7"}, {"annee", QString::number(annee)}};
        if (fiche) query.append({"mois", QString::number(mois)}); // "3", never "03"
        QCOMPARE(r.query, query);
        // The logo is asked for along with the first sheet and may or may not have arrived by now.
        // Its requests are taken off the count, which leaves exactly one for the statistics.
        const int others = w->server.count("logo_mairie_7.png");
        QCOMPARE(w->server.requests().size() - others, 1);

        QVERIFY(pdfButton(page.get())->isVisible());
        QCOMPARE(pdfButton(page.get())->toolTip(), QStringLiteral("Exporter en PDF"));
        pdfButton(page.get())->click();
        QCOMPARE(UrlOpener::history().size(), 1);
        QCOMPARE(UrlOpener::lastUrl().toString(QUrl::FullyEncoded), w->server.url(pdf));
        QVERIFY(Notices::history().isEmpty());

        // Without a browser the button still says something: a red notice with the address to open elsewhere.
        UrlOpener::setRecordedAnswer(false);
        // The opener is told to fail for this click only. It is put back before the comparisons,
        // which could end the test early, because init() clears the history but not this setting.
        pdfButton(page.get())->click();
        UrlOpener::setRecordedAnswer(true);
        QCOMPARE(Notices::last().text,
                 "❌ Erreur : aucun navigateur n'a pu ouvrir le PDF. Son adresse : " + w->server.url(pdf));
        QCOMPARE(Notices::last().color, Theme::error);
    }

    // An empty fault stands for a well-formed refusal that carries its own message; the other rows
    // name a fault for applyFault(). Answers that cannot be read as a JSON object get the
    // connection prefix, while a readable refusal without a usable message becomes "Erreur
    // inconnue".
    void outcomes_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("expected"); // a trailing "*" matches any end
        QTest::newRow("error with message") << ""
                                            << "Aucune statistique pour cette période";
        // The end of this message is left open, so only the text before the star is compared.
        QTest::newRow("unreachable") << "unreachable"
                                     << "Erreur de connexion : *";
        QTest::newRow("timeout") << "timeout"
                                 << "Erreur de connexion : Délai d'attente dépassé";
        // An HTML page sent with status 500 is reported by its code, whereas the last row shows
        // that a JSON body with the same status is shown without the connection prefix.
        QTest::newRow("http500_html") << "http500_html"
                                      << "Erreur de connexion : Erreur HTTP 500";
        QTest::newRow("empty_body") << "empty_body"
                                    << "Erreur de connexion : Réponse invalide du serveur";
        QTest::newRow("not_json") << "not_json"
                                  << "Erreur de connexion : Réponse invalide du serveur";
        QTest::newRow("json_array") << "json_array"
                                    << "Erreur de connexion : Réponse invalide du serveur";
        QTest::newRow("json_wrong_kinds") << "json_wrong_kinds"
                                          << "Erreur inconnue";
        QTest::newRow("status_error_no_message") << "status_error_no_message"
                                                 << "Erreur inconnue";
        QTest::newRow("http500_json") << "http500_json"
                                      << "Erreur serveur";
    }
    // Each failure replaces a shown sheet with the red box; the next success removes the box.
    void outcomes() {
        QFETCH(QString, fault);
        QFETCH(QString, expected);
        const QString script = QStringLiteral("get_stat_fiche1.php");
        // A success comes first so that the failure has a sheet and a PDF button to take away.
        w->server.setJsonText(script, kFiche1);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QVERIFY(generate(page.get()));
        QVERIFY(sheetShown(page.get()));
        QVERIFY(!errorBox(page.get())->isVisible());

        if (fault.isEmpty()) {
            w->server.setJsonText(script, R"({"status":"error","message":"Aucune statistique pour cette période"})");
        } else {
            // The first generate() has already talked to the server, so the client's network side
            // is reset before the server is made unreachable.
            if (fault == "unreachable") Api::resetNetwork();
            applyFault(w->server, script, fault);
        }
        // Only the delayed answer gets a short time-out: under load the other answers would time out too.
        if (fault == "timeout") Api::setTimeoutScale(0.01);
        QVERIFY(generate(page.get()));
        // Restored straight after the failing request, because the generate() at the end of this
        // test needs the normal time-out.
        Api::setTimeoutScale(1.0);
        QVERIFY(!sheetShown(page.get()));
        QVERIFY(!pdfButton(page.get())->isVisible());
        QVERIFY(!page->findChild<QProgressBar*>("loadingIndicator")->isVisible());
        QVERIFY(errorBox(page.get())->isVisible());
        auto* message = page->findChild<QLabel*>("errorMessage");
        // The message can come from the server, so it must be shown as it is, with no markup
        // interpreted.
        QCOMPARE(message->textFormat(), Qt::PlainText);
        // The star is cut off and the rest taken as a prefix, so "Erreur de connexion : *" accepts
        // whatever reason follows the colon.
        if (expected.endsWith('*'))
            QVERIFY2(message->text().startsWith(expected.chopped(1)), qPrintable(message->text()));
        else
            QCOMPARE(message->text(), expected);
        // The button must be usable again after a failure, or the agent could not retry.
        QVERIFY(button(page.get(), "genererButton")->isEnabled());

        // The unreachable case stops here since its server can no longer answer. In the others the
        // good answer replaces the fault for the same script.
        if (fault != "unreachable") {
            w->server.setJsonText(script, kFiche1);
            QVERIFY(generate(page.get()));
            QVERIFY(sheetShown(page.get()));
            QVERIFY(!errorBox(page.get())->isVisible());
        }
    }

    void annualFailureInRedBox() {
        // Status 500 with a readable JSON body that has no message: the text is "Erreur inconnue"
        // and the status code is not shown.
        w->server.setJsonText("get_stat_annuelle.php", R"({"status":"error"})", 500);
        std::unique_ptr<StatistiquesAnnuellesPage> page(open<StatistiquesAnnuellesPage>());
        QVERIFY(generate(page.get()));
        QCOMPARE(textOf(page.get(), "errorMessage"), QStringLiteral("Erreur inconnue"));
        QVERIFY(!sheetShown(page.get()));
    }

    // A number or a string is shown as its own text, a fraction keeps its decimals, and a missing,
    // null or object value becomes "0". A table cell therefore never stays empty for lack of a
    // figure.
    void figureText_data() {
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<QString>("expected");
        QTest::newRow("number") << QByteArray(R"({"f":12})") << "12";
        QTest::newRow("text") << QByteArray(R"({"f":"9"})") << "9";
        QTest::newRow("fraction") << QByteArray(R"({"f":1.5})") << "1.5";
        QTest::newRow("absent") << QByteArray(R"({})") << "0";
        QTest::newRow("null") << QByteArray(R"({"f":null})") << "0";
        QTest::newRow("object") << QByteArray(R"({"f":{}})") << "0";
    }
    void figureText() {
        QFETCH(QByteArray, block);
        QFETCH(QString, expected);
        QCOMPARE(Stats::figure(QJsonDocument::fromJson(block).object(), "f"), expected);
    }

    void fiche1Tables() {
        w->server.setJsonText("get_stat_fiche1.php", kFiche1);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        // Month and year are fixed because the line under the title is compared word for word.
        QVERIFY(choose(page.get(), "moisCombo", 2));
        QVERIFY(choose(page.get(), "anneeCombo", 2025));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("fiche1");
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, "titre"), QStringLiteral("FICHE N° 1"));
        QCOMPARE(textOf(sheet, "moisLigne"), QStringLiteral("MOIS DE : FÉVRIER 2025"));
        // The feminine births were sent as the string "12" and must look just like the figures
        // sent as numbers.
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableNaissancesDeces")),
                 fiche1Rows({"11", "12", "23"}, {"31", "32", "63"}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableMariages")),
                 (Rows{{"", "Monogamie", "Polygamie"}, {"Sous-total", "41", "42"}, {"Total général", "83"}}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableCentres")),
                 (Rows{{"Lieu de création", "Au sein d'une formation sanitaire", "Dans un village\nou secteur"},
                       {"", "Hôpital", "CMA/CM", "CSPS", ""},
                       {"Sous total", "51", "52", "53", "54"},
                       {"Total général", "210"}}));
        QStringList sections;
        // The labels come in the order in which they were added to the sheet, so this comparison
        // also checks the order of the sections.
        for (auto* l : sheet->findChildren<QLabel*>("sectionTitre"))
            sections << l->text();
        QCOMPARE(sections, (QStringList{"1) Nombre de naissances et de décès enregistrés dans les délais légaux",
                                        "2) Nombre de mariages célébrés",
                                        "3) Nombre de centres secondaires d'état civil fonctionnels"}));
        QStringList head;
        // Labels without text are left out, so only the written lines and their separators are
        // compared.
        for (auto* l : sheet->findChild<QWidget*>("entete")->findChildren<QLabel*>())
            if (!l->text().isEmpty()) head << l->text();
        // Region, province, commune and town hall were sent in mixed case and are drawn in
        // capitals, the last two behind a fixed prefix.
        QCOMPARE(head, (QStringList{"CENTRE", "*-*-*-*-*-*", "KADIOGO", "*-*-*-*-*-*", "COMMUNE DE OUAGADOUGOU",
                                    "*-*-*-*-*-*", "MAIRIE DE BASKUY", "*-*-*-*-*-*", "SECRETARIAT GENERAL",
                                    "*-*-*-*-*-*", "SERVICE DE L'ETAT CIVIL ET DES STATISTIQUES", "BURKINA  FASO",
                                    "*-*-*-*-*-*", "La Patrie ou la Mort, nous Vaincrons"}));
        QCOMPARE(textOf(sheet, "signatureFonction"), QStringLiteral("Le Maire"));
        // The signatory's name is put in capitals, while the function above it keeps the case the
        // server sent.
        QCOMPARE(textOf(sheet, "signatureNom"), QStringLiteral("KABORÉ ISSA"));
        // The fills: totals light green, headers grey.
        const QWidget* table = sheet->findChild<QWidget*>("tableNaissancesDeces");
        // The first label of the table is a header cell and the last one a total, so the two fills
        // are read from the two ends of the label list.
        QVERIFY(table->findChildren<QLabel*>().first()->styleSheet().contains("#eeeeee"));
        QVERIFY(table->findChildren<QLabel*>().last()->styleSheet().contains("#e8f5e9"));
    }

    // Capital accents stand above the font's ascent: each letterhead line holds them whole.
    void letterheadAccentsShowWhole() {
        // These names have accented letters that become accented capitals in the letterhead. The
        // region has none, which makes three lines to check instead of four.
        w->server.setJsonText("get_stat_fiche1.php", R"({"status":"success",
            "mairie":{"region":"Hauts-Bassins","province":"Kénédougou","commune":"Ouėlé","nom_mairie":"Émile"},
            "signataire":{"nom":"Ouėdraogo Élodie","fonction":"Le Maire"}})");
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        // February is chosen for its accented capital in "FÉVRIER", checked at the end of the
        // test.
        QVERIFY(choose(page.get(), "moisCombo", 2));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("fiche1");
        QVERIFY(sheet);
        int accented = 0;
        for (auto* l : sheet->findChild<QWidget*>("entete")->findChildren<QLabel*>()) {
            if (!l->text().contains(QRegularExpression("[ÉĖÈÊ]"))) continue;
            ++accented;
            // Ink that reaches an edge row of the label is taken as a sign that the glyph was cut
            // there.
            QVERIFY2(!inkOnAnEdgeRow(l), qPrintable("clipped: " + l->text()));
        }
        // Without this count the loop would also pass if no accented line had been found.
        QCOMPARE(accented, 3); // KÉNÉDOUGOU, COMMUNE DE OUĖLÉ, MAIRIE DE ÉMILE
        auto* month = sheet->findChild<QLabel*>("moisLigne");
        QVERIFY(month);
        QVERIFY2(!inkOnAnEdgeRow(month), qPrintable("clipped: " + month->text()));
    }

    void fiche2Tables() {
        w->server.setJsonText("get_stat_fiche2.php", kFiche2);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        // Only the sheet is chosen; year and month stay on today's values because nothing below
        // compares them.
        button(page.get(), "fiche2Button")->click();
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("fiche2");
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, "titre"), QStringLiteral("FICHE N° 2"));
        const Rows naissance = rowsOf(sheet->findChild<QWidget*>("tableJugementsNaissance"));
        // The third row takes two figures from each age group, and the fourth one subtotal from
        // each: 1 and 2 give 3, 4 and 5 give 9, 6 and 7 give 13.
        QCOMPARE(naissance,
                 (Rows{{"Tranche\nd'âge", "Plus de 2 mois à 5 ans", "Plus de 5 ans à 16 ans", "Plus de 16 ans"},
                       {"Genre", "Masculin", "Féminin", "Masculin", "Féminin", "Masculin", "Féminin"},
                       {"Sous total 1", "1", "2", "4", "5", "6", "7"},
                       {"Sous total 2", "3", "9", "13"},
                       {"Total général", "25"}}));
        // The general total of this table has a darker green than the totals of the first sheet.
        QVERIFY(sheet->findChild<QWidget*>("tableJugementsNaissance")
                    ->findChildren<QLabel*>()
                    .last()
                    ->styleSheet()
                    .contains("#c8e6c9"));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableJugementsDeces")),
                 (Rows{{"Genre", "Masculin", "Féminin"}, {"Sous-total", "8", "9"}, {"Total général", "17"}}));
        // No signataire block: empty function and name.
        QCOMPARE(textOf(sheet, "signatureFonction"), QString());
        QCOMPARE(textOf(sheet, "signatureNom"), QString());
    }

    void annualTables() {
        w->server.setJsonText("get_stat_annuelle.php", kAnnuel);
        std::unique_ptr<StatistiquesAnnuellesPage> page(open<StatistiquesAnnuellesPage>());
        QVERIFY(choose(page.get(), "anneeCombo", 2023));
        QVERIFY(generate(page.get()));
        QWidget* sheet = page->findChild<QWidget*>("rapport");
        QVERIFY(sheet);
        QCOMPARE(textOf(sheet, "titre"), QStringLiteral("RAPPORT ANNUEL DE 2023 DE L'ETAT CIVIL"));
        // The annual report shares the monthly sheets' title name but must have no month line.
        QVERIFY(!sheet->findChild<QLabel*>("moisLigne"));
        // The two tables have the same structure and differ only in their title and figures, hence
        // the shared helper.
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableNaissances")),
                 repartitionRows("Répartition par type", {"1", "2", "3", "4", "5", "9", "12"}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableDeces")),
                 repartitionRows("Répartition par type de Décès", {"21", "22", "43", "24", "25", "49", "92"}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableMariages")),
                 (Rows{{"", "Monogamie", "Polygamie"}, {"", "31", "32"}, {"TOTAL", "63"}}));
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableAutresPieces")),
                 autresRows({"41", "42", "43", "44", "45", "46", "47", "48", "49"}));
        QStringList sections;
        for (auto* l : sheet->findChildren<QLabel*>("sectionTitre"))
            sections << l->text();
        QCOMPARE(sections, (QStringList{"Répartition par type de Naissances", "Répartition par type de Décès",
                                        "MARIAGE", "AUTRES PIÈCES"}));
        // The last two letterhead lines have no separator between them.
        QStringList head;
        // The province was not sent, so its label is empty and dropped here, which leaves two
        // separators in a row in the expected list.
        for (auto* l : sheet->findChild<QWidget*>("entete")->findChildren<QLabel*>())
            if (!l->text().isEmpty()) head << l->text();
        // Only the first thirteen labels are compared. With no commune or town hall name sent,
        // their lines keep the fixed prefix and its trailing space.
        QCOMPARE(head.mid(0, 13),
                 (QStringList{"CENTRE", "*-*-*-*-*-*", "*-*-*-*-*-*", "COMMUNE DE ", "*-*-*-*-*-*", "MAIRIE DE ",
                              "*-*-*-*-*-*", "SECRETARIAT GENERAL", "*-*-*-*-*-*", "SERVICE DE L'ETAT CIVIL",
                              "ET DES STATISTIQUES", "BURKINA  FASO", "*-*-*-*-*-*"}));
    }

    // A bare success answer: every table of zeros, empty letterhead values.
    void absentBlocksShowZeros() {
        // Births are sent as a string and deaths as an array. A block of the wrong kind must read
        // as an absent one, with zeros in its cells.
        for (const char* script : {"get_stat_fiche1.php", "get_stat_fiche2.php", "get_stat_annuelle.php"})
            w->server.setJsonText(script, R"({"status":"success","naissances":"x","deces":[]})");
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QVERIFY(generate(page.get()));
        QCOMPARE(rowsOf(page->findChild<QWidget*>("tableNaissancesDeces")), fiche1Rows(zeros(3), zeros(3)));
        QCOMPARE(rowsOf(page->findChild<QWidget*>("tableCentres")).at(2),
                 (QStringList{"Sous total", "0", "0", "0", "0"}));
        QCOMPARE(rowsOf(page->findChild<QWidget*>("tableMariages")).at(2), (QStringList{"Total général", "0"}));
        // With neither a commune nor a town hall name, the date line starts directly with a
        // capital "Le".
        QCOMPARE(textOf(page.get(), "signatureLieuDate").left(3), QStringLiteral("Le "));

        button(page.get(), "fiche2Button")->click();
        QVERIFY(generate(page.get()));
        const Rows j = rowsOf(page->findChild<QWidget*>("tableJugementsNaissance"));
        // The first cell of each row is its label, so the figures are compared from the second one
        // on: six, then three, then one.
        QCOMPARE(j.at(2).mid(1), zeros(6));
        QCOMPARE(j.at(3).mid(1), zeros(3));
        QCOMPARE(j.at(4).mid(1), zeros(1));

        std::unique_ptr<StatistiquesAnnuellesPage> annual(open<StatistiquesAnnuellesPage>());
        QVERIFY(generate(annual.get()));
        QCOMPARE(rowsOf(annual->findChild<QWidget*>("tableNaissances")),
                 repartitionRows("Répartition par type", zeros(7)));
        QCOMPARE(rowsOf(annual->findChild<QWidget*>("tableAutresPieces")), autresRows(zeros(9)));
    }

    // Each row names the one control that is changed after a sheet is shown.
    void changeClearsResult_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("fiche") << "fiche";
        QTest::newRow("année") << "annee";
        QTest::newRow("mois") << "mois";
    }
    void changeClearsResult() {
        QFETCH(QString, change);
        w->server.setJsonText("get_stat_fiche1.php", kFiche1);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        // Fixed starting values make sure the later moves to 2022 and to month 7 really are
        // changes, whatever today's date is.
        QVERIFY(choose(page.get(), "anneeCombo", 2024));
        QVERIFY(choose(page.get(), "moisCombo", 6));
        // Performs only the change named by the row, so a failure points to a single control.
        const auto doChange = [&] {
            if (change == "fiche") button(page.get(), "fiche2Button")->click();
            if (change == "annee") QVERIFY(choose(page.get(), "anneeCombo", 2022));
            if (change == "mois") QVERIFY(choose(page.get(), "moisCombo", 7));
        };
        QVERIFY(generate(page.get()));
        QVERIFY(sheetShown(page.get()));
        // Pressing the sheet already chosen is no change.
        button(page.get(), "fiche1Button")->click();
        QVERIFY(sheetShown(page.get()));
        doChange();
        // A shown sheet must match the panel, so a change removes it together with its PDF button,
        // and this is not reported as an error.
        QVERIFY(!sheetShown(page.get()));
        QVERIFY(!pdfButton(page.get())->isVisible());
        QVERIFY(!errorBox(page.get())->isVisible());

        // The error message stays until the next request.
        w->server.setJsonText("get_stat_fiche1.php", R"({"status":"error","message":"Refusé"})");
        // Both scripts refuse, because in the "fiche" row the panel now stands on the second sheet
        // and asks the other script.
        w->server.setJsonText("get_stat_fiche2.php", R"({"status":"error","message":"Refusé"})");
        QVERIFY(generate(page.get()));
        QVERIFY(errorBox(page.get())->isVisible());
        // The same control is moved back to its first value, which is again a real change, yet the
        // message must stay.
        if (change == "fiche") button(page.get(), "fiche1Button")->click();
        if (change == "annee") QVERIFY(choose(page.get(), "anneeCombo", 2024));
        if (change == "mois") QVERIFY(choose(page.get(), "moisCombo", 6));
        QVERIFY(errorBox(page.get())->isVisible());
        QCOMPARE(textOf(page.get(), "errorMessage"), QStringLiteral("Refusé"));
    }

    // The annual page keeps the same rule with its only choice, the year.
    void annualYearChangeClearsResult() {
        w->server.setJsonText("get_stat_annuelle.php", kAnnuel);
        std::unique_ptr<StatistiquesAnnuellesPage> page(open<StatistiquesAnnuellesPage>());
        QVERIFY(generate(page.get()));
        QVERIFY(sheetShown(page.get()));
        QVERIFY(choose(page.get(), "anneeCombo", 2021));
        QVERIFY(!sheetShown(page.get()));
        QVERIFY(!pdfButton(page.get())->isVisible());
    }

    // The agent changes the panel while the answer is on its way: the sheet keeps the request's values.
    void lateAnswerDrawnWithItsOwnParameters() {
        FakeAnswer slow = FakeServer::jsonText(kFiche1);
        // The delay leaves time to change the sheet, month and year before the answer arrives.
        slow.delayMs = 400;
        w->server.setAnswer("get_stat_fiche1.php", slow);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QVERIFY(choose(page.get(), "anneeCombo", 2025));
        QVERIFY(choose(page.get(), "moisCombo", 3));
        QPushButton* g = button(page.get(), "genererButton");
        g->click();
        // The button is disabled for as long as its request runs, so a second click cannot start
        // another one. Its return to the enabled state is what the wait below takes as the end of
        // the request.
        QVERIFY(!g->isEnabled());
        QVERIFY(page->findChild<QProgressBar*>("loadingIndicator")->isVisible());
        // The panel stays usable while the request runs.
        button(page.get(), "fiche2Button")->click();
        QVERIFY(choose(page.get(), "moisCombo", 5));
        QVERIFY(choose(page.get(), "anneeCombo", 2022));
        QTRY_VERIFY_WITH_TIMEOUT(g->isEnabled(), 20000);

        // The panel now stands on the second sheet, but the answer belongs to a request for the
        // first, and that is the sheet that must be drawn.
        QVERIFY(page->findChild<QWidget*>("fiche1"));
        QVERIFY(!page->findChild<QWidget*>("fiche2"));
        QCOMPARE(textOf(page.get(), "moisLigne"), QStringLiteral("MOIS DE : MARS 2025"));
        QCOMPARE(rowsOf(page->findChild<QWidget*>("tableNaissancesDeces")).at(3), (QStringList{"Total", "23", "63"}));
        // The page remembers the request behind the shown sheet: sheet 1, year 2025, month 3, not
        // the 2, 2022 and 5 now in the panel.
        QVERIFY(page->shownDemande() == (Stats::Demande{1, 2025, 3}));
        // The PDF is the one of the sheet on the screen.
        pdfButton(page.get())->click();
        QCOMPARE(UrlOpener::lastUrl().toString(QUrl::FullyEncoded),
                 w->server.url("stat_fiche1_pdf.php?mairie_id=7&annee=2025&mois=3"));

        // The annual page gets the same treatment: asked for 2024, moved to 2020 while waiting, it
        // must still draw the title of 2024.
        FakeAnswer slowYear = FakeServer::jsonText(kAnnuel);
        slowYear.delayMs = 400;
        w->server.setAnswer("get_stat_annuelle.php", slowYear);
        std::unique_ptr<StatistiquesAnnuellesPage> annual(open<StatistiquesAnnuellesPage>());
        QVERIFY(choose(annual.get(), "anneeCombo", 2024));
        button(annual.get(), "genererButton")->click();
        QVERIFY(choose(annual.get(), "anneeCombo", 2020));
        QTRY_VERIFY_WITH_TIMEOUT(button(annual.get(), "genererButton")->isEnabled(), 20000);
        QCOMPARE(textOf(annual.get(), "titre"), QStringLiteral("RAPPORT ANNUEL DE 2024 DE L'ETAT CIVIL"));
    }

    // The page is deleted while its request is on the way, so whatever handles the answer must not
    // touch it. The test passes if the program gets through the answer.
    void screenClosedBeforeAnswer() {
        FakeAnswer slow = FakeServer::jsonText(kFiche1);
        slow.delayMs = 300;
        w->server.setAnswer("get_stat_fiche1.php", slow);
        // Kept as a raw pointer because the test itself deletes the page before the answer.
        auto* page = open<StatistiquesMensuellesPage>();
        button(page, "genererButton")->click();
        delete page;
        // The request must still reach the server after the page has gone; otherwise the wait for
        // an idle network would prove nothing.
        QVERIFY(w->server.waitForRequest("get_stat_fiche1.php"));
        QVERIFY(waitForNetworkIdle()); // the answer arrives for a screen that is gone
    }

    void placeAndDate_data() {
        QTest::addColumn<QByteArray>("mairie");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QString>("expected");
        QTest::newRow("commune") << QByteArray(R"({"commune":"Ouagadougou","nom_mairie":"Baskuy"})")
                                 << QDate(2025, 3, 5) << "Ouagadougou, le 05 Mars 2025";
        QTest::newRow("nom_mairie") << QByteArray(R"({"nom_mairie":"mairie de Baskuy"})") << QDate(2024, 12, 31)
                                    << "mairie de Baskuy, le 31 Décembre 2024";
        // A null commune counts as absent, so the town hall's name takes its place.
        QTest::newRow("commune null") << QByteArray(R"({"commune":null,"nom_mairie":"Baskuy"})") << QDate(2024, 8, 1)
                                      << "Baskuy, le 01 Août 2024";
        QTest::newRow("ni l'un ni l'autre") << QByteArray("{}") << QDate(2025, 3, 5) << "Le 05 Mars 2025";
        // An empty commune does not count as absent: the town hall's name is not used, and the
        // line starts with "Le". The day has two digits, so the 9th is written 09.
        QTest::newRow("commune vide") << QByteArray(R"({"commune":"","nom_mairie":"Baskuy"})") << QDate(2025, 2, 9)
                                      << "Le 09 Février 2025";
    }
    void placeAndDate() {
        QFETCH(QByteArray, mairie);
        QFETCH(QDate, today);
        QFETCH(QString, expected);
        // The date is passed in, which lets the rows expect fixed days whatever the day of the
        // run.
        QCOMPARE(Stats::placeAndDate(QJsonDocument::fromJson(mairie).object(), today), expected);
    }

    void signatureOnSheet() {
        w->server.setJsonText("get_stat_annuelle.php",
                              R"({"status":"success","mairie":{"nom_mairie":"Baskuy"},)"
                              R"("signataire":{"nom":"Ouédraogo Awa","fonction":"L'Officier d'état civil"}})");
        std::unique_ptr<StatistiquesAnnuellesPage> page(open<StatistiquesAnnuellesPage>());
        QVERIFY(generate(page.get()));
        // The page draws the current date, so the expected text is built with the same function
        // for today.
        QCOMPARE(textOf(page.get(), "signatureLieuDate"),
                 Stats::placeAndDate(QJsonObject{{"nom_mairie", "Baskuy"}}, QDate::currentDate()));
        // Checks the place without going through placeAndDate(), which the comparison above uses
        // for its expected text.
        QVERIFY(textOf(page.get(), "signatureLieuDate").startsWith("Baskuy, le "));
        QCOMPARE(textOf(page.get(), "signatureFonction"), QStringLiteral("L'Officier d'état civil"));
        QCOMPARE(textOf(page.get(), "signatureNom"), QStringLiteral("OUÉDRAOGO AWA"));
    }

    void serverTextsArePlain() {
        // Markup is put in two server texts. Each label on the page must be plain text, so the
        // tags appear as characters, and in the signature they are even put in capitals like the
        // rest of the name.
        w->server.setJsonText(
            "get_stat_fiche1.php",
            R"({"status":"success","mairie":{"commune":"<b>X</b>"},"signataire":{"nom":"<i>y</i>"}})");
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QVERIFY(generate(page.get()));
        for (QLabel* l : page->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QCOMPARE(textOf(page.get(), "signatureNom"), QStringLiteral("<I>Y</I>"));
    }

    // The three rows cover bytes already held by the session, a logo fetched from the server, and
    // neither.
    void logo_data() {
        QTest::addColumn<bool>("bytes");        // Params::logoMairie set
        QTest::addColumn<bool>("serverHasOne"); // the logo address answers a PNG
        QTest::addColumn<bool>("shown");
        QTest::newRow("octets") << true << false << true;
        QTest::newRow("adresse") << false << true << true;
        QTest::newRow("aucun") << false << false << false;
    }
    void logo() {
        QFETCH(bool, bytes);
        QFETCH(bool, serverHasOne);
        QFETCH(bool, shown);
        // Set before the page is opened, so that the page finds the bytes and has no reason to ask
        // the server.
        if (bytes) Params::logoMairie = png(40, 20);
        if (serverHasOne) w->server.setAnswer("logo_mairie_7.png", FakeAnswer{200, png(30, 30), "image/png"});
        w->server.setJsonText("get_stat_fiche1.php", kFiche1);
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>());
        QVERIFY(generate(page.get()));
        // Without stored bytes the request is expected even in the row where the server has no
        // logo to give.
        if (!bytes) QVERIFY(w->server.waitForRequest("logo_mairie_7.png"));
        // In the row without a logo the property may be false from the start, and the comparison
        // below would pass at once. The pause gives a late answer the time to change it.
        QTest::qWait(100);
        auto* logo = page->findChild<QLabel*>("logoMairie");
        QVERIFY(logo);
        QTRY_COMPARE_WITH_TIMEOUT(logo->property("logoShown").toBool(), shown, 20000);
        // Both test images, 20 and 30 pixels high, must be shown at a height of 70.
        if (shown) QCOMPARE(logo->pixmap().height(), 70);
        // With stored bytes no such request was made, so the path of the last one is empty.
        QCOMPARE(w->server.last("logo_mairie_7.png").path,
                 bytes ? QString() : QStringLiteral("/veltaro/api/uploads/logo_mairie_7.png"));
        // The screen asks for the logo once, not again with the next sheet.
        QVERIFY(generate(page.get()));
        // Counted after a second sheet: still one request when the logo came from the server, and
        // none when the bytes were there.
        QCOMPARE(w->server.count("logo_mairie_7.png"), bytes ? 0 : 1);
    }

    // The two widths lie on either side of the limit: 800 still has the narrow margins and title,
    // 801 already the wide ones.
    void wideBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("margin");
        QTest::addColumn<QString>("titleSize");
        QTest::newRow("800") << 800 << 16 << "13pt";
        QTest::newRow("801") << 801 << 30 << "15pt";
    }
    void wideBreak() {
        QFETCH(int, width);
        QFETCH(int, margin);
        QFETCH(QString, titleSize);
        w->server.setJsonText("get_stat_fiche1.php", kFiche1);
        // The page opens on the other side of the limit, at 1000 for the 800 row and at 700 for
        // the 801 row, so the resize below always crosses it with a sheet already drawn.
        std::unique_ptr<StatistiquesMensuellesPage> page(open<StatistiquesMensuellesPage>(width == 800 ? 1000 : 700));
        QVERIFY(generate(page.get()));
        page->resize(width, 900);
        QTest::qWait(0);
        QCOMPARE(page->isWide(), width > 800);
        // Looked up only after the resize, since crossing the limit rebuilds the sheet and an
        // earlier pointer could be out of date.
        QWidget* sheet = page->findChild<QWidget*>("fiche1");
        QVERIFY(sheet);
        QCOMPARE(sheet->layout()->contentsMargins().left(), margin);
        QCOMPARE(page->findChild<QWidget*>("statColumn")->layout()->contentsMargins().left(), margin);
        QVERIFY2(textOf(sheet, "titre").size() && sheet->findChild<QLabel*>("titre")->styleSheet().contains(titleSize),
                 qPrintable(sheet->findChild<QLabel*>("titre")->styleSheet()));
        // The sheet has a greatest width of 794, which holds in the wide layout too.
        QVERIFY(sheet->width() <= 794);
        // The figures survive the rebuild.
        QCOMPARE(rowsOf(sheet->findChild<QWidget*>("tableMariages")).at(2), (QStringList{"Total général", "83"}));
    }
};

VELTARO_TEST_MAIN(TestStatistiques)
#include "test_statistiques.moc"
