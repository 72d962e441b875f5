#pragma once

// The answer of a register list, written straight into a few large buffers as the rows come out of the store
// and sent from them: lists of 100 000 acts go out without a JSON tree, a copy per row or a growing buffer
// moved again and again.

#include <QString>
#include <QtGlobal>

#include <httplib.h>

#include <string>
#include <string_view>
#include <vector>

namespace trial {

// JSON members appended to a buffer (`"a":"x","b":1`), texts escaped here.
class JsonMembers {
public:
    explicit JsonMembers(std::string& out) : m_out(out) {}
    void text(std::string_view key, std::string_view utf8);
    void text(std::string_view key, const QString& value);
    void number(std::string_view key, qint64 value);
    // Members already written as JSON, spliced as they are.
    void members(std::string_view json);

private:
    void key(std::string_view name);

    std::string& m_out;
    bool m_first = true;
};

// {"status":"success","data":[{...},...],"message":"<rows><suffix>"}; texts are UTF-8 and escaped here. The
// message comes last because the row count is known only then.
class ListAnswer {
public:
    ListAnswer();

    // The row's members go through the writer returned, until endRow().
    JsonMembers beginRow();
    void endRow();

    void send(httplib::Response& res, std::string_view messageSuffix);

private:
    std::string& out() { return m_chunks.back(); }

    std::vector<std::string> m_chunks;
    qint64 m_count = 0;
};

// Without the ASCII blanks at both ends.
std::string_view trimmedView(std::string_view text);
// Appends `utf8` to `out` as a JSON string, quotes included.
void appendJsonString(std::string& out, std::string_view utf8);

} // namespace trial
