/*
 * Makes a throwaway certificate with the openssl command, then serves one fixed body over TLS from
 * a background thread. A failed step returns early from the constructor, before the thread exists,
 * which is how isRunning() tells failure from success. Handlers record script names under a mutex
 * that scripts() also takes.
 */
#include "tls_server.h"

#include <QProcess>

#include <httplib.h>

#include <mutex>
#include <thread>

struct TlsServer::Impl {
    QTemporaryDir dir;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread thread;
    int port = 0;
    mutable std::mutex mutex;
    QStringList scripts;
};

TlsServer::TlsServer(QByteArray answer) : d(std::make_unique<Impl>()) {
    const QString cert = d->dir.filePath(QStringLiteral("cert.pem"));
    const QString key = d->dir.filePath(QStringLiteral("key.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                   QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-keyout"), key,
                   QStringLiteral("-out"), cert, QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"),
                   QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                   QStringLiteral("subjectAltName=IP:127.0.0.1")});
    // waitForFinished() is also false when openssl cannot be started or takes over 60 s.
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) return;

    d->server = std::make_unique<httplib::SSLServer>(cert.toUtf8().constData(), key.toUtf8().constData());
    if (!d->server->is_valid()) return;
    const auto handler = [this, answer](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(d->mutex);
            // Keeps what follows the last slash: /a/b.php is recorded as b.php.
            d->scripts << QString::fromStdString(req.path).section(u'/', -1);
        }
        res.set_content(answer.toStdString(), "application/json");
    };
    // One request to a connection: none is left open for stop() to wait out (httplib keeps one 5 s).
    d->server->set_keep_alive_max_count(1);
    d->server->Get(".*", handler);
    d->server->Post(".*", handler);
    // Binding before the thread starts means port() is already final when the constructor returns.
    d->port = d->server->bind_to_any_port("127.0.0.1");
    if (d->port <= 0) return;
    d->thread = std::thread([this] { d->server->listen_after_bind(); });
}

TlsServer::~TlsServer() {
    // stop() makes listen_after_bind() return, so join() can finish; a std::thread destroyed while
    // joinable would terminate the program.
    if (d->server) d->server->stop();
    if (d->thread.joinable()) d->thread.join();
}

bool TlsServer::isRunning() const {
    return d->thread.joinable();
}

quint16 TlsServer::port() const {
    return quint16(d->port);
}

QString TlsServer::certificatePath() const {
    return d->dir.filePath(QStringLiteral("cert.pem"));
}

QStringList TlsServer::scripts() const {
    std::lock_guard lock(d->mutex);
    return d->scripts;
}
