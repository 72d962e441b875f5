/*
 * Prepares a benchmark process: its environment, its application settings, then a trial server run
 * as a child process. The server's address is saved through AppConfig once it has announced its
 * port, so screens must be opened after that. The caller owns the QProcess and stops it.
 */
#include "bench_world.h"

#include "app/my_app.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <QCoro/QCoroTask>

#include <cstdio>

namespace Bench {

void usePrivateHome(const QTemporaryDir& home) {
    qputenv("HOME", home.path().toUtf8());
    // Qt prefers these variables to HOME when it looks for data and configuration folders.
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

void setUpApplication(const QString& name) {
    QCoreApplication::setApplicationName(name);
    MyApp::installLocaleAndTheme();
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
}

bool startTrialServer(QProcess& server, const QString& dir, int acts) {
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // Port 0 lets the system pick a free one, which the server reports on its first line.
    server.start(QStringLiteral(VELTARO_TRIAL_SERVER_BIN),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dir + "/trial.db",
                  QStringLiteral("--seed-acts"), QString::number(acts)});
    QElapsedTimer seeding;
    seeding.start();
    QByteArray out;
    // The ten minutes apply to each wait, not to the whole start; an exit also ends the loop.
    while (!out.contains('\n') && server.waitForReadyRead(600000))
        out += server.readAllStandardOutput();
    if (!out.startsWith("PORT ")) return false;
    std::printf("trial server ready in %.1f s\n", double(seeding.elapsed()) / 1000.0);
    const QString address = QStringLiteral("127.0.0.1:") + QString::fromLatin1(out.mid(5).trimmed());
    if (!QCoro::waitFor(AppConfig::saveIP(address))) return false;
    QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));
    Params::userRole = QStringLiteral("Administrateur");
    return true;
}

} // namespace Bench
