// A signatory and extract settings saved on this workstation while the server refused them: no login,
// start-up, menu refresh or logout loses them; each road pushes them first (the signatories after the login's
// download) and takes the server's copy only once the server took them.
#include "service_world.h"
#include "services/menu_sync.h"
#include "services/session_sync.h"
#include "services/startup.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

namespace {

const QByteArray kAccepted = R"({"status":"success","message":"ok"})";

QJsonObject serverSettings() {
    return {{"mairie_id", 7}, {"format_extrait", "A4"}, {"modele_selectionne", "Modèle 1"}, {"marge_haut", 20.0}};
}

// The server's signatories: one the workstation lacks, numbered like the kept one, and the kept one itself
// (same name and function) as the server last had it.
QJsonObject sessionAnswer() {
    return {
        {"mairie_config", QJsonObject{{"mairie_id", 7}, {"nom_mairie", "Koudougou"}}},
        {"signataires", QJsonArray{QJsonObject{{"id", 1}, {"nom", "KABORÉ Awa"}, {"sexe", "F"}, {"fonction", "Maire"}},
                                   QJsonObject{{"id", 5},
                                               {"nom", "ZONGO Ali"},
                                               {"sexe", "M"},
                                               {"fonction", "Maire Adjoint"},
                                               {"distinction", "Ancienne"}}}},
        {"centres", QJsonArray{}},
        {"extrait_config", serverSettings()}};
}

} // namespace

class TestUnsyncedRows : public TestBase {
    Q_OBJECT
    ServiceWorld world;

    Database* db() { return world.db(); }

    // False for a road the table does not know.
    bool run(const QString& road) {
        if (road == "login") {
            QCoro::waitFor(Session::_synchronisationSession(7));
        } else if (road == "logout then login") {
            QCoro::waitFor(MenuSync::clearSessionData());
            QCoro::waitFor(Session::_synchronisationSession(7));
        } else if (road == "start-up") {
            QCoro::waitFor(Startup::_initialiserConfigExtrait());
        } else if (road == "menu refresh") {
            QCoro::waitFor(MenuSync::refreshExtractConfig());
        } else {
            return false;
        }
        return true;
    }
    Row extractRow() { return db()->select("SELECT * FROM extrait_config WHERE id = 1").value(0); }
    QList<Row> signatories() { return db()->select("SELECT * FROM signataires ORDER BY nom"); }
    // The requests' scripts in arrival order.
    static QStringList scripts(const Server& server) {
        QStringList out;
        for (const RecordedRequest& r : server.requests())
            out << r.script;
        return out;
    }

private Q_SLOTS:
    void init() { world.begin(); }
    void cleanup() { world.end(); }

    void keptUntilTheServerTakesThem_data() {
        QTest::addColumn<QString>("kind"); // "signatory" or "extract"
        QTest::addColumn<QString>("road");
        for (const char* road : {"login", "logout then login"})
            QTest::addRow("signatory, %s", road) << "signatory" << road;
        for (const char* road : {"login", "logout then login", "start-up", "menu refresh"})
            QTest::addRow("extract, %s", road) << "extract" << road;
    }
    void keptUntilTheServerTakesThem() {
        QFETCH(QString, kind);
        QFETCH(QString, road);
        const bool signatory = kind == "signatory";
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        QCoro::waitFor(AppConfig::saveConfig(7, "Koudougou"));
        server.setJson("get_session_data.php", sessionAnswer());
        QJsonObject settings = serverSettings();
        settings.insert("status", "success");
        server.setJson("get_extrait_config.php", settings);
        const QString push = signatory ? "sync_signataires.php" : "sync_extrait_config.php";
        server.setJsonText(push, R"({"status":"error","message":"panne"})", 500);

        // Saved here while the server refused them, beside copies of the server's rows.
        db()->insertOrReplace("signataires", {{"id", 1},
                                              {"nom", "ZONGO Ali"},
                                              {"sexe", "M"},
                                              {"fonction", "Maire Adjoint"},
                                              {"distinction", ""},
                                              {"is_active", 1},
                                              {"is_synced", signatory ? 0 : 1}});
        db()->insertOrReplace("signataires",
                              {{"id", 2}, {"nom", "ANCIEN Maire"}, {"fonction", "Maire"}, {"is_synced", 1}});
        db()->insertOrReplace("extrait_config", {{"id", 1},
                                                 {"mairie_id", 7},
                                                 {"format_extrait", "A5"},
                                                 {"modele_selectionne", "Modèle 3"},
                                                 {"marge_haut", 30.0},
                                                 {"is_synced", signatory ? 1 : 0}});
        Params::formatExtrait = "A5";

        // The server still refuses: the row stays as saved, and the server's copy is not taken.
        QVERIFY(run(road));
        QCOMPARE(server.count(push), 1);
        if (signatory) {
            QCOMPARE(server.last(push).field("nom"), QString("ZONGO Ali"));
            const QList<Row> rows = signatories();
            QCOMPARE(rows.size(), 2); // the server's copy of the former mayor gone, its new one added
            QCOMPARE(rows[0].value("nom").toString(), QString("KABORÉ Awa"));
            QCOMPARE(rows[0].value("is_synced").toInt(), 1);
            QVERIFY(rows[0].value("id").toInt() != 1);
            QCOMPARE(rows[1].value("id").toInt(), 1);
            QCOMPARE(rows[1].value("distinction").toString(), QString(""));
            QCOMPARE(rows[1].value("is_synced").toInt(), 0);
        } else {
            QCOMPARE(server.last(push).field("marge_haut"), QString("30.0"));
            const Row row = extractRow();
            QCOMPARE(row.value("marge_haut").toDouble(), 30.0);
            QCOMPARE(row.value("format_extrait").toString(), QString("A5"));
            QCOMPARE(row.value("is_synced").toInt(), 0);
            QCOMPARE(Params::formatExtrait, QString("A5"));
            // Nothing the server holds would be taken: it is not asked.
            QCOMPARE(server.count("get_extrait_config.php"), 0);
        }

        // The server takes it: pushed first, then the server's copy is the workstation's.
        server.clearRequests();
        server.setJsonText(push, kAccepted);
        QVERIFY(run(road));
        QCOMPARE(server.count(push), 1);
        if (signatory) {
            QCOMPARE(scripts(server).last(), push); // after the download
            QCOMPARE(server.last(push).field("nom"), QString("ZONGO Ali"));
            QCOMPARE(signatories().value(1).value("is_synced").toInt(), 1);
            // Taken: the next download holds the server's rows only.
            QVERIFY(run("login"));
            const QList<Row> rows = signatories();
            QCOMPARE(rows.size(), 2);
            QCOMPARE(rows[1].value("id").toInt(), 5);
            QCOMPARE(rows[1].value("distinction").toString(), QString("Ancienne"));
        } else {
            const QStringList order = scripts(server);
            QCOMPARE(order.first(), push);
            QVERIFY(order.size() == 2);
            const Row row = extractRow();
            QCOMPARE(row.value("marge_haut").toDouble(), 20.0);
            QCOMPARE(row.value("format_extrait").toString(), QString("A4"));
            QCOMPARE(row.value("is_synced").toInt(), 1);
            if (!road.contains("login")) QCOMPARE(Params::formatExtrait, QString("A4"));
        }
    }

    // A logout empties the copies of the server's rows and keeps those it has not taken.
    void logoutKeepsWhatTheServerLacks() {
        db()->insertOrReplace("signataires", {{"id", 1}, {"nom", "ZONGO Ali"}, {"fonction", "Maire"}});
        db()->insertOrReplace("signataires",
                              {{"id", 2}, {"nom", "ANCIEN Maire"}, {"fonction", "Maire"}, {"is_synced", 1}});
        db()->insertOrReplace("extrait_config", {{"id", 1}, {"mairie_id", 7}, {"marge_haut", 30.0}});
        QCoro::waitFor(MenuSync::clearSessionData());
        const QList<Row> rows = db()->select("SELECT nom FROM signataires");
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("nom").toString(), QString("ZONGO Ali"));
        QCOMPARE(extractRow().value("marge_haut").toDouble(), 30.0);
    }

    // An answer that arrives after a save made while it was on its way does not undo the save.
    void saveDuringTheRequestWins() {
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        QCoro::waitFor(AppConfig::saveConfig(7, "Koudougou"));
        QJsonObject settings = serverSettings();
        settings.insert("status", "success");
        server.setJson("get_extrait_config.php", settings);
        server.hold("get_extrait_config.php");
        auto refresh = MenuSync::refreshExtractConfig();
        QVERIFY(server.waitForHeld("get_extrait_config.php"));
        db()->insertOrReplace("extrait_config", {{"id", 1}, {"mairie_id", 7}, {"marge_haut", 30.0}, {"is_synced", 0}});
        QVERIFY(server.release("get_extrait_config.php"));
        QCoro::waitFor(std::move(refresh));
        QCOMPARE(extractRow().value("marge_haut").toDouble(), 30.0);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestUnsyncedRows)
#include "test_unsynced_rows.moc"
