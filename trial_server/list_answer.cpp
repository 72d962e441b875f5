/*
 * Writes a list answer as JSON text, row by row, and hands it to the HTTP response. beginRow()
 * opens an object in the current buffer, the JsonMembers it returns fills it, and endRow() closes
 * and counts it; send() then adds the message and closes the document. The order is fixed: one row
 * open at a time, and a single send() after the last endRow(). Buffers are cut between rows, and
 * joined in order they form the complete answer.
 */
#include "list_answer.h"

#include <algorithm>
#include <memory>

namespace trial {

// The result points into the caller's text and must not outlive it. For "  ab ", first is 2 and
// the last non-blank is 3, so the length is 3 - 2 + 1 = 2.
std::string_view trimmedView(std::string_view text) {
    constexpr std::string_view kBlanks = " \t\n\r\v\f";
    const size_t first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

void appendJsonString(std::string& out, std::string_view utf8) {
    static const char* const kHex = "0123456789abcdef";
    out += '"';
    size_t plain = 0; // start of the run of bytes that need no escape
    for (size_t i = 0; i < utf8.size(); ++i) {
        // Unsigned, because UTF-8 bytes from 0x80 up could be negative as char and would then pass
        // for control characters.
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c >= 0x20 && c != '"' && c != '\\') continue;
        // Copies the pending run in one go. For a"b the quote at i = 1 flushes "a" and sets plain
        // to 2; the final append after the loop adds "b".
        out.append(utf8.data() + plain, i - plain);
        plain = i + 1;
        out += '\\';
        switch (c) {
        case '"':
            out += '"';
            break;
        case '\\':
            out += '\\';
            break;
        case '\n':
            out += 'n';
            break;
        case '\r':
            out += 'r';
            break;
        case '\t':
            out += 't';
            break;
        case '\b':
            out += 'b';
            break;
        case '\f':
            out += 'f';
            break;
        default:
            out += "u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    out.append(utf8.data() + plain, utf8.size() - plain);
    out += '"';
}

// The comma depends on this writer's own m_first, so one object needs one writer: a second would
// start without a comma.
void JsonMembers::key(std::string_view name) {
    if (!m_first) m_out += ',';
    m_first = false;
    appendJsonString(m_out, name);
    m_out += ':';
}

void JsonMembers::text(std::string_view name, std::string_view utf8) {
    key(name);
    appendJsonString(m_out, utf8);
}

void JsonMembers::text(std::string_view name, const QString& value) {
    const QByteArray utf8 = value.toUtf8();
    text(name, std::string_view(utf8.constData(), static_cast<size_t>(utf8.size())));
}

void JsonMembers::number(std::string_view name, qint64 value) {
    key(name);
    m_out += std::to_string(value);
}

void JsonMembers::members(std::string_view json) {
    json = trimmedView(json);
    // Must return before the comma is written, or blank input would leave a stray one.
    if (json.empty()) return;
    if (!m_first) m_out += ',';
    m_first = false;
    m_out += json;
}

namespace {

// Rows go into buffers of this size, so no buffer is ever moved to grow; one row may overflow its buffer.
constexpr size_t kChunk = size_t(1) << 20;
// A new buffer is started when less than this remains: 1048576 - 16384 = 1032192 bytes is the
// largest fill that still takes another row.
constexpr size_t kRowRoom = size_t(16) << 10;

std::string newChunk() {
    std::string chunk;
    chunk.reserve(kChunk);
    return chunk;
}

} // namespace

ListAnswer::ListAnswer() {
    m_chunks.push_back(newChunk());
    out() += R"({"status":"success","data":[)";
}

JsonMembers ListAnswer::beginRow() {
    // Has to happen before the writer is made, since it holds a reference to the current buffer
    // and push_back() may relocate the strings. A writer from an earlier row must not be used
    // after this.
    if (out().size() + kRowRoom > kChunk) m_chunks.push_back(newChunk());
    if (m_count > 0) out() += ',';
    out() += '{';
    return JsonMembers(out());
}

void ListAnswer::endRow() {
    out() += '}';
    ++m_count;
}

// With no rows the data array is empty and the message starts with "0". The suffix follows the
// count directly, so it must bring its own leading space.
void ListAnswer::send(httplib::Response& res, std::string_view messageSuffix) {
    std::string message = std::to_string(m_count);
    message += messageSuffix;
    out() += R"(],"message":)";
    appendJsonString(out(), message);
    out() += '}';

    res.status = 200;
    if (m_chunks.size() == 1) {
        res.set_content(m_chunks.front(), "application/json; charset=utf-8");
        return;
    }
    // The buffers are written out as they are; each call sends the rest of the buffer holding `offset`.
    struct Parts {
        std::vector<std::string> chunks;
        std::vector<size_t> ends; // offset just past each buffer
    };
    // Shared because the library calls the provider after the handler has returned, when the
    // ListAnswer may be gone. Moving the buffers out leaves this object without one, so no row may
    // follow.
    auto parts = std::make_shared<Parts>();
    parts->chunks = std::move(m_chunks);
    size_t total = 0;
    for (const std::string& chunk : parts->chunks) {
        total += chunk.size();
        parts->ends.push_back(total);
    }
    res.set_content_provider(total, "application/json; charset=utf-8",
                             [parts](size_t offset, size_t length, httplib::DataSink& sink) {
                                 // Finds the first end strictly greater than offset. With ends 100
                                 // and 250, offset 99 falls in the first buffer and 100 in the
                                 // second, where start = 250 - 150 = 100 and from = 0. Offset 250
                                 // finds none and returns false.
                                 const auto end = std::upper_bound(parts->ends.begin(), parts->ends.end(), offset);
                                 if (end == parts->ends.end()) return false;
                                 const std::string& chunk = parts->chunks[size_t(end - parts->ends.begin())];
                                 const size_t start = *end - chunk.size();
                                 const size_t from = offset - start;
                                 return sink.write(chunk.data() + from, std::min(length, chunk.size() - from));
                             });
}

} // namespace trial
