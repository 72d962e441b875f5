/*
 * Drives DatabaseHelper against real SQLite files: new ones, old versions, damaged, locked or
 * unwritable ones, and a full disk. Each test gets a fresh TestEnv, and cleanup closes the shared
 * helper before that environment goes. Files of an unusual shape are written through the SQLite C
 * API or as raw bytes, since opening them with the helper would already change them; closeForTests
 * separates the preparation of a file from the open under test. Expected failures of tasks pass
 * through errorOf or throwsDbError, which turn the exception into a value.
 */
#include "full_disk.h"
#include "services/database_helper.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>
#include <sqlite3.h>
#include <thread>

namespace {
// Builds a database file at an older schema version, the way an older workstation left it.
void makeOldFile(const QString& path, int version, bool withContacts = false) {
    // Uses SQLite directly, because DatabaseHelper would bring the file to the current version as
    // soon as it opened it. A failed QVERIFY in here marks the test as failed but returns from
    // this function only, not from the test that called it.
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
    // The closing bracket is left off until the optional columns have been added.
    QString mairie =
        QStringLiteral("CREATE TABLE mairie_config (mairie_id INTEGER PRIMARY KEY, region TEXT, province TEXT, "
                       "departement TEXT, commune TEXT, nom_mairie TEXT, code_registre TEXT, is_synced INTEGER, "
                       "logo_path TEXT");
    // The version decides what the file holds: logo_data from 9, actes_divers from 7,
    // session_utilisateur from 10. Versions 1 to 6 therefore give the same tables, and version 8
    // has actes_divers but neither of the other two.
    if (version >= 9) mairie += QStringLiteral(", logo_data TEXT");
    // Contact columns are asked for apart from the version, to get a file where the step that adds
    // them finds them already there.
    if (withContacts)
        mairie += QStringLiteral(", contact_orange TEXT DEFAULT '', contact_moov TEXT, contact_telecel TEXT");
    mairie += u')';
    // The order counts: the row for town hall 4 needs its table first. That row is what the tests
    // look for afterwards to show that an upgrade kept the data.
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

// Filled by captureLog and emptied by init, so a test reads the messages of its own run.
QStringList logLines;

// Runs SQL on a file without the helper's upgrade. sqlite3_exec accepts several statements
// separated by semicolons, which the view case of localFiles relies on.
void rawExec(const QString& path, const QString& sql) {
    sqlite3* db = nullptr;
    QVERIFY(sqlite3_open(path.toUtf8().constData(), &db) == SQLITE_OK);
    QVERIFY2(sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK, qPrintable(sql));
    sqlite3_close(db);
}

// The error a task throws, "" when it throws none.
template <typename T> QCoro::Task<std::optional<DatabaseError>> errorOf(QCoro::Task<T> task) {
    // Other exception types are not caught here and would still leave the coroutine. No error
    // gives an empty optional. The error is copied into the result because the caught object does
    // not outlive its handler.
    try {
        co_await std::move(task);
    } catch (const DatabaseError& e) {
        co_return e;
    }
    co_return std::nullopt;
}

// QCoro::waitFor never returns from a task that throws: catch inside a coroutine instead.
template <typename T> QCoro::Task<bool> throwsDbError(QCoro::Task<T> task) {
    // The shorter form for tests that need to know that a refusal came, not what it said.
    try {
        co_await std::move(task);
    } catch (const DatabaseError&) {
        co_return true;
    }
    co_return false;
}
// Its signature is the one Qt requires of a message handler. While it is installed, messages are
// collected here instead of being printed.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg) {
    logLines << msg;
}
} // namespace

// The helper is one object for the whole process, so an open handle would pass from one test to
// the next. That is why cleanup closes it after each test and why a test that wants a real second
// open calls closeForTests itself.
class TestDatabase : public TestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    DatabaseHelper& helper = DatabaseHelper::instance();

    // For opens that are expected to succeed: a task that throws would leave waitFor hanging.
    // Tests that expect the open to fail use errorOf or call open directly.
    Database* db() { return QCoro::waitFor(helper.database()); }
    int userVersion() {
        // An empty result ends as 0 through the default values instead of reading past the end of
        // the list.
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
    // The handler goes first, so messages from closing are not collected, and the database is
    // closed while the environment holding its file still exists.
    void cleanup() {
        qInstallMessageHandler(nullptr);
        helper.closeForTests();
        env.reset();
    }

    void newFileGetsWholeSchema() {
        // Asking for the path does not create anything; the file appears with the first open.
        QVERIFY(!QFile::exists(env->data() + "/veltaro_v11.db"));
        QCOMPARE(helper.path(), env->data() + "/veltaro_v11.db");
        db();
        QVERIFY(QFile::exists(helper.path()));
        // rowid order in sqlite_master is the order of creation on a new file. The filter leaves
        // out SQLite's own tables, such as the sqlite_sequence that AUTOINCREMENT brings.
        const QList<Row> objects = db()->select(
            QStringLiteral("SELECT type, name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%' ORDER BY rowid"));
        QStringList names;
        for (const Row& r : objects)
            names << r.value("type").toString() + ":" + r.value("name").toString();
        // The whole list is compared, so a table or index added to the schema, or created in
        // another order, has to be entered here as well.
        QCOMPARE(names, QStringList({"table:mairie_config", "table:centres", "table:utilisateurs", "table:signataires",
                                     "table:extrait_config", "table:session_utilisateur", "table:actes_divers",
                                     "table:actes_enfants", "table:actes_conjoints", "index:idx_type_acte",
                                     "index:idx_acte_mairie"}));
        QCOMPARE(userVersion(), 11);
        // SQLite keeps this setting per connection and not in the file, so it has to be switched
        // on at each open.
        QCOMPARE(db()->select("PRAGMA foreign_keys").value(0).value("foreign_keys").toInt(), 1);
        // The same handle for the life of the process.
        QCOMPARE(db(), db());
    }

    void upgrades_data() {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("withContacts");
        QTest::addColumn<QStringList>("expectedLogs");
        // The version 6 file has no actes_divers. The two expected messages show that the step to
        // version 8 runs and finds its columns there, because the table had just been made in its
        // full form.
        QTest::newRow("v6") << 6 << false
                            << QStringList{"Mise à jour de la table actes_divers vers version 8...",
                                           "Colonnes V8 déjà présentes."};
        QTest::newRow("v8") << 8 << false << QStringList{};
        QTest::newRow("v10") << 10 << false << QStringList{};
        // SQLite refuses to add a column that exists. The expected message shows that this is
        // taken as already done and that the upgrade goes on to version 11.
        QTest::newRow("v10 contacts already there") << 10 << true << QStringList{"Colonnes contacts déjà présentes."};
    }
    void upgrades() {
        QFETCH(int, version);
        QFETCH(bool, withContacts);
        QFETCH(QStringList, expectedLogs);
        // The old file has to be in place before the first call of db(), which would otherwise
        // create a new one at the same path.
        makeOldFile(helper.path(), version, withContacts);
        db();
        QCOMPARE(userVersion(), 11);
        for (const QString& line : expectedLogs)
            QVERIFY2(logLines.contains(line), qPrintable(logLines.join(" | ")));
        // From version 8 on, the step that adds those columns must not run again.
        if (expectedLogs.isEmpty()) QVERIFY(!logLines.contains("Colonnes V8 déjà présentes."));
        const QStringList mairie = db()->columns("mairie_config");
        for (const char* c : {"logo_data", "contact_orange", "contact_moov", "contact_telecel"})
            QVERIFY(mairie.contains(c));
        QVERIFY(db()->hasTable("session_utilisateur"));
        QVERIFY(db()->columns("actes_divers").contains("piece_date"));
        // Checked for version 6 alone here; localFiles compares all the tables and columns with
        // those of a new file.
        if (version < 7) QVERIFY(db()->hasTable("actes_conjoints"));
        // What was stored survives the upgrade.
        QCOMPARE(db()->select("SELECT nom_mairie FROM mairie_config").value(0).value("nom_mairie").toString(),
                 QString("Mairie de Koudougou"));
    }

    void newerFileIsLeftAlone() {
        // A version 12 file without contact columns: since the upgrade steps would add them, their
        // absence at the end shows that no step ran. The stamp itself does change, from 12 to 11.
        // A version 11 file that lacks tables is treated otherwise, see localFiles.
        makeOldFile(helper.path(), 12);
        db();
        QCOMPARE(userVersion(), 11);
        QVERIFY(!db()->columns("mairie_config").contains("contact_orange"));
    }

    void insertOrReplace() {
        auto insert = [&](const QString& t, const Row& r) { return QCoro::waitFor(helper.insert(t, r)); };
        // The two rows share code_centre "C1", which must be unique, so the second replaces the
        // first rather than failing or standing beside it.
        insert("centres", {{"nom_centre", "A"}, {"code_centre", "C1"}, {"localisation", "Ouaga"}});
        insert("centres", {{"nom_centre", "B"}, {"code_centre", "C1"}, {"localisation", "Bobo"}});
        const QList<Row> centres = QCoro::waitFor(helper.query("centres"));
        QCOMPARE(centres.size(), 1);
        QCOMPARE(centres.first().value("nom_centre").toString(), QString("B"));

        insert("mairie_config", {{"mairie_id", 3}, {"nom_mairie", "Ancien"}});
        insert("mairie_config", {{"mairie_id", 3}, {"nom_mairie", "Nouveau"}});
        insert("mairie_config", {{"mairie_id", 9}, {"nom_mairie", "Autre"}});
        // readAll gives the highest id first: 9, then 3. The row at index 1 is thus town hall 3,
        // with the name given last.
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
        // One row, not two: the refused insert left nothing behind, and the tolerant one stored
        // the name and function without "grade".
        QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
        // NOT NULL column without a value.
        QVERIFY(QCoro::waitFor(throwsDbError(helper.insert("signataires", {{"nom", "X"}}))));
        // Hostile names never reach SQL as text.
        QVERIFY(QCoro::waitFor(throwsDbError(helper.insert("signataires; DROP TABLE centres", row))));
        // Pasted between quotes, the third name would close the column list and start a DROP
        // TABLE. It matches no column of the table, so the tolerant insert has to leave it out and
        // store the other two values.
        const Row evil{{"nom", "a"}, {"fonction", "b"}, {"nom\") VALUES ('x'); DROP TABLE centres; --", "1"}};
        QCoro::waitFor(helper.insertKnownColumns("signataires", evil));
        QVERIFY(db()->hasTable("centres"));
        QVERIFY(QCoro::waitFor(throwsDbError(helper.readAll("nope"))));
    }

    // The counts returned are part of the contract: they tell a caller whether a row was touched.
    void signatoryOperations() {
        for (const char* nom : {"A", "B", "C"})
            QCoro::waitFor(helper.insert("signataires", {{"nom", nom}, {"fonction", "Maire"}}));
        // Newest first, so C comes at index 0 and B at index 1, which is where idB is taken from
        // below.
        const QList<Row> all = QCoro::waitFor(helper.readAll("signataires"));
        QCOMPARE(all.first().value("nom").toString(), QString("C"));
        // Without an id there is no row to aim at: the update must change nothing and return 0,
        // not rename all the signatories.
        QCOMPARE(QCoro::waitFor(helper.update({{"nom", "Z"}})), 0);
        const qint64 idB = all.at(1).value("id").toLongLong();
        QCOMPARE(QCoro::waitFor(helper.update({{"id", idB}, {"fonction", "Adjoint"}})), 1);
        QCOMPARE(
            db()->select("SELECT fonction FROM signataires WHERE id=?", {idB}).value(0).value("fonction").toString(),
            QString("Adjoint"));
        QCOMPARE(QCoro::waitFor(helper.remove(idB)), 1);
        // B has just been removed, so A and C are left and the count is 2.
        QCOMPARE(QCoro::waitFor(helper.deleteAll("signataires")), 2);
    }

    // The file only copies server data: one SQLite cannot use is set aside under a dated name, byte for
    // byte, a new one takes its place and an orange notice is waiting; an intact file is left alone.
    void damagedFileIsSetAside_data() {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("intact") << "none" << false;
        QTest::newRow("not a database") << "text" << true;
        QTest::newRow("torn page") << "torn" << true;
        QTest::newRow("truncated") << "truncated" << true;
    }
    void damagedFileIsSetAside() {
        QFETCH(QString, damage);
        QFETCH(bool, setAside);
        const QString path = helper.path();
        // 200 lines of 32 bytes give 6400 bytes of text, more than one 4096-byte page, without the
        // header SQLite expects at the start.
        if (damage == u"text") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(QByteArray("Ceci n'est pas une base SQLite.\n").repeated(200));
        } else {
            // A real file of several pages, then damaged where its rows are.
            QCoro::waitFor(helper.insert("mairie_config", {{"mairie_id", 4}, {"nom_mairie", "Koudougou"}}));
            // The long names make the table spread over several pages; the size check below asks
            // for more than 8 x 4096 = 32768 bytes, so that the middle of the file falls well past
            // the header.
            for (int i = 0; i < 300; ++i)
                QCoro::waitFor(helper.insert(
                    "signataires", {{"nom", QString("Signataire %1").arg(i).repeated(4)}, {"fonction", "Adjoint"}}));
            // Closed before the bytes are changed, so that no open connection can write over the
            // damage or answer from its cache.
            helper.closeForTests();
            QFile f(path);
            QVERIFY(f.open(QIODevice::ReadWrite));
            const qint64 size = f.size();
            QVERIFY(size > 8 * 4096);
            // Overwrites 4096 bytes from the middle and keeps the length: the header still reads
            // well, so a check of the header alone would miss it.
            if (damage == u"torn") {
                f.seek(size / 2);
                f.write(QByteArray(4096, char(0xA5)));
            } else if (damage == u"truncated") {
                f.resize(size / 2 + 100);
            }
        }
        // Read before the helper opens the file, because that open moves it away. The copy set
        // aside is compared with these bytes.
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        QVERIFY(db()->hasTable("centres"));
        const QStringList aside = QDir(env->data()).entryList({"veltaro_v11.db.endommage-*"}, QDir::Files, QDir::Name);
        // Taking the notice also clears it, so it is kept in a variable for the checks that
        // follow.
        const QString notice = helper.takeSetAsideNotice();
        if (!setAside) {
            QVERIFY(aside.isEmpty());
            QCOMPARE(notice, QString());
            // All 300 rows are still there: a sound file must not be replaced by an empty one.
            QCOMPARE(db()->select("SELECT count(*) AS n FROM signataires").value(0).value("n").toInt(), 300);
            return;
        }
        QCOMPARE(aside.size(), 1);
        // Eight digits for the day and six for the time, which lets several damaged files stay
        // side by side in the folder.
        QVERIFY(QRegularExpression("^veltaro_v11\\.db\\.endommage-\\d{8}-\\d{6}$").match(aside.first()).hasMatch());
        QFile kept(QDir(env->data()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), before);
        QVERIFY2(notice.startsWith("⚠️ La base locale était endommagée : elle a été mise de côté (" +
                                   aside.first()),
                 qPrintable(notice));
        QCOMPARE(helper.takeSetAsideNotice(), QString()); // said once
        // The new file is whole and empty: the server's data come back at the next login.
        QCOMPARE(userVersion(), 11);
        QVERIFY(QCoro::waitFor(helper.readAll("signataires")).isEmpty());
        // A write shows that the new file can be worked with, not merely opened.
        QCoro::waitFor(helper.insert("centres", {{"nom_centre", "A"}, {"code_centre", "C1"}, {"localisation", ""}}));
    }

    // Whatever shape a file comes in, it opens at this version with every table and column a new file has,
    // keeping what it held; one whose tables cannot be brought there is set aside whole and a new one made.
    void localFiles_data() {
        QTest::addColumn<QString>("shape");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("setAside");
        QTest::newRow("version 0 with the tables of version 11") << "dump" << 0 << false;
        QTest::newRow("version 0 with the tables of version 6") << "old" << 0 << false;
        QTest::newRow("version 0 with the tables of version 10") << "old10" << 0 << false;
        // Version 11 has its own row below: there the number already says current although tables
        // are missing, so the number alone cannot be what decides whether to complete the file.
        for (int v = 1; v <= 10; ++v)
            QTest::addRow("version %d without extrait_config", v) << "old" << v << false;
        QTest::newRow("version 11 without extrait_config") << "old" << 11 << false;
        QTest::newRow("version 0 with a view where a table goes") << "view" << 0 << true;
    }
    void localFiles() {
        QFETCH(QString, shape);
        QFETCH(int, version);
        QFETCH(bool, setAside);
        // The expected tables and columns are read from a file the helper has just created, so the
        // list follows the schema without being written out here.
        QMap<QString, QStringList> wanted;
        for (const Row& t : db()->select("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE "
                                         "'sqlite_%'"))
            wanted.insert(t.value("name").toString(), db()->columns(t.value("name").toString()));
        // The model file has served: it is closed, then removed, so that the shaped file can take
        // the same path.
        helper.closeForTests();
        QVERIFY(QFile::remove(helper.path()));

        const QString path = helper.path();
        if (shape == u"dump") {
            QCoro::waitFor(helper.insert("mairie_config", {{"mairie_id", 4}, {"nom_mairie", "Mairie de Koudougou"}}));
            helper.closeForTests();
            rawExec(path, "PRAGMA user_version = 0");
        } else if (shape == u"old" || shape == u"old10") {
            // Two numbers are at work: the first decides which tables are made, the second which
            // version the file claims. "old10" with version 0 has the tables of version 10 but
            // says 0. "old" with version 0 is built as 1, which gives the same tables as 6.
            makeOldFile(path, shape == u"old10" ? 10 : qMax(version, 1));
            rawExec(path, QString("PRAGMA user_version = %1").arg(version));
        } else {
            // A view takes the name of a table the schema needs. It cannot receive rows, so the
            // file cannot be completed and has to be set aside, although SQLite reads it without
            // complaint.
            rawExec(path, "CREATE TABLE mairie_config (mairie_id INTEGER PRIMARY KEY, nom_mairie TEXT); "
                          "INSERT INTO mairie_config VALUES (4, 'Mairie de Koudougou'); "
                          "CREATE VIEW centres AS SELECT 1 AS nom_centre");
        }
        QFile original(path);
        QVERIFY(original.open(QIODevice::ReadOnly));
        const QByteArray before = original.readAll();
        original.close();

        // The first open of the shaped file happens inside this call; the upgrade or the setting
        // aside is over when it returns.
        QCOMPARE(userVersion(), 11);
        // Looks for what is missing and not for what is extra: columns an old file has in addition
        // are allowed to stay.
        for (auto it = wanted.cbegin(); it != wanted.cend(); ++it) {
            QVERIFY2(db()->hasTable(it.key()), qPrintable(it.key()));
            for (const QString& column : it.value())
                QVERIFY2(db()->columns(it.key()).contains(column), qPrintable(it.key() + "." + column));
        }
        // What the agent's work needs of the file goes in.
        QCoro::waitFor(helper.insert("extrait_config", {{"id", 1}, {"format_extrait", "A4"}}));
        QCoro::waitFor(helper.insert("session_utilisateur", {{"user_id", 12}, {"mairie_id", 4}, {"nom", "A"}}));
        QCoro::waitFor(helper.insert("centres", {{"nom_centre", "A"}, {"code_centre", "C1"}, {"localisation", "B"}}));
        const QString notice = helper.takeSetAsideNotice();
        const QStringList aside = QDir(env->data()).entryList({"veltaro_v11.db.endommage-*"}, QDir::Files);
        if (!setAside) {
            QCOMPARE(notice, QString());
            QVERIFY(aside.isEmpty());
            QCOMPARE(db()->select("SELECT nom_mairie FROM mairie_config").value(0).value("nom_mairie").toString(),
                     QString("Mairie de Koudougou"));
            return;
        }
        QVERIFY2(notice.startsWith("⚠️ La base locale était endommagée"), qPrintable(notice));
        QCOMPARE(aside.size(), 1);
        QFile kept(QDir(env->data()).filePath(aside.first()));
        QVERIFY(kept.open(QIODevice::ReadOnly));
        // The copy equals the file as it was before the open: a failed attempt to complete it must
        // leave no half-made change in what is kept.
        QCOMPARE(kept.readAll(), before);
    }

    // A full disk is said as such, in French, with SQLite's own words after it: a ROLLBACK that finds no
    // transaction does not hide it, what was stored stays, and a file the open could not fill is not left.
    void fullDisk_data() {
        QTest::addColumn<bool>("fileExists");
        QTest::newRow("no room to create the file") << false;
        QTest::newRow("no room in an existing file") << true;
    }
    void fullDisk() {
        QFETCH(bool, fileExists);
        const QString path = helper.path();
        if (fileExists) {
            // The row is stored while there is still room, and the file is closed so that it is
            // opened again under the full disk.
            QCoro::waitFor(helper.insert("signataires", {{"nom", "OUEDRAOGO Awa"}, {"fonction", "Maire"}}));
            helper.closeForTests();
        }
        // Declared outside the block so that it can be examined after FullDisk has ended and
        // writing works again.
        std::optional<DatabaseError> error;
        {
            FullDisk disk;
            if (!fileExists) {
                error = QCoro::waitFor(errorOf(helper.database()));
                // A file left half made would be taken for a damaged one at the next open. The
                // second check also covers a journal beside it.
                QVERIFY(!QFile::exists(path));
                QVERIFY(QDir(env->data()).entryList(QDir::Files).isEmpty());
            } else {
                // An existing file must open and be read without any room to write.
                QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
                // A coroutine, so that errorOf can await it. It is a named variable because the
                // captures live in the lambda object: a temporary could be gone while the
                // coroutine still needs them.
                const auto inTransaction = [&]() -> QCoro::Task<void> {
                    db()->transaction([&] {
                        // The DELETE comes first, so that if the failed transaction were not
                        // undone, the stored row would be missing in the final check.
                        db()->exec("DELETE FROM signataires");
                        db()->insertOrReplace("signataires", {{"nom", "KABORE Issa"}, {"fonction", "Adjoint"}});
                    });
                    co_return;
                };
                error = QCoro::waitFor(errorOf(inTransaction()));
                QVERIFY(error);
                QVERIFY(error->diskFull());
                // Replaces the first error, so the checks after the block also cover a plain
                // insert made outside a transaction.
                error = QCoro::waitFor(errorOf(
                    helper.insert("centres", {{"nom_centre", "A"}, {"code_centre", "C1"}, {"localisation", "B"}})));
            }
            // Makes sure the errors came from refused writes and not from some other cause.
            QVERIFY(disk.refusedWrites() > 0);
        }
        QVERIFY(error);
        QVERIFY(error->diskFull());
        QVERIFY2(error->localDescription().startsWith("base de données locale : disque plein ("),
                 qPrintable(error->localDescription()));
        // On a full disk SQLite may already have ended the transaction itself; the ROLLBACK sent
        // afterwards then fails with its own text, which must not take the place of the real
        // cause.
        QVERIFY2(!error->message().contains("rollback"), qPrintable(error->message()));
        // Room again: the file opens, with what it held.
        const QList<Row> kept = QCoro::waitFor(helper.query("signataires"));
        QCOMPARE(kept.size(), fileExists ? 1 : 0);
        if (fileExists) QCOMPARE(kept.first().value("nom").toString(), QString("OUEDRAOGO Awa"));
    }

    // Another program holding the file is waited for a few seconds; one that keeps it is said in French.
    void lockHeldByAnother_data() {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("released");
        QTest::newRow("held while the file opens, then let go") << "open" << true;
        QTest::newRow("held while a row is written, then let go") << "write" << true;
        QTest::newRow("held past the wait") << "write" << false;
    }
    void lockHeldByAnother() {
        QFETCH(QString, when);
        QFETCH(bool, released);
        QCoro::waitFor(helper.insert("signataires", {{"nom", "A"}, {"fonction", "Maire"}}));
        // In the "open" case the helper has to get through its opening while the file is held; in
        // the others its connection is already open and only the insert meets the lock.
        if (when == u"open") helper.closeForTests();
        sqlite3* other = nullptr;
        QVERIFY(sqlite3_open(helper.path().toUtf8().constData(), &other) == SQLITE_OK);
        // Closes the second connection on each way out, including a failed check.
        const auto closeOther = qScopeGuard([&] { sqlite3_close(other); });
        // With a rollback journal, EXCLUSIVE keeps readers out too, so even opening has to wait,
        // while IMMEDIATE holds back other writers only. The pending row B makes visible later
        // whether the transaction was committed or undone.
        const char* hold = when == u"open" ? "BEGIN EXCLUSIVE; INSERT INTO signataires (nom, fonction) VALUES "
                                             "('B', 'Adjoint')"
                                           : "BEGIN IMMEDIATE; INSERT INTO signataires (nom, fonction) VALUES "
                                             "('B', 'Adjoint')";
        QCOMPARE(sqlite3_exec(other, hold, nullptr, nullptr, nullptr), SQLITE_OK);
        std::thread letGo;
        if (released)
            letGo = std::thread([other] {
                // 400 ms is long enough for the insert to meet the lock and well within the few
                // seconds the helper waits. The main thread leaves this connection alone until the
                // join.
                std::this_thread::sleep_for(std::chrono::milliseconds(400));
                sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
            });
        const std::optional<DatabaseError> error =
            QCoro::waitFor(errorOf(helper.insert("signataires", {{"nom", "C"}, {"fonction", "Adjoint"}})));
        // Joined before any check: a failed check returns at once, and destroying a thread that
        // was not joined ends the program.
        if (letGo.joinable()) letGo.join();
        if (released) {
            QVERIFY2(!error, error ? qPrintable(error->message()) : "");
            // A, then B committed by the other connection, then C once the lock was free.
            QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 3);
            return;
        }
        QVERIFY(error);
        QVERIFY(error->busy());
        QCOMPARE(error->localDescription(),
                 QString("base de données locale : fichier occupé par un autre programme (database is locked)"));
        // Frees the file and drops B. Only A is left, which shows that the refused insert of C did
        // not get in later.
        sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
        QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
    }

    // A folder or a file that cannot be written is said in French, naming the folder and what to check;
    // nothing is moved.
    void unwritablePlaceIsSaidInFrench_data() {
        QTest::addColumn<QString>("cause");
        QTest::newRow("data folder is a file") << "folder is a file";
        QTest::newRow("read-only folder") << "read-only folder";
        QTest::newRow("read-only file") << "read-only file";
    }
    void unwritablePlaceIsSaidInFrench() {
        QFETCH(QString, cause);
        QTemporaryDir profile;
        // A null result means that the variable was not set, as opposed to set but empty; the
        // guard uses this to unset it again instead of leaving an empty value.
        const QByteArray saved = qgetenv("VELTARO_PROFILE_DIR");
        qputenv("VELTARO_PROFILE_DIR", profile.path().toUtf8());
        // Declared after the temporary folder, so it runs before that folder is destroyed: the
        // write rights must be back by then or its content could not be removed.
        const auto restore = qScopeGuard([&] {
            QFile::setPermissions(profile.path() + "/share/VELTARO",
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            if (saved.isNull())
                qunsetenv("VELTARO_PROFILE_DIR");
            else
                qputenv("VELTARO_PROFILE_DIR", saved);
        });
        const QString folder = profile.path() + "/share/VELTARO";
        // A plain file stands where the data folder should be, so the folder can neither be
        // created nor entered.
        if (cause == u"folder is a file") {
            QVERIFY(QDir().mkpath(profile.path() + "/share"));
            QFile f(folder);
            QVERIFY(f.open(QIODevice::WriteOnly));
        } else {
            // The folder and the file have to exist before their rights are taken away; this
            // insert creates them under the temporary profile.
            QCoro::waitFor(helper.insert("signataires", {{"nom", "A"}, {"fonction", "Maire"}}));
            helper.closeForTests();
            if (cause == u"read-only file")
                QFile::setPermissions(folder + "/veltaro_v11.db", QFile::ReadOwner);
            else
                QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
            // Each cause closes one of the two, so finding both writable means that the permission
            // bits do not bind this user.
            if (QFileInfo(folder + "/veltaro_v11.db").isWritable() && QFileInfo(folder).isWritable())
                QSKIP("running as a user who writes anywhere");
        }
        QString message;
        try {
            // Called directly and not through a task, so an ordinary catch is enough. If nothing
            // is thrown, the message stays empty and the next check fails.
            helper.open();
        } catch (const DatabaseError& e) {
            message = e.message();
        }
        QVERIFY2(message.startsWith("La base locale ne peut pas être enregistrée dans le dossier « " + folder + " »"),
                 qPrintable(message));
        QVERIFY(message.contains("Vérifiez que ce dossier existe, que votre compte peut y écrire"));
        // SQLite's own words for these failures would tell an agent nothing about what to check.
        for (const char* english : {"unable to open", "readonly database", "attempt to write"})
            QVERIFY2(!message.contains(english), qPrintable(message));
        // A place that cannot be written is not a damaged file: nothing may be set aside. The
        // first cause has no folder to look into.
        if (cause != u"folder is a file") QVERIFY(QDir(folder).entryList({"*.endommage-*"}, QDir::Files).isEmpty());
    }

    // Earlier workstations kept the first administrator's login digest: it is emptied at the next open.
    void keptLoginDigestIsEmptied() {
        QCoro::waitFor(helper.insert("utilisateurs", {{"nom", "KABORÉ Awa"},
                                                      {"identifiant", "akabore"},
                                                      {"password", QString(64, u'a')},
                                                      {"role", "Administrateur"}}));
        // The emptying happens while a file is being opened, so the handle that wrote the row has
        // to go first.
        helper.closeForTests();
        const QList<Row> users = db()->select("SELECT * FROM utilisateurs");
        // The account itself stays, with its login name; only the password column is emptied.
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().value("identifiant").toString(), QString("akabore"));
        QCOMPARE(users.first().value("password").toString(), QString(""));
    }

    void transactionRollsBack() {
        QCoro::waitFor(helper.insert("signataires", {{"nom", "A"}, {"fonction", "Maire"}}));
        // The DELETE succeeds, then the insert fails because fonction is NOT NULL and has no
        // value. The exception must still reach the caller after the rollback; without one, the
        // count below would be 0.
        QVERIFY_THROWS_EXCEPTION(DatabaseError, db()->transaction([&] {
            db()->exec("DELETE FROM signataires");
            db()->insertOrReplace("signataires", {{"nom", "B"}});
        }));
        QCOMPARE(QCoro::waitFor(helper.query("signataires")).size(), 1);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestDatabase)
#include "test_database.moc"
