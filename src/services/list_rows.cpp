/*
 * Reads a server's list answer piece by piece into a compact row store while it is still
 * downloading. Stream::feed() buffers the bytes and parse() steps through the outer object; Reader
 * checks the JSON and decodes the list's objects straight into RowStore. The bytes around the list
 * are collected with null in its place, and finish() gives them to QJsonDocument as the envelope.
 * A step cut by the end of the bytes is read again from its start with the next piece. RowStore
 * keeps a row as packed value bytes plus the number of a shape, the names and kinds that rows with
 * the same members have in common.
 */
#include "services/list_rows.h"

#include "services/api.h"
#include "services/json_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QtEndian>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace ListRows {

namespace {

// object(), array() and value() call one another for nested data; the limit keeps a deeply nested
// answer from exhausting the stack.
constexpr int kMaxDepth = 512;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

// The first byte from p that ends a run of plain text: a quote, a backslash or the start of a longer character.
const char* plainRun(const char* p, const char* end) {
#ifdef __SSE2__
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i backslash = _mm_set1_epi8('\\');
    // A full 16 bytes must remain, or the load would read past the end; the tail is left to the
    // byte loop below.
    while (end - p >= 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // The comparisons set a matching byte to 0xFF, and OR-ing in the bytes themselves lets
        // those from 0x80 up keep their top bit. movemask gathers the top bits, so the lowest set
        // bit is the first stop: for abc" it is bit 3, and p + 3 is returned.
        const int stops = _mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)), bytes));
        if (stops) return p + __builtin_ctz(unsigned(stops));
        p += 16;
    }
#endif
    while (p < end && *p != '"' && *p != '\\' && static_cast<unsigned char>(*p) < 0x80)
        ++p;
    return p;
}

// Length of the well-formed UTF-8 sequence of more than one byte at s, 0 when it is not one, -1 when the bytes
// end inside what could still become one.
int utf8Length(const unsigned char* s, const unsigned char* e) {
    const unsigned c = s[0];
    const auto cont = [](unsigned char b) { return (b & 0xC0) == 0x80; };
    int n = 0;
    // Lead bytes 0xC0 and 0xC1 could only start overlong forms, and those above 0xF4 would pass
    // U+10FFFF, so they count as broken.
    if (c >= 0xC2 && c <= 0xDF)
        n = 2;
    else if (c >= 0xE0 && c <= 0xEF)
        n = 3;
    else if (c >= 0xF0 && c <= 0xF4)
        n = 4;
    else
        return 0;
    for (int i = 1; i < n; ++i) {
        // Bytes are tested in order, so a bad byte already there gives 0 even if the sequence is
        // also short. E2 82 at the end gives -1, E2 41 gives 0.
        if (s + i >= e) return -1;
        if (!cont(s[i])) return 0;
        // The second byte has a narrower range after four leads: E0 and F0 would otherwise allow
        // overlong forms, ED the surrogate halves, and F4 values beyond U+10FFFF.
        if (i == 1 && ((c == 0xE0 && s[1] < 0xA0) || (c == 0xED && s[1] > 0x9F) || (c == 0xF0 && s[1] < 0x90) ||
                       (c == 0xF4 && s[1] > 0x8F)))
            return 0;
    }
    return n;
}

// Expects a code point that is no surrogate half; escape() replaces those before calling. U+00E9
// takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give C3 A9.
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
        // An integer too large for qint64 fails here and falls through to the double, losing
        // digits but not the value's size.
        const qint64 v = text.toLongLong(&ok);
        if (ok) return QJsonValue(v);
    }
    return QJsonValue(text.toDouble());
}

QByteArray numberText(const QJsonValue& v) {
    const double d = v.toDouble();
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15) return QByteArray::number(qint64(d));
    // 17 significant digits are enough for a double to read back as exactly the same value.
    return QByteArray::number(d, 'g', 17);
}

} // namespace

// A validating JSON reader that decodes the list's objects straight into a RowStore. Over bytes that may go
// on (not final), running into their end is told apart from an error: the caller reads that part again once
// more bytes came.
class Reader {
public:
    // The reader points into the given bytes and copies nothing, so they must outlive it and stay
    // unchanged while it runs.
    Reader(QByteArrayView in, RowStore& store, bool final = true)
        : p(in.data()), end(in.data() + in.size()), store(store), final(final) {}

    // The cursor. A failed method leaves it wherever it stopped, so whoever wants to read again
    // must have kept the starting point, as Stream::parse() does with its mark.
    const char* p;
    const char* end;
    RowStore& store;
    bool final;
    bool cut = false;      // the last failure ran into the end of bytes that may go on
    bool repaired = false; // a text held broken UTF-8
    // Holds a member name that had to be decoded; the view memberName() gave for it lasts until
    // the next such name.
    QByteArray name;
    // Must be set before row() is called, since keyOf() dereferences it. The inner reader in
    // repairedString() leaves it null because it reads just one string.
    std::vector<std::pair<QByteArray, int>>* keyCache = nullptr;

    // Returns false so that callers can write "return ended()". With final set, the same shortage
    // is a plain error and cut stays false.
    bool ended() {
        cut = !final;
        return false;
    }

    void blanks() {
        while (p < end && isBlank(*p))
            ++p;
    }

    // Passes blanks: true when a byte follows them.
    bool token() {
        blanks();
        return p < end || ended();
    }

    bool hex4(char32_t& out) {
        if (end - p < 4) {
            // Too few bytes for a full escape: a byte that is no hex digit already proves an
            // error, while "00e" may still become "00e9" with the next piece.
            for (const char* q = p; q < end; ++q)
                if (!std::isxdigit(static_cast<unsigned char>(*q))) return false;
            return ended();
        }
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
        // The opening quote and the former size of out are kept so that repairedString() can begin
        // the text again and drop what was already appended.
        const char* open = p;
        const qsizetype outStart = out ? out->size() : 0;
        ++p;
        const char* run = p;
        while (true) {
            p = plainRun(p, end);
            if (p >= end) return ended();
            const unsigned char c = static_cast<unsigned char>(*p);
            if (c == '"') {
                // Plain bytes are copied as one run, from after the last escape to here, rather
                // than one at a time.
                if (out) out->append(run, p - run);
                ++p;
                return true;
            }
            if (c == '\\') {
                if (out) out->append(run, p - run);
                if (!escape(out)) return false;
                // The new run starts behind the escape, so its backslash and code stay out of the
                // decoded text.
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
            // A character split between two pieces is no error yet; the step is read again when
            // the rest has come.
            if (n < 0) return ended();
            if (n == 0) return repairedString(open, out, outStart);
            p += n;
        }
    }

    // A text with broken UTF-8, read as the whole body would be once QString::fromUtf8 repaired it: the quotes
    // and escapes stay where they are, each bad sequence becomes U+FFFD.
    bool repairedString(const char* open, QByteArray* out, qsizetype outStart) {
        // Finds the closing quote without decoding. A backslash takes the next byte with it, so an
        // escaped quote does not end the text.
        const char* q = open + 1;
        while (q < end && *q != '"')
            q += *q == '\\' ? 2 : 1;
        if (q >= end) return ended();
        repaired = true;
        // string() may already have appended the part before the broken bytes; the repaired text
        // is decoded from its start, so that part must go first.
        if (out) out->truncate(outStart);
        const QByteArray fixed = '"' + QString::fromUtf8(QByteArrayView(open + 1, q - open - 1)).toUtf8() + '"';
        // The repaired bytes come from a QString and are valid UTF-8, so the inner reader cannot
        // land in this method again. It decodes the escapes, which the repair left as they were.
        Reader inner(fixed, store);
        if (!inner.string(out)) return false;
        p = q + 1;
        return true;
    }

    // Entered with p on the backslash. On success p is behind the escape, or on the character
    // itself when an unknown escape precedes a non-ASCII one.
    bool escape(QByteArray* out) {
        ++p; // the backslash
        if (p >= end) return ended();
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
            if (cp >= 0xD800 && cp <= 0xDBFF) {
                // Whether a low half follows is known only once six more bytes are there.
                if (end - p < 6 && !final) {
                    const char* q = p;
                    if ((q >= end || *q == '\\') && (q + 1 >= end || q[1] == 'u')) return ended();
                }
                if (end - p >= 6 && p[0] == '\\' && p[1] == 'u') {
                    const char* back = p;
                    p += 2;
                    char32_t low = 0;
                    if (!hex4(low)) return false;
                    if (low >= 0xDC00 && low <= 0xDFFF)
                        cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
                    else
                        p = back; // the next escape stands alone
                }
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

    // At least one digit is required, so "1." and "1e" do not pass as numbers.
    bool digits() {
        if (p >= end) return ended();
        if (!isDigit(*p)) return false;
        while (p < end && isDigit(*p))
            ++p;
        return true;
    }

    bool number() {
        if (p < end && *p == '-') ++p;
        if (p >= end) return ended();
        // After a leading 0 no further digit is taken: in 01 the number ends at 0 and the 1 then
        // fails where a comma or closing bracket is expected.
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
            if (!digits()) return false;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (!digits()) return false;
        }
        // A number that reaches the end may go on in the next bytes.
        if (p >= end && !final) return ended();
        return true;
    }

    bool literal(const char* word) {
        const qsizetype n = qsizetype(std::strlen(word));
        // Compares what is there: "tr" at the end of a piece is a cut, "tx" is an error at once.
        const qsizetype have = qMin(n, qsizetype(end - p));
        if (std::memcmp(p, word, size_t(have)) != 0) return false;
        if (have < n) return ended();
        p += n;
        return true;
    }

    // Any value at p, checked and passed over.
    bool value(int depth) {
        // depth counts the containers around the value; an object or array adds one before it is
        // entered. Strings are checked but not decoded, as no target is passed.
        blanks();
        if (p >= end) return ended();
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
        // Whatever starts no other value goes to number(), which refuses anything but a minus sign
        // or a digit.
        default:
            return number();
        }
    }

    // After an element: true on ',' (more follow), false at `close` or on an error (ok tells which).
    bool next(char close, bool& ok) {
        blanks();
        if (p >= end) {
            ok = ended();
            return false;
        }
        ok = *p == ',' || *p == close;
        if (!ok) return false;
        // Passes the comma or the closing character alike. After a comma the caller's loop demands
        // another element, which is why [1,] is refused.
        return *p++ == ',';
    }

    // A member's name and its colon, the value's first byte at p after it. The name is viewed where it stands
    // when it is plain (no escape, ASCII), else decoded into `name`.
    bool memberName(QByteArrayView& into) {
        blanks();
        if (p >= end) return ended();
        if (*p != '"') return false;
        // A plain name (no escape, ASCII) is taken as it stands.
        const char* q = plainRun(p + 1, end);
        // The run ended at a quote, so the name holds no escape and no long character. The view
        // points into the input buffer and costs no copy.
        if (q < end && *q == '"') {
            into = QByteArrayView(p + 1, q - p - 1);
            p = q + 1;
        } else {
            name.resize(0);
            if (!string(&name)) return false;
            into = name;
        }
        blanks();
        if (p >= end) return ended();
        if (*p++ != ':') return false;
        blanks();
        if (p >= end) return ended();
        return true;
    }

    // Checks an object without storing it. Repeated names pass, as they do in row().
    bool object(int depth) {
        if (depth > kMaxDepth) return false;
        ++p;
        blanks();
        if (p >= end) return ended();
        if (*p == '}') return ++p, true;
        bool ok = true;
        do {
            blanks();
            if (p >= end) return ended();
            if (*p != '"' || !string(nullptr)) return false;
            blanks();
            if (p >= end) return ended();
            if (*p++ != ':') return false;
            if (!value(depth)) return false;
        } while (next('}', ok));
        return ok;
    }

    bool array(int depth) {
        if (depth > kMaxDepth) return false;
        ++p;
        blanks();
        if (p >= end) return ended();
        if (*p == ']') return ++p, true;
        bool ok = true;
        do {
            if (!value(depth)) return false;
        } while (next(']', ok));
        return ok;
    }

    int keyOf(QByteArrayView utf8, size_t position) {
        // Rows mostly repeat one order of members: the member at this place in the last row comes first.
        auto& cache = *keyCache;
        // The cache is in order of first appearance. With rows of id then nom, place 1 holds nom
        // and one comparison settles it; a row with missing or moved members goes to the search
        // below.
        if (position < cache.size() && cache[position].first == utf8) return cache[position].second;
        for (const auto& [bytes, index] : cache)
            if (bytes == utf8) return index;
        // The index belongs to this store, so the cache must be emptied whenever the store is
        // replaced; restartRows() does both.
        const int index = store.internKey(QString::fromUtf8(utf8));
        cache.emplace_back(utf8.toByteArray(), index);
        return index;
    }

    // One element of the list, an object, as a row of the store. A row is whole or not there: it is built
    // aside and kept only once read whole.
    bool row(int depth) {
        ++p;
        // Also clears what an earlier attempt at the same row left behind when it was cut.
        store.beginRow();
        blanks();
        if (p >= end) return ended();
        if (*p == '}') {
            ++p;
            // A refusal by the store is not a cut, so Stream::parse() takes it as a failure and
            // does not wait for more bytes.
            return store.keepRow();
        }
        bool ok = true;
        size_t position = 0;
        do {
            QByteArrayView member;
            if (!memberName(member)) return false;
            const int key = keyOf(member, position++);
            // Shapes name members in 16 bits.
            if (key > 0xFFFF) return false;
            const char* start = p;
            RowStore::Kind kind;
            switch (*p) {
            case '"': {
                // The tag byte is reserved first so that string() can decode straight into the row
                // buffer; closeValue() then fills in the length, known only afterwards.
                const qsizetype at = store.openValue();
                if (!string(&store.m_row)) return false;
                store.closeValue(at, key, RowStore::Kind::String);
                // In a do-while loop, continue still runs the condition, so next() reads the comma
                // or brace after this value.
                continue;
            }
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
            case '[': {
                kind = RowStore::Kind::Raw;
                const bool before = repaired;
                // Cleared for the moment to learn whether this one value held broken UTF-8; an
                // earlier true is put back below.
                repaired = false;
                ok = value(depth);
                if (ok && repaired) {
                    // Kept as the repaired body would hold it.
                    store.addMember(key, kind, QString::fromUtf8(QByteArrayView(start, p - start)).toUtf8());
                    repaired = true;
                    continue;
                }
                repaired = repaired || before;
                break;
            }
            default:
                kind = RowStore::Kind::Number;
                ok = number();
                break;
            }
            if (!ok) return false;
            store.addMember(key, kind, QByteArrayView(start, p - start));
        } while (next('}', ok));
        // ok is true only when the loop ended at the closing brace, so a cut or broken row never
        // reaches the row list.
        return ok && store.keepRow();
    }
};

namespace {

constexpr int kUnitBits = 20; // positions are counted in MiB units, 2^32 of them at most
constexpr quint64 kUnit = quint64(1) << kUnitBits;
// 4 GiB, the reach of the 32-bit position in a Span; endRow() refuses a row that would pass it.
constexpr quint64 kPositions = quint64(1) << 32;
constexpr quint64 kFirstBlock = 64 * 1024; // then twice as large each time, up to one unit
constexpr int kSharedMax = 1 << 14;        // numbered in 14 bits
constexpr qsizetype kShareShortest = 3;    // a shorter text takes no more room than its number
constexpr qsizetype kShareLongest = 64;
// 16384 texts of 64 bytes make 1 MiB, room for the longest text in each entry. The slot table has
// twice as many places as there are entries, so a search in it always meets a free one.
constexpr size_t kPoolBytes = size_t(kSharedMax) * size_t(kShareLongest);
constexpr size_t kPoolSlots = size_t(kSharedMax) * 2;
constexpr quint32 kJudgedAfter = 64; // values of a member before it is judged too varied to share

} // namespace

// True, False and Null are told by the kind in the shape alone and take no byte in the row.
bool RowStore::hasRecord(Kind kind) {
    return kind == Kind::String || kind == Kind::Number || kind == Kind::Raw;
}

RowStore::RowStore() = default;

RowStore::RowStore(RowStore&& other) noexcept {
    *this = std::move(other);
}

RowStore& RowStore::operator=(RowStore&& other) noexcept {
    if (this == &other) return *this;
    // The blocks come from malloc and must be freed before their pointers are overwritten. The
    // exchanges below leave the other store empty but usable: no last shape, and the leading 0 in
    // m_poolStarts that shareValue() relies on.
    releaseBlocks();
    m_blocks = std::exchange(other.m_blocks, {});
    m_units = std::exchange(other.m_units, {});
    m_end = std::exchange(other.m_end, 0);
    m_blockEnd = std::exchange(other.m_blockEnd, 0);
    m_row = std::exchange(other.m_row, {});
    m_rows = std::exchange(other.m_rows, {});
    m_shapes = std::exchange(other.m_shapes, {});
    m_shapeIndex = std::exchange(other.m_shapeIndex, {});
    m_pending = std::exchange(other.m_pending, {});
    m_lastShape = std::exchange(other.m_lastShape, -1);
    m_keys = std::exchange(other.m_keys, {});
    m_keyIndex = std::exchange(other.m_keyIndex, {});
    m_pool = std::exchange(other.m_pool, nullptr);
    m_poolBytes = std::exchange(other.m_poolBytes, 0);
    m_poolStarts = std::exchange(other.m_poolStarts, {0});
    m_poolSlots = std::exchange(other.m_poolSlots, {});
    m_keyUse = std::exchange(other.m_keyUse, {});
    return *this;
}

RowStore::~RowStore() {
    releaseBlocks();
}

// m_units holds pointers into the blocks and must be emptied with them. The rows are left alone,
// so this suits only a store that is going or about to be overwritten.
void RowStore::releaseBlocks() {
    for (const Block& b : m_blocks)
        std::free(b.data);
    m_blocks.clear();
    m_units.clear();
    std::free(m_pool);
    m_pool = nullptr;
    m_poolBytes = 0;
}

int RowStore::keyIndex(const QString& name) const {
    // -1 marks a name the store has not met; find() takes it as an absent member.
    return m_keyIndex.value(name, -1);
}

// Indexes are handed out in order and stay fixed for the life of the store, because shapes and the
// reader's cache refer to names by them.
int RowStore::internKey(const QString& name) {
    const auto it = m_keyIndex.constFind(name);
    if (it != m_keyIndex.constEnd()) return *it;
    m_keys.append(name);
    m_keyIndex.insert(name, int(m_keys.size() - 1));
    return int(m_keys.size() - 1);
}

void RowStore::beginRow() {
    // resize(0) keeps the buffer's memory for the next row, where clear() would give it back.
    m_row.resize(0);
    m_pending.keys.clear();
    m_pending.kinds.clear();
}

qsizetype RowStore::openValue() {
    m_row.append('\0');
    return m_row.size() - 1;
}

// Completes the record begun at `at`. Its first byte tells the form: below 0x80 it is the length
// itself, 0x80 to 0xBF carries the upper six bits of a shared number, and 0xFF announces a
// four-byte length.
void RowStore::closeValue(qsizetype at, int key, Kind kind) {
    const qsizetype length = m_row.size() - at - 1;
    m_pending.keys.push_back(quint16(key));
    m_pending.kinds.push_back(kind);
    if (kind == Kind::String && length >= kShareShortest && length <= kShareLongest) {
        const int shared = shareValue(key, QByteArrayView(m_row.constData() + at + 1, length));
        if (shared >= 0) {
            // shareValue() has copied the text by now, so tag and text can be replaced by the
            // number. Number 300 is 0x12C and becomes 0x81 0x2C; the highest, 16383, gives 0xBF
            // 0xFF, so the tag cannot be mistaken for 0xFF.
            m_row.truncate(at);
            m_row.append(char(0x80 | (shared >> 8)));
            m_row.append(char(shared & 0xFF));
            return;
        }
    }
    if (length < 0x80) {
        m_row.data()[at] = char(length);
        return;
    }
    // A text of 200 bytes is written as FF C8 00 00 00 followed by its bytes; the insertion moves
    // the text along to make room for the length.
    m_row.data()[at] = char(0xFF);
    const quint32 n = qToLittleEndian(quint32(length));
    m_row.insert(at + 1, QByteArrayView(reinterpret_cast<const char*>(&n), sizeof n));
}

void RowStore::addMember(int key, Kind kind, QByteArrayView bytes) {
    if (!hasRecord(kind)) {
        m_pending.keys.push_back(quint16(key));
        m_pending.kinds.push_back(kind);
        return;
    }
    const qsizetype at = openValue();
    m_row.append(bytes);
    closeValue(at, key, kind);
}

// Returns the number of an equal text in the pool, adding it if new, or -1 when the text must stay
// in the row. After 64 values with 33 of them new, 66 > 64 ends sharing for that member; with 32
// new it goes on. Once ended, the counts stand still, so the verdict is final for this store.
int RowStore::shareValue(int key, QByteArrayView bytes) {
    if (key >= int(m_keyUse.size())) m_keyUse.resize(size_t(key) + 1);
    KeyUse& use = m_keyUse[size_t(key)];
    // A member whose values mostly differ (a name, a number) is not looked up any more.
    if (use.seen >= kJudgedAfter && use.added * 2 > use.seen) return -1;
    ++use.seen;
    if (m_poolSlots.empty()) m_poolSlots.assign(kPoolSlots, 0);
    const size_t mask = kPoolSlots - 1;
    // Open addressing: from the hashed slot on, wrapping at the end, until an equal text or a free
    // slot. A slot holds the text's number plus one, as 0 means free. The pool is common to the
    // members, so equal texts under different names get one number.
    size_t slot = qHash(bytes) & mask;
    for (; m_poolSlots[slot] != 0; slot = (slot + 1) & mask)
        if (sharedValue(int(m_poolSlots[slot] - 1)) == bytes) return int(m_poolSlots[slot] - 1);
    const int entries = sharedCount();
    // Tested after the search, so a full pool still serves the texts it already has.
    if (entries >= kSharedMax) return -1;
    if (!m_pool) {
        // Pages are taken only as the pool fills.
        m_pool = static_cast<char*>(std::malloc(kPoolBytes));
        // Lack of memory for the pool loses nothing: the text is then written into the row itself.
        if (!m_pool) return -1;
        m_poolBytes = kPoolBytes;
    }
    // m_poolStarts holds one entry more than there are texts; the last is the end of the used
    // part, where the next text goes.
    const quint32 used = m_poolStarts.back();
    if (used + size_t(bytes.size()) > m_poolBytes) return -1;
    std::memcpy(m_pool + used, bytes.data(), size_t(bytes.size()));
    m_poolStarts.push_back(used + quint32(bytes.size()));
    m_poolSlots[slot] = quint32(entries) + 1;
    ++use.added;
    return entries;
}

// A text's length is the distance to the next start. The pool keeps its full size from the
// beginning and does not move, so the views last until it is freed.
QByteArrayView RowStore::sharedValue(int shared) const {
    if (shared < 0 || shared >= sharedCount()) return {};
    const quint32 from = m_poolStarts[size_t(shared)];
    return QByteArrayView(m_pool + from, m_poolStarts[size_t(shared) + 1] - from);
}

// Stores the built row's bytes and gives its place without listing it: keepRow() appends the span,
// setText() puts it in place of an older one. On nullopt the rows kept before are untouched.
std::optional<RowStore::Span> RowStore::endRow() {
    const auto same = [this](int shape) {
        const Shape& s = m_shapes[size_t(shape)];
        return s.keys == m_pending.keys && s.kinds == m_pending.kinds;
    };
    // Neighbouring rows often have the same members, so the last shape is compared first and the
    // signature is built only when it differs.
    if (m_lastShape < 0 || !same(m_lastShape)) {
        QByteArray signature(reinterpret_cast<const char*>(m_pending.keys.data()),
                             qsizetype(m_pending.keys.size() * sizeof(quint16)));
        // Two bytes per key, then one per kind: the total length fixes the number of members, so
        // different shapes cannot give the same signature.
        signature.append(reinterpret_cast<const char*>(m_pending.kinds.data()), qsizetype(m_pending.kinds.size()));
        auto it = m_shapeIndex.constFind(signature);
        if (it == m_shapeIndex.constEnd()) {
            m_shapes.push_back(m_pending);
            it = m_shapeIndex.insert(signature, int(m_shapes.size() - 1));
        }
        m_lastShape = *it;
    }
    const quint64 size = quint64(m_row.size());
    // A row stays within one block so that it can be read through a single pointer.
    if (m_end + size > m_blockEnd) {
        // Blocks grow from 64 KiB through 128, 256 and 512 KiB to 1 MiB. The cap on the shift
        // keeps it within 64 bits however many blocks there are.
        const quint64 grown = std::min(kUnit, kFirstBlock << std::min<size_t>(m_blocks.size(), 16));
        // A row larger than the planned block gets one of exactly its own size.
        const quint64 bytes = std::max(grown, size);
        const quint64 unit = m_units.size();
        // Rounded up: a row of 2.5 MiB takes three units, and a block of 64 KiB also takes a whole
        // one. The positions skipped this way count towards the limit checked next.
        const quint64 units = (bytes + kUnit - 1) >> kUnitBits;
        if ((unit + units) << kUnitBits > kPositions) return std::nullopt;
        char* data = static_cast<char*>(std::malloc(size_t(bytes)));
        if (!data) return std::nullopt;
        m_blocks.push_back({data, quint32(unit)});
        for (quint64 i = 0; i < units; ++i)
            m_units.push_back(data + (i << kUnitBits));
        // A new block begins on a unit boundary, so the position jumps there and the rest of the
        // old block stays unused.
        m_end = unit << kUnitBits;
        m_blockEnd = m_end + bytes;
    }
    // A row of nothing but true, false, null or no member has no bytes, and possibly no block
    // exists yet, so m_units must not be touched for it.
    if (size > 0) std::memcpy(m_units[size_t(m_end >> kUnitBits)] + (m_end & (kUnit - 1)), m_row.constData(), size);
    const Span span{quint32(m_end), quint32(m_lastShape)};
    m_end += size;
    return span;
}

bool RowStore::keepRow() {
    const std::optional<Span> span = endRow();
    if (span) m_rows.push_back(*span);
    return span.has_value();
}

// Splits a position into unit and offset: 0x250010 is unit 2, offset 0x50010. nullptr can come
// only for a row without bytes, whose kinds record() passes without reading.
const char* RowStore::rowStart(const Span& span) const {
    const size_t unit = span.at >> kUnitBits;
    return unit < m_units.size() ? m_units[unit] + (span.at & (kUnit - 1)) : nullptr;
}

// Reads one record and returns where the next begins. shared is the pool number, or -1 for a text
// held in the row. Kinds without a record leave p where it is.
const char* RowStore::record(const char* p, Kind kind, QByteArrayView& bytes, int& shared) const {
    shared = -1;
    bytes = {};
    if (!hasRecord(kind)) return p;
    const auto tag = static_cast<unsigned char>(*p);
    if (tag < 0x80) {
        bytes = QByteArrayView(p + 1, tag);
        return p + 1 + tag;
    }
    if (tag < 0xC0) {
        shared = ((tag & 0x3F) << 8) | static_cast<unsigned char>(p[1]);
        bytes = sharedValue(shared);
        return p + 2;
    }
    quint32 n = 0;
    // Copied bytewise because the length can stand at an unaligned address.
    std::memcpy(&n, p + 1, sizeof n);
    n = qFromLittleEndian(n);
    bytes = QByteArrayView(p + 5, qsizetype(n));
    return p + 5 + n;
}

RowStore::Found RowStore::find(int row, int key) const {
    Found found;
    if (row < 0 || row >= size() || key < 0) return found;
    const Span& span = m_rows[size_t(row)];
    const Shape& shape = m_shapes[span.shape];
    // The last of repeated names counts, as in QJsonObject.
    int index = -1;
    for (int i = int(shape.keys.size()) - 1; i >= 0 && index < 0; --i)
        if (shape.keys[size_t(i)] == key) index = i;
    if (index < 0) return found;
    const char* p = rowStart(span);
    QByteArrayView bytes;
    int shared = -1;
    // Rows hold no offsets, so a member is reached by passing the records before it; the later its
    // place, the longer the walk.
    for (int i = 0; i < index; ++i)
        p = record(p, shape.kinds[size_t(i)], bytes, shared);
    found.index = index;
    found.kind = shape.kinds[size_t(index)];
    record(p, found.kind, found.bytes, found.shared);
    return found;
}

std::optional<QString> RowStore::text(int row, int key) const {
    const Found m = find(row, key);
    if (m.index < 0) return std::nullopt;
    switch (m.kind) {
    case Kind::String:
        return QString::fromUtf8(m.bytes);
    case Kind::Number:
        // Goes through numberValue() and Json::text() so that the text is the one a QJsonObject
        // would give: 1e3 reads as "1000".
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

// Equal shared numbers mean equal texts. A text can also stand in a row with -1, when its member
// was judged too varied or the pool was full, so -1 says nothing about equality and the bytes must
// be compared.
RowStore::StringMember RowStore::stringMember(int row, int key) const {
    const Found m = find(row, key);
    if (m.index < 0 || m.kind != Kind::String) return {};
    return {true, m.bytes, m.shared};
}

QString RowStore::textOr(int row, int key, const QString& fallback) const {
    return text(row, key).value_or(fallback);
}

QJsonObject RowStore::object(int row) const {
    QJsonObject o;
    if (row < 0 || row >= size()) return o;
    const Span& span = m_rows[size_t(row)];
    const Shape& shape = m_shapes[span.shape];
    const char* p = rowStart(span);
    for (size_t i = 0; i < shape.keys.size(); ++i) {
        QByteArrayView bytes;
        int shared = -1;
        p = record(p, shape.kinds[i], bytes, shared);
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
            // The square brackets make one document form out of an object or an array, so both are
            // read the same way and taken out as element 0.
            v = QJsonDocument::fromJson(QByteArray("[").append(bytes).append(']')).array().at(0);
            break;
        }
        // insert() replaces an earlier value of the same name, so the last one counts, as in
        // find().
        o.insert(m_keys.at(shape.keys[i]), v);
    }
    return o;
}

// Uses the same row buffer as beginRow() and keepRow(), so it must not be called while another row
// is being built. The old bytes stay unused in their block, and many changes make the store grow.
void RowStore::setText(int row, const QString& key, const QString& text) {
    if (row < 0 || row >= size()) return;
    const int k = internKey(key);
    if (k > 0xFFFF) return;
    const int replaced = find(row, k).index;
    // The row is written again after the others, with the new value in place of the old one.
    const Span old = m_rows[size_t(row)];
    const Shape shape = m_shapes[old.shape];
    std::vector<QByteArray> values;
    const char* p = rowStart(old);
    for (size_t i = 0; i < shape.keys.size(); ++i) {
        QByteArrayView bytes;
        int shared = -1;
        p = record(p, shape.kinds[i], bytes, shared);
        values.push_back(bytes.toByteArray());
    }
    beginRow();
    for (size_t i = 0; i < shape.keys.size(); ++i) {
        if (int(i) == replaced)
            addMember(k, Kind::String, text.toUtf8());
        else
            addMember(shape.keys[i], shape.kinds[i], values[i]);
    }
    if (replaced < 0) addMember(k, Kind::String, text.toUtf8());
    // The row is switched over only when the new bytes are stored; if that fails it keeps its old
    // content.
    if (const std::optional<Span> span = endRow()) m_rows[size_t(row)] = *span;
}

void RowStore::append(const QJsonObject& row) {
    beginRow();
    for (auto it = row.begin(); it != row.end(); ++it) {
        const int key = internKey(it.key());
        // Leaves the half-built row unlisted; the next beginRow() clears it.
        if (key > 0xFFFF) return;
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
            // An undefined value adds no member, which makes it absent and not null.
            break;
        }
    }
    keepRow();
}

void RowStore::squeeze() {
    m_row = QByteArray();
    m_rows.shrink_to_fit();
    // The last block gives back what it did not fill; the next row, if any, takes a new one.
    if (!m_blocks.empty()) {
        Block& last = m_blocks.back();
        const quint64 start = quint64(last.unit) << kUnitBits;
        const quint64 used = m_end - start;
        // With nothing used the block is left as it is, since realloc to zero bytes is no way to
        // shrink it. A last block of 1 MiB holding 300 KiB is cut to 300 KiB.
        if (used > 0 && start + used < m_blockEnd) {
            if (char* data = static_cast<char*>(std::realloc(last.data, size_t(used)))) {
                last.data = data;
                // realloc may move the block, so its units are pointed at the new address. Views
                // into it taken earlier must be taken again.
                for (size_t u = last.unit; u < m_units.size(); ++u)
                    m_units[u] = data + ((u - last.unit) << kUnitBits);
                m_blockEnd = m_end;
            }
        }
    }
}

// Runs a complete body through the same steps as a streamed one, as a single piece, so the two
// ways cannot differ in what they accept.
ListAnswer readRepairing(QByteArrayView utf8, QStringView listKey) {
    Stream stream(listKey);
    stream.feed(QString(), utf8);
    return stream.finish();
}

ListAnswer read(QByteArrayView utf8, QStringView listKey) {
    ListAnswer answer = readRepairing(utf8, listKey);
    // A body with broken UTF-8 or an opening byte order mark gets the same empty answer as one
    // that failed to parse.
    if (answer.repaired) return ListAnswer();
    return answer;
}

Stream::Stream(QStringView listKey) : m_wanted(listKey.toUtf8()) {}

Stream::~Stream() = default;

void Stream::feed(const QString& contentType, QByteArrayView piece) {
    // The content type of the first piece decides for the whole body; later ones are ignored.
    if (!m_fed) {
        m_fed = true;
        // Another charset is decoded from the whole body at the end, as the request layer decodes it.
        HttpResult head;
        head.contentType = contentType;
        m_rawMode = !head.isUtf8();
        m_contentType = contentType;
    }
    if (m_step == Step::Failed) return;
    if (m_rawMode) {
        m_raw.append(piece);
        return;
    }
    m_buf.append(piece);
    const int before = m_rows.size();
    const int lists = m_lists;
    parse(false);
    // The count of lists is compared too, because a repeated list with as many rows as the former
    // would not show in the row count. No signal comes for a piece that completed no row.
    if (m_rows.size() != before || m_lists != lists) Q_EMIT arrived();
}

// Each pass does one step, and m_step moves on only when it succeeded. After a cut the same step
// therefore starts over from mark at the next call, and a half-read row or member leaves nothing
// behind.
void Stream::parse(bool final) {
    Reader r(m_buf, m_rows, final);
    r.keyCache = &m_keyCache;
    const char* const begin = r.p;
    const char* mark = r.p;
    bool ok = true;
    bool idle = false;
    while (ok && !idle && m_step != Step::Failed) {
        mark = r.p;
        r.cut = false;
        switch (m_step) {
        case Step::Start:
            // QString::fromUtf8 drops a byte order mark that opens the body: so does the repaired reading.
            if (!m_bomSeen) {
                static constexpr char kBom[] = "\xEF\xBB\xBF";
                const qsizetype have = qMin<qsizetype>(3, r.end - r.p);
                // Fewer than three bytes that match the mark so far could still become one, so
                // nothing is decided before more arrive.
                if (have < 3 && !final && (have == 0 || std::memcmp(r.p, kBom, size_t(have)) == 0)) {
                    ok = r.ended();
                    break;
                }
                m_bomSeen = true;
                if (have == 3 && std::memcmp(r.p, kBom, 3) == 0) {
                    r.p += 3;
                    // The mark's bytes also end up in m_rest; the flag makes finish() pass that
                    // through QString::fromUtf8, which drops them. The step stays at Start, so the
                    // next pass looks for the brace.
                    m_repaired = true;
                    break;
                }
            }
            ok = r.token() && *r.p == '{';
            if (!ok) break;
            ++r.p;
            m_step = Step::FirstMember;
            break;
        case Step::FirstMember:
            if (!(ok = r.token())) break;
            if (*r.p == '}') {
                ++r.p;
                m_step = Step::Done;
            } else {
                m_step = Step::Member;
            }
            break;
        case Step::Member: {
            QByteArrayView member;
            if (!r.memberName(member)) {
                ok = false;
                break;
            }
            if (member != QByteArrayView(m_wanted)) {
                const bool isStatus = member == QByteArrayView("status");
                const char* value = r.p;
                QByteArray status;
                if (isStatus && *r.p == '"')
                    ok = r.string(&status);
                else
                    ok = r.value(1);
                if (!ok) break;
                // The last status seen counts, and one that is not a text turns this false. It is
                // known before the body is complete, unlike the envelope.
                if (isStatus) m_successSoFar = *value == '"' && status == "success";
                m_step = Step::AfterMember;
                break;
            }
            // A repeated list member: the last one counts.
            const char* value = r.p;
            if (*r.p == '[') {
                ++r.p;
                restartRows();
                m_data = ListAnswer::Data::List;
                // Name and colon go to the envelope with null for the list: {"n":1,"rows":[...]}
                // is kept as {"n":1,"rows":null} when rows is the wanted key.
                m_rest.append(mark, value - mark).append("null");
                // Moved behind the opening bracket, so that a cut from here on does not read the
                // member's name again and start the list twice.
                mark = r.p;
                m_step = Step::ListFirst;
                break;
            }
            const bool isNull = *r.p == 'n';
            ok = isNull ? r.literal("null") : r.value(1);
            if (!ok) break;
            // A later value that is no list also replaces the earlier list, so its rows must go.
            if (m_data == ListAnswer::Data::List) restartRows();
            m_onlyObjects = true;
            m_data = isNull ? ListAnswer::Data::Null : ListAnswer::Data::NotList;
            m_rest.append(mark, value - mark).append("null");
            mark = r.p;
            m_step = Step::AfterMember;
            break;
        }
        case Step::AfterMember: {
            bool more = false;
            more = r.next('}', ok);
            if (ok) m_step = more ? Step::Member : Step::Done;
            break;
        }
        case Step::ListFirst:
            if (!(ok = r.token())) break;
            if (*r.p == ']') {
                ++r.p;
                // The closing bracket belongs to the list already replaced by null; moving mark
                // keeps it out of m_rest. The end of a filled list does the same below.
                mark = r.p;
                m_step = Step::AfterMember;
            } else {
                m_step = Step::Element;
            }
            break;
        case Step::Element:
            if (!(ok = r.token())) break;
            if (*r.p == '{') {
                ok = r.row(2);
            } else {
                ok = r.value(2);
                // Such an element is checked and passed over without a row, so row numbers may
                // then differ from places in the list.
                if (ok) m_onlyObjects = false;
            }
            if (ok) m_step = Step::ListSep;
            break;
        case Step::ListSep: {
            const bool more = r.next(']', ok);
            if (!ok) break;
            // After a comma the step is Element, not ListFirst, so a closing bracket right behind
            // a comma is an error.
            m_step = more ? Step::Element : Step::AfterMember;
            if (!more) {
                mark = r.p;
                break;
            }
            break;
        }
        case Step::Done:
            r.blanks();
            // Only blanks may follow the object.
            if (r.p < r.end) ok = false;
            // Ends the loop once the rest is blank; the step remains Done, and a later piece is
            // checked in the same way.
            idle = ok;
            break;
        case Step::Failed:
            break;
        }
        if (!ok && !r.cut) m_step = Step::Failed;
        // The bytes outside the list are kept for the envelope.
        const bool inList = m_step == Step::ListFirst || m_step == Step::Element || m_step == Step::ListSep;
        if (ok && !inList && m_step != Step::Failed && r.p > mark) m_rest.append(mark, r.p - mark);
    }
    m_repaired = m_repaired || r.repaired;
    // What was cut is read again from its start with the next bytes.
    const char* keep = r.cut ? mark : r.p;
    // Nothing of a failed body will be read again, so the whole buffer is dropped.
    if (m_step == Step::Failed) keep = r.end;
    // Changes the buffer the reader points into, so r, mark and begin must not be used after it.
    m_buf.remove(0, keep - begin);
}

void Stream::restartRows() {
    m_rows = RowStore();
    // The cached indexes belong to the store just replaced; kept, they would name the wrong
    // members in the new one.
    m_keyCache.clear();
    m_onlyObjects = true;
    ++m_lists;
}

// To be called once, after the last piece: the rows move out with the answer. A body that broke
// off or failed gives an empty answer, even if rows had already arrived.
ListAnswer Stream::finish() {
    ListAnswer answer;
    if (m_rawMode) {
        // Decoded whole as the request layer decodes a body of that charset, then read.
        m_rawMode = false;
        HttpResult whole;
        whole.contentType = m_contentType;
        whole.body = std::move(m_raw);
        m_buf = whole.utf8Body();
        parse(false);
    }
    // Bytes held back as cut are now judged as the end of the body, so an unfinished value becomes
    // an error.
    parse(true);
    if (m_step != Step::Done) return answer;
    // The members around the list are few and small: Qt reads them with the list left out.
    const QByteArray rest = m_repaired ? QString::fromUtf8(m_rest).toUtf8() : m_rest;
    const QJsonDocument doc = QJsonDocument::fromJson(rest);
    if (!doc.isObject()) return answer;
    answer.envelope = doc.object();
    answer.isObject = true;
    answer.repaired = m_repaired;
    answer.data = m_data;
    answer.onlyObjects = m_onlyObjects;
    // Done before the move, so the answer does not carry the unfilled part of the last block.
    m_rows.squeeze();
    answer.rows = std::move(m_rows);
    return answer;
}

} // namespace ListRows
