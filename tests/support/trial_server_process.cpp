/*
 * Launches the trial server as a child process and learns its port by reading back the first
 * stdout line. The constructor blocks until that line, the deadline or the child's end, and leaves
 * the port at 0 on failure, which isRunning() and port() then report.
 */
#include "trial_server_process.h"

#include <QDeadlineTimer>
#include <QDir>

TrialServerProcess::TrialServerProcess(const QString& dataDir, int seedActs, int timeoutMs)
    : m_dbPath(QDir(dataDir).filePath(QStringLiteral("trial_server.db"))) {
    m_process.setProgram(QStringLiteral(VELTARO_TRIAL_SERVER_BIN));
    m_process.setArguments({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), m_dbPath,
                            QStringLiteral("--seed-acts"), QString::number(seedActs)});
    m_process.setWorkingDirectory(dataDir);
    m_process.start();
    if (!m_process.waitForStarted(timeoutMs)) return;

    // The first line on stdout is "PORT n".
    const QDeadlineTimer deadline(timeoutMs);
    QByteArray out;
    while (!deadline.hasExpired() && m_process.state() == QProcess::Running) {
        if (m_process.canReadLine() || m_process.waitForReadyRead(static_cast<int>(deadline.remainingTime()))) {
            out += m_process.readLine();
            // readLine() may return part of a line; the pieces gather in out until the newline
            // arrives.
            if (!out.endsWith('\n')) continue;
            const QByteArray line = out.trimmed();
            if (line.startsWith("PORT ")) {
                bool ok = false;
                const uint port = line.mid(5).toUInt(&ok);
                if (ok && port > 0 && port < 65536) m_port = static_cast<quint16>(port);
            }
            // Whatever the first complete line says, reading ends here; "PORT 70000" leaves m_port
            // at 0.
            break;
        }
    }
}

TrialServerProcess::~TrialServerProcess() {
    // Waiting after the kill reaps the child, so a caller may then delete the data folder.
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString TrialServerProcess::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(m_port);
}

QString TrialServerProcess::errorOutput() {
    return QString::fromUtf8(m_process.readAllStandardError());
}
