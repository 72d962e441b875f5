/*
 * Opens the local SQLite file once, brings its tables up to date and then runs table reads and
 * writes on that one connection. The task methods go through open(), which tests the folder and
 * file, renames a damaged file, upgrades the schema in one transaction and keeps the Database
 * wrapper for later calls. Database turns rows and QVariant values into prepared statements and
 * back. A failed SQLite call becomes a DatabaseError, and its code decides whether open() puts the
 * file aside and starts a new one or passes the error on.
 */
#include "services/database_helper.h"

#include "services/paths.h"

#include <QDebug>
#include <QDir>
#include <sqlite3.h>
#include <utility>

namespace {

// Copied at once: the text belongs to the connection and the next SQLite call on it may overwrite
// it.
QString sqliteError(sqlite3* db) {
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Call this straight after the failing call, while the connection still holds its code and
// message. The caller's Statement is finalized during unwinding, after the exception has been
// built.
[[noreturn]] void throwSqlite(sqlite3* db) {
    throw DatabaseError::fromSqlite(sqlite3_extended_errcode(db), sqliteError(db));
}

// Ends the prepared statement on each way out, exceptions included. Finalizing a null statement
// does nothing, so a failed prepare needs no special case. Do not copy one: both copies would
// finalize the same pointer.
struct Statement {
    sqlite3_stmt* stmt = nullptr;
    ~Statement() { sqlite3_finalize(stmt); }
};

void bindAll(sqlite3* db, sqlite3_stmt* stmt, const QVariantList& params) {
    for (int i = 0; i < params.size(); ++i) {
        const QVariant& v = params.at(i);
        // SQLite numbers its placeholders from 1. Too many values are refused with an error;
        // placeholders left without a value read as NULL.
        const int idx = i + 1;
        int rc = SQLITE_OK;
        // An empty but valid text does not come here: it is stored as '' and so satisfies a NOT
        // NULL column.
        if (!v.isValid() || v.isNull()) {
            rc = sqlite3_bind_null(stmt, idx);
        } else {
            switch (v.typeId()) {
            case QMetaType::Bool:
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
                rc = sqlite3_bind_int64(stmt, idx, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(stmt, idx, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes, here and for text below: the local
                // array is gone before the statement is stepped.
                rc = sqlite3_bind_blob(stmt, idx, b.constData(), int(b.size()), SQLITE_TRANSIENT);
                break;
            }
            // Types without a case of their own are stored in the text form QVariant gives them.
            default: {
                const QByteArray t = v.toString().toUtf8();
                rc = sqlite3_bind_text(stmt, idx, t.constData(), int(t.size()), SQLITE_TRANSIENT);
                break;
            }
            }
        }
        if (rc != SQLITE_OK) throwSqlite(db);
    }
}

// The reverse of bindAll: an integer comes back as qint64, and NULL as an invalid QVariant that
// bindAll would write as NULL again. The type is that of the stored value, not the declared type
// of the column.
QVariant columnValue(sqlite3_stmt* stmt, int i) {
    switch (sqlite3_column_type(stmt, i)) {
    case SQLITE_INTEGER:
        return qint64(sqlite3_column_int64(stmt, i));
    case SQLITE_FLOAT:
        return sqlite3_column_double(stmt, i);
    case SQLITE_TEXT:
        // The length is passed along, so a text containing a zero character is not cut there.
        return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, i)),
                                 sqlite3_column_bytes(stmt, i));
    case SQLITE_BLOB:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(stmt, i)), sqlite3_column_bytes(stmt, i));
    default:
        return QVariant();
    }
}

// The parent table comes before the two that refer to it, and the indexes last. A column added to
// one of these statements also reaches existing files, because completeSchema compares them with
// this text at each opening; a NOT NULL is not carried over that way.
const char* const kCreateActesTables[] = {
    "CREATE TABLE IF NOT EXISTS actes_divers (id_acte INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, "
    "type_acte TEXT, numero_identifiant TEXT, date_delivrance TEXT, quittance_num TEXT, quittance_date TEXT, "
    "civilite TEXT, nom_complet TEXT NOT NULL, date_naissance TEXT, lieu_naissance TEXT, type_piece TEXT, "
    "piece_num TEXT, piece_date TEXT, profession TEXT, domicile TEXT, nom_pere TEXT, profession_pere TEXT, "
    "domicile_pere TEXT, nom_mere TEXT, profession_mere TEXT, domicile_mere TEXT, temoin1_nom TEXT, "
    "temoin1_piece_num TEXT, temoin2_nom TEXT, temoin2_piece_num TEXT, officier_signataire TEXT, "
    "qualite_signataire TEXT, id_signataire INTEGER, id_utilisateur INTEGER, is_synced INTEGER DEFAULT 0, "
    "created_at TIMESTAMP DEFAULT CURRENT_TIMESTAMP)",
    "CREATE TABLE IF NOT EXISTS actes_enfants (id_enfant INTEGER PRIMARY KEY AUTOINCREMENT, id_acte INTEGER, "
    "nom_complet TEXT NOT NULL, date_naissance TEXT, lieu_naissance TEXT, sexe TEXT, numero_acte_etat_civil TEXT, "
    "FOREIGN KEY (id_acte) REFERENCES actes_divers (id_acte) ON DELETE CASCADE)",
    "CREATE TABLE IF NOT EXISTS actes_conjoints (id_conjoint INTEGER PRIMARY KEY AUTOINCREMENT, id_acte INTEGER, "
    "nom_conjoint TEXT NOT NULL, date_naissance TEXT, lieu_naissance TEXT, numero_acte_mariage TEXT, "
    "profession TEXT, domicile TEXT, date_deces TEXT, lieu_deces TEXT, "
    "FOREIGN KEY (id_acte) REFERENCES actes_divers (id_acte) ON DELETE CASCADE)",
    "CREATE INDEX IF NOT EXISTS idx_type_acte ON actes_divers (type_acte)",
    "CREATE INDEX IF NOT EXISTS idx_acte_mairie ON actes_divers (mairie_id)",
};

const char* const kCreateSession =
    "CREATE TABLE IF NOT EXISTS session_utilisateur (id INTEGER PRIMARY KEY AUTOINCREMENT, user_id INTEGER, "
    "mairie_id INTEGER, nom TEXT, role TEXT, code_user TEXT)";

// The first statement has no IF NOT EXISTS and fails on a file that has the table. initDB runs
// this list as it stands just for a file without tables; wholeSchema passes it through
// ifNotExists.
const char* const kCreateBase[] = {
    "CREATE TABLE mairie_config (mairie_id INTEGER PRIMARY KEY, region TEXT, province TEXT, departement TEXT, "
    "commune TEXT, nom_mairie TEXT, code_registre TEXT, is_synced INTEGER, logo_path TEXT, logo_data TEXT, "
    "contact_orange TEXT DEFAULT '', contact_moov TEXT DEFAULT '', contact_telecel TEXT DEFAULT '')",
    "CREATE TABLE IF NOT EXISTS centres (id INTEGER PRIMARY KEY AUTOINCREMENT, nom_centre TEXT NOT NULL, "
    "code_centre TEXT NOT NULL UNIQUE, localisation TEXT NOT NULL, mairie_id INTEGER, is_synced INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS utilisateurs (id INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, "
    "nom TEXT NOT NULL, identifiant TEXT NOT NULL UNIQUE, password TEXT NOT NULL, role TEXT NOT NULL, "
    "code_user TEXT, is_active INTEGER DEFAULT 1, is_synced INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS signataires (id INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, "
    "nom TEXT NOT NULL, sexe TEXT, fonction TEXT NOT NULL, distinction TEXT, is_active INTEGER DEFAULT 1, "
    "is_synced INTEGER DEFAULT 0)",
    "CREATE TABLE IF NOT EXISTS extrait_config (id INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, "
    "format_extrait TEXT, afficher_sexe INTEGER, modele_selectionne TEXT, marge_haut REAL, marge_bas REAL, "
    "marge_gauche REAL, marge_droite REAL, taille_titre REAL, taille_corps REAL, afficher_logo INTEGER, "
    "afficher_timbre INTEGER, alignement_timbre TEXT, is_synced INTEGER DEFAULT 0)",
};

// SQLite's own verdict on a file that is not a usable database: it says so at the first read or in its
// integrity check.
bool isDamaged(sqlite3* db) {
    QString first;
    // The argument 1 stops the check at the first problem. A sound file, a new empty one included,
    // gives the single row "ok".
    const int rc = sqlite3_exec(
        db, "PRAGMA integrity_check(1)",
        [](void* out, int, char** values, char**) {
            *static_cast<QString*>(out) = QString::fromUtf8(values && values[0] ? values[0] : "");
            return 0;
        },
        &first, nullptr);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) return true;
    // When the check itself could not run, for example because the file is locked, the answer is
    // "not damaged", so such a file is not put aside.
    return rc == SQLITE_OK && first != u"ok";
}

QString unwritableMessage(const QString& folder, bool fileIsTheCause) {
    const QString what = fileIsTheCause ? QStringLiteral("le fichier veltaro_v11.db y est en lecture seule")
                                        : QStringLiteral("ce dossier n'accepte pas l'écriture");
    // Both values go into a single arg call: a folder whose name contains "%2" is shown as it is
    // instead of being filled in again.
    return QStringLiteral("La base locale ne peut pas être enregistrée dans le dossier « %1 » : %2. Vérifiez que ce "
                          "dossier existe, que votre compte peut y écrire (droits du dossier et du fichier "
                          "veltaro_v11.db, lecture seule décochée) et que le disque n'est pas plein.")
        .arg(QDir::toNativeSeparators(folder), what);
}

// Can be run on a file that already has these tables, but then adds no missing column to them;
// completeSchema does that.
void createActesTables(Database& db) {
    for (const char* sql : kCreateActesTables)
        db.exec(QString::fromUtf8(sql));
}

// An upgrade group whose first refused statement ends the group with its log line.
void guardedGroup(Database& db, std::initializer_list<const char*> statements, const char* logLine) {
    // Columns that follow a refused statement are not tried here. completeSchema adds them later
    // if they are missing. A refused ALTER TABLE leaves the surrounding transaction open, so the
    // upgrade can go on.
    try {
        for (const char* sql : statements)
            db.exec(QString::fromUtf8(sql));
    } catch (const DatabaseError&) {
        qDebug().noquote() << QString::fromUtf8(logLine);
    }
}

// The same statement, harmless when its table or index exists.
QString ifNotExists(const char* sql) {
    QString s = QString::fromUtf8(sql);
    // "CREATE TABLE mairie_config (...)" becomes "CREATE TABLE IF NOT EXISTS mairie_config (...)";
    // a statement that already has the words is left alone.
    if (!s.contains(u"IF NOT EXISTS"))
        s.replace(QStringLiteral("CREATE TABLE "), QStringLiteral("CREATE TABLE IF NOT EXISTS "));
    return s;
}

// Every statement of a new file, tables first, in the order of creation.
QList<QString> wholeSchema() {
    QList<QString> all;
    for (const char* sql : kCreateBase)
        all << ifNotExists(sql);
    all << ifNotExists(kCreateSession);
    for (const char* sql : kCreateActesTables)
        all << ifNotExists(sql);
    return all;
}

struct WantedColumn {
    QString table;
    QString name;
    QString type;
    QString defaultValue; // as SQL, "" for none
};

// The columns of this version, read from the schema of a new file built in memory.
const QList<WantedColumn>& wantedColumns() {
    // Built at the first call and kept for the life of the process. If the memory database cannot
    // be opened the list is empty, and completeSchema then adds no column.
    static const QList<WantedColumn> columns = [] {
        QList<WantedColumn> out;
        sqlite3* mem = nullptr;
        if (sqlite3_open(":memory:", &mem) != SQLITE_OK) {
            // SQLite may hand out a handle even when opening fails, and it has to be closed as
            // well.
            sqlite3_close(mem);
            return out;
        }
        Database reference(mem);
        for (const QString& sql : wholeSchema())
            reference.exec(sql);
        // The name filter leaves out SQLite's own tables, such as sqlite_sequence, which
        // AUTOINCREMENT creates. Columns are listed table by table, and completeSchema relies on
        // that grouping.
        for (const Row& t : reference.select(QStringLiteral(
                 "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%' ORDER BY rowid"))) {
            const QString table = t.value(QStringLiteral("name")).toString();
            for (const Row& c :
                 reference.select(QStringLiteral("SELECT name, type, dflt_value FROM pragma_table_info(?)"), {table}))
                out << WantedColumn{table, c.value(QStringLiteral("name")).toString(),
                                    c.value(QStringLiteral("type")).toString(),
                                    c.value(QStringLiteral("dflt_value")).toString()};
        }
        sqlite3_close(mem);
        return out;
    }();
    return columns;
}

bool holdsTables(Database& db) {
    return !db.select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite_%'"))
                .isEmpty();
}

// A file that lost its version number (a dump read back, a copy by another tool): the version its tables
// show, from the marks each upgrade step leaves.
int versionFromTables(Database& db) {
    // Tests run from the oldest mark to the newest, and the first one missing gives the version. A
    // file with type_piece and logo_data but no session_utilisateur gives 9, so initDB then runs
    // the steps for 10 and 11.
    if (!db.hasTable(QStringLiteral("actes_divers"))) return 6;
    if (!db.columns(QStringLiteral("actes_divers")).contains(QStringLiteral("type_piece"))) return 7;
    // Without mairie_config the list is empty and the answer is 8 at most; the later ALTER TABLE
    // steps are refused and completeSchema creates the table.
    const QStringList mairie =
        db.hasTable(QStringLiteral("mairie_config")) ? db.columns(QStringLiteral("mairie_config")) : QStringList();
    if (!mairie.contains(QStringLiteral("logo_data"))) return 8;
    if (!db.hasTable(QStringLiteral("session_utilisateur"))) return 9;
    if (!mairie.contains(QStringLiteral("contact_orange"))) return 10;
    return 11;
}

// After the upgrade steps: every table this version uses exists, with every column it reads and writes. A
// column is added without NOT NULL (SQLite refuses that on a table with rows) and without a default that is
// not a constant.
void completeSchema(Database& db, bool columnsToo) {
    const QList<QString> all = wholeSchema();
    // Tables come first, so that db.columns below does not throw on one that is missing.
    for (const QString& sql : all)
        if (sql.startsWith(u"CREATE TABLE")) db.exec(sql);
    if (!columnsToo) return;
    QString table;
    QStringList present;
    for (const WantedColumn& c : wantedColumns()) {
        // The present columns are read once for each table, when the wanted list moves on to the
        // next one.
        if (c.table != table) {
            table = c.table;
            present = db.columns(table);
        }
        // SQLite ignores case in column names: adding "Nom" beside "nom" would be refused as a
        // duplicate.
        if (present.contains(c.name, Qt::CaseInsensitive)) continue;
        QString sql = QStringLiteral("ALTER TABLE %1 ADD COLUMN %2 %3")
                          .arg(Database::quoteIdentifier(c.table), Database::quoteIdentifier(c.name), c.type);
        // The default is SQL text and is appended unchanged: for contact_orange it is the two
        // quote characters, giving DEFAULT ''. A created_at added to an old table gets no default,
        // since CURRENT_TIMESTAMP is not a constant.
        if (!c.defaultValue.isEmpty() && !c.defaultValue.startsWith(u"CURRENT_"))
            sql += QStringLiteral(" DEFAULT ") + c.defaultValue;
        db.exec(sql);
        qDebug().noquote() << QStringLiteral("Colonne %1.%2 ajoutée.").arg(c.table, c.name);
    }
    // Indexes come after the columns because they name some of them: idx_acte_mairie cannot be
    // created while mairie_id is missing.
    for (const QString& sql : all)
        if (sql.startsWith(u"CREATE INDEX")) db.exec(sql);
}

sqlite3* openFile(const QString& file) {
    sqlite3* raw = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &raw, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        // The error is built before the close, since its code and text are read from the handle.
        const DatabaseError error = raw ? DatabaseError::fromSqlite(sqlite3_extended_errcode(raw), sqliteError(raw))
                                        : DatabaseError(QStringLiteral("impossible d'ouvrir la base locale"));
        sqlite3_close(raw);
        throw error;
    }
    // Another program holding the file (a backup, a second workstation) is waited for, not refused at once.
    sqlite3_busy_timeout(raw, DatabaseHelper::busyTimeoutMs);
    return raw;
}

// SQLite's side files: the rollback journal, the write-ahead log and its shared-memory index. They
// must be renamed or removed together with the database they belong to.
const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

} // namespace

// ---------------------------------------------------------------- DatabaseError

DatabaseError DatabaseError::fromSqlite(int code, const QString& sqliteMessage) {
    // The low byte of an extended code is its primary code: SQLITE_BUSY_SNAPSHOT is 517, and 517 &
    // 0xff is 5, SQLITE_BUSY. The full code is still handed to the error.
    switch (code & 0xff) {
    case SQLITE_FULL:
        return DatabaseError(QStringLiteral("disque plein (%1)").arg(sqliteMessage), code);
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return DatabaseError(QStringLiteral("fichier occupé par un autre programme (%1)").arg(sqliteMessage), code);
    default:
        return DatabaseError(sqliteMessage, code);
    }
}

bool DatabaseError::diskFull() const {
    return (m_code & 0xff) == SQLITE_FULL;
}

bool DatabaseError::busy() const {
    return (m_code & 0xff) == SQLITE_BUSY || (m_code & 0xff) == SQLITE_LOCKED;
}

// True when the tables or the file content are at fault, so that trying again would not help.
// open() puts the file aside on this answer; a code added here makes it give up an existing file
// for that error. Full disk and busy file are left out, as they say nothing about the content.
bool DatabaseError::shapeFault() const {
    switch (m_code & 0xff) {
    case SQLITE_ERROR:
    case SQLITE_CONSTRAINT:
    case SQLITE_MISMATCH:
    case SQLITE_SCHEMA:
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB:
        return true;
    default:
        return false;
    }
}

QString DatabaseError::localDescription() const {
    // These two messages already read as phrases, as in "base de données locale : disque plein
    // (...)"; other messages are SQLite's own words and go in brackets.
    if (diskFull() || busy()) return QStringLiteral("base de données locale : ") + m_message;
    return QStringLiteral("base de données locale (%1)").arg(m_message);
}

// ---------------------------------------------------------------- Database

void Database::rollbackKeepingError() {
    // Some errors, a full disk for one, can make SQLite roll back by itself. Autocommit is then on
    // again and a second ROLLBACK would only fail.
    if (!sqlite3_get_autocommit(m_db)) sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
}

QList<Row> Database::select(const QString& sql, const QVariantList& params) {
    Statement s;
    const QByteArray utf8 = sql.toUtf8();
    // Just the first statement of the text is compiled and anything after it is ignored: pass one
    // statement per call.
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s.stmt, nullptr) != SQLITE_OK) throwSqlite(m_db);
    bindAll(m_db, s.stmt, params);
    QList<Row> rows;
    const int n = sqlite3_column_count(s.stmt);
    for (;;) {
        const int rc = sqlite3_step(s.stmt);
        if (rc == SQLITE_DONE) break;
        if (rc != SQLITE_ROW) throwSqlite(m_db);
        Row row;
        for (int i = 0; i < n; ++i)
            row.insert(QString::fromUtf8(sqlite3_column_name(s.stmt, i)), columnValue(s.stmt, i));
        rows.append(row);
    }
    return rows;
}

// The returned count has a meaning after INSERT, UPDATE or DELETE; other statements leave the
// count of an earlier one. Rows removed by a foreign-key cascade are not included.
int Database::exec(const QString& sql, const QVariantList& params) {
    Statement s;
    const QByteArray utf8 = sql.toUtf8();
    if (sqlite3_prepare_v2(m_db, utf8.constData(), int(utf8.size()), &s.stmt, nullptr) != SQLITE_OK) throwSqlite(m_db);
    bindAll(m_db, s.stmt, params);
    int rc;
    while ((rc = sqlite3_step(s.stmt)) == SQLITE_ROW) {
    }
    if (rc != SQLITE_DONE) throwSqlite(m_db);
    return sqlite3_changes(m_db);
}

qint64 Database::lastInsertRowId() const {
    return sqlite3_last_insert_rowid(m_db);
}

QString Database::quoteIdentifier(const QString& name) {
    QString q = name;
    // A quote inside the name is doubled: a"b becomes "a""b". Names cannot be bound as parameters,
    // so they are put into the SQL text through this method.
    q.replace(u'"', QStringLiteral("\"\""));
    return u'"' + q + u'"';
}

bool Database::hasTable(const QString& table) {
    return !select(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' AND name=?"), {table}).isEmpty();
}

void Database::requireTable(const QString& table) {
    // Carries SQLITE_ERROR, as SQLite's own refusal would, so shapeFault() is true for it.
    if (!hasTable(table)) throw DatabaseError(QStringLiteral("no such table: %1").arg(table), SQLITE_ERROR);
}

QStringList Database::columns(const QString& table) {
    requireTable(table);
    QStringList names;
    for (const Row& r : select(QStringLiteral("SELECT name FROM pragma_table_info(?)"), {table}))
        names << r.value(QStringLiteral("name")).toString();
    return names;
}

// Drops the keys the table lacks, where insertOrReplace throws on them. Names are compared with
// their case.
Row Database::knownColumnsOnly(const QString& table, const Row& row) {
    const QStringList cols = columns(table);
    Row kept;
    for (auto it = row.cbegin(); it != row.cend(); ++it)
        if (cols.contains(it.key())) kept.insert(it.key(), it.value());
    return kept;
}

Row Database::withRequiredTextFilled(const QString& table, const Row& row) {
    requireTable(table);
    Row filled = row;
    const QList<Row> info =
        select(QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?)"), {table});
    for (const Row& c : info) {
        // Text columns that are NOT NULL, have no default and are not part of the key. For
        // signataires these are nom and fonction: a row with just a nom gains fonction "", while
        // sexe, which may be NULL, stays out.
        const bool requiredText =
            c.value(QStringLiteral("notnull")).toInt() == 1 &&
            c.value(QStringLiteral("type")).toString().compare(u"TEXT", Qt::CaseInsensitive) == 0 &&
            c.value(QStringLiteral("dflt_value")).isNull() && c.value(QStringLiteral("pk")).toInt() == 0;
        const QString name = c.value(QStringLiteral("name")).toString();
        // A missing key and a null value are treated alike; a text that is present, even "", is
        // kept.
        if (requiredText && filled.value(name).isNull()) filled.insert(name, QStringLiteral(""));
    }
    return filled;
}

// A row that meets an existing key or unique value replaces the whole stored row: columns not
// given go back to their defaults instead of keeping their old values.
qint64 Database::insertOrReplace(const QString& table, const Row& row) {
    const QStringList cols = columns(table);
    QStringList names, marks;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (!cols.contains(it.key()))
            throw DatabaseError(QStringLiteral("table %1 has no column named %2").arg(table, it.key()));
        names << quoteIdentifier(it.key());
        marks << QStringLiteral("?");
        values << it.value();
    }
    // An empty row needs its own form, since "() VALUES ()" is not valid SQL. Two keys nom and
    // role give ("nom","role") VALUES (?,?), with the values bound in the same order.
    const QString sql = names.isEmpty()
                            ? QStringLiteral("INSERT OR REPLACE INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table))
                            : QStringLiteral("INSERT OR REPLACE INTO %1 (%2) VALUES (%3)")
                                  .arg(quoteIdentifier(table), names.join(u','), marks.join(u','));
    exec(sql, values);
    return lastInsertRowId();
}

// ---------------------------------------------------------------- DatabaseHelper

DatabaseHelper& DatabaseHelper::instance() {
    static DatabaseHelper helper;
    return helper;
}

DatabaseHelper::~DatabaseHelper() {
    closeForTests();
}

QString DatabaseHelper::path() const {
    return Paths::databaseFile(fileName());
}

void DatabaseHelper::initDB(sqlite3* raw) {
    Database db(raw);
    // Must stay outside the transaction, where SQLite ignores this setting. It holds for the
    // connection alone, hence its place in each opening.
    db.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
    db.transaction([&] {
        // A new file reads 0, and so does one that lost its number; holdsTables tells them apart.
        // The stored number is kept beside v, so that a file whose tables already show the current
        // version still gets its number written below.
        const int stored =
            db.select(QStringLiteral("PRAGMA user_version")).value(0).value(QStringLiteral("user_version")).toInt();
        int v = stored;
        if (v == 0 && holdsTables(db)) {
            v = versionFromTables(db);
            qDebug().noquote() << QStringLiteral("Base locale sans numéro de version : ses tables sont celles de la "
                                                 "version %1.")
                                      .arg(v);
        }
        if (v == 0) {
            for (const char* sql : kCreateBase)
                db.exec(QString::fromUtf8(sql));
            db.exec(QString::fromUtf8(kCreateSession));
            createActesTables(db);
        } else if (v < schemaVersion) {
            // The tables are created here with the piece columns already in them, so for a file at
            // 6 the next group stops at its first ALTER TABLE and writes its log line. That is the
            // expected course.
            if (v < 7) createActesTables(db);
            if (v < 8) {
                qDebug().noquote() << QStringLiteral("Mise à jour de la table actes_divers vers version 8...");
                guardedGroup(db,
                             {"ALTER TABLE actes_divers ADD COLUMN type_piece TEXT",
                              "ALTER TABLE actes_divers ADD COLUMN piece_num TEXT",
                              "ALTER TABLE actes_divers ADD COLUMN piece_date TEXT"},
                             "Colonnes V8 déjà présentes.");
            }
            if (v < 9)
                guardedGroup(db, {"ALTER TABLE mairie_config ADD COLUMN logo_data TEXT"},
                             "Colonne logo_data déjà présente.");
            if (v < 10) db.exec(QString::fromUtf8(kCreateSession));
            if (v < 11)
                guardedGroup(db,
                             {"ALTER TABLE mairie_config ADD COLUMN contact_orange TEXT DEFAULT ''",
                              "ALTER TABLE mairie_config ADD COLUMN contact_moov TEXT DEFAULT ''",
                              "ALTER TABLE mairie_config ADD COLUMN contact_telecel TEXT DEFAULT ''"},
                             "Colonnes contacts déjà présentes.");
        }
        // Earlier workstations stamped a file 11 without the tables its steps skipped. A newer version's file
        // keeps its columns as they are.
        completeSchema(db, v <= schemaVersion);
        if (stored != schemaVersion) db.exec(QStringLiteral("PRAGMA user_version = %1").arg(schemaVersion));
        // Older workstations kept the login digest here; nothing reads the column, and the digest alone signs in.
        if (db.hasTable(QStringLiteral("utilisateurs")))
            db.exec(QStringLiteral("UPDATE utilisateurs SET password = '' WHERE password <> ''"));
    });
}

// The time goes down to the second. A rename onto an existing name fails, so a second file put
// aside within the same second is refused rather than overwriting the first.
QString DatabaseHelper::setAsideName(const QDateTime& when) {
    return fileName() + QStringLiteral(".endommage-") + when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

QString DatabaseHelper::takeSetAsideNotice() {
    // Reading the notice clears it, so it is shown once; the text is empty when no file was put
    // aside.
    return std::exchange(m_setAsideNotice, QString());
}

sqlite3* DatabaseHelper::openWritable(bool* created) {
    const QString file = path();
    const QString folder = QFileInfo(file).absolutePath();
    const QFileInfo folderInfo(folder);
    // SQLite writes its journal beside the file: the folder must take writes too.
    if (!folderInfo.isDir() || !folderInfo.isWritable()) throw DatabaseError(unwritableMessage(folder, false));
    // Tested beforehand because SQLite opens a write-protected file read-only without complaint,
    // and the trouble would show at the first write, with a less helpful message.
    if (QFileInfo::exists(file) && !QFileInfo(file).isWritable()) throw DatabaseError(unwritableMessage(folder, true));

    *created = !QFileInfo::exists(file);
    // Whether the file existed has to be known before this call, which creates a missing one.
    sqlite3* raw = openFile(file);
    if (!isDamaged(raw)) return raw;
    // Closed before the rename: Windows does not rename a file that is open.
    sqlite3_close(raw);
    setAside();
    *created = true;
    return openFile(file);
}

void DatabaseHelper::setAside() {
    const QString file = path();
    const QString folder = QFileInfo(file).absolutePath();
    // Renamed, never deleted: someone may want to look at it. Its journal goes with it, or the new file would
    // be "recovered" from it.
    const QString aside = setAsideName(QDateTime::currentDateTime());
    const QString asidePath = QDir(folder).filePath(aside);
    // The database goes first: if it cannot be renamed, nothing has been changed yet and its side
    // files are still in place.
    if (!QFile::rename(file, asidePath)) throw DatabaseError(unwritableMessage(folder, false));
    for (const char* suffix : kCompanions) {
        const QString companion = file + QLatin1StringView(suffix);
        if (QFile::exists(companion)) QFile::rename(companion, asidePath + QLatin1StringView(suffix));
    }
    qWarning().noquote() << QStringLiteral("⚠️ Base locale endommagée, mise de côté : ") + asidePath;
    m_setAsideNotice =
        QStringLiteral("⚠️ La base locale était endommagée : elle a été mise de côté (%1, dans « %2 ») "
                       "et une nouvelle base a été créée. Ses données seront rechargées du serveur à "
                       "la connexion.")
            .arg(aside, QDir::toNativeSeparators(folder));
}

Database* DatabaseHelper::open() {
    if (m_database) return m_database;
    sqlite3_initialize();
    bool created = false;
    sqlite3* raw = openWritable(&created);
    // A file this open created holds nothing yet: one it could not fill (a full disk) is not left behind.
    const auto initOrDrop = [&](sqlite3* handle) {
        try {
            initDB(handle);
        } catch (...) {
            // The handle is closed on failure whether or not the file is removed, so the caller
            // must not use or close it again.
            sqlite3_close(handle);
            if (created) {
                QFile::remove(path());
                for (const char* suffix : kCompanions)
                    QFile::remove(path() + QLatin1StringView(suffix));
            }
            throw;
        }
    };
    try {
        initOrDrop(raw);
    } catch (const DatabaseError& e) {
        // Tables this version cannot upgrade: the file goes aside like a damaged one, its data come back
        // from the server at the next login.
        if (created || !e.shapeFault()) throw;
        qWarning().noquote() << QStringLiteral("⚠️ Base locale impossible à mettre à jour (%1)").arg(e.message());
        setAside();
        // Set before the second attempt: initOrDrop sees this variable by reference and will
        // remove the new file if it cannot be filled either.
        created = true;
        raw = openFile(path());
        initOrDrop(raw);
    }
    // The members are set after everything has succeeded, so a failed opening leaves them null and
    // the next call starts again from the beginning.
    m_db = raw;
    m_database = new Database(raw);
    return m_database;
}

// The wrapper goes before the connection it uses. Null pointers allow a repeated call, as from the
// destructor, and let open() start afresh.
void DatabaseHelper::closeForTests() {
    delete m_database;
    m_database = nullptr;
    if (m_db) sqlite3_close(m_db);
    m_db = nullptr;
}

// The tasks below await nothing: each does its work on the calling thread in one go, so other
// coroutines of that thread do not run between its statements.
QCoro::Task<Database*> DatabaseHelper::database() {
    co_return open();
}

QCoro::Task<qint64> DatabaseHelper::insert(QString table, Row row) {
    co_return open()->insertOrReplace(table, row);
}

// For rows that may carry keys the table does not have; insert() refuses such a row.
QCoro::Task<qint64> DatabaseHelper::insertKnownColumns(QString table, Row row) {
    Database* db = open();
    co_return db->insertOrReplace(table, db->knownColumnsOnly(table, row));
}

QCoro::Task<QList<Row>> DatabaseHelper::readAll(QString table) {
    Database* db = open();
    const QStringList cols = db->columns(table);
    // Rows come back with the highest key first. A table without the chosen column is read without
    // an order: actes_enfants has id_enfant and no id, for instance.
    const QString key = table == u"mairie_config"  ? QStringLiteral("mairie_id")
                        : table == u"actes_divers" ? QStringLiteral("id_acte")
                                                   : QStringLiteral("id");
    if (!cols.contains(key))
        co_return db->select(QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdentifier(table)));
    co_return db->select(
        QStringLiteral("SELECT * FROM %1 ORDER BY %2 DESC").arg(Database::quoteIdentifier(table), key));
}

QCoro::Task<QList<Row>> DatabaseHelper::query(QString table) {
    Database* db = open();
    db->columns(table); // refuses an unknown table
    co_return db->select(QStringLiteral("SELECT * FROM %1").arg(Database::quoteIdentifier(table)));
}

// Works on signataires alone and changes just the columns given. A row without an id, or with
// nothing but an id, changes nothing and returns 0, as does an id that no row has.
QCoro::Task<int> DatabaseHelper::update(Row row) {
    Database* db = open();
    if (!row.contains(QStringLiteral("id"))) co_return 0;
    const QStringList cols = db->columns(QStringLiteral("signataires"));
    QStringList sets;
    QVariantList values;
    for (auto it = row.cbegin(); it != row.cend(); ++it) {
        if (it.key() == u"id") continue;
        if (!cols.contains(it.key()))
            throw DatabaseError(QStringLiteral("table signataires has no column named %1").arg(it.key()));
        sets << Database::quoteIdentifier(it.key()) + QStringLiteral(" = ?");
        values << it.value();
    }
    if (sets.isEmpty()) co_return 0;
    // Added last because its placeholder is the last one: id 4 with nom "A" gives SET "nom" = ?
    // WHERE id = ?, bound to "A" and then 4.
    values << row.value(QStringLiteral("id"));
    co_return db->exec(QStringLiteral("UPDATE signataires SET %1 WHERE id = ?").arg(sets.join(QStringLiteral(", "))),
                       values);
}

QCoro::Task<int> DatabaseHelper::remove(qint64 id) {
    co_return open()->exec(QStringLiteral("DELETE FROM signataires WHERE id = ?"), {id});
}

QCoro::Task<int> DatabaseHelper::deleteAll(QString table) {
    Database* db = open();
    // Called for its refusal of an unknown table; the list is not used.
    db->columns(table);
    // With foreign keys on, emptying actes_divers also removes the children and spouses that refer
    // to its rows.
    co_return db->exec(QStringLiteral("DELETE FROM %1").arg(Database::quoteIdentifier(table)));
}
