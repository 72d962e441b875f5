// The main menu's loads without its screen: reading the answers, what they write, what logout empties.
#include "canned.h"
#include "fake_server.h"
#include "faults.h"
#include "service_world.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/menu_sync.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>
#include <QTest>
#include <memory>

// Checks the menu's loads at two levels: the reading functions get ready-made answers, and the
// complete calls run against a fake server or the local database. The results land in shared
// state, namely Params, AppConfig and the tables, so tests first plant old values there to show
// both what changes and what stays. Tests that need the server call useServer() before they set an
// answer, and cleanup() takes everything down after each test row. The declaration here lets an
// HttpResult be a column of test data.
Q_DECLARE_METATYPE(HttpResult)

namespace {
QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Wraps a town hall in an accepted answer, so the test rows differ only in the part under test.
QJsonObject mairieAnswer(const QJsonObject& mairie) {
    return {{"status", "success"}, {"message", "ok"}, {"mairie", mairie}};
}

// The eight default counts are all different, so a count read from the wrong place shows. Only the
// first can be replaced; rows that need a fault further on edit the returned object.
QJsonObject dashboard(const QJsonValue& naissances = 3) {
    return {{"status", "success"},
            {"current_year", QJsonObject{{"naissances", naissances}, {"mariages", 2}, {"deces", 1}, {"divers", 4}}},
            {"total", QJsonObject{{"naissances", 30}, {"mariages", 20}, {"deces", 10}, {"divers", 40}}}};
}

// Held as raw bytes: the rows encode it again for the answer, and the decoded logo is compared
// with it byte for byte.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");
} // namespace

// The server pointer stays null until a test calls useServer(); tests of pure reading, of the
// cached logo and of logout run without it.
class TestMenuSync : public TestBase, public ServiceWorld {
    Q_OBJECT
    std::unique_ptr<FakeServer> server;

    // Points the client at a new server and saves town hall 7 under an old name. Later checks lean
    // on both values: requests must carry 7, and "Ancien nom" must still be there when a run saves
    // nothing.
    void useServer() {
        server = std::make_unique<FakeServer>();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server->address())));
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Ancien nom")));
    }

private Q_SLOTS:
    // The base is set up before the service world, and cleanup() undoes them in the reverse order.
    void init() override {
        TestBase::init();
        begin();
    }
    void cleanup() override {
        // The client lets go of the server before it stops.
        Api::resetNetwork();
        // Does nothing when the test never started a server, so cleanup needs no condition.
        server.reset();
        end();
        TestBase::cleanup();
    }

    // The rows ask for strict base64: standard alphabet, complete padding at the end and nothing
    // in between. "aGVs" passes with its 4 characters, while "aGVsbG8" has 7 and is refused for
    // the missing "=".
    void decodeLogo_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("valid");
        QTest::newRow("padded") << "aGVsbG8=" << true;
        QTest::newRow("no padding needed") << "aGVs" << true;
        QTest::newRow("missing padding") << "aGVsbG8" << false;
        QTest::newRow("invalid character") << "aGV*bG8=" << false;
        QTest::newRow("line break") << "aGVs\nbG8=" << false;
        QTest::newRow("url alphabet") << "aGV-bG8_" << false;
        QTest::newRow("non latin") << "aGVsé===" << false;
        QTest::newRow("padding in the middle") << "aG==bG8=" << false;
    }
    void decodeLogo() {
        QFETCH(QString, text);
        QFETCH(bool, valid);
        QCOMPARE(Params::decodeLogo(text).has_value(), valid);
        // Qt's own decoder skips bad characters by default, so it can only serve as the reference
        // for text already known to be well formed.
        if (valid) QCOMPARE(*Params::decodeLogo(text), QByteArray::fromBase64(text.toLatin1()));
    }

    // What a get_mairie_info.php answer brings, in the order it is applied, and whether the run goes on.
    void townHallAnswer_data() {
        QTest::addColumn<HttpResult>("result");
        // The two flags are independent. An accepted answer with a bad logo gives success and
        // failed both true, a refusal gives both false, and no answer at all gives failed alone.
        QTest::addColumn<bool>("success");
        QTest::addColumn<bool>("failed");
        QTest::addColumn<QString>("nom");    // "-" for none
        QTest::addColumn<QString>("devise"); // "-" for none
        QTest::addColumn<bool>("logo");
        const QString b64 = QString::fromLatin1(kPng.toBase64());
        QTest::newRow("complete")
            << answer(200, json(mairieAnswer({{"nom_mairie", "Koudougou"}, {"devise", "Unité"}, {"logo", b64}})))
            << true << false << "Koudougou"
            << "Unité" << true;
        QTest::newRow("no motto, no logo")
            << answer(200, json(mairieAnswer({{"nom_mairie", "Koudougou"}}))) << true << false << "Koudougou"
            << "-" << false;
        // A null is treated like an absent member, not like a wrong type, so the reading does not
        // fail.
        QTest::newRow("null motto and logo")
            << answer(200, json(mairieAnswer({{"nom_mairie", "K"}, {"devise", QJsonValue()}, {"logo", QJsonValue()}})))
            << true << false << "K"
            << "-" << false;
        QTest::newRow("empty logo keeps the shown one")
            << answer(200, json(mairieAnswer({{"nom_mairie", "K"}, {"logo", ""}}))) << true << false << "K"
            << "-" << false;
        // A number is turned into text, 12 becoming "12", whereas the array given as a motto
        // further down is a failure.
        QTest::newRow("numeric name read as text")
            << answer(200, json(mairieAnswer({{"nom_mairie", 12}}))) << true << false << "12"
            << "-" << false;
        // The logo is read last, so the name and motto are already held when it fails.
        QTest::newRow("logo not base64: name and motto stand")
            << answer(200, json(mairieAnswer({{"nom_mairie", "K"}, {"devise", "D"}, {"logo", "@@@"}}))) << true << true
            << "K"
            << "D" << false;
        QTest::newRow("motto not text: name stands")
            << answer(200, json(mairieAnswer({{"nom_mairie", "K"}, {"devise", QJsonArray{1}}}))) << true << true << "K"
            << "-" << false;
        // The name is read first. Its absence ends the reading, so the motto "D" is not taken
        // although it is present and valid.
        QTest::newRow("name missing") << answer(200, json(mairieAnswer({{"devise", "D"}}))) << true << true << "-"
                                      << "-" << false;
        QTest::newRow("mairie not an object")
            << answer(200, json({{"status", "success"}, {"mairie", "Koudougou"}})) << true << true << "-"
            << "-" << false;
        QTest::newRow("refused") << answer(200, json({{"status", "error"}, {"message", "Mairie inconnue"}})) << false
                                 << false << "-"
                                 << "-" << false;
        // With an HTTP error status the body is not held against the answer: the same "<html>" is
        // a plain refusal here and a failure under status 200 in the next row.
        QTest::newRow("http 404 html") << answer(404, "<html>") << false << false << "-"
                                       << "-" << false;
        QTest::newRow("200 not json") << answer(200, "<html>") << false << true << "-"
                                      << "-" << false;
        QTest::newRow("no answer") << noAnswer(QStringLiteral("Connection refused")) << false << true << "-"
                                   << "-" << false;
    }
    // Tests reading and applying in one go, so each row also shows what a partly read answer
    // leaves behind in Params.
    void townHallAnswer() {
        QFETCH(HttpResult, result);
        QFETCH(bool, success);
        QFETCH(bool, failed);
        QFETCH(QString, nom);
        QFETCH(QString, devise);
        QFETCH(bool, logo);
        const MenuSync::TownHallAnswer a = MenuSync::readTownHallAnswer(result);
        QCOMPARE(a.success, success);
        QCOMPARE(a.failed, failed);
        QCOMPARE(a.nom.value_or("-"), nom);
        QCOMPARE(a.devise.value_or("-"), devise);
        QCOMPARE(a.logo.has_value(), logo);
        if (logo) QCOMPARE(*a.logo, kPng);

        // Applying it writes what was read and keeps the rest.
        Params::deviseMairie = "Ancienne devise";
        Params::logoMairie = QByteArray("ancien");
        Params::nomMairieEntete = "Ancien";
        // The name goes to two places. nomMairieEntete was given an old value above and must keep
        // it when no name came; nomMairieInfo was given none, so it is expected empty then.
        MenuSync::applyTownHall(a);
        QCOMPARE(Params::nomMairieEntete, nom == "-" ? QString("Ancien") : nom);
        QCOMPARE(Params::nomMairieInfo, nom == "-" ? QString() : nom);
        QCOMPARE(Params::deviseMairie, devise == "-" ? QString("Ancienne devise") : devise);
        QCOMPARE(*Params::logoMairie, logo ? kPng : QByteArray("ancien"));
    }

    // What a dashboard answer brings: the counts read in order, up to the first that is no JSON integer.
    void dashboardAnswer_data() {
        QTest::addColumn<HttpResult>("result");
        QTest::addColumn<bool>("failed");
        // The order is naissances, mariages, deces, divers for the current year, then the same
        // four for the total. A bad value in sixth place therefore leaves five counts.
        QTest::addColumn<QList<qint64>>("read");
        QTest::newRow("integers") << answer(200, json(dashboard())) << false
                                  << QList<qint64>{3, 2, 1, 4, 30, 20, 10, 40};
        // 5.0 has no fractional part and is taken as 5; the 2.5 further down is refused and, being
        // first, leaves nothing read.
        QTest::newRow("integral real") << answer(200, json(dashboard(5.0))) << false
                                       << QList<qint64>{5, 2, 1, 4, 30, 20, 10, 40};
        QTest::newRow("first count as text") << answer(200, json(dashboard("3"))) << true << QList<qint64>{};
        QJsonObject later = dashboard();
        later["total"] = QJsonObject{{"naissances", 30}, {"mariages", "20"}, {"deces", 10}, {"divers", 40}};
        QTest::newRow("text further on: those before it stand")
            << answer(200, json(later)) << true << QList<qint64>{3, 2, 1, 4, 30};
        QTest::newRow("fraction") << answer(200, json(dashboard(2.5))) << true << QList<qint64>{};
        QJsonObject noTotal = dashboard();
        noTotal.remove("total");
        // The four counts of the year are read before the total is looked for, so they stand.
        QTest::newRow("total missing") << answer(200, json(noTotal)) << true << QList<qint64>{3, 2, 1, 4};
        // A refusal or an HTTP error brings no counts but is not a failure. A 200 whose body is
        // not a JSON object is one, even when it is valid JSON such as a list.
        QTest::newRow("refused") << answer(200, json({{"status", "error"}})) << false << QList<qint64>{};
        QTest::newRow("http 500") << answer(500, "oops") << false << QList<qint64>{};
        QTest::newRow("200 not json") << answer(200, "oops") << true << QList<qint64>{};
        QTest::newRow("json list") << answer(200, "[1,2]") << true << QList<qint64>{};
        QTest::newRow("no answer") << noAnswer(QStringLiteral("Connection refused")) << true << QList<qint64>{};
    }
    void dashboardAnswer() {
        QFETCH(HttpResult, result);
        QFETCH(bool, failed);
        QFETCH(QList<qint64>, read);
        const MenuSync::DashboardAnswer a = MenuSync::readDashboardAnswer(result);
        QCOMPARE(a.failed, failed);
        QCOMPARE(a.read, read);
        // The error text and the flag must agree: a text is present exactly when the reading
        // failed.
        QCOMPARE(a.error.isEmpty(), !failed);
    }

    // An index pairs a year count with the total four places later. Index 0 takes 3 and 1234,
    // index 3 takes 4 and 40, and the figures are written without a thousands separator.
    void countText() {
        const MenuSync::DashboardCounts c{3, 2, 1, 4, 1234, 20, 10, 40};
        QCOMPARE(MenuSync::countText(c, 0), QString("3 / 1234"));
        QCOMPARE(MenuSync::countText(c, 3), QString("4 / 40"));
    }

    // The whole run against a server: what it asks, what it writes, whether it goes on.
    void syncTownHall_data() {
        QTest::addColumn<QByteArray>("body");
        // This is what the callback tells the run when it asks whether the menu is still there.
        // The next column is whether the run then asks for the dashboard.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<QString>("entete");
        QTest::addColumn<QString>("savedName");
        QTest::newRow("confirmed") << json(mairieAnswer({{"nom_mairie", "Koudougou"}})) << true << true << "Koudougou"
                                   << "Koudougou";
        // The header shown and the name saved part ways here: Params keeps "Avant" while the
        // preferences take the new name, and no dashboard follows.
        QTest::newRow("menu gone: the name is still saved")
            << json(mairieAnswer({{"nom_mairie", "Koudougou"}})) << false << false << "Avant"
            << "Koudougou";
        QTest::newRow("refused: dashboard all the same") << json({{"status", "error"}}) << true << true << "Avant"
                                                         << "Ancien nom";
        // The opposite case: the name was read before the logo failed, so the header takes it, but
        // the run stops before saving.
        QTest::newRow("logo not base64: not saved, no dashboard")
            << json(mairieAnswer({{"nom_mairie", "Koudougou"}, {"logo", "???"}})) << true << false << "Koudougou"
            << "Ancien nom";
    }
    void syncTownHall() {
        QFETCH(QByteArray, body);
        QFETCH(bool, shown);
        QFETCH(bool, dashboard);
        QFETCH(QString, entete);
        QFETCH(QString, savedName);
        useServer();
        server->setJsonText("get_mairie_info.php", body);
        Params::nomMairieEntete = "Avant";
        const MenuSync::TownHallOutcome out = QCoro::waitFor(MenuSync::syncTownHall([shown] { return shown; }));
        // The town hall asked for is the one saved in the configuration, which useServer() set to
        // 7.
        QCOMPARE(server->last("get_mairie_info.php").queryValue("id"), QString("7"));
        QCOMPARE(out.fetchDashboard, dashboard);
        QCOMPARE(Params::nomMairieEntete, entete);
        QCOMPARE(AppConfig::nomMairie(), savedName);
        // The name is also read through a separate settings object, so a value held only by
        // AppConfig would not pass.
        QCOMPARE(QSettings(AppConfig::preferencesPath(), QSettings::IniFormat).value("nom_mairie").toString(),
                 savedName);
        // Saving the name must leave the town hall number alone.
        QCOMPARE(AppConfig::mairieId(), 7);
    }

    void syncTownHallFaults_data() { addFaultRows(); }
    // Whatever the fault, the header, the saved name and the logo must be untouched. The rows
    // differ only in whether the dashboard is still asked for.
    void syncTownHallFaults() {
        QFETCH(QString, fault);
        // Only the delayed answer gets a short time-out (500 ms, short of the fault's delay): on a loaded
        // machine the other answers would time out too.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        useServer();
        applyFault(*server, "get_mairie_info.php", fault);
        Params::nomMairieEntete = "Avant";
        const MenuSync::TownHallOutcome out = QCoro::waitFor(MenuSync::syncTownHall([] { return true; }));
        QCOMPARE(Params::nomMairieEntete, QString("Avant"));
        QCOMPARE(AppConfig::nomMairie(), QString("Ancien nom"));
        QVERIFY(!out.logo);
        // Only an answer the server gave without a transfer failure goes on to the dashboard.
        const bool goesOn =
            fault.startsWith("http500") || fault == "status_error_no_message" || fault == "json_wrong_kinds";
        QCOMPARE(out.fetchDashboard, goesOn);
    }

    // Covers both sides of the log: a request that fails leaves exactly one line with a reason
    // after the colon, and a refusal by the server leaves none.
    void dashboardFailureIsLogged() {
        // No server address: the request fails at once.
        const MenuSync::DashboardAnswer a = QCoro::waitFor(MenuSync::fetchDashboard());
        QVERIFY(a.failed);
        QVERIFY(log().filter(QRegularExpression("^Erreur statistiques : .+")).size() == 1);
        // The line from the first half would otherwise still be found by the last check.
        log().clear();
        useServer();
        server->setJson("get_stat_dashboard.php", QJsonObject{{"status", "error"}});
        QVERIFY(!QCoro::waitFor(MenuSync::fetchDashboard()).failed);
        QCOMPARE(server->last("get_stat_dashboard.php").queryValue("mairie_id"), QString("7"));
        QVERIFY(log().filter("Erreur statistiques").isEmpty());
    }

    void extractRefresh() {
        useServer();
        // The local row starts with other values than the answer, A4 and 5 against A5 and 12.5, so
        // the refresh has something to change.
        db()->insertOrReplace(
            "extrait_config",
            {{"id", 1}, {"mairie_id", 7}, {"format_extrait", "A4"}, {"marge_haut", 5}, {"is_synced", 1}});
        // The answer mixes settings with its own status and message and with an unknown column;
        // none of these may stop the known columns from being written.
        server->setJson("get_extrait_config.php", QJsonObject{{"status", "success"},
                                                              {"message", "ok"},
                                                              {"updated_at", "2024-01-01"},
                                                              {"id", 12},
                                                              {"mairie_id", 7},
                                                              {"format_extrait", "A5"},
                                                              {"modele_selectionne", "Modèle 3"},
                                                              {"marge_haut", 12.5},
                                                              {"colonne_inconnue", "x"}});
        QCoro::waitFor(MenuSync::refreshExtractConfig());
        QCOMPARE(server->last("get_extrait_config.php").queryValue("mairie_id"), QString("7"));
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 3"));
        const QList<Row> rows = db()->select("SELECT * FROM extrait_config");
        QCOMPARE(rows.size(), 1);
        // The server's id 12 is not taken over: the local row keeps id 1, and there is still one
        // row rather than two.
        QCOMPARE(rows[0]["id"].toInt(), 1);
        QCOMPARE(rows[0]["format_extrait"].toString(), QString("A5"));
        QCOMPARE(rows[0]["marge_haut"].toDouble(), 12.5);

        // A refusal changes nothing.
        server->setJson("get_extrait_config.php", QJsonObject{{"status", "error"}, {"format_extrait", "A4"}});
        // The refusal carries a format on purpose, to show that the status decides and not the
        // presence of the field.
        QCoro::waitFor(MenuSync::refreshExtractConfig());
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QCOMPARE(db()->select("SELECT format_extrait FROM extrait_config")[0]["format_extrait"].toString(),
                 QString("A5"));
    }

    void cachedLogo_data() {
        QTest::addColumn<QVariant>("logoData");
        QTest::addColumn<bool>("found");
        // Having no logo is normal and stays silent. The line is logged only when text is stored
        // but cannot be decoded.
        QTest::addColumn<bool>("logged");
        QTest::newRow("valid") << QVariant(QString::fromLatin1(kPng.toBase64())) << true << false;
        QTest::newRow("no row") << QVariant() << false << false;
        QTest::newRow("null") << QVariant(QMetaType::fromType<QString>()) << false << false;
        QTest::newRow("empty") << QVariant(QString()) << false << false;
        QTest::newRow("not base64") << QVariant(QString("pas du base64")) << false << true;
    }
    void cachedLogo() {
        QFETCH(QVariant, logoData);
        QFETCH(bool, found);
        QFETCH(bool, logged);
        // The tag is a C string, and wrapping the literal makes this compare the text and not two
        // pointers. In that row the table stays empty and logoData is unused.
        if (QTest::currentDataTag() != QLatin1String("no row"))
            db()->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "K"}, {"logo_data", logoData}});
        const auto logo = QCoro::waitFor(MenuSync::loadCachedLogo());
        QCOMPARE(logo.has_value(), found);
        if (found) QCOMPARE(*logo, kPng);
        QCOMPARE(log().contains("Info: Pas de logo en cache SQLite"), logged);
    }

    void logoutEmptiesInOrder_data() {
        QTest::addColumn<QString>("broken"); // a table that refuses to be emptied, "" for none
        QTest::addColumn<QStringList>("emptied");
        // The list is in the order of emptying, and the first refusal ends it. When signataires
        // refuses, the two tables before it are empty while centres and extrait_config keep their
        // rows.
        const QStringList all{"session_utilisateur", "mairie_config", "signataires", "centres", "extrait_config"};
        QTest::newRow("all") << "" << all;
        QTest::newRow("signataires refuses") << "signataires" << QStringList{"session_utilisateur", "mairie_config"};
        QTest::newRow("first refuses") << "session_utilisateur" << QStringList{};
    }
    // Every table gets a row first, so an empty one afterwards can only come from the logout.
    void logoutEmptiesInOrder() {
        QFETCH(QString, broken);
        QFETCH(QStringList, emptied);
        Database* d = db();
        d->insertOrReplace("session_utilisateur", {{"id", 1}, {"user_id", 3}, {"nom", "Awa"}});
        d->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "K"}});
        // Copies of the server's rows (synced): those are what a logout empties.
        d->insertOrReplace("signataires", {{"id", 1}, {"nom", "Maire"}, {"fonction", "Maire"}, {"is_synced", 1}});
        d->insertOrReplace("centres", {{"id", 1}, {"nom_centre", "C"}, {"code_centre", "C1"}, {"localisation", "L"}});
        d->insertOrReplace("extrait_config", {{"id", 1}, {"mairie_id", 7}, {"is_synced", 1}});
        // Not among the tables a logout empties: this row must survive in every case.
        d->insertOrReplace("utilisateurs",
                           {{"id", 1}, {"nom", "A"}, {"identifiant", "a"}, {"password", "p"}, {"role", "r"}});
        // The trigger makes the DELETE fail inside SQLite itself. Such a trigger fires per row, so
        // it needs the row inserted above to have an effect.
        if (!broken.isEmpty())
            d->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON %1 BEGIN SELECT RAISE(ABORT, 'refus'); END")
                        .arg(broken));
        Params::userId = 3;
        Params::userName = "Awa";
        Params::userRole = "Administrateur";
        Params::userCode = "AW";
        Params::nomMairieEntete = "K";
        Params::logoMairie = QByteArray("png");
        Params::deviseMairie = "Unité";
        Params::regionMairie = "Centre-Ouest";
        Params::nomMairieInfo = "K";
        Params::formatExtrait = "A5";

        QCoro::waitFor(MenuSync::clearSessionData());

        // Compares both ways: a listed table must be empty, and one that is not listed must still
        // hold its row.
        for (const QString& table :
             {"session_utilisateur", "mairie_config", "signataires", "centres", "extrait_config"})
            QCOMPARE(d->select(QStringLiteral("SELECT * FROM %1").arg(table)).isEmpty(), emptied.contains(table));
        QCOMPARE(d->select("SELECT * FROM utilisateurs").size(), 1);
        // One line at most, because the emptying stops at the first error and does not try the
        // remaining tables.
        QCOMPARE(log().filter(QRegularExpression("^Erreur déconnexion DB: .+")).size(), broken.isEmpty() ? 0 : 1);
        // Cleared in every case.
        QCOMPARE(Params::userId, 0);
        QVERIFY(Params::userName.isEmpty() && Params::userRole.isEmpty() && Params::userCode.isEmpty());
        QVERIFY(Params::nomMairieEntete.isEmpty());
        // The logo becomes an absent value, not an empty array, unlike the texts above, which are
        // emptied.
        QVERIFY(!Params::logoMairie);
        // Left as they are.
        QCOMPARE(Params::deviseMairie, QString("Unité"));
        QCOMPARE(Params::regionMairie, QString("Centre-Ouest"));
        QCOMPARE(Params::nomMairieInfo, QString("K"));
        QCOMPARE(Params::formatExtrait, QString("A5"));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestMenuSync)
#include "test_menu_sync.moc"
