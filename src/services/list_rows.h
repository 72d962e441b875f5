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
    struct Member {
        quint32 offset; // in the arena
        quint32 length;
        quint16 key;
        Kind kind;
    };
    struct Span {
        quint32 first; // in m_members
        quint32 count;
    };
    const Member* find(int row, int key) const;
    int internKey(const QString& name);
    void addMember(int key, Kind kind, QByteArrayView bytes);

    QByteArray m_arena;
    std::vector<Member> m_members;
    std::vector<Span> m_rows;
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
