/*
 * Works out where the program keeps its database and preferences, and brings a database left in
 * the old documents folder into the data folder. The profile variable, when set, replaces the
 * standard locations in each lookup. databaseFile() has to run before the database is opened,
 * because it may rename the files and its return value is the path to use.
 */
#include "services/paths.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// An unset variable and an empty one look the same to the callers: both select the standard
// folders.
QString profileDir() {
    return qEnvironmentVariable("VELTARO_PROFILE_DIR");
}

// Where older versions kept the database; never created here.
QString oldDocumentsDir() {
    const QString profile = profileDir();
    if (!profile.isEmpty()) return profile + QStringLiteral("/Documents");
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    return dir.isEmpty() ? QDir::homePath() + QStringLiteral("/Documents") : dir;
}

const char* const kCompanions[] = {"-journal", "-wal", "-shm"};

// Moves `from` to `to` with SQLite's files beside it (a journal belongs to its file); all or nothing.
bool moveWithCompanions(const QString& from, const QString& to) {
    // The main file goes last on purpose. If the program stops midway, it is still in the old
    // folder, so the next databaseFile() call skips the companions already moved and finishes the
    // job. QFile::rename() does not overwrite, so a companion already at the destination makes the
    // move fail and the earlier ones are renamed back.
    QStringList moved;
    bool ok = true;
    for (const char* suffix : kCompanions) {
        const QString companion = from + QLatin1StringView(suffix);
        if (!QFile::exists(companion)) continue;
        if (!QFile::rename(companion, to + QLatin1StringView(suffix))) {
            ok = false;
            break;
        }
        moved << QLatin1StringView(suffix);
    }
    if (ok && QFile::rename(from, to)) return true;
    for (const QString& suffix : moved)
        QFile::rename(to + suffix, from + suffix);
    return false;
}
} // namespace

namespace Paths {

QString dataDir() {
    const QString profile = profileDir();
    QString base = profile.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)
                                     : profile + QStringLiteral("/share");
    if (base.isEmpty()) base = QDir::homePath() + QStringLiteral("/.local/share");
    const QString dir = base + QStringLiteral("/VELTARO");
    QDir().mkpath(dir);
    return dir;
}

QString databaseFile(const QString& name) {
    const QDir data(dataDir());
    const QString file = data.filePath(name);
    const QDir old(oldDocumentsDir());
    const QString oldFile = old.filePath(name);
    // A database already in the data folder wins and the old one is left untouched. isFile() also
    // rules out a folder that bears the name.
    if (QFileInfo::exists(file) || !QFileInfo(oldFile).isFile()) return file;
    if (!moveWithCompanions(oldFile, file)) {
        qWarning().noquote() << QStringLiteral("VELTARO : base locale laissée dans ") + oldFile +
                                    QStringLiteral(" (déplacement impossible vers ") + data.path() + u')';
        return oldFile;
    }
    qInfo().noquote() << QStringLiteral("VELTARO : base locale déplacée de ") + oldFile + QStringLiteral(" vers ") +
                             file;
    // The copies set aside go with it: whoever looks for them finds them beside the database.
    for (const QString& aside : old.entryList({name + QStringLiteral(".endommage-*")}, QDir::Files)) {
        // The pattern also matches the companions of a set-aside copy, such as one ending in
        // "-wal". They are skipped because moveWithCompanions() takes them along with their main
        // file.
        if (aside.endsWith(QLatin1String("-journal")) || aside.endsWith(QLatin1String("-wal")) ||
            aside.endsWith(QLatin1String("-shm")))
            continue;
        if (!QFileInfo::exists(data.filePath(aside))) moveWithCompanions(old.filePath(aside), data.filePath(aside));
    }
    return file;
}

// Only composes the path; unlike dataDir(), it creates no folder.
QString preferencesFile() {
    const QString profile = profileDir();
    if (!profile.isEmpty()) return profile + QStringLiteral("/veltaro.ini");
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/VELTARO/veltaro.ini");
}

} // namespace Paths
