#pragma once
// The single gateway to the local SQLite database.

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <stdexcept>

#include <QCoro/QCoroTask>

struct sqlite3;

using Row = QVariantMap;

class DatabaseError : public std::runtime_error {
public:
    // code: SQLite's extended result code, 0 when the refusal is the program's own.
    explicit DatabaseError(const QString& message, int code = 0)
        : std::runtime_error(message.toStdString()), m_message(message), m_code(code) {}
    // SQLite's error for `code`, in French where the agent has something to do (a full disk, a lock).
    static DatabaseError fromSqlite(int code, const QString& sqliteMessage);
    QString message() const { return m_message; }
    int code() const { return m_code; }
    bool diskFull() const;
    // The file is held by another program (after the busy time-out).
    bool busy() const;
    // The file's schema is not what this version can use (a table or column missing or in the way): the
    // disk, the lock and the rights are not the cause.
    bool shapeFault() const;
    // "base de données locale : disque plein (…)", else "base de données locale (…)", for a red notice.
    QString localDescription() const;

private:
    QString m_message;
    int m_code;
};

// The open handle. Every statement binds its values; identifiers are checked and quoted.
class Database {
public:
    explicit Database(sqlite3* db) : m_db(db) {}
    QList<Row> select(const QString& sql, const QVariantList& params = {});
    // Runs a statement; returns the number of rows it changed.
    int exec(const QString& sql, const QVariantList& params = {});
    qint64 lastInsertRowId() const;
    bool hasTable(const QString& table);
    // Column names of a table, in their order (PRAGMA table_info).
    QStringList columns(const QString& table);
    // Runs fn inside one transaction: commits when it returns, rolls back and rethrows when it throws. The write
    // lock is taken at the start, so another program's lock is waited out there (the busy time-out).
    template <typename Fn> void transaction(Fn&& fn) {
        exec(QStringLiteral("BEGIN IMMEDIATE"));
        try {
            fn();
            exec(QStringLiteral("COMMIT"));
        } catch (...) {
            rollbackKeepingError();
            throw;
        }
    }
    // Insert-or-replace; every key must be a column of the table.
    qint64 insertOrReplace(const QString& table, const Row& row);
    // The row without the members the table has no column for.
    Row knownColumnsOnly(const QString& table, const Row& row);
    // The NOT NULL TEXT columns without default that the row leaves absent or null, set to "".
    Row withRequiredTextFilled(const QString& table, const Row& row);
    static QString quoteIdentifier(const QString& name);
    sqlite3* raw() const { return m_db; }

private:
    void requireTable(const QString& table);
    // Rolls back a transaction SQLite still holds open; one SQLite already rolled back (a full disk) is left.
    // Its own failure never replaces the error being thrown.
    void rollbackKeepingError();
    sqlite3* m_db;
};

class DatabaseHelper {
public:
    static DatabaseHelper& instance();
    static constexpr int schemaVersion = 11;
    // How long a statement waits for another program's lock on the file before it fails.
    static constexpr int busyTimeoutMs = 5000;
    static QString fileName() { return QStringLiteral("veltaro_v11.db"); }
    QString path() const;

    // Opens (creating or upgrading) on first call and keeps the handle for the process.
    QCoro::Task<Database*> database();

    QCoro::Task<qint64> insert(QString table, Row row);
    // Same, dropping the members the table lacks (rows that come from server answers).
    QCoro::Task<qint64> insertKnownColumns(QString table, Row row);
    QCoro::Task<QList<Row>> readAll(QString table);
    QCoro::Task<QList<Row>> query(QString table);
    // signataires only: sets the named columns on the row whose id equals row["id"].
    QCoro::Task<int> update(Row row);
    // signataires only.
    QCoro::Task<int> remove(qint64 id);
    QCoro::Task<int> deleteAll(QString table);

    // Synchronous open used by the coroutines above. The file only copies server data: one that is not a
    // database, fails its integrity check or whose tables cannot be brought to this version is set aside
    // (renamed, never deleted) and a new one is created; a file or folder that cannot be written is refused
    // with a French message naming the folder. A file this open created and could not fill is removed.
    Database* open();
    // The orange notice of a file set aside by this process's open, once ("" when there is none).
    QString takeSetAsideNotice();
    // "veltaro_v11.db.endommage-<yyyyMMdd-HHmmss>" for a moment.
    static QString setAsideName(const QDateTime& when);
    // Tests close the file between cases.
    void closeForTests();

private:
    DatabaseHelper() = default;
    ~DatabaseHelper();
    void initDB(sqlite3* db);
    // Opens the file, setting a damaged one aside first; throws DatabaseError when it cannot be written.
    // `created`: the file did not exist before.
    sqlite3* openWritable(bool* created);
    // Renames the file and its journal beside it and prepares the orange notice.
    void setAside();
    sqlite3* m_db = nullptr;
    QString m_setAsideNotice;
    Database* m_database = nullptr;
};
