#pragma once

// The trial server's SQLite store: one connection guarded by one mutex, bound parameters only.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace trial {

class StoreError : public std::runtime_error {
public:
    StoreError(int code, const std::string& what) : std::runtime_error(what), m_code(code) {}
    int code() const { return m_code; }

private:
    int m_code;
};

using Row = QVariantMap;
using Params = std::vector<QVariant>;

struct ExecResult {
    int changes = 0;
    qint64 lastId = 0;
};

// The current row of a running query, columns by position: texts are the UTF-8 bytes SQLite holds, valid
// until the next row. A NULL reads as "".
class Cursor {
public:
    explicit Cursor(sqlite3_stmt* stmt) : m_stmt(stmt) {}
    std::string_view text(int column) const;
    qint64 integer(int column) const;
    QString string(int column) const;

private:
    sqlite3_stmt* m_stmt;
};

class Store {
public:
    Store() = default;
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // Opens (creates) the file and its schema; false with the reason on failure.
    bool open(const QString& path, QString* error);

    std::vector<Row> select(const char* sql, const Params& params = {});
    std::optional<Row> selectOne(const char* sql, const Params& params = {});
    qint64 count(const char* sql, const Params& params = {});
    // Hands each row to fn while the store stays locked, without copying it; returns the number of rows.
    qint64 each(const char* sql, const Params& params, const std::function<void(const Cursor&)>& fn);
    ExecResult exec(const char* sql, const Params& params = {});

    // Runs fn inside BEGIN IMMEDIATE/COMMIT with the store locked; any exception rolls back and is rethrown.
    template <typename Fn> auto transaction(Fn&& fn) {
        std::lock_guard lock(m_mutex);
        execRaw("BEGIN IMMEDIATE");
        try {
            if constexpr (std::is_void_v<decltype(fn())>) {
                fn();
                execRaw("COMMIT");
            } else {
                auto result = fn();
                execRaw("COMMIT");
                return result;
            }
        } catch (...) {
            execRaw("ROLLBACK");
            throw;
        }
    }

    // The file was made before acts kept their list rows: they are still to be written.
    bool listRowsMissing() const { return m_listRowsMissing; }

    // One statement prepared once and run for each parameter row (bulk loads).
    void execMany(const char* sql, const std::vector<Params>& rows);

private:
    void execRaw(const char* sql);
    void createSchema();

    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
    bool m_listRowsMissing = false;
};

} // namespace trial
