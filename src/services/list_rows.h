#pragma once
// The rows of a server list, held compactly. A QJsonObject costs about 1 KB per act, so 100 000 acts
// would take 100 MB: here a row is its values' UTF-8, one after the other, a text many rows repeat is kept
// once, and a row becomes a QJsonObject only when a screen takes it.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace ListRows {

class RowStore {
public:
    RowStore();
    RowStore(RowStore&&) noexcept;
    RowStore& operator=(RowStore&&) noexcept;
    ~RowStore();

    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The index of a member's name, -1 when no row holds it.
    int keyIndex(const QString& name) const;
    // A member as text, like Json::text: strings as they are, numbers in decimal, booleans "true"/"false";
    // nullopt when absent, null, an object or a list.
    std::optional<QString> text(int row, int key) const;
    QString textOr(int row, int key, const QString& fallback = QString()) const;
    // A string member's UTF-8 where it is kept (isString false when absent or not a string). A value many rows
    // repeat is kept once, as a shared value that a filter judges once for all of them (`shared` its number, else -1).
    struct StringMember {
        bool isString = false;
        QByteArrayView bytes;
        int shared = -1;
    };
    StringMember stringMember(int row, int key) const;
    int sharedCount() const { return int(m_poolStarts.size()) - 1; }
    QByteArrayView sharedValue(int shared) const;
    // The row as the server sent it.
    QJsonObject object(int row) const;
    // Sets a member to a text, adding it when the row lacks it.
    void setText(int row, const QString& key, const QString& text);
    // Appends a row (the benchmark's generator and tests build stores this way).
    void append(const QJsonObject& row);
    // Gives back the spare room of a store that is complete.
    void squeeze();

private:
    friend class Reader;
    friend class Stream;
    enum class Kind : quint8 { String, Number, True, False, Null, Raw };
    // Rows mostly share one sequence of member names and kinds: each row names its shape and holds only
    // its values, one after the other.
    struct Shape {
        std::vector<quint16> keys;
        std::vector<Kind> kinds;
    };
    struct Span {
        quint32 at; // where its values start, a position in the blocks
        quint32 shape;
    };
    struct Found {
        int index = -1;
        Kind kind = Kind::Null;
        QByteArrayView bytes;
        int shared = -1;
    };
    struct Block {
        char* data = nullptr;
        quint32 unit = 0; // its first position, in MiB
    };
    struct KeyUse {
        quint32 seen = 0;
        quint32 added = 0;
    };
    static bool hasRecord(Kind kind); // literals are in the shape only
    Found find(int row, int key) const;
    const char* rowStart(const Span& span) const;
    const char* record(const char* p, Kind kind, QByteArrayView& bytes, int& shared) const;
    int internKey(const QString& name);
    void beginRow();
    // A value written in the row being built: open, its bytes appended to m_row, closed.
    qsizetype openValue();
    void closeValue(qsizetype at, int key, Kind kind);
    void addMember(int key, Kind kind, QByteArrayView bytes);
    // The row built, kept; nullopt when the store has no room left for it.
    std::optional<Span> endRow();
    bool keepRow();
    int shareValue(int key, QByteArrayView bytes);
    void releaseBlocks();

    // Values are kept in blocks of memory that never move, so the store grows without copying what it holds;
    // each value is its length and bytes, or the number of a shared value; literals are in the shape only.
    std::vector<Block> m_blocks;
    std::vector<char*> m_units; // each MiB of positions: its address
    quint64 m_end = 0;          // the next row's position
    quint64 m_blockEnd = 0;     // where the last block ends
    QByteArray m_row;           // the row being built
    std::vector<Span> m_rows;
    std::vector<Shape> m_shapes;
    QHash<QByteArray, int> m_shapeIndex;
    Shape m_pending;
    int m_lastShape = -1;
    QStringList m_keys;
    QHash<QString, int> m_keyIndex;
    // Shared values: short texts a member repeats (a place, an officer, a date), each kept once.
    char* m_pool = nullptr;
    size_t m_poolBytes = 0;
    std::vector<quint32> m_poolStarts{0};
    std::vector<quint32> m_poolSlots; // open addressing: the entry + 1, 0 when free
    std::vector<KeyUse> m_keyUse;
};

// A list answer read straight from its UTF-8 bytes: the members around the list as one small
// QJsonObject, and the list's objects into a RowStore.
struct ListAnswer {
    bool isObject = false; // the body is one valid JSON object
    QJsonObject envelope;  // every member; the list's member is null here
    enum class Data { Absent, Null, NotList, List };
    Data data = Data::Absent;
    bool onlyObjects = true; // every element of the list is an object (the others are not in rows)
    bool repaired = false;   // broken UTF-8 was read with a replacement character for each bad byte
    RowStore rows;
};

// Strict: broken UTF-8 makes the body unreadable (isObject false).
ListAnswer read(QByteArrayView utf8, QStringView listKey = u"data");
// Broken UTF-8 is read as QString::fromUtf8 reads it, and the answer says it was repaired.
ListAnswer readRepairing(QByteArrayView utf8, QStringView listKey = u"data");

// A list answer read piece by piece as it arrives: the rows found so far can be shown before the last byte,
// and nothing is left to decode after it. What finish() gives is what readRepairing() gives for the whole body.
class Stream : public QObject {
    Q_OBJECT
public:
    explicit Stream(QStringView listKey = u"data");
    ~Stream() override;
    // The next piece of the body; the content type says its charset (UTF-8 when it names none).
    void feed(const QString& contentType, QByteArrayView piece);
    bool fed() const { return m_fed; }
    // The rows read so far: whole rows only, appended to between pieces.
    const RowStore& rows() const { return m_rows; }
    RowStore& rows() { return m_rows; }
    // The members read before the list say "status": "success" (the later ones are not known yet).
    bool successSoFar() const { return m_successSoFar; }
    // Counts the lists begun: a repeated list member starts the rows again (the last one counts).
    int lists() const { return m_lists; }
    // The end of the body: the answer, its rows moved out of the stream.
    ListAnswer finish();

Q_SIGNALS:
    // More rows were read.
    void arrived();

private:
    enum class Step { Start, FirstMember, Member, AfterMember, ListFirst, Element, ListSep, Done, Failed };
    void parse(bool final);
    void restartRows();

    QByteArray m_wanted;
    QByteArray m_buf;  // the bytes not read yet
    QByteArray m_rest; // the body without its list, for the envelope
    QByteArray m_raw;  // a charset other than UTF-8: the body is read whole at the end
    QString m_contentType;
    bool m_fed = false;
    bool m_rawMode = false;
    bool m_successSoFar = false;
    bool m_repaired = false;
    bool m_bomSeen = false;
    bool m_onlyObjects = true;
    int m_lists = 0;
    ListAnswer::Data m_data = ListAnswer::Data::Absent;
    Step m_step = Step::Start;
    RowStore m_rows;
    std::vector<std::pair<QByteArray, int>> m_keyCache;
};

} // namespace ListRows
