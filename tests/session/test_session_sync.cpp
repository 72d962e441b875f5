// The session download at login: the four reference tables and the letterhead values.
#include "faults.h"
#include "service_world.h"
#include "services/session_sync.h"
#include "test_base.h"
#include "test_registry.h"

#include <QTest>

using Session::SyncOutcome;

namespace {

// The tests search the log for these two texts, often to prove that one is absent. They have to
// stay identical to what the session sync logs: after a change of wording on one side only, the
// checks for absence would still pass and prove nothing.
const QString kWarning = QStringLiteral("⚠️ Synchro échouée (Mode hors-ligne possible) : ");
const QString kDone = QStringLiteral("✅ Données de session et Logo synchronisés dans SQLite.");

} // namespace

// Lets SyncOutcome travel through the QVariant-based columns of addColumn and QFETCH in the
// failure table below. The macro belongs at global scope, hence its place after the unnamed
// namespace.
Q_DECLARE_METATYPE(SyncOutcome)

class TestSessionSync : public TestBase {
    Q_OBJECT
    ServiceWorld world;

    Database* db() { return world.db(); }
    // Table and column names cannot be bound as SQL parameters, so they are pasted into the text;
    // pass only literals or names from the test tables. The ordering makes checks by index such as
    // at(0) dependable. Calls for mairie_config order by mairie_id, the key its rows carry in
    // these tests.
    QList<Row> rows(const QString& table, const QString& order = "id") {
        return db()->select(QString("SELECT * FROM %1 ORDER BY %2").arg(table, order));
    }
    // Blocks until the coroutine has finished, so the checks after it see the final tables and
    // Params. The default 3 is the mairie_id of the seeded rows.
    SyncOutcome sync(int mairieId = 3) { return QCoro::waitFor(Session::_synchronisationSession(mairieId)); }

    // The copies of a previous login (the server's rows, synced), and its letterhead values.
    void seedPreviousCopies() {
        // The seeded values differ from those the fake server sends, so a check on content tells
        // an old row from a new one. Ids matter too: centre 1 also exists in the full answer of
        // replacesTheCopiesWithTheServers, while signatory 1 does not and has to disappear there.
        db()->insertOrReplace("mairie_config",
                              {{"mairie_id", 3}, {"nom_mairie", "Ancienne mairie"}, {"region", "Nord"}});
        db()->insertOrReplace(
            "signataires",
            {{"id", 1}, {"mairie_id", 3}, {"nom", "ANCIEN Maire"}, {"fonction", "Maire"}, {"is_synced", 1}});
        db()->insertOrReplace(
            "centres", {{"id", 1}, {"nom_centre", "Ancien centre"}, {"code_centre", "C0"}, {"localisation", "Ici"}});
        db()->insertOrReplace("extrait_config",
                              {{"id", 1}, {"mairie_id", 3}, {"format_extrait", "A5"}, {"is_synced", 1}});
        // The letterhead values live in Params, apart from the tables, so they are seeded by hand.
        // Tests can then see whether the sync changed the tables, the values in memory, or both.
        Params::nomMairieEntete = "Ancienne mairie";
        Params::regionMairie = "Nord";
        Params::logoMairie = QByteArray("ancien logo");
    }
    // Counts are checked along with contents, so a row left over from a half-applied answer is
    // noticed even when the old row is still there. A failing QCOMPARE leaves only this helper:
    // the calling test is marked failed but carries on with its next line.
    void verifyPreviousCopies() {
        QCOMPARE(rows("mairie_config", "mairie_id").size(), 1);
        QCOMPARE(rows("mairie_config", "mairie_id").first().value("nom_mairie").toString(), QString("Ancienne mairie"));
        QCOMPARE(rows("signataires").size(), 1);
        QCOMPARE(rows("signataires").first().value("nom").toString(), QString("ANCIEN Maire"));
        QCOMPARE(rows("centres").size(), 1);
        QCOMPARE(rows("extrait_config").size(), 1);
        QCOMPARE(rows("extrait_config").first().value("format_extrait").toString(), QString("A5"));
        QCOMPARE(Params::nomMairieEntete, QString("Ancienne mairie"));
        QCOMPARE(Params::regionMairie, QString("Nord"));
        QCOMPARE(Params::logoMairie, std::optional<QByteArray>(QByteArray("ancien logo")));
    }

private Q_SLOTS:
    // Qt Test runs init and cleanup around each test function and, for data-driven ones, around
    // each data row. That is why every test saves the server address and seeds the copies for
    // itself.
    void init() { world.begin(); }
    void cleanup() { world.end(); }

    void replacesTheCopiesWithTheServers() {
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        seedPreviousCopies();
        // These two values are not among those the sync fills. They are set to recognisable texts
        // here and compared at the end, to show that a successful sync leaves them alone.
        Params::nomMairieInfo = "info du menu";
        Params::deviseMairie = "devise du menu";
        // The length is given explicitly: 8 signature bytes, 6 for " image" and the closing zero
        // of the literal make 15. The logo compared at the end therefore contains a zero byte and
        // bytes that are not text, which have to survive base64 and storage unchanged.
        const QByteArray logo("\x89PNG\r\n\x1a\n image", 15);
        server.setJsonText("get_session_data.php", R"({
            "mairie_config": {"mairie_id": 3, "nom_mairie": "Mairie de Pô", "region": "Centre-Sud",
                              "province": "Nahouri", "code_registre": 42, "logo_data": ")" +
                                                       logo.toBase64() + R"(",
                              "telephone": "25 00 00 00"},
            "signataires": [{"id": 7, "mairie_id": 3, "nom": "KABORÉ Awa", "fonction": "Maire", "cree_le": "hier"},
                            {"id": 8, "mairie_id": 3, "nom": "OUÉDRAOGO Issa", "fonction": "Adjoint"}],
            "centres": [{"id": 1, "nom_centre": "Centre A", "code_centre": "CA", "localisation": "Pô"},
                        {"id": 2, "nom_centre": "Centre B", "code_centre": "CB", "localisation": "Tiébélé"},
                        {"id": 3, "nom_centre": "Centre A bis", "code_centre": "CA", "localisation": "Pô"}],
            "extrait_config": {"id": 9, "mairie_id": 3, "format_extrait": "A4", "modele_selectionne": "Modèle 2",
                               "marge_haut": "12.5", "updated_at": "2024-01-01 10:00:00"}})");

        QCOMPARE(sync(3), SyncOutcome::Stored);
        // The whole query list is compared, so an additional parameter fails the test just as a
        // missing mairie_id does.
        QCOMPARE(server.last("get_session_data.php").query, (QList<QPair<QString, QString>>{{"mairie_id", "3"}}));

        const QList<Row> mairie = rows("mairie_config", "mairie_id");
        QCOMPARE(mairie.size(), 1);
        QCOMPARE(mairie.first().value("nom_mairie").toString(), QString("Mairie de Pô"));
        QCOMPARE(mairie.first().value("code_registre").toString(), QString("42"));
        const QList<Row> signataires = rows("signataires");
        // Two rows with ids 7 and 8 mean the seeded signatory 1 is gone: the server's list
        // replaces the table and is not merged into it.
        QCOMPARE(signataires.size(), 2);
        QCOMPARE(signataires.at(0).value("id").toInt(), 7);
        QCOMPARE(signataires.at(0).value("nom").toString(), QString("KABORÉ Awa"));
        // A repeated code_centre replaces the earlier centre.
        const QList<Row> centres = rows("centres");
        // Three centres are sent. Id 3 has the code CA of id 1, so id 1 gives way, "Centre B" and
        // "Centre A bis" remain, and the latter comes second in id order.
        QCOMPARE(centres.size(), 2);
        QCOMPARE(centres.at(1).value("nom_centre").toString(), QString("Centre A bis"));
        // The settings copy is row 1 whatever id the server gives it.
        const QList<Row> extrait = rows("extrait_config");
        QCOMPARE(extrait.size(), 1);
        QCOMPARE(extrait.first().value("id").toInt(), 1);
        QCOMPARE(extrait.first().value("modele_selectionne").toString(), QString("Modèle 2"));
        // The server sends this margin as the text "12.5"; read back, it has to convert to the
        // number 12.5.
        QCOMPARE(extrait.first().value("marge_haut").toDouble(), 12.5);

        QCOMPARE(Params::nomMairieEntete, QString("Mairie de Pô"));
        QCOMPARE(Params::regionMairie, QString("Centre-Sud"));
        QCOMPARE(Params::provinceMairie, QString("Nahouri"));
        // The JSON holds the number 42, not a string. It has to reach the letterhead as the text
        // "42", without being lost or given decimals.
        QCOMPARE(Params::codeRegistre, QString("42"));
        QCOMPARE(Params::logoMairie, std::optional<QByteArray>(logo));
        QCOMPARE(Params::nomMairieInfo, QString("info du menu"));
        QCOMPARE(Params::deviseMairie, QString("devise du menu"));
        QVERIFY(ServiceWorld::log().contains(kDone));
        QVERIFY(!ServiceWorld::logged(kWarning));
    }

    void absentMembersEmptyTheirTables() {
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        seedPreviousCopies();
        server.setJsonText("get_session_data.php", R"({"mairie_config": null,
            "signataires": [{"nom": "KABORÉ Awa", "fonction": "Maire"}]})");
        // A null member (mairie_config) and absent ones (centres, extrait_config) are treated
        // alike: the answer still counts as stored, and each of these tables loses its seeded row.
        QCOMPARE(sync(), SyncOutcome::Stored);
        QVERIFY(rows("mairie_config", "mairie_id").isEmpty());
        QCOMPARE(rows("signataires").size(), 1);
        QVERIFY(rows("centres").isEmpty());
        QVERIFY(rows("extrait_config").isEmpty());
        // Without a town-hall record the letterhead values stay.
        QCOMPARE(Params::nomMairieEntete, QString("Ancienne mairie"));
        QCOMPARE(Params::logoMairie, std::optional<QByteArray>(QByteArray("ancien logo")));
    }

    // A member absent or null where the local column requires text is stored as "": one centre without
    // localisation no longer empties every table of a new workstation.
    void absentRequiredTextIsStoredEmpty_data() {
        // Each row leaves out or nulls one text member in one of the two lists and keeps the other
        // list complete. The last two columns name the table and column where the empty text is
        // expected.
        QTest::addColumn<QByteArray>("signataires");
        QTest::addColumn<QByteArray>("centres");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        const QByteArray oneSignatory = R"([{"id": 1, "nom": "KABORÉ Awa", "fonction": "Maire"}])";
        const QByteArray oneCentre =
            R"([{"id": 1, "nom_centre": "Centre A", "code_centre": "CA", "localisation": "Pô"}])";
        QTest::newRow("centre without localisation")
            << oneSignatory << QByteArray(R"([{"id": 1, "nom_centre": "Centre A", "code_centre": "CA"}])") << "centres"
            << "localisation";
        QTest::newRow("centre with null localisation")
            << oneSignatory
            << QByteArray(R"([{"id": 1, "nom_centre": "Centre A", "code_centre": "CA", "localisation": null}])")
            << "centres"
            << "localisation";
        QTest::newRow("centre without name")
            << oneSignatory << QByteArray(R"([{"id": 1, "code_centre": "CA", "localisation": "Pô"}])") << "centres"
            << "nom_centre";
        QTest::newRow("signatory without fonction")
            << QByteArray(R"([{"id": 1, "nom": "KABORÉ Awa", "sexe": "F"}])") << oneCentre << "signataires"
            << "fonction";
        QTest::newRow("signatory with null name")
            << QByteArray(R"([{"id": 1, "nom": null, "fonction": "Maire"}])") << oneCentre << "signataires"
            << "nom";
    }
    void absentRequiredTextIsStoredEmpty() {
        QFETCH(QByteArray, signataires);
        QFETCH(QByteArray, centres);
        QFETCH(QString, table);
        QFETCH(QString, column);
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        seedPreviousCopies();
        // Both lists are pasted into the answer as they are, so a data row has to supply a valid
        // JSON array. The town hall and the settings stay complete, to show that one gap does not
        // hold back the other tables.
        server.setJsonText("get_session_data.php",
                           R"({"mairie_config": {"mairie_id": 3, "nom_mairie": "Mairie de Pô"}, "signataires": )" +
                               signataires + R"(, "centres": )" + centres +
                               R"(, "extrait_config": {"id": 1, "mairie_id": 3, "format_extrait": "A4"}})");
        QCOMPARE(sync(), SyncOutcome::Stored);
        // value(0) gives a default row when the table is empty, where first() would not be
        // allowed. An empty table thus shows up as a failed comparison and not as a crash.
        QCOMPARE(rows("mairie_config", "mairie_id").value(0).value("nom_mairie").toString(), QString("Mairie de Pô"));
        QCOMPARE(rows("signataires").size(), 1);
        QCOMPARE(rows("centres").size(), 1);
        QCOMPARE(rows("extrait_config").value(0).value("format_extrait").toString(), QString("A4"));
        const QVariant stored = rows(table).value(0).value(column);
        // This check is what separates NULL from "": a null QVariant also converts to an empty
        // string, so the comparison below would accept it.
        QVERIFY(!stored.isNull());
        QCOMPARE(stored.toString(), QString(""));
        QCOMPARE(Params::nomMairieEntete, QString("Mairie de Pô"));
        QVERIFY(!ServiceWorld::logged(kWarning));
    }

    void emptyLogoKeepsThePreviousOne() {
        Server server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        seedPreviousCopies();
        server.setJsonText("get_session_data.php",
                           R"({"mairie_config": {"mairie_id": 3, "nom_mairie": "Mairie de Pô", "logo_data": ""}})");
        QCOMPARE(sync(), SyncOutcome::Stored);
        QCOMPARE(Params::nomMairieEntete, QString("Mairie de Pô"));
        QCOMPARE(Params::regionMairie, QString()); // absent member: empty
        // The logo is treated differently from the texts: in the same answer the absent region
        // clears "Nord", whereas an empty logo_data keeps the bytes already in memory.
        QCOMPARE(Params::logoMairie, std::optional<QByteArray>(QByteArray("ancien logo")));
    }

    // Every failure leaves the previous copies and letterhead values; only answered ones that are not
    // HTTP 200 stay out of the log.
    void failuresKeepThePreviousCopies_data() {
        // An empty fault means the row's own status and body are served as given. For the faults
        // passed to applyFault, and for "no address", the 0 and the empty body are mere fillers
        // that the test does not use.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<SyncOutcome>("outcome");
        QTest::addColumn<bool>("logsWarning");
        const SyncOutcome refused = SyncOutcome::Refused;
        QTest::newRow("no address") << "no address" << 0 << QByteArray() << SyncOutcome::NotAnswered << true;
        QTest::newRow("unreachable") << "unreachable" << 0 << QByteArray() << SyncOutcome::NotAnswered << true;
        QTest::newRow("timeout") << "timeout" << 0 << QByteArray() << SyncOutcome::NotAnswered << true;
        QTest::newRow("http 500 html") << "http500_html" << 0 << QByteArray() << SyncOutcome::HttpError << false;
        // With status 200 this body would be acceptable and would empty the tables, as absent
        // members do. The row shows that the status decides, however readable the body is.
        QTest::newRow("http 500 json") << "" << 500 << QByteArray(R"({"centres": []})") << SyncOutcome::HttpError
                                       << false;
        QTest::newRow("not json") << "not_json" << 0 << QByteArray() << SyncOutcome::Unreadable << true;
        QTest::newRow("empty body") << "empty_body" << 0 << QByteArray() << SyncOutcome::Unreadable << true;
        QTest::newRow("json list") << "json_array" << 0 << QByteArray() << SyncOutcome::Unreadable << true;
        // The database refusing a row part-way (here a trigger) still restores every previous copy.
        QTest::newRow("database refuses a centre")
            << "refusing centres" << 200 << QByteArray(R"({"mairie_config": {"mairie_id": 3, "nom_mairie": "Nouvelle"},
                 "signataires": [{"nom": "A", "fonction": "Maire"}, {"nom": "B", "fonction": "Adjoint"}],
                 "centres": [{"nom_centre": "X", "code_centre": "X", "localisation": "X"}]})")
            << refused << true;
        QTest::newRow("signatories not a list")
            << "" << 200 << QByteArray(R"({"signataires": {"nom": "A", "fonction": "Maire"}})") << refused << true;
        // The list itself is well formed and only its element has the wrong type, so checking that
        // the member is an array is not enough to pass this row.
        QTest::newRow("centre not an object")
            << "" << 200 << QByteArray(R"({"centres": ["Centre A"]})") << refused << true;
        QTest::newRow("town hall not an object")
            << "" << 200 << QByteArray(R"({"mairie_config": "Mairie de Pô"})") << refused << true;
        // The percent sign is outside the base64 alphabet. Unlike an empty logo, which is accepted
        // and skipped, an undecodable one refuses the whole answer, valid name included.
        QTest::newRow("logo not base64")
            << "" << 200 << QByteArray(R"({"mairie_config": {"mairie_id": 3, "nom_mairie": "N", "logo_data": "%%%"}})")
            << refused << true;
    }
    void failuresKeepThePreviousCopies() {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(SyncOutcome, outcome);
        QFETCH(bool, logsWarning);
        // Short enough for the delayed answer of the time-out case, long enough for a loaded machine.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        Server server;
        if (fault != "no address") QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        // Seeding has to come before the trigger is created, because it inserts a centre itself
        // and the trigger would abort that insert too.
        seedPreviousCopies();
        if (fault == "refusing centres")
            db()->exec("CREATE TRIGGER refuse BEFORE INSERT ON centres BEGIN SELECT RAISE(ABORT, 'refus'); END");
        // The trigger case needs a normal answer, since its failure comes from the local database.
        // With "no address" neither branch applies: no address was saved, so there is no answer to
        // prepare.
        if (fault.isEmpty() || fault == "refusing centres")
            server.setJsonText("get_session_data.php", body, status);
        else if (fault != "no address")
            applyFault(server, "get_session_data.php", fault);

        QCOMPARE(sync(), outcome);
        Api::setTimeoutScale(1.0);
        // The counts of 1 matter most in the trigger case: its answer brings two acceptable
        // signatories and a new town hall, none of which may remain once the centre is refused.
        verifyPreviousCopies();
        QCOMPARE(ServiceWorld::logged(kWarning), logsWarning);
        QVERIFY(!ServiceWorld::log().contains(kDone));
    }
};

// No test here opens a window, but an event loop is still needed: waitFor relies on it to complete
// the coroutines.
VELTARO_TEST_GUILESS_MAIN(TestSessionSync)
#include "test_session_sync.moc"
