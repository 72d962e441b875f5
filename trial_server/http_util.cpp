/*
 * Turns HTTP requests under /veltaro/api/ into calls of registered script handlers, and their
 * results or failures into answers. The GET and POST routes set by installOn() both lead to
 * dispatch(), which picks a handler, decodes the query and then the body into one field list, and
 * runs the handler. Handlers read fields through the ScriptRequest accessors, some of which throw
 * ScriptError for a bad field; dispatch() turns that into an error answer. The registry's lists
 * are read without a lock, so registration has to be finished before the server starts listening.
 */
#include "http_util.h"

#include "field_labels.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <exception>
#include <malloc.h>

namespace trial {

namespace {

// Gives -1 for a character that is no hex digit, which decodeComponent() takes as a malformed
// escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// PHP semantics: '+' is a space, %XX a byte; the bytes are UTF-8.
std::optional<QString> decodeComponent(std::string_view text) {
    // Bytes are gathered first and converted once at the end, because one character may span
    // several escapes: %C3%A9 is two bytes but the single letter é.
    QByteArray out;
    out.reserve(static_cast<qsizetype>(text.size()));
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.append(' ');
        } else if (c == '%') {
            // Both digits must be there. For "%4", i + 2 = 2 reaches the size 2 and the text is
            // refused; "%41" has size 3 and gives 4 * 16 + 1 = 65, 'A'.
            if (i + 2 >= text.size()) return std::nullopt;
            const int hi = hexValue(text[i + 1]);
            const int lo = hexValue(text[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            out.append(static_cast<char>(hi * 16 + lo));
            i += 2;
        } else {
            out.append(c);
        }
    }
    return QString::fromUtf8(out);
}

// Compares the start of the header, so a value followed by parameters such as "; charset=UTF-8"
// still matches. An absent header reads as empty and does not match.
bool contentTypeIs(const httplib::Request& req, const char* type) {
    const std::string value = req.get_header_value("Content-Type");
    return value.rfind(type, 0) == 0;
}

// Leaves the percent escapes in place: parseUrlEncoded() must split on '&' and '=' before they are
// decoded, or an escaped %26 inside a value would cut it in two.
std::string queryOf(const std::string& target) {
    const auto pos = target.find('?');
    return pos == std::string::npos ? std::string() : target.substr(pos + 1);
}

void writeString(QByteArray& out, const QString& text) {
    QString escaped;
    escaped.reserve(text.size() + 2);
    escaped.append('"');
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '"':
            escaped.append(QLatin1String("\\\""));
            break;
        case '\\':
            escaped.append(QLatin1String("\\\\"));
            break;
        case '\n':
            escaped.append(QLatin1String("\\n"));
            break;
        case '\r':
            escaped.append(QLatin1String("\\r"));
            break;
        case '\t':
            escaped.append(QLatin1String("\\t"));
            break;
        default:
            if (c.unicode() < 0x20)
                escaped.append(QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QChar('0')));
            else
                escaped.append(c);
        }
    }
    escaped.append('"');
    out.append(escaped.toUtf8());
}

// Members that the workstation keeps as REAL: written with a decimal (20.0, as PHP writes it), since
// QJsonValue does not tell 20.0 from 20.
bool isRealMember(const QString& key) {
    return key.startsWith(QLatin1String("marge_")) || key.startsWith(QLatin1String("taille_"));
}

// Calls itself for nested values. `real` matters for numbers alone; the Object case sets it from
// the member's name, while array items are written with the default, false.
void writeJson(QByteArray& out, const QJsonValue& value, bool real = false) {
    switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        out.append("null");
        break;
    case QJsonValue::Bool:
        out.append(value.toBool() ? "true" : "false");
        break;
    case QJsonValue::Double: {
        const double d = value.toDouble();
        // Whole numbers go through qint64 so that no exponent appears. The bound lies below 2^53,
        // about 9.007e15, up to which a double holds integers exactly. 20 is written "20", or
        // "20.0" when `real` is set.
        if (std::isfinite(d) && std::floor(d) == d && std::fabs(d) < 9.0e15) {
            out.append(QByteArray::number(static_cast<qint64>(d)));
            if (real) out.append(".0");
        } else {
            // JSON has no NaN or infinity, so those become null. Other numbers get the fewest
            // digits that read back as the same double, so 12.5 stays "12.5".
            out.append(std::isfinite(d) ? QByteArray::number(d, 'g', QLocale::FloatingPointShortest) : "null");
        }
        break;
    }
    case QJsonValue::String:
        writeString(out, value.toString());
        break;
    case QJsonValue::Array: {
        out.append('[');
        bool first = true;
        for (const QJsonValue& item : value.toArray()) {
            if (!first) out.append(',');
            first = false;
            writeJson(out, item);
        }
        out.append(']');
        break;
    }
    case QJsonValue::Object: {
        out.append('{');
        const QJsonObject object = value.toObject();
        bool first = true;
        // QJsonObject keeps its members sorted by key, so they are written in that order and not
        // in the order of insertion.
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (!first) out.append(',');
            first = false;
            writeString(out, it.key());
            out.append(':');
            writeJson(out, it.value(), isRealMember(it.key()));
        }
        out.append('}');
        break;
    }
    }
}

void setJson(httplib::Response& res, const QJsonValue& body, int status) {
    QByteArray text;
    writeJson(text, body);
    res.status = status;
    res.set_content(text.toStdString(), "application/json; charset=utf-8");
}

} // namespace

bool FormData::has(const QString& key) const {
    for (const auto& item : m_items)
        if (item.first == key) return true;
    return false;
}

// Searches from the end so that the latest value wins. Since dispatch() adds body fields after
// query fields, ?id=1 with id=2 in the body gives "2". The fallback serves an absent key; a key
// sent empty gives its empty value.
QString FormData::value(const QString& key, const QString& fallback) const {
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        if (it->first == key) return it->second;
    return fallback;
}

// Splits on '&' and then on the first '=' of a pair. "a=1&&b&c=x=y" gives a="1", b="" and c="x=y":
// empty pairs are skipped and a key without '=' gets an empty value. One bad escape refuses the
// whole text.
std::optional<FormData> parseUrlEncoded(const std::string& text) {
    FormData data;
    size_t start = 0;
    // The last pair has end == size, so start becomes size + 1 and the loop stops. Empty text
    // makes one pass over an empty pair and yields no fields.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos) end = text.size();
        const std::string_view pair(text.data() + start, end - start);
        if (!pair.empty()) {
            const auto eq = pair.find('=');
            const auto key = decodeComponent(pair.substr(0, eq));
            const auto value =
                eq == std::string_view::npos ? std::optional<QString>(QString()) : decodeComponent(pair.substr(eq + 1));
            if (!key || !value) return std::nullopt;
            data.add(*key, *value);
        }
        start = end + 1;
    }
    return data;
}

// A field of blanks counts as absent, and the caller gets the trimmed text. The exception leaves
// the handler and is answered by dispatch().
QString ScriptRequest::required(const QString& key) const {
    const QString v = fields.value(key).trimmed();
    if (v.isEmpty()) throw ScriptError(400, missingFieldMessage(key));
    return v;
}

qint64 ScriptRequest::requiredInt(const QString& key) const {
    const QString v = required(key);
    bool ok = false;
    // Fails for text that is not wholly a number and also for one outside the 64-bit range; both
    // end in the 400 below.
    const qint64 n = v.toLongLong(&ok);
    if (!ok) throw ScriptError(400, QStringLiteral("Valeur numérique attendue : %1").arg(key));
    return n;
}

// An absent, blank or non-numeric field gives nullopt alike, so a caller cannot tell these cases
// apart from the result.
std::optional<qint64> ScriptRequest::optionalInt(const QString& key) const {
    bool ok = false;
    const qint64 n = fields.value(key).trimmed().toLongLong(&ok);
    if (!ok) return std::nullopt;
    return n;
}

// The first file of that name wins, unlike value(), where the last does. The pointer leads into
// `files`: it holds while the request lives and that vector is unchanged.
const UploadedFile* ScriptRequest::file(const QString& fieldName) const {
    for (const auto& f : files)
        if (f.fieldName == fieldName) return &f;
    return nullptr;
}

void sendJson(httplib::Response& res, const QJsonObject& body, int status) {
    setJson(res, body, status);
}

void sendJson(httplib::Response& res, const QJsonArray& body, int status) {
    setJson(res, body, status);
}

void sendError(httplib::Response& res, int status, const QString& message) {
    sendJson(res, QJsonObject{{"status", "error"}, {"message", message}}, status);
}

void sendBytes(httplib::Response& res, const QByteArray& bytes, const char* contentType) {
    res.status = 200;
    // The length is passed explicitly, so binary content with zero bytes is not cut short.
    res.set_content(std::string(bytes.constData(), static_cast<size_t>(bytes.size())), contentType);
}

QJsonObject success(const QString& message) {
    return QJsonObject{{"status", "success"}, {"message", message}};
}

// Names are not checked for duplicates: dispatch() stops at the first match, so a later entry with
// the same name is not reached.
void ScriptRegistry::add(const QString& script, ScriptHandler handler) {
    m_exact.emplace_back(script, std::move(handler));
}

// std::regex throws std::regex_error on a malformed pattern, before either list is changed. The
// text is stored apart because a std::regex cannot give its source back, and names() needs it.
void ScriptRegistry::addPattern(const std::string& regex, ScriptHandler handler) {
    m_patterns.emplace_back(std::regex(regex), std::move(handler));
    m_patternTexts.push_back(regex);
}

QStringList ScriptRegistry::names() const {
    QStringList out;
    for (const auto& e : m_exact)
        out << e.first;
    for (const auto& p : m_patternTexts)
        out << QString::fromStdString(p);
    return out;
}

// The routes capture `this`, so the registry must stay alive and in place for as long as the
// server can serve requests.
void ScriptRegistry::installOn(httplib::Server& server) {
    // An answer goes out as two writes, head then body: with Nagle's algorithm on, the body waits for the
    // client's delayed acknowledgement of the head, about 40 ms on a kept connection.
    server.set_tcp_nodelay(true);
    // Each worker thread would allocate in an arena of its own, which keeps that thread's freed peak: a few
    // lists of 100 000 acts on different threads pinned hundreds of MiB. One arena, and what a large answer
    // left free is handed back before the answer is sent.
    mallopt(M_ARENA_MAX, 1);
    // The buffers of a list answer (1 MiB each) are mapped and unmapped on their own rather than kept in the
    // heap once the answer is gone.
    mallopt(M_MMAP_THRESHOLD, 256 * 1024);
    // Runs before the answer is written. An answer sent through a content provider has an empty
    // `body` here, so the trim applies to those held whole in res.body.
    server.set_post_routing_handler([](const httplib::Request&, httplib::Response& res) {
        constexpr size_t kLargeAnswer = 1024 * 1024;
        if (res.body.size() >= kLargeAnswer) malloc_trim(0);
    });
    server.Get(R"(/veltaro/api/(.+))",
               [this](const httplib::Request& req, httplib::Response& res) { dispatch(req, res, Body{}); });
    // Bodies are read here rather than by the library, whose own reading refuses form bodies above 8 KiB
    // (document requests carry the logo in Base64).
    server.Post(R"(/veltaro/api/(.+))",
                [this](const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader) {
                    Body body;
                    bool ok = false;
                    if (req.is_multipart_form_data()) {
                        body.multipart = true;
                        ok = reader(
                            [&](const httplib::MultipartFormData& part) {
                                body.parts.push_back(part);
                                return true;
                            },
                            [&](const char* data, size_t length) {
                                // Content is appended to the part opened by the latest header
                                // callback. Without one there is nowhere to put the data, and
                                // returning false stops the read.
                                if (body.parts.empty()) return false;
                                body.parts.back().content.append(data, length);
                                return true;
                            });
                    } else {
                        ok = reader([&](const char* data, size_t length) {
                            body.raw.append(data, length);
                            return true;
                        });
                    }
                    // A failed or stopped read is answered here, so dispatch() does not get a
                    // partial body.
                    if (!ok) {
                        sendError(res, 400, QStringLiteral("Corps de requête illisible"));
                        return;
                    }
                    dispatch(req, res, body);
                });
    // Anything else (another path, a refused body) still answers JSON.
    server.set_error_handler([](const httplib::Request&, httplib::Response& res) {
        // The library calls this for error statuses, including those set by sendError(). A body
        // already written is more precise and is kept.
        if (!res.body.empty()) return;
        const QString message =
            res.status == 404 ? QStringLiteral("Script introuvable") : QStringLiteral("Requête invalide");
        sendError(res, res.status, message);
    });
    // dispatch() catches std::exception from handlers. This one answers what escapes it: other
    // thrown types, and exceptions raised outside its try block, such as by regex matching.
    server.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        sendError(res, 500, QStringLiteral("Erreur interne du serveur"));
    });
}

void ScriptRegistry::dispatch(const httplib::Request& req, httplib::Response& res, const Body& body) const {
    ScriptRequest request;
    request.method = req.method;
    const std::string script = req.matches.size() > 1 ? std::string(req.matches[1]) : std::string();
    request.script = QString::fromStdString(script);

    const ScriptHandler* handler = nullptr;
    // Exact names go before patterns, so a fixed script name takes precedence over a pattern that
    // would also match it. Within each list the earliest registration wins.
    for (const auto& e : m_exact) {
        if (e.first == request.script) {
            handler = &e.second;
            break;
        }
    }
    if (!handler) {
        for (const auto& p : m_patterns) {
            std::smatch m;
            // The whole script path must match, not a part of it. `m` refers to the characters of
            // `script`, which is why a named string is matched and the groups are copied out. A
            // group that took no part gives an empty string, so the positions stay the same.
            if (std::regex_match(script, m, p.first)) {
                for (size_t i = 1; i < m.size(); ++i)
                    request.groups << QString::fromStdString(m[i].str());
                handler = &p.second;
                break;
            }
        }
    }
    if (!handler) {
        sendError(res, 404, QStringLiteral("Script inconnu : %1").arg(request.script));
        return;
    }

    auto query = parseUrlEncoded(queryOf(req.target));
    if (!query) {
        sendError(res, 400, QStringLiteral("Paramètres d'adresse mal formés"));
        return;
    }
    request.fields = std::move(*query);

    if (body.multipart) {
        for (const auto& part : body.parts) {
            const QString name = QString::fromStdString(part.name);
            // A part without a file name is an ordinary text field; one with a file name is kept
            // as raw bytes, since decoding it as UTF-8 would damage binary content.
            if (part.filename.empty()) {
                request.fields.add(name, QString::fromUtf8(part.content));
            } else {
                request.files.push_back({name, QString::fromStdString(part.filename),
                                         QString::fromStdString(part.content_type),
                                         QByteArray(part.content.data(), static_cast<qsizetype>(part.content.size()))});
            }
        }
    } else if (contentTypeIs(req, "application/x-www-form-urlencoded")) {
        auto form = parseUrlEncoded(body.raw);
        if (!form) {
            sendError(res, 400, QStringLiteral("Corps de requête mal formé"));
            return;
        }
        for (const auto& [k, v] : form->items())
            request.fields.add(k, v);
    } else if (!body.raw.empty()) {
        sendError(res, 415, QStringLiteral("Type de contenu non pris en charge"));
        return;
    }

    // ScriptError derives from std::exception through std::runtime_error, so its catch must come
    // first or its status and message would be lost. Its text goes to the client; the text of
    // other exceptions goes to stderr and the client gets a general 500.
    try {
        (*handler)(request, res);
    } catch (const ScriptError& e) {
        sendError(res, e.httpStatus(), e.message());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "trial server: %s failed: %s\n", script.c_str(), e.what());
        sendError(res, 500, QStringLiteral("Erreur interne du serveur"));
    }
}

} // namespace trial
