#pragma once
// The workstation's configuration, mirrored from the preference store.

#include <QString>

#include <QCoro/QCoroTask>

class AppConfig {
public:
    static QString serverIp();
    static int mairieId();
    static QString nomMairie();

    // Whether the agent typed "https://" before the address: it then wins over the letter rule.
    static bool httpsTyped();

    // "" while no server address is set; otherwise scheme://address/veltaro/api.
    static QString baseUrl();
    static QString downloadUrlWindows();
    // What the update link opens on this Debian workstation: the package of its architecture in the same folder
    // of the server, scheme://address/veltaro/downloads/veltaro_<architecture>.deb ("" without an address).
    static QString downloadUrlDebian();
    // "https" when the address holds an ASCII letter, "http" otherwise.
    static QString schemeFor(const QString& address);
    // Trims and removes every "http://" and "https://".
    static QString normaliseAddress(const QString& typed);
    // The typed address asks for TLS: it starts with "https://", blanks aside.
    static bool asksForHttps(const QString& typed);
    // The address as the server-address dialog shows it: with "https://" in front whenever https is in force,
    // so that saving it unchanged keeps https.
    static QString addressShown();

    static QCoro::Task<void> loadConfig();
    static QCoro::Task<void> saveConfig(int mairieId, QString nomMairie);
    // Returns whether the address was stored (with whether "https://" was typed, under server_https).
    static QCoro::Task<bool> saveIP(QString address);

    // Path of the preference store file (a trial profile may move it).
    static QString preferencesPath();
    // Tests reset the values in memory.
    static void resetForTests();
};
