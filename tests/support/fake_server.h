#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

// A part of a multipart body that carries a filename.
struct RecordedFile {
    QString name;
    QString fileName;
    QString contentType;
    QByteArray data;
};

// One request as the fake server received it, decoded the way PHP would see it.
struct RecordedRequest {
    QString method;
    QString path;                          // "/veltaro/api/login.php", percent-decoded
    QString script;                        // last path segment: "login.php"
    QList<QPair<QString, QString>> query;  // ordered, '+' and %XX decoded
    QString contentType;                   // request Content-Type header
    QByteArray body;                       // raw body, multipart included
    QList<QPair<QString, QString>> fields; // form-encoded pairs or multipart text parts, in order
    QList<RecordedFile> files;             // multipart parts with a filename, in order

    QString field(const QString& key) const; // first value, null QString when absent
    QStringList fieldKeys() const;           // keys in order, repeats kept
    QString queryValue(const QString& key) const;
    bool isNull() const { return method.isEmpty(); }
};

struct FakeAnswer {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json";
    int delayMs = 0;       // wait before answering; cut short by stop()
    bool noAnswer = false; // close the connection without writing any HTTP answer
    QByteArray location;   // a Location header (redirects), none when empty
    // The body in two parts: its first `pauseAt` bytes, then the rest once resume() is called, or, when
    // `cutAtPause`, the connection ends there (an answer broken part-way). -1: the body at once.
    int pauseAt = -1;
    bool cutAtPause = false;
};

// Fake central server on 127.0.0.1 and a free port, listening from construction to stop()/destruction.
// Every method on every path is accepted; answers are chosen by script (last path segment) or by full path.
// Unset scripts answer 404 {"status":"error","message":"script inconnu"}.
// stop() also ends idle keep-alive connections, so a client that keeps its manager finds the server gone.
class FakeServer {
public:
    FakeServer();
    ~FakeServer();
    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    quint16 port() const;
    QString address() const;                  // "127.0.0.1:<port>", as stored for the server address
    QString apiBase() const;                  // "http://127.0.0.1:<port>/veltaro/api"
    QString url(const QString& script) const; // apiBase() + "/" + script

    void setAnswer(const QString& script, FakeAnswer a);
    void setJson(const QString& script, const QJsonValue& v, int status = 200);
    void setJsonText(const QString& script, const QByteArray& rawJson, int status = 200);
    void setSequence(const QString& script, QList<FakeAnswer> answers); // in turn, the last one repeats
    // Runs on a server thread: guard anything it shares with the test.
    void setHandler(const QString& script, std::function<FakeAnswer(const RecordedRequest&)> handler);
    void clearAnswer(const QString& script);

    QList<RecordedRequest> requests() const; // arrival order
    QList<RecordedRequest> requests(const QString& script) const;
    RecordedRequest last(const QString& script) const; // empty request (isNull()) when none
    int count(const QString& script) const;
    // Processes Qt events until `script` has been received n times in all (a bound for a loaded machine).
    bool waitForRequest(const QString& script, int n = 1, int timeoutMs = 20000);
    void clearRequests();

    // Held answers: from hold() on, each request to `script` is recorded and kept waiting until the test
    // releases it (oldest first), with the answer it chooses. A request never released gets no answer
    // until stop(). release() without an answer gives the route's usual one (the upstream's when forwarding).
    void hold(const QString& script);
    void unhold(const QString& script); // later requests answer at once; those held stay held
    int heldCount(const QString& script) const;
    // Processes Qt events until n requests to `script` are held (a bound for a loaded machine).
    bool waitForHeld(const QString& script, int n = 1, int timeoutMs = 20000);
    bool release(const QString& script, std::optional<FakeAnswer> answer = std::nullopt);
    // The same for the newest request held: answers that arrive in another order than they were asked.
    bool releaseNewest(const QString& script, std::optional<FakeAnswer> answer = std::nullopt);
    // Scripts without an answer of their own are forwarded to this server (the trial server) instead of
    // answering 404, so that a test can hold one script of a real road.
    void forwardTo(quint16 upstreamPort);

    // Lets the answers paused so far (FakeAnswer::pauseAt) go on; false when none was paused within the time.
    bool resume(int timeoutMs = 20000);
    int pausedCount() const;
    void stop(); // stops listening and drops open connections: the server becomes unreachable; idempotent

    static FakeAnswer json(const QJsonValue& v, int status = 200);
    static FakeAnswer jsonText(const QByteArray& rawJson, int status = 200);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// PHP-style decoding of "a=1&b=2" ('+' is a space, %XX are bytes read as UTF-8), order kept.
QList<QPair<QString, QString>> parseFormEncoded(const QByteArray& text);
