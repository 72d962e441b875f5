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
    explicit DatabaseError(const QString& message) : std::runtime_error(message.toStdString()), m_message(message) {}
    QString message() const { return m_message; }

private:
    QString m_message;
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
    // Runs fn inside one transaction: commits when it returns, rolls back and rethrows when it throws.
    template <typename Fn> void transaction(Fn&& fn) {
        exec(QStringLiteral("BEGIN"));
        try {
            fn();
        } catch (...) {
            exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        exec(QStringLiteral("COMMIT"));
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
    sqlite3* m_db;
};

class DatabaseHelper {
public:
    static DatabaseHelper& instance();
    static constexpr int schemaVersion = 11;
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
    // database or fails its integrity check is set aside (renamed, never deleted) and a new one is created;
    // a file or folder that cannot be written is refused with a French message naming the folder.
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
    sqlite3* openWritable();
    sqlite3* m_db = nullptr;
    QString m_setAsideNotice;
    Database* m_database = nullptr;
};
