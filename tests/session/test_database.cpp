#include "services/database_helper.h"
#include "test_env.h"

#include <QCoro/QCoroTask>
#include <QtTest>
#include <memory>
#include <sqlite3.h>

namespace {
// Builds a database file at an older schema version, the way an older workstation left it.
void makeOldFile(const QString& path, int version, bool withContacts = false) {
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
    QString mairie =
        QStringLiteral("CREATE TABLE mairie_config (mairie_id INTEGER PRIMARY KEY, region TEXT, province TEXT, "
                       "departement TEXT, commune TEXT, nom_mairie TEXT, code_registre TEXT, is_synced INTEGER, "
                       "logo_path TEXT");
    if (version >= 9) mairie += QStringLiteral(", logo_data TEXT");
    if (withContacts)
        mairie += QStringLiteral(", contact_orange TEXT DEFAULT '', contact_moov TEXT, contact_telecel TEXT");
    mairie += u')';
    QStringList sql{
        mairie,
        QStringLiteral("CREATE TABLE signataires (id INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, nom "
                       "TEXT NOT NULL, sexe TEXT, fonction TEXT NOT NULL, distinction TEXT, is_active INTEGER "
                       "DEFAULT 1, is_synced INTEGER DEFAULT 0)"),
        QStringLiteral("INSERT INTO mairie_config (mairie_id, nom_mairie) VALUES (4, 'Mairie de Koudougou')")};
    if (version >= 7)
        sql << QStringLiteral(
            "CREATE TABLE actes_divers (id_acte INTEGER PRIMARY KEY AUTOINCREMENT, nom_complet TEXT NOT NULL, "
            "type_piece TEXT, piece_num TEXT, piece_date TEXT)");
    if (version >= 10)
        sql << QStringLiteral(
            "CREATE TABLE session_utilisateur (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER)");
    sql << QStringLiteral("PRAGMA user_version = %1").arg(version);
    for (const QString& s : sql)
        QVERIFY2(sqlite3_exec(db, s.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(s));
    sqlite3_close(db);
}

QStringList logLines;

// QCoro::waitFor never returns from a task that throws: catch inside a coroutine instead.
template <typename T> QCoro::Task<bool> throwsDbError(QCoro::Task<T> task) {
    try {
        co_await std::move(task);
    } catch (const DatabaseError&) {
        co_return true;
    }
    co_return false;
}
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg) {
    logLines << msg;
}
} // namespace

class TestDatabase : public QObject {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    DatabaseHelper& helper = DatabaseHelper::instance();

    Database* db() { return QCoro::waitFor(helper.database()); }
    int userVersion() {
        return db()
            ->select(QStringLiteral("PRAGMA user_version"))
            .value(0)
            .value(QStringLiteral("user_version"))
            .toInt();
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnv>();
        logLines.clear();
        qInstallMessageHandler(captureLog);
    }
    void cleanup() {
        qInstallMessageHandler(nullptr);
        helper.closeForTests();
        env.reset();
    }

    void newFileGetsWholeSchema() {
        QVERIFY(!QFile::exists(env->documents() + "/veltaro_v11.db"));
        QCOMPARE(helper.path(), env->documents() + "/veltaro_v11.db");
        db();
        QVERIFY(QFile::exists(helper.path()));
        const QList<Row> objects = db()->select(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QStringList names;
        for (const Row& r : objects)
            names << r.value("type").toString() + ":" + r.value("name").toString();
        QCOMPARE(names, QStringList({"table:mairie_config", "table:centres", "table:utilisateurs", "table:signataires",
                                     "table:extrait_config", "table:session_utilisateur", "table:actes_divers",
                                     "table:actes_enfants", "table:actes_conjoints", "index:idx_type_acte",
                                     "index:idx_acte_mairie"}));
        QCOMPARE(userVersion(), 11);
        QCOMPARE(db()->select("PRAGMA foreign_keys").value(0).value("foreign_keys").toInt(), 1);
        // The same handle for the life of the process.
        QCOMPARE(db(), db());
    }

    void upgrades_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("withContacts");
        QTest::addColumn<QStringList>("expectedLogs");
        QTest::newRow("v6") << 6 << false
                            << QStringList{"Mise à jour de la table actes_divers vers version 8...",
                                           "Colonnes V8 déjà présentes."};
        QTest::newRow("v8") << 8 << false << QStringList{};
        QTest::newRow("v10") << 10 << false << QStringList{};
        QTest::newRow("v10 contacts already there") << 10 << true << QStringList{"Colonnes contacts déjà présentes."};
    }
    void upgrades() {
        QFETCH(int, version);
        QFETCH(bool, withContacts);
        QFETCH(QStringList, expectedLogs);
        makeOldFile(helper.path(), version, withContacts);
        db();
        QCOMPARE(userVersion(), 11);
        for (const QString& line : expectedLogs)
            QVERIFY2(logLines.contains(line), qPrintable(logLines.join(" | ")));
        if (expectedLogs.isEmpty()) QVERIFY(!logLines.contains("Colonnes V8 déjà présentes."));
        const QStringList mairie = db()->columns("mairie_config");
        for (const char* c : {"logo_data", "contact_orange", "contact_moov", "contact_telecel"})
            QVERIFY(mairie.contains(c));
        QVERIFY(db()->hasTable("session_utilisateur"));
        QVERIFY(db()->columns("actes_divers").contains("piece_date"));
        if (version < 7) QVERIFY(db()->hasTable("actes_conjoints"));
        // What was stored survives the upgrade.
        QCOMPARE(db()->select("SELECT nom_mairie FROM mairie_config").value(0).value("nom_mairie").toString(),
                 QString("Mairie de Koudougou"));
    }

    void newerFileIsLeftAlone() {
        makeOldFile(helper.path(), 12);
        db();
        QCOMPARE(userVersion(), 11);
        QVERIFY(!db()->columns("mairie_config").contains("contact_orange"));
    }

    void insertOrReplace() {
        auto insert = [&](const QString& t, const Row& r) { return QCoro::waitFor(helper.insert(t, r)); };
        insert("centres", {{"nom_centre", "A"}, {"code_centre", "C1"}, {"localisation", "Ouaga"}});
        insert("centres", {{"nom_centre", "B"}, {"code_centre", "C1"}, {"localisation", "Bobo"}});
        const QList<Row> centres = QCoro::waitFor(helper.query("centres"));
        QCOMPARE(centres.size(), 1);
        QCOMPARE(centres.first().value("nom_centre").toString(), QString("B"));

        insert("mairie_config", {{"mairie_id", 3}, {"nom_mairie", "Ancien"}});
        insert("mairie_config", {{"mairie_id", 3}, {"nom_mairie", "Nouveau"}});
        insert("mairie_config", {{"mairie_id", 9}, {"nom_mairie", "Autre"}});
        const QList<Row> mairies = QCoro::waitFor(helper.readAll("mairie_config"));
        QCOMPARE(mairies.size(), 2);
        QCOMPARE(mairies.at(0).value("mairie_id").toInt(), 9);
        QCOMPARE(mairies.at(1).value("nom_mairie").toString(), QString("Nouveau"));
    }

    void refusedRows() {
        // A member the table lacks refuses the whole row; the tolerant insert drops it.
        const Row row{{"nom", "OUEDRAOGO Awa"}, {"fonction", "Maire"}, {"grade", "x"}};
        QVERIFY(QCoro::waitFor(throwsDbError(helper.insert("signataires", row))));
        QCoro::waitFor(helper.insertKnownColumns("signataires", row));
        QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
        // NOT NULL column without a value.
        QVERIFY(QCoro::waitFor(throwsDbError(helper.insert("signataires", {{"nom", "X"}}))));
        // Hostile names never reach SQL as text.
        QVERIFY(QCoro::waitFor(throwsDbError(helper.insert("signataires; DROP TABLE centres", row))));
        const Row evil{{"nom", "a"}, {"fonction", "b"}, {"nom\") VALUES ('x'); DROP TABLE centres; --", "1"}};
        QCoro::waitFor(helper.insertKnownColumns("signataires", evil));
        QVERIFY(db()->hasTable("centres"));
        QVERIFY(QCoro::waitFor(throwsDbError(helper.readAll("nope"))));
    }

    void signatoryOperations() {
        for (const char* nom : {"A", "B", "C"})
            QCoro::waitFor(helper.insert("signataires", {{"nom", nom}, {"fonction", "Maire"}}));
        const QList<Row> all = QCoro::waitFor(helper.readAll("signataires"));
        QCOMPARE(all.first().value("nom").toString(), QString("C"));
        QCOMPARE(QCoro::waitFor(helper.update({{"nom", "Z"}})), 0);
        const qint64 idB = all.at(1).value("id").toLongLong();
        QCOMPARE(QCoro::waitFor(helper.update({{"id", idB}, {"fonction", "Adjoint"}})), 1);
        QCOMPARE(
            db()->select("SELECT fonction FROM signataires WHERE id=?", {idB}).value(0).value("fonction").toString(),
            QString("Adjoint"));
        QCOMPARE(QCoro::waitFor(helper.remove(idB)), 1);
        QCOMPARE(QCoro::waitFor(helper.deleteAll("signataires")), 2);
    }

    void transactionRollsBack() {
        QCoro::waitFor(helper.insert("signataires", {{"nom", "A"}, {"fonction", "Maire"}}));
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db()->transaction([&] {
            db()->exec("DELETE FROM signataires");
            db()->insertOrReplace("signataires", {{"nom", "B"}});
        }));
        QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
    }
};

QTEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
