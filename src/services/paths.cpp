#include "services/paths.h"

#include <QDir>
#include <QStandardPaths>

namespace {
QString profileDir() {
    return qEnvironmentVariable("VELTARO_PROFILE_DIR");
}
} // namespace

namespace Paths {

QString documentsDir() {
    const QString profile = profileDir();
    QString dir = profile.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation)
                                    : profile + QStringLiteral("/Documents");
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/Documents");
    QDir().mkpath(dir);
    return dir;
}

QString preferencesFile() {
    const QString profile = profileDir();
    if (!profile.isEmpty()) return profile + QStringLiteral("/veltaro.ini");
    QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (dir.isEmpty()) dir = QDir::homePath() + QStringLiteral("/.config");
    return dir + QStringLiteral("/VELTARO/veltaro.ini");
}

} // namespace Paths
