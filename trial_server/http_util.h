#pragma once

// Request fields, JSON answers and the script registry of the trial server.

#include <QByteArray>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <httplib.h>

#include <functional>
#include <optional>
#include <regex>
#include <stdexcept>
#include <utility>
#include <vector>

namespace trial {

// A failure that the handler wants answered as {"status":"error","message":...} with an HTTP status.
class ScriptError : public std::runtime_error {
public:
    ScriptError(int httpStatus, const QString& message)
        : std::runtime_error(message.toStdString()), m_status(httpStatus), m_message(message) {}
    int httpStatus() const { return m_status; }
    const QString& message() const { return m_message; }

private:
    int m_status;
    QString m_message;
};

// Text fields of a request in the order received: the query first, then the body.
class FormData {
public:
    void add(const QString& key, const QString& value) { m_items.emplace_back(key, value); }
    bool has(const QString& key) const;
    // Last value wins, as PHP's $_POST does with repeated keys.
    QString value(const QString& key, const QString& fallback = QString()) const;
    const std::vector<std::pair<QString, QString>>& items() const { return m_items; }
    bool isEmpty() const { return m_items.empty(); }

private:
    std::vector<std::pair<QString, QString>> m_items;
};

struct UploadedFile {
    QString fieldName;
    QString fileName;
    QString contentType;
    QByteArray content;
};

// Decodes application/x-www-form-urlencoded text; nullopt when a percent escape is malformed.
std::optional<FormData> parseUrlEncoded(const std::string& text);

struct ScriptRequest {
    std::string method;
    QString script;     // path below /veltaro/api/, e.g. "login.php"
    QStringList groups; // capture groups of the pattern that matched, when registered by pattern
    FormData fields;
    std::vector<UploadedFile> files;

    bool has(const QString& key) const { return fields.has(key); }
    QString value(const QString& key, const QString& fallback = QString()) const { return fields.value(key, fallback); }
    // The field, trimmed; a ScriptError 400 when it is missing or blank.
    QString required(const QString& key) const;
    // The field read as a decimal integer; a ScriptError 400 when missing or not a number.
    qint64 requiredInt(const QString& key) const;
    std::optional<qint64> optionalInt(const QString& key) const;
    const UploadedFile* file(const QString& fieldName) const;
};

void sendJson(httplib::Response& res, const QJsonObject& body, int status = 200);
void sendJson(httplib::Response& res, const QJsonArray& body, int status = 200);
void sendError(httplib::Response& res, int status, const QString& message);
void sendBytes(httplib::Response& res, const QByteArray& bytes, const char* contentType);
QJsonObject success(const QString& message);

using ScriptHandler = std::function<void(const ScriptRequest&, httplib::Response&)>;

// Scripts by exact name or by pattern; everything under /veltaro/api/ goes through dispatch().
class ScriptRegistry {
public:
    void add(const QString& script, ScriptHandler handler);
    void addPattern(const std::string& regex, ScriptHandler handler);
    QStringList names() const;
    // Routes every script, answers JSON for every failure, sends each answer without delay and keeps the
    // server's memory flat over repeated large answers.
    void installOn(httplib::Server& server);

private:
    struct Body {
        bool multipart = false;
        std::string raw;
        std::vector<httplib::MultipartFormData> parts;
    };
    void dispatch(const httplib::Request& req, httplib::Response& res, const Body& body) const;

    std::vector<std::pair<QString, ScriptHandler>> m_exact;
    std::vector<std::pair<std::regex, ScriptHandler>> m_patterns;
    std::vector<std::string> m_patternTexts;
};

} // namespace trial
