#pragma once

// The trial server's SQLite store: one connection guarded by one mutex, bound parameters only.

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <mutex>
#include <optional>
#include <stdexcept>
#include <vector>

struct sqlite3;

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

    // One statement prepared once and run for each parameter row (bulk loads).
    void execMany(const char* sql, const std::vector<Params>& rows);

private:
    void execRaw(const char* sql);
    void createSchema();

    std::recursive_mutex m_mutex;
    sqlite3* m_db = nullptr;
};

} // namespace trial
