/*
 * Runs SQL with positional QVariant parameters against SQLite and gives rows back as maps, or in
 * place through a cursor. Each query method takes the mutex, prepares a local Statement, binds,
 * steps and finalizes it on the way out, even when an exception passes. The mutex is recursive, so
 * these methods can also be called inside a transaction or a row callback on the same thread.
 * SQLite errors travel as StoreError, except that open turns them into false and a message. open
 * must have succeeded before anything else is called.
 */
#include "store.h"

#include <sqlite3.h>

namespace trial {

namespace {

// Runs on every open, and IF NOT EXISTS leaves existing tables untouched. A column added here
// therefore reaches only new files; older ones need an ALTER in createSchema. That step comes
// after this script, so an index here on such a column would fail on an old file.
const char* const kSchema = R"sql(
CREATE TABLE IF NOT EXISTS mairies (
    id INTEGER PRIMARY KEY,
    region TEXT, province TEXT, departement TEXT, commune TEXT,
    nom_mairie TEXT NOT NULL, devise TEXT, code_registre TEXT,
    logo BLOB,
    contact_orange TEXT DEFAULT '', contact_moov TEXT DEFAULT '', contact_telecel TEXT DEFAULT '',
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS users (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mairie_id INTEGER NOT NULL REFERENCES mairies(id),
    nom TEXT NOT NULL,
    identifiant TEXT NOT NULL UNIQUE,
    password TEXT NOT NULL,
    role TEXT NOT NULL,
    code_user TEXT DEFAULT '',
    is_active INTEGER DEFAULT 1,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP
);
CREATE TABLE IF NOT EXISTS signataires (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mairie_id INTEGER NOT NULL REFERENCES mairies(id),
    nom TEXT NOT NULL, sexe TEXT, fonction TEXT NOT NULL, distinction TEXT,
    is_active INTEGER DEFAULT 1,
    UNIQUE (mairie_id, nom, fonction)
);
CREATE TABLE IF NOT EXISTS centres (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mairie_id INTEGER NOT NULL REFERENCES mairies(id),
    nom_centre TEXT NOT NULL, type_centre TEXT, code_centre TEXT NOT NULL, localisation TEXT DEFAULT '',
    UNIQUE (mairie_id, code_centre)
);
CREATE TABLE IF NOT EXISTS extrait_config (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    mairie_id INTEGER NOT NULL UNIQUE REFERENCES mairies(id),
    format_extrait TEXT, afficher_sexe INTEGER, modele_selectionne TEXT,
    marge_haut REAL, marge_bas REAL, marge_gauche REAL, marge_droite REAL,
    taille_titre REAL, taille_corps REAL,
    afficher_logo INTEGER, afficher_timbre INTEGER, alignement_timbre TEXT,
    updated_at TEXT DEFAULT CURRENT_TIMESTAMP
);
-- Every register in one table: the received fields as JSON, the columns that lookups need beside them.
CREATE TABLE IF NOT EXISTS actes (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    registre TEXT NOT NULL,
    mairie_id INTEGER NOT NULL,
    type_acte TEXT,
    nom TEXT, nom_cle TEXT,
    identifiant TEXT,
    sexe TEXT,
    jour TEXT, mois TEXT, annee TEXT,
    periode_annee INTEGER, periode_mois INTEGER,
    is_archive INTEGER DEFAULT 0,
    data TEXT NOT NULL,
    created_at TEXT DEFAULT CURRENT_TIMESTAMP,
    updated_at TEXT,
    liste TEXT -- the act's row in its register list, JSON members
);
CREATE INDEX IF NOT EXISTS idx_actes_nom ON actes (registre, mairie_id, nom_cle);
CREATE INDEX IF NOT EXISTS idx_actes_periode ON actes (registre, mairie_id, periode_annee, periode_mois);
CREATE INDEX IF NOT EXISTS idx_actes_type ON actes (registre, mairie_id, type_acte);
-- The lists read a register newest first: without this, every list sorts all its rows in a temporary tree.
CREATE INDEX IF NOT EXISTS idx_actes_liste ON actes (registre, mairie_id, id);
)sql";

// Owns one prepared statement for the length of a scope. Copying is deleted because two owners
// would finalize the same handle.
class Statement {
public:
    // Only the first statement in sql is compiled; text after it is ignored. If preparation fails,
    // SQLite leaves the handle null, so throwing here leaks nothing although the destructor won't
    // run.
    Statement(sqlite3* db, const char* sql) : m_db(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw StoreError(sqlite3_errcode(db), sqlite3_errmsg(db));
    }
    ~Statement() { sqlite3_finalize(m_stmt); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // Parameters are numbered from 1 in vector order. Too many values throw with a range error,
    // while placeholders left without a value read as NULL. The statement must be new or reset, as
    // SQLite refuses to bind one that is part-way through its rows.
    void bind(const Params& params) {
        int index = 1;
        for (const QVariant& v : params) {
            int rc = SQLITE_OK;
            // In Qt 6 a variant holding a null QString is not itself null, so it goes on to the
            // text case; an empty QVariant is what gives SQL NULL.
            if (!v.isValid() || v.isNull()) {
                rc = sqlite3_bind_null(m_stmt, index);
            } else {
                switch (v.typeId()) {
                case QMetaType::Bool:
                case QMetaType::Int:
                case QMetaType::UInt:
                case QMetaType::LongLong:
                case QMetaType::ULongLong:
                    // SQLite has no boolean type, so true and false are stored as 1 and 0.
                    rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                    break;
                case QMetaType::Double:
                case QMetaType::Float:
                    rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                    break;
                case QMetaType::QByteArray: {
                    const QByteArray bytes = v.toByteArray();
                    // SQLITE_TRANSIENT makes SQLite take its own copy; bytes is gone before the
                    // statement is stepped.
                    rc = sqlite3_bind_blob64(m_stmt, index, bytes.constData(),
                                             static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
                    break;
                }
                default: {
                    // The length is counted in UTF-8 bytes, not characters: "é" counts as 2.
                    const QByteArray text = v.toString().toUtf8();
                    rc = sqlite3_bind_text64(m_stmt, index, text.constData(), static_cast<sqlite3_uint64>(text.size()),
                                             SQLITE_TRANSIENT, SQLITE_UTF8);
                }
                }
            }
            if (rc != SQLITE_OK) throw StoreError(rc, sqlite3_errmsg(m_db));
            ++index;
        }
    }

    // Resetting alone keeps the old bindings. Clearing them stops a shorter parameter row from
    // inheriting values of the one before.
    void reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }

    sqlite3_stmt* handle() const { return m_stmt; }

    // False when done.
    bool step() {
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StoreError(rc, sqlite3_errmsg(m_db));
    }

    // Call only after step() has returned true. The map is keyed by column name, so it loses the
    // SELECT order, and of two columns with the same name the later one wins; use aliases in
    // joins.
    Row row() const {
        Row out;
        const int n = sqlite3_column_count(m_stmt);
        for (int i = 0; i < n; ++i) {
            const QString name = QString::fromUtf8(sqlite3_column_name(m_stmt, i));
            // The type is that of the stored value, not of the declared column, so one column can
            // give different variant types from row to row.
            switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                out.insert(name, static_cast<qint64>(sqlite3_column_int64(m_stmt, i)));
                break;
            case SQLITE_FLOAT:
                out.insert(name, sqlite3_column_double(m_stmt, i));
                break;
            case SQLITE_TEXT:
                out.insert(name, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, i)),
                                                   sqlite3_column_bytes(m_stmt, i)));
                break;
            case SQLITE_BLOB:
                out.insert(name, QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                                            sqlite3_column_bytes(m_stmt, i)));
                break;
            default:
                // A NULL column keeps its key, with an invalid QVariant as value.
                out.insert(name, QVariant());
            }
        }
        return out;
    }

private:
    // Borrowed from the Store, for error messages.
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
};

} // namespace

Store::~Store() {
    if (m_db) sqlite3_close(m_db);
}

bool Store::open(const QString& path, QString* error) {
    std::lock_guard lock(m_mutex);
    const QByteArray file = path.toUtf8();
    if (sqlite3_open_v2(file.constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        if (error) *error = QString::fromUtf8(m_db ? sqlite3_errmsg(m_db) : "cannot open");
        // SQLite usually hands out a handle even when opening fails. It holds the error text, so
        // the message is copied first and the handle closed after.
        sqlite3_close(m_db);
        m_db = nullptr;
        return false;
    }
    try {
        // This setting belongs to the connection and is not saved in the file, so it is repeated
        // on each open; the REFERENCES clauses rely on it.
        execRaw("PRAGMA foreign_keys = ON");
        execRaw("PRAGMA journal_mode = WAL");
        execRaw("PRAGMA synchronous = NORMAL");
        // Bulk seeding and large lists stay in memory rather than spilling pages to the WAL.
        execRaw("PRAGMA cache_size = -65536");
        // Lists read the file through a mapping rather than one read call per page.
        execRaw("PRAGMA mmap_size = 1073741824");
        // Waits up to 5 seconds for another connection's lock before reporting busy. It is set
        // before createSchema so that schema writes wait too.
        sqlite3_busy_timeout(m_db, 5000);
        createSchema();
    } catch (const StoreError& e) {
        if (error) *error = QString::fromUtf8(e.what());
        return false;
    }
    return true;
}

// Takes no lock itself: open and transaction already hold it. Unlike Statement, it runs every
// statement in the string, which kSchema needs.
void Store::execRaw(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        // The text is copied before SQLite's buffer is freed, so the exception doesn't point into
        // released memory.
        const std::string what = message ? message : "sqlite error";
        sqlite3_free(message);
        throw StoreError(sqlite3_errcode(m_db), what);
    }
}

void Store::createSchema() {
    execRaw(kSchema);
    // Files made before list rows were kept gain the column; their rows are filled at start-up.
    Statement column(m_db, "SELECT count(*) FROM pragma_table_info('actes') WHERE name = 'liste'");
    // A new file already has the column, so the count is 1 and nothing happens. An older file
    // gives 0: the column is added, existing rows hold NULL in it, and the flag is raised for this
    // open only, since the next one counts 1.
    if (column.step() && sqlite3_column_int(column.handle(), 0) == 0) {
        execRaw("ALTER TABLE actes ADD COLUMN liste TEXT");
        m_listRowsMissing = true;
    }
}

std::vector<Row> Store::select(const char* sql, const Params& params) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    st.bind(params);
    std::vector<Row> rows;
    while (st.step())
        rows.push_back(st.row());
    return rows;
}

// Reads just the first row, so the query needs an ORDER BY if it matters which one that is.
std::optional<Row> Store::selectOne(const char* sql, const Params& params) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    st.bind(params);
    if (!st.step()) return std::nullopt;
    return st.row();
}

// first() is the first column by name, not by position, so the query should return a single
// column. No row, or a NULL, gives 0.
qint64 Store::count(const char* sql, const Params& params) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    st.bind(params);
    if (!st.step()) return 0;
    return st.row().first().toLongLong();
}

std::string_view Cursor::text(int column) const {
    // The text is fetched before its length because fetching may convert the value, and the byte
    // count must describe the converted form.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, column));
    if (!bytes) return {};
    return {bytes, static_cast<size_t>(sqlite3_column_bytes(m_stmt, column))};
}

// Makes a copy, so the result can be kept after the cursor moves on, unlike the view from text().
QString Cursor::string(int column) const {
    const std::string_view bytes = text(column);
    return QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

qint64 Cursor::integer(int column) const {
    return static_cast<qint64>(sqlite3_column_int64(m_stmt, column));
}

// The same cursor serves all rows, since it reads whatever row the statement is on. Other threads
// wait until the loop ends, so fn should be quick. If fn throws, the loop stops and the exception
// reaches the caller.
qint64 Store::each(const char* sql, const Params& params, const std::function<void(const Cursor&)>& fn) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    st.bind(params);
    const Cursor cursor(st.handle());
    qint64 rows = 0;
    while (st.step()) {
        fn(cursor);
        ++rows;
    }
    return rows;
}

ExecResult Store::exec(const char* sql, const Params& params) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    st.bind(params);
    // Rows, such as those from a RETURNING clause, are stepped through and dropped so the
    // statement runs to its end.
    while (st.step()) {
    }
    // Both values belong to the connection, so they are read while the lock is held. After a
    // statement other than INSERT, UPDATE or DELETE they still describe an earlier one.
    return {sqlite3_changes(m_db), static_cast<qint64>(sqlite3_last_insert_rowid(m_db))};
}

// Opens no transaction: called alone, each row commits by itself, and if the third fails the first
// two remain. Inside transaction() the load is all or nothing, and faster.
void Store::execMany(const char* sql, const std::vector<Params>& rows) {
    std::lock_guard lock(m_mutex);
    Statement st(m_db, sql);
    for (const Params& params : rows) {
        // A statement that has run must be reset before it can be bound again; on the first pass
        // this has no effect.
        st.reset();
        st.bind(params);
        while (st.step()) {
        }
    }
}

} // namespace trial
