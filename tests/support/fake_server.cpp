/*
 * Serves HTTP on a free local port from its own thread, records what arrives and answers from
 * routes the test sets. A request goes through Impl::handle: it is recorded, waits if its route is
 * held, gets its answer from the release, the route or an upstream server, and is then delayed,
 * dropped, or sent whole or in two parts. The server's threads and the test share Impl's state
 * under one mutex, and one condition variable ends the waits. Waits on the test's side use
 * QTest::qWaitFor, so the client's event loop keeps running meanwhile.
 */
#include "fake_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

#include <httplib.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>
#include <list>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// Content-Type of a multipart request while the handler runs: httplib would otherwise parse the
// body into an unordered map and drop the raw bytes.
const char* const kOriginalContentType = "X-Fake-Original-Content-Type";

// An escape that is cut short or not hexadecimal is copied as it stands: "a%20b" gives "a b",
// while "100%" and "%zz" stay unchanged. A plus sign means a blank in form data but is an ordinary
// character in a path, hence the flag.
QByteArray percentDecode(const QByteArray& in, bool plusIsSpace) {
    QByteArray out;
    out.reserve(in.size());
    for (qsizetype i = 0; i < in.size(); ++i) {
        const char c = in.at(i);
        if (c == '+' && plusIsSpace) {
            out += ' ';
        } else if (c == '%' && i + 2 < in.size() && std::isxdigit(static_cast<unsigned char>(in.at(i + 1))) &&
                   std::isxdigit(static_cast<unsigned char>(in.at(i + 2)))) {
            out += QByteArray::fromHex(in.mid(i + 1, 2));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// Value of a header parameter (`boundary=…`, `name="…"`), quoted or not.
QByteArray headerParam(const QByteArray& header, const QByteArray& param) {
    // The search starts at piece 1, since piece 0 is the header's main value, such as form-data.
    // The name asked for must be in lower case, because only the header's side is lowered.
    const QList<QByteArray> pieces = header.split(';');
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq < 0 || piece.left(eq).trimmed().toLower() != param) continue;
        QByteArray value = piece.mid(eq + 1).trimmed();
        // The size test keeps a lone quote, which is both first and last character, from being
        // taken for a pair.
        if (value.size() >= 2 && value.startsWith('"') && value.endsWith('"')) value = value.mid(1, value.size() - 2);
        return value;
    }
    return {};
}

// headerParam gives an empty value both for an absent parameter and for an empty one. This tells
// them apart, so a part sent with filename="" still counts as a file.
bool hasHeaderParam(const QByteArray& header, const QByteArray& param) {
    const QList<QByteArray> pieces = header.split(';');
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QByteArray piece = pieces.at(i).trimmed();
        const qsizetype eq = piece.indexOf('=');
        if (eq >= 0 && piece.left(eq).trimmed().toLower() == param) return true;
    }
    return false;
}

// Splits a multipart body on its boundary; text parts become fields, parts with a filename files.
void parseMultipart(RecordedRequest& r) {
    // Without a boundary the fields and files stay empty, and the raw body remains in the record.
    const QByteArray boundary = headerParam(r.contentType.toUtf8(), "boundary");
    if (boundary.isEmpty()) return;
    const QByteArray delimiter = "--" + boundary;
    const QByteArray& body = r.body;
    qsizetype pos = body.indexOf(delimiter);
    while (pos >= 0) {
        pos += delimiter.size();
        // Two dashes right after the delimiter mark the end of the body.
        if (body.mid(pos, 2) == "--") break;
        if (body.mid(pos, 2) == "\r\n") pos += 2;
        // The line break before a delimiter belongs to the delimiter, so it is searched for with
        // it and left out of the data: "abc\r\n--B" gives "abc". A last part with no delimiter
        // after it is dropped.
        const qsizetype next = body.indexOf("\r\n" + delimiter, pos);
        if (next < 0) break;
        const QByteArray part = body.mid(pos, next - pos);
        // Skips the line break alone, leaving pos on the next delimiter, which the top of the loop
        // then steps over.
        pos = next + 2;

        // The first blank line parts headers from data, and its four bytes belong to neither.
        // Later blank lines are data. A part without one is read as headers with empty data.
        const qsizetype headerEnd = part.indexOf("\r\n\r\n");
        const QByteArray headerBlock = headerEnd < 0 ? part : part.left(headerEnd);
        const QByteArray data = headerEnd < 0 ? QByteArray() : part.mid(headerEnd + 4);
        QByteArray disposition, partType;
        for (const QByteArray& line : headerBlock.split('\n')) {
            const qsizetype colon = line.indexOf(':');
            if (colon < 0) continue;
            const QByteArray key = line.left(colon).trimmed().toLower();
            const QByteArray value = line.mid(colon + 1).trimmed();
            if (key == "content-disposition")
                disposition = value;
            else if (key == "content-type")
                partType = value;
        }
        const QString name = QString::fromUtf8(headerParam(disposition, "name"));
        if (hasHeaderParam(disposition, "filename")) {
            r.files.append(
                {name, QString::fromUtf8(headerParam(disposition, "filename")), QString::fromUtf8(partType), data});
        } else {
            r.fields.append({name, QString::fromUtf8(data)});
        }
    }
}

QByteArray scalarJson(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds no bare scalar: write it inside a list and drop the brackets.
    const QByteArray wrapped = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    return wrapped.mid(1, wrapped.size() - 2);
}

// Open descriptors of the process, from /proc (the descriptor limit can be huge under sanitizers).
std::vector<int> openDescriptors() {
    // The entries "." and ".." fail the number test. The listing also holds the descriptor opened
    // for the directory itself, which is closed again on return, so callers must expect a number
    // that no longer names anything.
    std::vector<int> fds;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (const dirent* entry = readdir(dir)) {
            char* end = nullptr;
            const long fd = std::strtol(entry->d_name, &end, 10);
            if (end != entry->d_name && *end == '\0') fds.push_back(int(fd));
        }
        closedir(dir);
    }
    return fds;
}

// Shuts down the server's accepted sockets on `localPort` (all of them, or the one from `remotePort`)
// without closing the descriptors, which httplib still owns: the client sees the connection end.
void dropConnections(int localPort, int remotePort = -1) {
    // Descriptors that are not IPv4 sockets fall out at getsockname. The client's end lives in the
    // same process but has another local port, and the listening socket has no peer, so both are
    // left alone.
    for (const int fd : openDescriptors()) {
        sockaddr_in local{}, peer{};
        socklen_t localLen = sizeof local, peerLen = sizeof peer;
        if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLen) != 0 || local.sin_family != AF_INET)
            continue;
        if (ntohs(local.sin_port) != localPort) continue;
        if (getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLen) != 0) continue;
        if (remotePort >= 0 && ntohs(peer.sin_port) != remotePort) continue;
        ::shutdown(fd, SHUT_RDWR);
    }
}

} // namespace

// The text is split before it is decoded, so an escaped separator stays in its value: "a=1%262&b"
// gives a with "1&2" and b with an empty value. Order and repeated keys are kept.
QList<QPair<QString, QString>> parseFormEncoded(const QByteArray& text) {
    QList<QPair<QString, QString>> out;
    for (const QByteArray& piece : text.split('&')) {
        if (piece.isEmpty()) continue;
        const qsizetype eq = piece.indexOf('=');
        const QByteArray key = eq < 0 ? piece : piece.left(eq);
        const QByteArray value = eq < 0 ? QByteArray() : piece.mid(eq + 1);
        out.append({QString::fromUtf8(percentDecode(key, true)), QString::fromUtf8(percentDecode(value, true))});
    }
    return out;
}

// A null result means the key was not sent, an empty one that it was sent without a value. The
// first of repeated keys wins.
QString RecordedRequest::field(const QString& key) const {
    for (const auto& [k, v] : fields)
        if (k == key) return v.isNull() ? QString("") : v;
    return {};
}

QStringList RecordedRequest::fieldKeys() const {
    QStringList keys;
    for (const auto& pair : fields)
        keys.append(pair.first);
    return keys;
}

// Follows the same null and empty rule as field, for the part of the address after the question
// mark.
QString RecordedRequest::queryValue(const QString& key) const {
    for (const auto& [k, v] : query)
        if (k == key) return v.isNull() ? QString("") : v;
    return {};
}

// The mutex guards the members declared after it. The port is written before the server thread
// starts and not changed later, so it is read without the lock.
struct FakeServer::Impl {
    // Holds either a list of answers or a handler; the setters replace the whole route, so the two
    // do not mix.
    struct Route {
        QList<FakeAnswer> sequence;
        std::function<FakeAnswer(const RecordedRequest&)> handler;
    };

    httplib::Server server;
    std::thread thread;
    int port = 0;
    std::once_flag stopOnce;

    mutable std::mutex mutex;
    std::condition_variable wake; // interrupts answer delays on stop()
    bool stopping = false;
    int paused = 0;  // answers waiting at their pause
    int resumes = 0; // resume() calls: an answer paused before one goes on
    std::map<QString, Route> routes;
    QList<RecordedRequest> recorded;

    // One request waiting for its release. The route is kept as it was given to hold(), path or
    // script name, so heldCount and release compare the same text. Without an answer the request
    // goes on to its route's usual one.
    struct Held {
        QString route;
        bool released = false;
        std::optional<FakeAnswer> answer;
    };
    QStringList heldRoutes;
    // A list, because each waiting thread keeps an iterator to its entry while others are added
    // and erased around it.
    std::list<Held> held; // arrival order
    int upstreamPort = 0;

    // Must be called with the mutex locked.
    QString heldRouteOf(const RecordedRequest& r) const {
        if (heldRoutes.contains(r.path)) return r.path;
        if (heldRoutes.contains(r.script)) return r.script;
        return {};
    }

    // Called without the mutex, so a slow upstream does not block the other requests. The original
    // content type goes out with the raw body, since the boundary named there is needed to read
    // it.
    FakeAnswer forward(const httplib::Request& req, int port) {
        httplib::Client client("127.0.0.1", port);
        client.set_read_timeout(std::chrono::seconds(120));
        const std::string type = req.has_header(kOriginalContentType) ? req.get_header_value(kOriginalContentType)
                                                                      : req.get_header_value("Content-Type");
        httplib::Result res = req.method == "POST" ? client.Post(req.target, req.body, type)
                                                   : client.Get(req.target);
        FakeAnswer a;
        // A failed exchange becomes a dropped connection, so the client meets a network failure
        // rather than an invented status.
        if (!res) {
            a.noAnswer = true;
            return a;
        }
        a.status = res->status;
        a.body = QByteArray::fromStdString(res->body);
        a.contentType = QByteArray::fromStdString(res->get_header_value("Content-Type"));
        return a;
    }

    // A name with a slash is compared with the full path, another with its last segment:
    // "/veltaro/api/a.php" is matched by itself and by "a.php".
    static bool matches(const RecordedRequest& r, const QString& script) {
        return script.contains('/') ? r.path == script : r.script == script;
    }

    RecordedRequest record(const httplib::Request& req) {
        RecordedRequest r;
        r.method = QString::fromStdString(req.method);
        const QByteArray target = QByteArray::fromStdString(req.target);
        const qsizetype mark = target.indexOf('?');
        r.path = QString::fromUtf8(percentDecode(mark < 0 ? target : target.left(mark), false));
        r.script = r.path.section('/', -1);
        if (mark >= 0) r.query = parseFormEncoded(target.mid(mark + 1));
        r.contentType =
            QString::fromStdString(req.has_header(kOriginalContentType) ? req.get_header_value(kOriginalContentType)
                                                                        : req.get_header_value("Content-Type"));
        r.body = QByteArray::fromStdString(req.body);
        // Lowered only for the comparison; the record keeps the original case, because a boundary
        // is case-sensitive.
        const QString type = r.contentType.trimmed().toLower();
        if (type.startsWith("application/x-www-form-urlencoded"))
            r.fields = parseFormEncoded(r.body);
        else if (type.startsWith("multipart/form-data"))
            parseMultipart(r);
        return r;
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        const RecordedRequest r = record(req);
        FakeAnswer answer;
        std::function<FakeAnswer(const RecordedRequest&)> handler;
        bool known = false;
        int upstream = 0;
        std::list<Held>::iterator heldAt = held.end();
        {
            // Recording, holding and taking the answer happen under one lock, so a test that sees
            // the request also sees it held, and two requests cannot take the same entry of a
            // sequence. The route is read on arrival: a held request uses up its entry even if its
            // release brings another answer.
            std::lock_guard lock(mutex);
            recorded.append(r);
            upstream = upstreamPort;
            const QString holdRoute = heldRouteOf(r);
            if (!holdRoute.isEmpty()) heldAt = held.insert(held.end(), Held{holdRoute});
            auto it = routes.find(r.path);
            if (it == routes.end()) it = routes.find(r.script);
            if (it != routes.end()) {
                known = true;
                Route& route = it->second;
                if (route.handler) {
                    handler = route.handler;
                } else if (!route.sequence.isEmpty()) {
                    // The last answer stays and repeats: with A then B, the first request gets A
                    // and later ones B.
                    answer = route.sequence.size() > 1 ? route.sequence.takeFirst() : route.sequence.first();
                }
            }
        }
        std::optional<FakeAnswer> chosen;
        if (heldAt != held.end()) {
            std::unique_lock lock(mutex);
            // The wait gives up the mutex, so other requests and the test go on. If release and
            // stop both came, the release wins.
            wake.wait(lock, [&] { return stopping || heldAt->released; });
            chosen = heldAt->answer;
            const bool stopped = !heldAt->released;
            // The waiting thread erases its own entry, after copying the answer out of it.
            held.erase(heldAt);
            if (stopped) {
                lock.unlock();
                dropConnections(req.local_port, req.remote_port);
                res.status = 444;
                return;
            }
        }
        if (chosen) {
            answer = *chosen;
        } else {
            // Called outside the lock, which is not recursive, so a handler may itself use the
            // server's methods. It runs on a server thread, not the test's.
            if (handler) answer = handler(r);
            if (!known) {
                answer = upstream > 0 ? forward(req, upstream)
                                      : jsonText(R"({"status":"error","message":"script inconnu"})", 404);
            }
        }

        if (answer.delayMs > 0) {
            std::unique_lock lock(mutex);
            // Stopping cuts the delay short and turns the answer into a dropped connection.
            wake.wait_for(lock, std::chrono::milliseconds(answer.delayMs), [this] { return stopping; });
            if (stopping) answer.noAnswer = true;
        }
        if (answer.noAnswer) {
            // The socket is shut down before the handler returns, so the client sees the
            // connection end instead of the status set here.
            dropConnections(req.local_port, req.remote_port);
            res.status = 444;
            return;
        }
        res.status = answer.status;
        if (!answer.location.isEmpty()) res.set_header("Location", answer.location.toStdString());
        if (answer.pauseAt < 0 || answer.pauseAt > answer.body.size()) {
            res.set_content(answer.body.toStdString(), answer.contentType.toStdString());
            return;
        }
        // Shared with the provider, which httplib calls after this function has returned and its
        // answer is gone.
        const auto body = std::make_shared<QByteArray>(answer.body);
        const size_t pause = size_t(answer.pauseAt);
        const bool cut = answer.cutAtPause;
        // Called again with the offset reached so far. With ten bytes and a pause at 4, the first
        // call writes four bytes, the second waits and then writes six. The full length is
        // announced at the start, so a cut leaves the client with a body that is too short.
        res.set_content_provider(size_t(body->size()), answer.contentType.toStdString(),
                                 [this, body, pause, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < pause) return sink.write(body->constData() + offset, pause - offset);
                                     if (offset == pause) {
                                         std::unique_lock lock(mutex);
                                         // Taken on arrival at the pause, so earlier resumes do
                                         // not count: with two made before, this answer waits for
                                         // the third.
                                         const int ticket = resumes;
                                         ++paused;
                                         wake.notify_all();
                                         wake.wait(lock, [&] { return stopping || resumes > ticket; });
                                         --paused;
                                         if (stopping || cut) return false;
                                     }
                                     return sink.write(body->constData() + offset, size_t(body->size()) - offset);
                                 });
    }
};

FakeServer::FakeServer() : d(std::make_unique<Impl>()) {
    auto& svr = d->server;
    svr.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
        // The request object is not const in httplib, only its view here: hiding the multipart
        // type makes httplib keep the raw body, which parseMultipart reads in order.
        auto& mutableReq = const_cast<httplib::Request&>(req);
        // Answers go out uncompressed: brotli's buffers, under the sanitizers, cost more than the rest of an
        // answer (the trial server still compresses its own).
        mutableReq.headers.erase("Accept-Encoding");
        const std::string type = req.get_header_value("Content-Type");
        std::string lower = type;
        for (char& c : lower)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        if (lower.rfind("multipart/form-data", 0) == 0) {
            mutableReq.set_header(kOriginalContentType, type);
            mutableReq.headers.erase("Content-Type"); // the header map compares keys case-insensitively
            mutableReq.set_header("Content-Type", "application/octet-stream");
        }
        return httplib::Server::HandlerResponse::Unhandled;
    });
    // The raw pointer stays valid because the server that keeps this handler is itself a member of
    // Impl.
    const auto handler = [impl = d.get()](const httplib::Request& req, httplib::Response& res) {
        impl->handle(req, res);
    };
    svr.Get(".*", handler);
    svr.Post(".*", handler);
    svr.Put(".*", handler);
    svr.Patch(".*", handler);
    svr.Delete(".*", handler);
    svr.Options(".*", handler);

    // Binding comes before the thread starts, so the port is known when the constructor returns.
    // The wait below makes sure the server is listening before a test sends to it or stops it.
    d->port = svr.bind_to_any_port("127.0.0.1");
    if (d->port <= 0) qFatal("FakeServer: no free port on 127.0.0.1");
    d->thread = std::thread([&svr] { svr.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!svr.is_running() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!svr.is_running()) qFatal("FakeServer: server did not start");
}

FakeServer::~FakeServer() {
    stop();
}

void FakeServer::stop() {
    // A test may stop the server itself and the destructor calls this again; the work is done
    // once.
    std::call_once(d->stopOnce, [this] {
        {
            // Set under the mutex, or a waiter between its check and its sleep could miss the
            // wake-up. It must come before the join, which would otherwise wait for threads still
            // held, delayed or paused.
            std::lock_guard lock(d->mutex);
            d->stopping = true;
        }
        d->wake.notify_all();
        d->server.stop();
        // httplib keeps an idle keep-alive connection open until its own time-out: end them all so
        // that stop() is prompt and the server is unreachable at once.
        auto joined = std::async(std::launch::async, [this] { d->thread.join(); });
        // Repeated until the thread has ended, as one pass could miss a connection accepted just
        // after it.
        while (joined.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            dropConnections(d->port);
    });
}

quint16 FakeServer::port() const {
    return quint16(d->port);
}
QString FakeServer::address() const {
    return QStringLiteral("127.0.0.1:%1").arg(d->port);
}
QString FakeServer::apiBase() const {
    return QStringLiteral("http://%1/veltaro/api").arg(address());
}
QString FakeServer::url(const QString& script) const {
    return apiBase() + '/' + script;
}

FakeAnswer FakeServer::json(const QJsonValue& v, int status) {
    return jsonText(scalarJson(v), status);
}

// The text is sent unchecked, so a test can also serve broken JSON.
FakeAnswer FakeServer::jsonText(const QByteArray& rawJson, int status) {
    FakeAnswer a;
    a.status = status;
    a.body = rawJson;
    return a;
}

void FakeServer::setAnswer(const QString& script, FakeAnswer a) {
    setSequence(script, {std::move(a)});
}

void FakeServer::setJson(const QString& script, const QJsonValue& v, int status) {
    setAnswer(script, json(v, status));
}

void FakeServer::setJsonText(const QString& script, const QByteArray& rawJson, int status) {
    setAnswer(script, jsonText(rawJson, status));
}

// Replaces whatever is left of an earlier sequence or handler.
void FakeServer::setSequence(const QString& script, QList<FakeAnswer> answers) {
    std::lock_guard lock(d->mutex);
    d->routes[script] = Impl::Route{std::move(answers), {}};
}

// The handler runs on server threads, so data it shares with the test needs its own protection.
void FakeServer::setHandler(const QString& script, std::function<FakeAnswer(const RecordedRequest&)> handler) {
    std::lock_guard lock(d->mutex);
    d->routes[script] = Impl::Route{{}, std::move(handler)};
}

// Later requests for the script go to the upstream server if one is set, otherwise they get the
// 404 answer.
void FakeServer::clearAnswer(const QString& script) {
    std::lock_guard lock(d->mutex);
    d->routes.erase(script);
}

// A copy, so requests that arrive later do not change it.
QList<RecordedRequest> FakeServer::requests() const {
    std::lock_guard lock(d->mutex);
    return d->recorded;
}

QList<RecordedRequest> FakeServer::requests(const QString& script) const {
    std::lock_guard lock(d->mutex);
    QList<RecordedRequest> out;
    for (const RecordedRequest& r : d->recorded)
        if (Impl::matches(r, script)) out.append(r);
    return out;
}

// Gives an empty record when nothing matches.
RecordedRequest FakeServer::last(const QString& script) const {
    std::lock_guard lock(d->mutex);
    for (auto it = d->recorded.crbegin(); it != d->recorded.crend(); ++it)
        if (Impl::matches(*it, script)) return *it;
    return {};
}

int FakeServer::count(const QString& script) const {
    std::lock_guard lock(d->mutex);
    return int(std::count_if(d->recorded.cbegin(), d->recorded.cend(),
                             [&](const RecordedRequest& r) { return Impl::matches(r, script); }));
}

// The number is a total since the last clearRequests, not a number of new requests: after two,
// waiting for another takes n = 3.
bool FakeServer::waitForRequest(const QString& script, int n, int timeoutMs) {
    return QTest::qWaitFor([&] { return count(script) >= n; }, timeoutMs);
}

// Applies to requests that arrive from now on; each then waits for a release or for stop().
void FakeServer::hold(const QString& script) {
    std::lock_guard lock(d->mutex);
    if (!d->heldRoutes.contains(script)) d->heldRoutes.append(script);
}

bool FakeServer::resume(int timeoutMs) {
    // Waits for an answer to reach its pause first, since a resume counted earlier would have no
    // effect on it. One call frees all answers paused at that moment.
    if (!QTest::qWaitFor([this] { return pausedCount() > 0; }, timeoutMs)) return false;
    {
        std::lock_guard lock(d->mutex);
        ++d->resumes;
    }
    d->wake.notify_all();
    return true;
}

int FakeServer::pausedCount() const {
    std::lock_guard lock(d->mutex);
    return d->paused;
}

// Requests already held stay held and still need a release.
void FakeServer::unhold(const QString& script) {
    std::lock_guard lock(d->mutex);
    d->heldRoutes.removeAll(script);
}

int FakeServer::heldCount(const QString& script) const {
    std::lock_guard lock(d->mutex);
    // A released request can remain in the list until its thread wakes, so it is left out of the
    // count.
    return int(std::count_if(d->held.cbegin(), d->held.cend(),
                             [&](const Impl::Held& h) { return h.route == script && !h.released; }));
}

bool FakeServer::waitForHeld(const QString& script, int n, int timeoutMs) {
    return QTest::qWaitFor([&] { return heldCount(script) >= n; }, timeoutMs);
}

namespace {
// Releases the oldest (or the newest) request held on `script` with `answer`.
template <typename Impl>
bool releaseHeld(Impl& d, const QString& script, std::optional<FakeAnswer> answer, bool newest) {
    {
        std::lock_guard lock(d.mutex);
        const auto waiting = [&](const auto& h) { return h.route == script && !h.released; };
        // base() points one past the entry found, hence the step back: with A and B held, it gives
        // the end and the step leads to B. When nothing is found it gives the beginning, which is
        // tested first.
        auto it = newest ? std::find_if(d.held.rbegin(), d.held.rend(), waiting).base() : d.held.end();
        if (newest) {
            if (it == d.held.begin()) return false;
            --it;
        } else {
            it = std::find_if(d.held.begin(), d.held.end(), waiting);
            if (it == d.held.end()) return false;
        }
        // Marked here and erased by the waiting thread, so a second release before that moves on
        // to another request.
        it->released = true;
        it->answer = std::move(answer);
    }
    d.wake.notify_all();
    return true;
}
} // namespace

bool FakeServer::release(const QString& script, std::optional<FakeAnswer> answer) {
    return releaseHeld(*d, script, std::move(answer), false);
}

bool FakeServer::releaseNewest(const QString& script, std::optional<FakeAnswer> answer) {
    return releaseHeld(*d, script, std::move(answer), true);
}

// Concerns scripts without a route; 0 turns forwarding off.
void FakeServer::forwardTo(quint16 upstreamPort) {
    std::lock_guard lock(d->mutex);
    d->upstreamPort = upstreamPort;
}

// Counts start again from zero, while routes, holds and waiting requests are kept.
void FakeServer::clearRequests() {
    std::lock_guard lock(d->mutex);
    d->recorded.clear();
}
