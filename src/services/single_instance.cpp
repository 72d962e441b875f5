#include "services/single_instance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QThread>

namespace {
// The profile's own name: its folder's path, hashed (a socket's name is short).
QString serverName(const QString& lockPath) {
    return QStringLiteral("veltaro-") +
           QString::fromLatin1(QCryptographicHash::hash(lockPath.toUtf8(), QCryptographicHash::Sha1).toHex().left(20));
}
QString lockPath(const QString& profileDir) {
    QDir().mkpath(profileDir);
    return QDir(QFileInfo(profileDir).absoluteFilePath()).filePath(QStringLiteral("veltaro.lock"));
}
} // namespace

SingleInstance::SingleInstance(const QString& profileDir, QObject* parent)
    : QObject(parent), m_name(serverName(lockPath(profileDir))), m_lock(lockPath(profileDir)) {
    // Held for the life of the process: never stale while it runs.
    m_lock.setStaleLockTime(0);
}

SingleInstance::~SingleInstance() {
    if (m_server) m_server->close();
}

bool SingleInstance::acquire() {
    if (m_lock.isLocked()) return true;
    if (!m_lock.tryLock(0)) {
        // A folder where no lock can be written does not stop the agent: the database says what is wrong.
        return m_lock.error() != QLockFile::LockFailedError;
    }
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    // A socket left by a process that died: the lock says it is ours now.
    QLocalServer::removeServer(m_name);
    if (!m_server->listen(m_name)) return true;
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            s->write("ok\n");
            s->flush();
            s->disconnectFromServer();
            Q_EMIT anotherStart();
        }
    });
    return true;
}

bool SingleInstance::callFirst() {
    // The first may have taken its lock an instant before it listens, and answers once its window is built.
    for (int attempt = 0; attempt < 30; ++attempt) {
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(1000)) return socket.waitForReadyRead(10000) && socket.readLine().trimmed() == "ok";
        QThread::msleep(100);
    }
    return false;
}

QString SingleInstance::alreadyOpenMessage(bool broughtForward) {
    return broughtForward
               ? QStringLiteral("VELTARO est déjà ouvert pour ce compte : sa fenêtre a été ramenée au "
                                "premier plan.")
               : QStringLiteral("VELTARO est déjà ouvert pour ce compte : utilisez la fenêtre déjà ouverte.");
}
