#include "services/api.h"

#include "services/app_config.h"

#include <QCoreApplication>
#include <QDebug>
#include <QElapsedTimer>
#include <QHttpMultiPart>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>
#include <QUrl>

#include <QCoro/QCoroNetworkReply>
#include <QCoro/QCoroTimer>

namespace {
QPointer<QNetworkAccessManager> g_network;
double g_timeoutScale = 1.0;

QString charsetOf(const QString& contentType) {
    for (const QString& part : contentType.split(u';')) {
        const QString p = part.trimmed();
        if (p.startsWith(u"charset=", Qt::CaseInsensitive)) {
            QString cs = p.mid(8).trimmed();
            if (cs.startsWith(u'"') && cs.endsWith(u'"') && cs.size() >= 2) cs = cs.mid(1, cs.size() - 2);
            return cs;
        }
    }
    return {};
}

// Scheme, host and port: what the server's address names. Qt fills the default port when none is written.
bool sameOrigin(const QUrl& a, const QUrl& b) {
    const auto port = [](const QUrl& u) { return u.port(u.scheme() == u"https" ? 443 : 80); };
    return a.scheme().compare(b.scheme(), Qt::CaseInsensitive) == 0 &&
           a.host().compare(b.host(), Qt::CaseInsensitive) == 0 && port(a) == port(b);
}

// A streamed body goes a slice at a time: the window answers between two.
constexpr qint64 kSlice = 512 * 1024;

struct Pour {
    BodyStream stream;
    QString contentType;
    bool decided = false;
    bool on = false;
    bool queued = false;
};

void pourSome(const std::shared_ptr<Pour>& pour, QNetworkReply* reply) {
    if (!pour->decided) {
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // A redirect followed within the origin is no answer yet: the stream waits for the final one.
        if (status >= 300 && status < 400) return;
        pour->decided = true;
        pour->on = status == 200;
        pour->contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
    }
    if (!pour->on) return;
    // Slices for about a frame's time, then the event loop turns.
    QElapsedTimer turn;
    turn.start();
    while (reply->bytesAvailable() > 0 && turn.elapsed() < 16) {
        const QByteArray piece = reply->read(kSlice);
        if (piece.isEmpty()) break;
        pour->stream(pour->contentType, piece);
    }
    if (reply->bytesAvailable() > 0 && !pour->queued) {
        pour->queued = true;
        QTimer::singleShot(0, reply, [pour, reply] {
            pour->queued = false;
            pourSome(pour, reply);
        });
    }
}

QCoro::Task<HttpResult> run(QNetworkRequest request, QByteArray verb, QByteArray body, QHttpMultiPart* multipart,
                            int timeoutMs, AbortHandle abort, TimeoutKind kind = TimeoutKind::WholeRequest,
                            BodyStream stream = {}) {
    HttpResult result;
    const QUrl url = request.url();
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty()) {
        delete multipart;
        result.failure = HttpResult::Failure::NoAddress;
        result.errorString = QStringLiteral("Aucune adresse de serveur configurée");
        co_return result;
    }
    if (abort.isAborted()) {
        delete multipart;
        result.failure = HttpResult::Failure::Aborted;
        result.errorString = QStringLiteral("Requête annulée");
        co_return result;
    }
    // Each redirect is judged here: only a GET stays free to move, and only within the server's origin. A POST
    // would carry its body (a login's digest, a password) elsewhere, or be turned into a GET.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    QNetworkReply* reply = nullptr;
    if (multipart) {
        reply = Api::network()->post(request, multipart);
        multipart->setParent(reply);
    } else if (verb == "GET") {
        reply = Api::network()->get(request);
    } else {
        reply = Api::network()->post(request, body);
    }
    abort.attach(reply);
    QString refusedRedirect;
    const bool mayMove = verb == "GET" && !multipart;
    QObject::connect(reply, &QNetworkReply::redirected, reply, [&refusedRedirect, reply, mayMove, url](const QUrl& to) {
        if (mayMove && sameOrigin(url, to)) {
            emit reply->redirectAllowed();
            return;
        }
        refusedRedirect = to.toString(QUrl::RemoveUserInfo | QUrl::RemoveQuery);
        reply->abort();
    });
    // Never ignored: the errors are only kept, so the agent is told the certificate was the cause.
    QStringList tlsErrors;
    QObject::connect(reply, &QNetworkReply::sslErrors, reply, [&tlsErrors](const QList<QSslError>& errors) {
        for (const QSslError& e : errors)
            tlsErrors << e.errorString();
    });
    // A timer that aborts: a whole-request bound runs from the send; a silence bound starts again at the
    // answer's headers and at every byte that moves.
    bool timedOut = false;
    QTimer timer;
    if (timeoutMs > 0) {
        timer.setSingleShot(true);
        timer.setInterval(Api::scaledTimeout(timeoutMs));
        QObject::connect(&timer, &QTimer::timeout, reply, [&timedOut, reply] {
            timedOut = true;
            reply->abort();
        });
        if (kind == TimeoutKind::Silence) {
            const auto progressed = [&timer] {
                if (timer.isActive()) timer.start();
            };
            QObject::connect(reply, &QNetworkReply::metaDataChanged, &timer, progressed);
            QObject::connect(reply, &QNetworkReply::downloadProgress, &timer, progressed);
            QObject::connect(reply, &QNetworkReply::uploadProgress, &timer, progressed);
        }
        timer.start();
    }
    std::shared_ptr<Pour> pour;
    if (stream) {
        // The answer waits in the socket rather than in memory while the stream reads what came before.
        reply->setReadBufferSize(kSlice * 8);
        pour = std::make_shared<Pour>();
        pour->stream = std::move(stream);
        QObject::connect(reply, &QNetworkReply::readyRead, reply, [pour, reply] { pourSome(pour, reply); });
    }
    co_await qCoro(reply).waitForFinished();
    timer.stop();

    // An aborted reply, or one that ended on a transport error, is closed: there is no answer to read. A reply is
    // cancelled only from here: by its caller, its time-out, a refused redirect or the network's reset, which may
    // come after the headers and must not read as a whole answer.
    const bool cancelled = reply->error() == QNetworkReply::OperationCanceledError;
    const bool stopped = abort.isAborted() || timedOut || !refusedRedirect.isEmpty() || cancelled;
    if (!stopped) {
        result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        result.contentType = reply->header(QNetworkRequest::ContentTypeHeader).toString();
        if (pour) {
            pourSome(pour, reply);
            // What is left goes on in slices, the event loop turning between them.
            while (pour->on && reply->bytesAvailable() > 0 && !abort.isAborted()) {
                QTimer turn;
                turn.setSingleShot(true);
                turn.start(0);
                co_await qCoro(turn).waitForTimeout();
                pourSome(pour, reply);
            }
            pour->on = false;
        }
        if (reply->isOpen() && (!pour || !pour->decided || reply->bytesAvailable() > 0))
            result.body = reply->readAll();
    }
    result.errorString = reply->errorString();
    if (!refusedRedirect.isEmpty()) {
        result.failure = HttpResult::Failure::Redirected;
        result.redirectTarget = refusedRedirect;
        result.errorString = QStringLiteral("Redirection refusée vers ") + refusedRedirect;
        qWarning().noquote() << QStringLiteral("🚨 Redirection refusée (%1) vers %2")
                                    .arg(request.url().toString(QUrl::RemoveQuery), refusedRedirect);
    } else if (abort.isAborted() || (cancelled && !timedOut)) {
        result.failure = HttpResult::Failure::Aborted;
        result.errorString = QStringLiteral("Requête annulée");
    } else if (timedOut) {
        result.failure = HttpResult::Failure::Timeout;
        result.errorString = QStringLiteral("Délai d'attente dépassé");
    } else if (result.status > 0) {
        result.failure = HttpResult::Failure::None;
    } else if (reply->error() == QNetworkReply::ConnectionRefusedError) {
        result.failure = HttpResult::Failure::ConnectionRefused;
    } else {
        result.failure = HttpResult::Failure::Network;
        if (!tlsErrors.isEmpty()) {
            result.certificateError = tlsErrors.join(QStringLiteral(" ; "));
            qWarning().noquote() << QStringLiteral("🚨 Certificat du serveur refusé (%1) : %2")
                                        .arg(request.url().toString(QUrl::RemoveQuery), result.certificateError);
        }
    }
    reply->deleteLater();
    co_return result;
}
} // namespace

QString HttpResult::text() const {
    const QString cs = charsetOf(contentType);
    if (cs.isEmpty()) return QString::fromUtf8(body);
    QStringDecoder decoder(cs.toUtf8().constData());
    if (!decoder.isValid()) return QString::fromUtf8(body);
    return decoder.decode(body);
}

bool HttpResult::isUtf8() const {
    const QString cs = charsetOf(contentType);
    return cs.isEmpty() || cs.compare(u"utf-8", Qt::CaseInsensitive) == 0 ||
           cs.compare(u"utf8", Qt::CaseInsensitive) == 0;
}

QByteArray HttpResult::utf8Body() const {
    return isUtf8() ? body : text().toUtf8();
}

std::optional<QJsonValue> HttpResult::json() const {
    if (!answered()) return std::nullopt;
    const QByteArray utf8 = utf8Body();
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(utf8, &err);
    if (err.error == QJsonParseError::NoError) {
        if (doc.isObject()) return QJsonValue(doc.object());
        if (doc.isArray()) return QJsonValue(doc.array());
    }
    // Broken UTF-8 is read as before, each bad byte a replacement character.
    if (err.error == QJsonParseError::IllegalUTF8String) {
        const QJsonDocument lossy = QJsonDocument::fromJson(QString::fromUtf8(utf8).toUtf8(), &err);
        if (err.error == QJsonParseError::NoError) {
            if (lossy.isObject()) return QJsonValue(lossy.object());
            if (lossy.isArray()) return QJsonValue(lossy.array());
        }
    }
    // QJsonDocument only takes objects and lists at the top; a bare scalar is small, wrapping it costs nothing.
    const QByteArray trimmed = utf8.trimmed();
    if (trimmed.startsWith('{') || trimmed.startsWith('[')) return std::nullopt;
    const QJsonDocument wrapped = QJsonDocument::fromJson("[" + trimmed + "]", &err);
    if (err.error != QJsonParseError::NoError || !wrapped.isArray() || wrapped.array().size() != 1) return std::nullopt;
    return wrapped.array().at(0);
}

std::optional<QJsonObject> HttpResult::jsonObject() const {
    const auto v = json();
    if (!v || !v->isObject()) return std::nullopt;
    return v->toObject();
}

QString HttpResult::describe() const {
    switch (failure) {
    case Failure::None:
        return status == 200 ? QStringLiteral("Réponse invalide du serveur")
                             : QStringLiteral("Erreur HTTP %1").arg(status);
    case Failure::NoAddress:
        return QStringLiteral("Aucune adresse de serveur configurée");
    case Failure::ConnectionRefused:
        return QStringLiteral("Connexion refusée par le serveur");
    case Failure::Timeout:
        return QStringLiteral("Délai d'attente dépassé");
    case Failure::Aborted:
        return QStringLiteral("Requête annulée");
    case Failure::Redirected:
        return QStringLiteral("le serveur a répondu par une redirection vers une autre adresse (") + redirectTarget +
               u')';
    case Failure::Network:
        if (!certificateError.isEmpty())
            return QStringLiteral("certificat du serveur refusé (") + certificateError + u')';
        return errorString.isEmpty() ? QStringLiteral("Erreur réseau") : errorString;
    }
    return errorString;
}

QString Api::url(const QString& script) {
    return AppConfig::baseUrl() + u'/' + script;
}

QNetworkAccessManager* Api::network() {
    if (!g_network) {
        g_network = new QNetworkAccessManager(QCoreApplication::instance());
    }
    return g_network;
}

void Api::resetNetwork() {
    // A reply deleted with its manager never says it finished, and whoever awaits it would wait for ever,
    // holding its coroutines: the running ones end as aborted first, and their awaiting coroutines, resumed
    // from the event loop, run to their end (each deletes its reply last).
    for (int round = 0; g_network && round < 20; ++round) {
        QList<QPointer<QNetworkReply>> running;
        for (QNetworkReply* reply : g_network->findChildren<QNetworkReply*>())
            running << reply;
        if (running.isEmpty()) break;
        for (const QPointer<QNetworkReply>& reply : std::as_const(running))
            if (reply && reply->isRunning()) reply->abort();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    delete g_network.data();
}

void Api::setTimeoutScale(double scale) {
    g_timeoutScale = scale;
}

int Api::scaledTimeout(int timeoutMs) {
    return qMax(1, int(timeoutMs * g_timeoutScale));
}

QByteArray Api::encodeForm(const Fields& fields) {
    QByteArray out;
    for (const auto& [key, value] : fields) {
        if (!out.isEmpty()) out += '&';
        out += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    return out;
}

QString Api::encodeQuery(const Fields& fields) {
    return QString::fromLatin1(encodeForm(fields));
}

struct AbortHandle::State {
    bool aborted = false;
    QPointer<QNetworkReply> reply;
};

AbortHandle::AbortHandle() : d(std::make_shared<State>()) {}

void AbortHandle::abort() const {
    if (d->aborted) return;
    d->aborted = true;
    // Later, from the event loop: the request's coroutine must not resume inside its owner's call (or
    // destructor); it then finds itself aborted.
    if (d->reply) QMetaObject::invokeMethod(d->reply.data(), &QNetworkReply::abort, Qt::QueuedConnection);
}

bool AbortHandle::isAborted() const {
    return d->aborted;
}

void AbortHandle::attach(QNetworkReply* reply) const {
    d->reply = reply;
}

QCoro::Task<HttpResult> Api::get(QString url, int timeoutMs, AbortHandle abort, TimeoutKind kind, BodyStream stream) {
    QNetworkRequest request{QUrl(url)};
    co_return co_await run(request, "GET", {}, nullptr, timeoutMs, abort, kind, std::move(stream));
}

QCoro::Task<HttpResult> Api::postForm(QString url, Fields fields, int timeoutMs, AbortHandle abort) {
    QNetworkRequest request{QUrl(url)};
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    co_return co_await run(request, "POST", encodeForm(fields), nullptr, timeoutMs, abort);
}

QCoro::Task<HttpResult> Api::postMultipart(QString url, Fields fields, std::optional<FilePart> file, int timeoutMs) {
    QNetworkRequest request{QUrl(url)};
    auto* multipart = new QHttpMultiPart(QHttpMultiPart::FormDataType);
    auto quoted = [](QString s) {
        return s.replace(u'\\', QStringLiteral("\\\\")).replace(u'"', QStringLiteral("\\\""));
    };
    for (const auto& [key, value] : fields) {
        QHttpPart part;
        part.setHeader(QNetworkRequest::ContentDispositionHeader,
                       QStringLiteral("form-data; name=\"%1\"").arg(quoted(key)));
        part.setBody(value.toUtf8());
        multipart->append(part);
    }
    if (file) {
        QHttpPart part;
        part.setHeader(
            QNetworkRequest::ContentDispositionHeader,
            QStringLiteral("form-data; name=\"%1\"; filename=\"%2\"").arg(quoted(file->name), quoted(file->fileName)));
        part.setHeader(QNetworkRequest::ContentTypeHeader, file->contentType);
        part.setBody(file->data);
        multipart->append(part);
    }
    co_return co_await run(request, "POST", {}, multipart, timeoutMs, AbortHandle());
}
