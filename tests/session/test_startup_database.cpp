// The workstation started as the agent starts it, over each state its local database can be found in: the window
// shows, and the database it shows over is one this version reads (created, upgraded, or a damaged file set
// aside for a new one, moved from the old documents folder).
#include "services/database_helper.h"
#include "test_base.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>

namespace {

int userVersion(const QString& file) {
    sqlite3* db = nullptr;
    int version = -1;
    if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            version = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return version;
}

} // namespace

class TestStartupDatabase : public TestBase {
    Q_OBJECT

private Q_SLOTS:
    void theWindowShowsOverADatabaseItReads_data() {
        QTest::addColumn<QByteArray>("found");   // what the file holds before the start ("" none)
        QTest::addColumn<bool>("inDocuments");   // where an older version kept it
        QTest::addColumn<bool>("setAside");
        QTest::newRow("none") << QByteArray() << false << false;
        QTest::newRow("damaged") << QByteArray("ceci n'est pas une base SQLite, ni même son en-tête") << false << true;
        QTest::newRow("in the old documents folder") << QByteArray() << true << false;
    }
    void theWindowShowsOverADatabaseItReads() {
        QFETCH(QByteArray, found);
        QFETCH(bool, inDocuments);
        QFETCH(bool, setAside);
        QTemporaryDir profile;
        const QString name = QStringLiteral("veltaro_v%1.db").arg(DatabaseHelper::schemaVersion);
        const QDir data(profile.filePath("share/VELTARO"));
        QVERIFY(QDir().mkpath(data.path()));
        if (inDocuments) {
            // A file a first start of an older version created: tables of its version, nothing in them.
            QVERIFY(QDir().mkpath(profile.filePath("Documents")));
            sqlite3* db = nullptr;
            QCOMPARE(sqlite3_open(QFile::encodeName(profile.filePath("Documents/" + name)).constData(), &db),
                     SQLITE_OK);
            QCOMPARE(sqlite3_exec(db, "CREATE TABLE signataires (id INTEGER PRIMARY KEY, nom TEXT)", nullptr,
                                  nullptr, nullptr),
                     SQLITE_OK);
            sqlite3_close(db);
        } else if (!found.isEmpty()) {
            QFile file(data.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(found.repeated(200));
        }
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTARO_PROFILE_DIR", profile.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // The program ends by itself once its window is painted, and says so on its output.
        env.insert("VELTARO_STARTUP_PROBE", "1");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(VELTARO_APP_BIN, {});
        QVERIFY(app.waitForFinished(120000));
        const QString out = QString::fromUtf8(app.readAllStandardOutput());
        QVERIFY2(app.exitStatus() == QProcess::NormalExit && app.exitCode() == 0,
                 qPrintable(QString::fromUtf8(app.readAllStandardError())));
        QVERIFY2(out.contains("VELTARO_SHOWN"), qPrintable(out));
        QCOMPARE(userVersion(data.filePath(name)), DatabaseHelper::schemaVersion);
        QCOMPARE(data.entryList({name + ".endommage-*"}, QDir::Files).size(), setAside ? 1 : 0);
        QCOMPARE(QFile::exists(profile.filePath("Documents/" + name)), false);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestStartupDatabase)
#include "test_startup_database.moc"
