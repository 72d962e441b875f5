#pragma once

#include <QProcess>
#include <QString>

// The trial server binary run on a free port of 127.0.0.1 with its store in a given folder; killed on destruction.
class TrialServerProcess {
public:
    // How long a start may take before it counts as failed: seeding under the sanitizers on a loaded machine
    // takes seconds per thousand acts.
    static constexpr int kReadyTimeoutMs = 180000;

    // Starts the server and waits for its "PORT n" line (the server writes it once seeded and listening), or
    // for the server to end; port() is 0 when that failed.
    explicit TrialServerProcess(const QString& dataDir, int seedActs = 0, int timeoutMs = kReadyTimeoutMs);
    ~TrialServerProcess();
    TrialServerProcess(const TrialServerProcess&) = delete;
    TrialServerProcess& operator=(const TrialServerProcess&) = delete;

    bool isRunning() const { return m_port != 0 && m_process.state() == QProcess::Running; }
    quint16 port() const { return m_port; }
    QString address() const; // "127.0.0.1:<port>", as stored for the server address
    QString dbPath() const { return m_dbPath; }
    // What the server wrote on stderr so far (to explain a failed start).
    QString errorOutput();

private:
    QProcess m_process;
    QString m_dbPath;
    quint16 m_port = 0;
};
