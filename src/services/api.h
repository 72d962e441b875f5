#pragma once
// The request layer every screen uses to talk to the town hall's server.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

#include <QCoro/QCoroTask>

class QNetworkAccessManager;
class QNetworkReply;

// Ordered text fields of a request body; never a map, the server reads them in order.
using Fields = QList<QPair<QString, QString>>;

struct FilePart {
    QString name;
    QString fileName;
    QByteArray data;
    QString contentType = QStringLiteral("application/octet-stream");
};

struct HttpResult {
    enum class Failure {
        None,              // an HTTP answer arrived (any status)
        NoAddress,         // no server address set: the URL has no scheme and host
        ConnectionRefused, // nothing listens there
        Timeout,           // the request's time-out fired
        Network,           // any other transport failure (host not found, TLS, reset...)
        Aborted,           // the caller stopped it (a later fetch superseded it)
        Redirected,        // a redirect that was not followed: to another origin, or of a POST
    };
    Failure failure = Failure::Network;
    int status = 0; // HTTP status, 0 when no answer
    QByteArray body;
    QString contentType;
    QString errorString;      // transport error, for logs and notices
    QString certificateError; // the TLS errors that refused the server's certificate ("" when none)
    QString redirectTarget;   // where a redirect that was not followed pointed ("" when none)

    bool answered() const { return failure == Failure::None; }
    bool http200() const { return answered() && status == 200; }
    bool timedOut() const { return failure == Failure::Timeout; }
    bool aborted() const { return failure == Failure::Aborted; }
    bool redirected() const { return failure == Failure::Redirected; }
    // Body decoded by the charset of the content type (UTF-8 when none is given).
    QString text() const;
    // The body as UTF-8: the bytes themselves unless the content type names another charset.
    QByteArray utf8Body() const;
    // The content type names no charset but UTF-8: the bytes are the body's UTF-8 as they stand.
    bool isUtf8() const;
    // The body parsed as JSON; nullopt when it is not JSON.
    std::optional<QJsonValue> json() const;
    // The body as a JSON object; nullopt when it is not a JSON object.
    std::optional<QJsonObject> jsonObject() const;
    // A short French description of what went wrong, for notices.
    QString describe() const;
};

// Takes a 200 answer's body piece by piece, in order, as it arrives (the result's body then stays empty): the
// content type with each piece. Any other answer keeps its body in the result.
using BodyStream = std::function<void(const QString& contentType, QByteArrayView piece)>;

// Stops a request under way: the download ends (from the event loop, never inside the caller) and the
// request gives Failure::Aborted. Copies share one request; a handle aborted before its request starts
// makes that request end at once.
class AbortHandle {
public:
    AbortHandle();
    void abort() const;
    bool isAborted() const;
    // The request layer ties the handle to the reply it started.
    void attach(QNetworkReply* reply) const;

private:
    struct State;
    std::shared_ptr<State> d;
};

// What a request's time-out bounds.
enum class TimeoutKind {
    WholeRequest, // from the send to the answer's last byte
    Silence,      // the wait for the answer, then any as long stretch without a byte: a download that
                  // keeps progressing is never cut
};

class Api {
public:
    // AppConfig::baseUrl() + "/" + script (script may carry its query).
    static QString url(const QString& script);

    static QCoro::Task<HttpResult> get(QString url, int timeoutMs = 0, AbortHandle abort = {},
                                       TimeoutKind kind = TimeoutKind::WholeRequest, BodyStream stream = {});
    static QCoro::Task<HttpResult> postForm(QString url, Fields fields, int timeoutMs = 0, AbortHandle abort = {});
    static QCoro::Task<HttpResult> postMultipart(QString url, Fields fields,
                                                 std::optional<FilePart> file = std::nullopt, int timeoutMs = 0);

    // application/x-www-form-urlencoded body with each key and value percent-encoded ("+" survives).
    static QByteArray encodeForm(const Fields& fields);
    // Query string "k=v&k2=v2", encoded the same way.
    static QString encodeQuery(const Fields& fields);

    // The application's one network manager (created on first use, owned by the application object).
    static QNetworkAccessManager* network();
    // Drops the manager and its keep-alive connections (tests call it before stopping a server).
    static void resetNetwork();
    // Tests shorten every time-out by this factor (1.0 in the program).
    static void setTimeoutScale(double scale);
    static int scaledTimeout(int timeoutMs);
};
