// Where the local database lives: the data folder ($XDG_DATA_HOME/VELTARO), a file of an older version moved
// there from the documents folder once, with its journal and the copies set aside beside it.
#include "services/database_helper.h"
#include "services/paths.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestDatabasePlace : public TestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    DatabaseHelper& helper = DatabaseHelper::instance();

    QString storedName() {
        const QList<Row> rows = QCoro::waitFor(helper.readAll("mairie_config"));
        return rows.isEmpty() ? QString() : rows.first().value("nom_mairie").toString();
    }
    // A database holding the town hall `name`, left at `path` as an older workstation left it.
    void makeFile(const QString& path, const QString& name) {
        QCoro::waitFor(helper.insert("mairie_config", {{"mairie_id", 4}, {"nom_mairie", name}}));
        const QString made = helper.path();
        helper.closeForTests();
        if (made != path) QVERIFY(QFile::rename(made, path));
    }
    static void write(const QString& path, const QByteArray& bytes) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }

private Q_SLOTS:
    void init() override {
        TestBase::init();
        env = std::make_unique<TestEnv>();
    }
    void cleanup() override {
        helper.closeForTests();
        env.reset();
        TestBase::cleanup();
    }

    void freshProfileCreatesItInTheDataFolder() {
        QCOMPARE(helper.path(), env->data() + "/veltaro_v11.db");
        QVERIFY(QCoro::waitFor(helper.readAll("signataires")).isEmpty());
        QVERIFY(QFile::exists(env->data() + "/veltaro_v11.db"));
        QVERIFY(!QFile::exists(env->documents() + "/veltaro_v11.db"));
        // $XDG_DATA_HOME, when set, is followed.
        helper.closeForTests();
        QTemporaryDir elsewhere;
        qputenv("XDG_DATA_HOME", QFile::encodeName(elsewhere.path()));
        const auto unset = qScopeGuard([] { qunsetenv("XDG_DATA_HOME"); });
        QCOMPARE(helper.path(), elsewhere.path() + "/VELTARO/veltaro_v11.db");
    }

    void fileInTheDocumentsIsMovedOnce() {
        makeFile(env->documents() + "/veltaro_v11.db", "Mairie de Koudougou");
        // SQLite's file beside it goes with it; the agent's own files stay.
        write(env->documents() + "/veltaro_v11.db-wal", QByteArray());
        write(env->documents() + "/veltaro_v11.db.endommage-20240105-101500", "mise de côté");
        write(env->documents() + "/acte_0012.pdf", "%PDF-1.4");

        QCOMPARE(storedName(), QString("Mairie de Koudougou"));
        QCOMPARE(helper.path(), env->data() + "/veltaro_v11.db");
        QCOMPARE(QDir(env->documents()).entryList(QDir::Files), QStringList{"acte_0012.pdf"});
        QVERIFY(QFile::exists(env->data() + "/veltaro_v11.db.endommage-20240105-101500"));
        QFile aside(env->data() + "/veltaro_v11.db.endommage-20240105-101500");
        QVERIFY(aside.open(QIODevice::ReadOnly));
        QCOMPARE(aside.readAll(), QByteArray("mise de côté"));

        // A file put back in the documents later is not taken over the one in use.
        helper.closeForTests();
        QVERIFY(QFile::copy(env->data() + "/veltaro_v11.db", env->documents() + "/veltaro_v11.db"));
        QCoro::waitFor(helper.insert("mairie_config", {{"mairie_id", 4}, {"nom_mairie", "Mairie de Pô"}}));
        helper.closeForTests();
        QCOMPARE(storedName(), QString("Mairie de Pô"));
        QCOMPARE(helper.path(), env->data() + "/veltaro_v11.db");
        QVERIFY(QFile::exists(env->documents() + "/veltaro_v11.db"));
    }

    // A trial profile keeps its database below it, moved from the profile's own documents folder.
    void trialProfileMovesItsOwnFile() {
        QTemporaryDir profile;
        qputenv("VELTARO_PROFILE_DIR", QFile::encodeName(profile.path()));
        const auto unset = qScopeGuard([] { qunsetenv("VELTARO_PROFILE_DIR"); });
        QVERIFY(QDir().mkpath(profile.path() + "/Documents"));
        makeFile(profile.path() + "/Documents/veltaro_v11.db", "Mairie d'essai");
        QCOMPARE(storedName(), QString("Mairie d'essai"));
        QCOMPARE(helper.path(), profile.path() + "/share/VELTARO/veltaro_v11.db");
        QVERIFY(!QFile::exists(profile.path() + "/Documents/veltaro_v11.db"));
        QVERIFY(!QFile::exists(env->data() + "/veltaro_v11.db"));
    }

    // A file that cannot be moved is used where it is, so that the agent's data are never left behind.
    void fileThatCannotMoveIsUsedInPlace() {
        makeFile(env->documents() + "/veltaro_v11.db", "Mairie de Koudougou");
        QVERIFY(QDir().mkpath(env->data()));
        QFile::setPermissions(env->data(), QFile::ReadOwner | QFile::ExeOwner);
        const auto restore = qScopeGuard(
            [this] { QFile::setPermissions(env->data(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner); });
        if (QFileInfo(env->data()).isWritable()) QSKIP("running as a user who writes anywhere");
        QCOMPARE(helper.path(), env->documents() + "/veltaro_v11.db");
        QCOMPARE(storedName(), QString("Mairie de Koudougou"));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestDatabasePlace)
#include "test_database_place.moc"
