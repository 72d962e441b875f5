#pragma once
// An HTTP client of the trial server's scripts, as the workstation would call them.

#include "trial_server_process.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <httplib.h>

#include <memory>
#include <string>

namespace trialclient {

inline std::string urlEncode(const QList<QPair<QString, QString>>& fields) {
    QByteArray out;
    for (const auto& [k, v] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return out.toStdString();
}

struct Answer {
    int status = 0;
    std::string contentType;
    QByteArray body;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

class Client {
public:
    explicit Client(quint16 port) : m_client("127.0.0.1", port) { m_client.set_read_timeout(30, 0); }

    Answer post(const char* script, const QList<QPair<QString, QString>>& fields) {
        return wrap(m_client.Post(path(script).c_str(), urlEncode(fields), "application/x-www-form-urlencoded"));
    }
    Answer postRaw(const char* script, const std::string& body, const char* contentType) {
        return wrap(m_client.Post(path(script).c_str(), body, contentType));
    }
    Answer postMultipart(const char* script, const httplib::MultipartFormDataItems& items) {
        return wrap(m_client.Post(path(script).c_str(), items));
    }
    // The fields as the text parts of a multipart body, in order.
    Answer postMultipart(const char* script, const QList<QPair<QString, QString>>& fields) {
        httplib::MultipartFormDataItems items;
        for (const auto& [k, v] : fields)
            items.push_back({k.toStdString(), v.toStdString(), "", ""});
        return postMultipart(script, items);
    }
    Answer get(const std::string& target) { return wrap(m_client.Get(target.c_str())); }
    Answer getScript(const char* scriptAndQuery) { return get(path(scriptAndQuery)); }

private:
    static std::string path(const char* script) { return std::string("/veltaro/api/") + script; }
    static Answer wrap(const httplib::Result& r) {
        Answer a;
        if (!r) return a;
        a.status = r->status;
        a.contentType = r->get_header_value("Content-Type");
        a.body = QByteArray(r->body.data(), static_cast<qsizetype>(r->body.size()));
        return a;
    }
    httplib::Client m_client;
};

// A trial server on a store in a folder and a client of its scripts; start() again restarts it on that store.
struct Session {
    std::unique_ptr<TrialServerProcess> server;
    std::unique_ptr<Client> client;

    // False, with what the server wrote on stderr in `why`, when it did not start.
    bool start(const QString& dir, int seedActs, int timeoutMs, QString* why) {
        stop();
        server = std::make_unique<TrialServerProcess>(dir, seedActs, timeoutMs);
        if (!server->isRunning()) {
            *why = server->errorOutput();
            return false;
        }
        client = std::make_unique<Client>(server->port());
        return true;
    }
    void stop() {
        client.reset();
        server.reset();
    }
};

} // namespace trialclient
