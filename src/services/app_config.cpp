/*
 * Keeps the server's address and the town hall's identity in memory, backed by an INI preferences
 * file, and builds the server's URLs from them. loadConfig fills the file-level variables; until
 * it or a save has run, they hold their empty defaults. The getters and URL builders read memory
 * alone, so a change to the file shows only after another load. Both saves write the file first
 * and touch memory only once the write has succeeded.
 */
#include "services/app_config.h"

#include "services/paths.h"

#include <QDebug>
#include <QSettings>

namespace {
// Held without its scheme: currentScheme works that out again for each URL, from g_httpsTyped and
// the address itself.
QString g_serverIp;
bool g_httpsTyped = false;
int g_mairieId = 0;
QString g_nomMairie;

bool hasAsciiLetter(const QString& s) {
    for (QChar c : s) {
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z')) return true;
    }
    return false;
}

// Gives an empty string when the status is NoError, so callers test the text itself. After
// setValue it means something only once sync has tried the write.
QString settingsError(const QSettings& s) {
    switch (s.status()) {
    case QSettings::AccessError:
        return QStringLiteral("accès refusé au fichier de préférences");
    case QSettings::FormatError:
        return QStringLiteral("fichier de préférences illisible");
    default:
        return {};
    }
}
} // namespace

QString AppConfig::serverIp() {
    return g_serverIp;
}
int AppConfig::mairieId() {
    return g_mairieId;
}
QString AppConfig::nomMairie() {
    return g_nomMairie;
}

bool AppConfig::httpsTyped() {
    return g_httpsTyped;
}

// One ASCII letter anywhere is enough for https: "localhost" gives https, while digits, dots and a
// port give http.
QString AppConfig::schemeFor(const QString& address) {
    return hasAsciiLetter(address) ? QStringLiteral("https") : QStringLiteral("http");
}

namespace {
// A numeric address typed with "https://" must not fall back to plain http: the login digest and the first
// administrator's password travel in these requests.
QString currentScheme() {
    return g_httpsTyped ? QStringLiteral("https") : AppConfig::schemeFor(g_serverIp);
}
} // namespace

QString AppConfig::baseUrl() {
    // Without a server the result stays empty: Api::url then yields a URL with no host, and the
    // request ends as NoAddress instead of being sent.
    if (g_serverIp.isEmpty()) return {};
    return currentScheme() + QStringLiteral("://") + g_serverIp + QStringLiteral("/veltaro/api");
}

QString AppConfig::downloadUrlWindows() {
    if (g_serverIp.isEmpty()) return {};
    return currentScheme() + QStringLiteral("://") + g_serverIp +
           QStringLiteral("/veltaro/downloads/veltaro_setup.exe");
}

QString AppConfig::downloadUrlDebian() {
    if (g_serverIp.isEmpty()) return {};
    // VELTARO_DEB_ARCH must be defined as a string literal, as QStringLiteral accepts nothing
    // else.
    return currentScheme() + QStringLiteral("://") + g_serverIp + QStringLiteral("/veltaro/downloads/veltaro_") +
           QStringLiteral(VELTARO_DEB_ARCH) + QStringLiteral(".deb");
}

QString AppConfig::normaliseAddress(const QString& typed) {
    QString s = typed.trimmed();
    s.remove(QStringLiteral("http://"));
    s.remove(QStringLiteral("https://"));
    return s;
}

bool AppConfig::asksForHttps(const QString& typed) {
    return typed.trimmed().startsWith(QStringLiteral("https://"));
}

QString AppConfig::addressShown() {
    if (g_serverIp.isEmpty()) return {};
    // The prefix is shown so that saving the displayed text again keeps https for a numeric
    // address.
    return currentScheme() == u"https" ? QStringLiteral("https://") + g_serverIp : g_serverIp;
}

QString AppConfig::preferencesPath() {
    return Paths::preferencesFile();
}

QCoro::Task<void> AppConfig::loadConfig() {
    QSettings s(preferencesPath(), QSettings::IniFormat);
    if (const QString err = settingsError(s); !err.isEmpty()) {
        qWarning().noquote() << "Erreur chargement Config : " + err;
    } else {
        // Set before the id is checked: an unreadable mairie_id leaves the server reachable, and
        // the id and name keep their earlier values together.
        g_serverIp = s.value(QStringLiteral("server_ip"), QString()).toString();
        g_httpsTyped = s.value(QStringLiteral("server_https"), false).toBool();
        bool ok = true;
        // A missing key gives 0, which parses; only a value that is present but not an integer is
        // rejected.
        const QVariant id = s.value(QStringLiteral("mairie_id"), 0);
        const int parsed = id.toInt(&ok);
        if (!ok) {
            qWarning().noquote() << "Erreur chargement Config : mairie_id n'est pas un entier";
        } else {
            g_mairieId = parsed;
            g_nomMairie = s.value(QStringLiteral("nom_mairie"), QString()).toString();
        }
    }
    qDebug().noquote() << "VELTARO : Config chargée (Serveur: " +
                              (g_serverIp.isEmpty() ? QStringLiteral("AUCUN") : g_serverIp) + ")";
    qDebug().noquote() << "VELTARO : BaseURL actuel: " + baseUrl();
    // Makes the function a coroutine; with nothing awaited, the load runs straight through.
    co_return;
}

QCoro::Task<void> AppConfig::saveConfig(int mairieId, QString nomMairie) {
    QSettings s(preferencesPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("mairie_id"), mairieId);
    s.setValue(QStringLiteral("nom_mairie"), nomMairie);
    s.sync();
    if (const QString err = settingsError(s); !err.isEmpty()) {
        qWarning().noquote() << "Erreur sauvegarde Config : " + err;
        co_return;
    }
    g_mairieId = mairieId;
    g_nomMairie = nomMairie;
    qDebug().noquote()
        << QStringLiteral("VELTARO : Identité confirmée pour %1 (ID: %2)").arg(g_nomMairie).arg(g_mairieId);
}

QCoro::Task<bool> AppConfig::saveIP(QString address) {
    const QString normalised = normaliseAddress(address);
    // Read from the text as typed, since normalising has removed the prefix this looks for.
    const bool https = asksForHttps(address);
    QSettings s(preferencesPath(), QSettings::IniFormat);
    s.setValue(QStringLiteral("server_ip"), normalised);
    s.setValue(QStringLiteral("server_https"), https);
    s.sync();
    if (const QString err = settingsError(s); !err.isEmpty()) {
        qWarning().noquote() << "Erreur sauvegarde IP : " + err;
        co_return false;
    }
    g_serverIp = normalised;
    g_httpsTyped = https;
    qDebug().noquote() << "VELTARO : Nouvelle destination serveur enregistrée : " + g_serverIp;
    qDebug().noquote() << "VELTARO : Nouveau BaseURL : " + baseUrl();
    co_return true;
}

// Clears memory only; the preferences file keeps its values, and a later loadConfig brings them
// back.
void AppConfig::resetForTests() {
    g_serverIp.clear();
    g_httpsTyped = false;
    g_mairieId = 0;
    g_nomMairie.clear();
}
