/*
 * Swaps the process environment for a private one and puts it back. The constructor saves the
 * variables, clears them, then sets HOME and redirects QSettings; the destructor restores them and
 * redirects QSettings again. Environment and settings paths are process-wide, so instances that
 * overlap must end in reverse order.
 */
#include "test_env.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSettings>

namespace {

const char* const kVariables[] = {"HOME",           "XDG_CONFIG_HOME",   "XDG_DATA_HOME",    "XDG_CACHE_HOME",
                                  "XDG_STATE_HOME", "XDG_DOCUMENTS_DIR", "XDG_DOWNLOAD_DIR", "XDG_DESKTOP_DIR"};

// QSettings reads its folders once per process: point them at the current HOME each time.
void pointSettingsAt(const QString& home) {
    const QString config = home + QStringLiteral("/.config");
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
}

} // namespace

TestEnv::TestEnv() {
    if (!m_dir.isValid()) qFatal("TestEnv: no temporary folder");
    // Saved before the loop below clears them, HOME included, since the destructor has no other
    // source for the old values.
    for (const char* name : kVariables)
        m_saved.append({name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : QByteArray()});
    for (const char* name : kVariables)
        qunsetenv(name);
    qputenv("HOME", QFile::encodeName(m_dir.path()));
    QDir().mkpath(documents());
    pointSettingsAt(home());
}

TestEnv::~TestEnv() {
    for (const auto& [name, value] : m_saved) {
        if (value.isNull())
            qunsetenv(name.constData());
        else
            qputenv(name.constData(), value);
    }
    // Must follow the loop: homePath() reads HOME, which until then names the temporary folder.
    pointSettingsAt(QDir::homePath());
}

QString TestEnv::home() const {
    return m_dir.path();
}

QString TestEnv::documents() const {
    return m_dir.path() + QStringLiteral("/Documents");
}

QString TestEnv::data() const {
    return m_dir.path() + QStringLiteral("/.local/share/VELTARO");
}

void initTestProcess() {
    QLocale::setDefault(QLocale(QLocale::French, QLocale::France));
}
