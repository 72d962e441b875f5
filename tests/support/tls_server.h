#pragma once
// A TLS server on 127.0.0.1 and a free port, with a self-signed certificate made for the test (openssl),
// answering every POST and GET with one JSON body. It records the scripts that reached it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class TlsServer {
public:
    explicit TlsServer(QByteArray answer);
    ~TlsServer();
    TlsServer(const TlsServer&) = delete;
    TlsServer& operator=(const TlsServer&) = delete;

    bool isRunning() const; // false when the certificate could not be made or the server did not start
    quint16 port() const;
    QString certificatePath() const; // PEM
    QStringList scripts() const;     // last path segments, in arrival order

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};
