#pragma once
// The rows of a server list, held compactly. A QJsonObject costs about 1 KB per act, so 100 000 acts
// would take 100 MB: here every value sits in one UTF-8 arena, and a row becomes a QJsonObject only
// when a screen takes it.

#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <vector>

namespace ListRows {

class RowStore {
public:
    int size() const { return int(m_rows.size()); }
    bool isEmpty() const { return m_rows.empty(); }
    // The index of a member's name, -1 when no row holds it.
    int keyIndex(const QString& name) const;
    // A member as text, like Json::text: strings as they are, numbers in decimal, booleans "true"/"false";
    // nullopt when absent, null, an object or a list.
    std::optional<QString> text(int row, int key) const;
    QString textOr(int row, int key, const QString& fallback = QString()) const;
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
    enum class Kind : quint8 { String, Number, True, False, Null, Raw };
    // Rows mostly share one sequence of member names and kinds: each row names its shape and holds only
    // where its values start in the arena (and where the last one ends).
    struct Shape {
        std::vector<quint16> keys;
        std::vector<Kind> kinds;
    };
    struct Span {
        quint32 first; // in m_offsets
        quint32 shape;
    };
    struct Found {
        int index = -1;
        Kind kind = Kind::Null;
        QByteArrayView bytes;
    };
    Found find(int row, int key) const;
    QByteArrayView value(const Span& span, int index) const;
    int internKey(const QString& name);
    void beginRow();
    void endMember(int key, Kind kind); // after the member's value went into the arena
    Span endRow();
    void addMember(int key, Kind kind, QByteArrayView bytes);

    QByteArray m_arena;
    std::vector<quint32> m_offsets;
    std::vector<Span> m_rows;
    std::vector<Shape> m_shapes;
    QHash<QByteArray, int> m_shapeIndex;
    Shape m_pending;
    quint32 m_pendingFirst = 0;
    int m_lastShape = -1;
    QStringList m_keys;
    QHash<QString, int> m_keyIndex;
};

// A list answer read straight from its UTF-8 bytes: the members around the list as one small
// QJsonObject, and the list's objects into a RowStore.
struct ListAnswer {
    bool isObject = false; // the body is one valid JSON object
    QJsonObject envelope;  // every member; the list's member is null here
    enum class Data { Absent, Null, NotList, List };
    Data data = Data::Absent;
    bool onlyObjects = true; // every element of the list is an object (the others are not in rows)
    RowStore rows;
};

ListAnswer read(QByteArrayView utf8, QStringView listKey = u"data");

} // namespace ListRows
