#include "services/list_rows.h"

#include "services/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include <cmath>
#include <cstring>

namespace ListRows {

namespace {

constexpr int kMaxDepth = 512;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// Length of the well-formed UTF-8 sequence of more than one byte at s, 0 when it is not one.
int utf8Length(const unsigned char* s, const unsigned char* e) {
    const unsigned c = s[0];
    const auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    if (c >= 0xC2 && c <= 0xDF) return e - s >= 2 && cont(s[1]) ? 2 : 0;
    if (c >= 0xE0 && c <= 0xEF) {
        if (e - s < 3 || !cont(s[1]) || !cont(s[2])) return 0;
        if ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F)) return 0;
        return 3;
    }
    if (c >= 0xF0 && c <= 0xF4) {
        if (e - s < 4 || !cont(s[1]) || !cont(s[2]) || !cont(s[3])) return 0;
        if ((c == 0xF0 && s[1] < 0x90) || (c == 0xF4 && s[1] > 0x8F)) return 0;
        return 4;
    }
    return 0;
}

void appendUtf8(QByteArray& out, char32_t cp) {
    if (cp < 0x80) {
        out.append(char(cp));
    } else if (cp < 0x800) {
        out.append(char(0xC0 | (cp >> 6)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.append(char(0xE0 | (cp >> 12)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    } else {
        out.append(char(0xF0 | (cp >> 18)));
        out.append(char(0x80 | ((cp >> 12) & 0x3F)));
        out.append(char(0x80 | ((cp >> 6) & 0x3F)));
        out.append(char(0x80 | (cp & 0x3F)));
    }
}

// A JSON number as QJsonDocument reads it: integers that fit stay integers.
QJsonValue numberValue(QByteArrayView text) {
    bool integral = true;
    for (char c : text)
        if (c == '.' || c == 'e' || c == 'E') integral = false;
    bool ok = false;
    if (integral) {
        const qint64 v = text.toLongLong(&ok);
        if (ok) return QJsonValue(v);
    }
    return QJsonValue(text.toDouble());
}

QByteArray numberText(const QJsonValue& v) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QByteArray::number(qint64(d));
    return QByteArray::number(d, 'g', 17);
}

} // namespace

// A validating JSON reader that decodes the list's objects straight into a RowStore.
class Reader {
public:
    Reader(QByteArrayView in, RowStore& store) : p(in.data()), end(in.data() + in.size()), store(store) {}

    const char* p;
    const char* end;
    RowStore& store;
    QByteArray name;
    std::vector<std::pair<QByteArray, int>> keyCache;

    void blanks() {
        while (p < end && isBlank(*p))
            ++p;
    }

    bool hex4(char32_t& out) {
        if (end - p < 4) return false;
        out = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = *p++;
            out <<= 4;
            if (c >= '0' && c <= '9')
                out |= char32_t(c - '0');
            else if (c >= 'a' && c <= 'f')
                out |= char32_t(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                out |= char32_t(c - 'A' + 10);
            else
                return false;
        }
        return true;
    }

    // The string at p (on its opening quote); its decoded UTF-8 is appended to out when given.
    bool string(QByteArray* out) {
        ++p;
        const char* run = p;
        while (true) {
            if (p >= end) return false;
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                if (out) out->append(run, p - run);
                ++p;
                return true;
            }
            if (c == '\\') {
                if (out) out->append(run, p - run);
                if (!escape(out)) return false;
                run = p;
                continue;
            }
            // Qt lets control characters through inside texts; so does this reader.
            if (c < 0x80) {
                ++p;
                continue;
            }
            const int n =
                utf8Length(reinterpret_cast<const unsigned char*>(p), reinterpret_cast<const unsigned char*>(end));
            if (n == 0) return false;
            p += n;
        }
    }

    bool escape(QByteArray* out) {
        ++p; // the backslash
        if (p >= end) return false;
        const char e = *p++;
        char plain = 0;
        switch (e) {
        case '"':
            plain = '"';
            break;
        case '\\':
            plain = '\\';
            break;
        case '/':
            plain = '/';
            break;
        case 'b':
            plain = '\b';
            break;
        case 'f':
            plain = '\f';
            break;
        case 'n':
            plain = '\n';
            break;
        case 'r':
            plain = '\r';
            break;
        case 't':
            plain = '\t';
            break;
        case 'u': {
            char32_t cp = 0;
            if (!hex4(cp)) return false;
            if (cp >= 0xD800 && cp <= 0xDBFF && end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                const char* back = p;
                p += 2;
                char32_t low = 0;
                if (!hex4(low)) return false;
                if (low >= 0xDC00 && low <= 0xDFFF)
                    cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                else
                    p = back; // the next escape stands alone
            }
            if (cp >= 0xD800 && cp <= 0xDFFF) cp = 0xFFFD; // a lone half of a pair
            if (out) appendUtf8(*out, cp);
            return true;
        }
        default:
            // Qt takes an unknown escape for the character itself: answers it read stay readable.
            if (static_cast<unsigned char>(e) >= 0x80) {
                --p; // the start of a longer character, checked by the caller
                return true;
            }
            plain = e;
            break;
        }
        if (out) out->append(plain);
        return true;
    }

    bool number() {
        if (p < end && *p == '-') ++p;
        if (p >= end) return false;
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && isDigit(*p))
                ++p;
        } else {
            return false;
        }
        if (p < end && *p == '.') {
            ++p;
            if (p >= end || !isDigit(*p)) return false;
            while (p < end && isDigit(*p))
                ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p >= end || !isDigit(*p)) return false;
            while (p < end && isDigit(*p))
                ++p;
        }
        return true;
    }

    bool literal(const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        if (end - p < n || std::memcmp(p, word, size_t(n)) != 0) return false;
        p += n;
        return true;
    }

    // Any value at p, checked and passed over.
    bool value(int depth) {
        blanks();
        if (p >= end) return false;
        switch (*p) {
        case '{':
            return object(depth + 1);
        case '[':
            return array(depth + 1);
        case '"':
            return string(nullptr);
        case 't':
            return literal("true");
        case 'f':
            return literal("false");
        case 'n':
            return literal("null");
        default:
            return number();
        }
    }

    // After an element: true on ',' (more follow), false at `close` or on an error (ok tells which).
    bool next(char close, bool& ok) {
        blanks();
        ok = p < end && (*p == ',' || *p == close);
        if (!ok) return false;
        return *p++ == ',';
    }

    bool object(int depth) {
        if (depth > kMaxDepth) return false;
        ++p;
        blanks();
        if (p < end && *p == '}') return ++p, true;
        bool ok = true;
        do {
            blanks();
            if (p >= end || *p != '"' || !string(nullptr)) return false;
            blanks();
            if (p >= end || *p++ != ':') return false;
            if (!value(depth)) return false;
        } while (next('}', ok));
        return ok;
    }

    bool array(int depth) {
        if (depth > kMaxDepth) return false;
        ++p;
        blanks();
        if (p < end && *p == ']') return ++p, true;
        bool ok = true;
        do {
            if (!value(depth)) return false;
        } while (next(']', ok));
        return ok;
    }

    int keyOf(const QByteArray& utf8) {
        for (const auto& [bytes, index] : keyCache)
            if (bytes == utf8) return index;
        const int index = store.internKey(QString::fromUtf8(utf8));
        keyCache.emplace_back(utf8, index);
        return index;
    }

    // One element of the list, an object, as a row of the store.
    bool row(int depth) {
        ++p;
        store.beginRow();
        blanks();
        if (p < end && *p == '}') {
            ++p;
            store.m_rows.push_back(store.endRow());
            return true;
        }
        bool ok = true;
        do {
            blanks();
            name.clear();
            if (p >= end || *p != '"' || !string(&name)) return false;
            blanks();
            if (p >= end || *p++ != ':') return false;
            blanks();
            if (p >= end) return false;
            const int key = keyOf(name);
            const char* start = p;
            RowStore::Kind kind;
            switch (*p) {
            case '"':
                if (!string(&store.m_arena)) return false;
                store.endMember(key, RowStore::Kind::String);
                continue;
            case 't':
                kind = RowStore::Kind::True;
                ok = literal("true");
                break;
            case 'f':
                kind = RowStore::Kind::False;
                ok = literal("false");
                break;
            case 'n':
                kind = RowStore::Kind::Null;
                ok = literal("null");
                break;
            case '{':
            case '[':
                kind = RowStore::Kind::Raw;
                ok = value(depth);
                break;
            default:
                kind = RowStore::Kind::Number;
                ok = number();
                break;
            }
            if (!ok) return false;
            store.addMember(key, kind, QByteArrayView(start, p - start));
        } while (next('}', ok));
        if (ok) store.m_rows.push_back(store.endRow());
        return ok;
    }
};

int RowStore::keyIndex(const QString& name) const {
    return m_keyIndex.value(name, -1);
}

int RowStore::internKey(const QString& name) {
    const auto it = m_keyIndex.constFind(name);
    if (it != m_keyIndex.constEnd()) return *it;
    m_keys.append(name);
    m_keyIndex.insert(name, int(m_keys.size() - 1));
    return int(m_keys.size() - 1);
}

void RowStore::beginRow() {
    m_pending.keys.clear();
    m_pending.kinds.clear();
    m_pendingFirst = quint32(m_offsets.size());
    m_offsets.push_back(quint32(m_arena.size()));
}

void RowStore::endMember(int key, Kind kind) {
    m_offsets.push_back(quint32(m_arena.size()));
    m_pending.keys.push_back(quint16(key));
    m_pending.kinds.push_back(kind);
}

void RowStore::addMember(int key, Kind kind, QByteArrayView bytes) {
    m_arena.append(bytes);
    endMember(key, kind);
}

RowStore::Span RowStore::endRow() {
    const auto same = [this](int shape) {
        const Shape& s = m_shapes[size_t(shape)];
        return s.keys == m_pending.keys && s.kinds == m_pending.kinds;
    };
    if (m_lastShape < 0 || !same(m_lastShape)) {
        QByteArray signature(reinterpret_cast<const char*>(m_pending.keys.data()),
                             qsizetype(m_pending.keys.size() * sizeof(quint16)));
        signature.append(reinterpret_cast<const char*>(m_pending.kinds.data()), qsizetype(m_pending.kinds.size()));
        auto it = m_shapeIndex.constFind(signature);
        if (it == m_shapeIndex.constEnd()) {
            m_shapes.push_back(m_pending);
            it = m_shapeIndex.insert(signature, int(m_shapes.size() - 1));
        }
        m_lastShape = *it;
    }
    return {m_pendingFirst, quint32(m_lastShape)};
}

QByteArrayView RowStore::value(const Span& span, int index) const {
    const quint32 from = m_offsets[span.first + quint32(index)];
    const quint32 to = m_offsets[span.first + quint32(index) + 1];
    return QByteArrayView(m_arena.constData() + from, to - from);
}

RowStore::Found RowStore::find(int row, int key) const {
    Found found;
    if (row < 0 || row >= size() || key < 0) return found;
    const Span& span = m_rows[size_t(row)];
    const Shape& shape = m_shapes[span.shape];
    // The last of repeated names counts, as in QJsonObject.
    for (int i = int(shape.keys.size()) - 1; i >= 0; --i) {
        if (shape.keys[size_t(i)] == key) {
            found.index = i;
            found.kind = shape.kinds[size_t(i)];
            found.bytes = value(span, i);
            return found;
        }
    }
    return found;
}

std::optional<QString> RowStore::text(int row, int key) const {
    const Found m = find(row, key);
    if (m.index < 0) return std::nullopt;
    switch (m.kind) {
    case Kind::String:
        return QString::fromUtf8(m.bytes);
    case Kind::Number:
        return Json::text(numberValue(m.bytes));
    case Kind::True:
        return QStringLiteral("true");
    case Kind::False:
        return QStringLiteral("false");
    case Kind::Null:
    case Kind::Raw:
        break;
    }
    return std::nullopt;
}

QString RowStore::textOr(int row, int key, const QString& fallback) const {
    return text(row, key).value_or(fallback);
}

QJsonObject RowStore::object(int row) const {
    QJsonObject o;
    if (row < 0 || row >= size()) return o;
    const Span& span = m_rows[size_t(row)];
    const Shape& shape = m_shapes[span.shape];
    for (size_t i = 0; i < shape.keys.size(); ++i) {
        const QByteArrayView bytes = value(span, int(i));
        QJsonValue v;
        switch (shape.kinds[i]) {
        case Kind::String:
            v = QString::fromUtf8(bytes);
            break;
        case Kind::Number:
            v = numberValue(bytes);
            break;
        case Kind::True:
            v = true;
            break;
        case Kind::False:
            v = false;
            break;
        case Kind::Null:
            v = QJsonValue(QJsonValue::Null);
            break;
        case Kind::Raw:
            v = QJsonDocument::fromJson(QByteArray("[").append(bytes).append(']')).array().at(0);
            break;
        }
        o.insert(m_keys.at(shape.keys[i]), v);
    }
    return o;
}

void RowStore::setText(int row, const QString& key, const QString& text) {
    if (row < 0 || row >= size()) return;
    const int k = internKey(key);
    const int replaced = find(row, k).index;
    // The row is written again at the end of the arena, with the new value in place of the old one.
    const Span old = m_rows[size_t(row)];
    const Shape shape = m_shapes[old.shape];
    std::vector<QByteArray> values;
    for (size_t i = 0; i < shape.keys.size(); ++i)
        values.push_back(value(old, int(i)).toByteArray());
    beginRow();
    for (size_t i = 0; i < shape.keys.size(); ++i) {
        if (int(i) == replaced)
            addMember(k, Kind::String, text.toUtf8());
        else
            addMember(shape.keys[i], shape.kinds[i], values[i]);
    }
    if (replaced < 0) addMember(k, Kind::String, text.toUtf8());
    m_rows[size_t(row)] = endRow();
}

void RowStore::append(const QJsonObject& row) {
    beginRow();
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int key = internKey(it.key());
        const QJsonValue v = it.value();
        switch (v.type()) {
        case QJsonValue::String:
            addMember(key, Kind::String, v.toString().toUtf8());
            break;
        case QJsonValue::Double:
            addMember(key, Kind::Number, numberText(v));
            break;
        case QJsonValue::Bool:
            addMember(key, v.toBool() ? Kind::True : Kind::False, {});
            break;
        case QJsonValue::Null:
            addMember(key, Kind::Null, {});
            break;
        case QJsonValue::Object:
            addMember(key, Kind::Raw, QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
            break;
        case QJsonValue::Array:
            addMember(key, Kind::Raw, QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
            break;
        case QJsonValue::Undefined:
            break;
        }
    }
    m_rows.push_back(endRow());
}

void RowStore::squeeze() {
    m_arena.squeeze();
    m_offsets.shrink_to_fit();
    m_rows.shrink_to_fit();
}

ListAnswer read(QByteArrayView utf8, QStringView listKey) {
    ListAnswer answer;
    Reader r(utf8, answer.rows);
    const QByteArray wanted = listKey.toUtf8();
    const char* listStart = nullptr;
    const char* listEnd = nullptr;
    r.blanks();
    if (r.p >= r.end || *r.p != '{') return answer;
    ++r.p;
    r.blanks();
    bool ok = true;
    if (r.p < r.end && *r.p == '}') {
        ++r.p;
    } else {
        do {
            r.blanks();
            r.name.clear();
            if (r.p >= r.end || *r.p != '"' || !r.string(&r.name)) return answer;
            r.blanks();
            if (r.p >= r.end || *r.p++ != ':') return answer;
            r.blanks();
            if (r.p >= r.end) return answer;
            if (r.name != wanted) {
                if (!r.value(1)) return answer;
                continue;
            }
            // A repeated list member: the last one counts.
            answer.rows = RowStore();
            r.keyCache.clear();
            answer.onlyObjects = true;
            listStart = r.p;
            if (*r.p == '[') {
                answer.data = ListAnswer::Data::List;
                ++r.p;
                r.blanks();
                if (r.p < r.end && *r.p == ']') {
                    ++r.p;
                } else {
                    bool more = true;
                    do {
                        r.blanks();
                        if (r.p < r.end && *r.p == '{') {
                            if (!r.row(2)) return answer;
                        } else {
                            answer.onlyObjects = false;
                            if (!r.value(2)) return answer;
                        }
                    } while (r.next(']', more));
                    if (!more) return answer;
                }
            } else if (*r.p == 'n') {
                answer.data = ListAnswer::Data::Null;
                if (!r.literal("null")) return answer;
            } else {
                answer.data = ListAnswer::Data::NotList;
                if (!r.value(1)) return answer;
            }
            listEnd = r.p;
        } while (r.next('}', ok));
        if (!ok) return answer;
    }
    r.blanks();
    if (r.p != r.end) return answer;

    // The members around the list are few and small: Qt reads them with the list left out.
    QByteArray rest;
    if (listStart) {
        const char* begin = utf8.data();
        rest.reserve((listStart - begin) + 4 + (r.end - listEnd));
        rest.append(begin, listStart - begin).append("null").append(listEnd, r.end - listEnd);
    } else {
        rest = utf8.toByteArray();
    }
    const QJsonDocument doc = QJsonDocument::fromJson(rest);
    if (!doc.isObject()) return answer;
    answer.envelope = doc.object();
    answer.isObject = true;
    answer.rows.squeeze();
    return answer;
}

} // namespace ListRows
