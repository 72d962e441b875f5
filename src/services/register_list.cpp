/*
 * Turns a server's list answer into rows and serves them, filtered, to a table view. readFetch
 * sorts an answer into rows, a refusal or a failure, and the column, filter and action builders
 * give the declarations that register lists share. Model reads its rows through m_store and shows
 * those listed in m_shown, an ascending vector of row indices that rowCount, data and the
 * accessors go through. A filter change runs choose, which has passing judge the rows on their
 * UTF-8 bytes, on several threads when there are many. A streamed answer goes through
 * showArriving, then arrivedMore for each piece, then finishArriving or abandonArriving.
 */
#include "services/register_list.h"

#include "services/api.h"
#include "services/json_read.h"
#include "services/text_utils.h"

#include <cstring>
#include <numeric>
#include <system_error>
#include <thread>

namespace RegisterList {

namespace {


// Appends the lower case of a text's UTF-8, as QString::toLower gives it, code point by code point; false (and
// nothing appended) for the one letter whose lower case is two (U+0130), which QString then folds.
bool appendLowerUtf8(QByteArray& out, QByteArrayView utf8) {
    const qsizetype start = out.size();
    // Room for as many bytes as the input has, since a lower-case letter usually takes as many as
    // its capital; the end of the function cuts what was not used.
    out.resize(start + utf8.size());
    char* w = out.data() + start;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* e = s + utf8.size();
    while (s < e) {
        const unsigned c = *s;
        // The subtraction is unsigned, so one comparison tests both ends of A to Z: 'Q' gives 81 -
        // 65 = 16 and becomes 113, 'q'; '[' gives 26 and stays; a digit wraps to a huge number and
        // stays.
        if (c < 0x80) {
            *w++ = char(c - 'A' < 26u ? c + 32 : c);
            ++s;
            continue;
        }
        // Accented capitals of this block are folded without decoding: É is C3 89 and becomes C3
        // A9, é.
        if (c == 0xC3) {
            // U+00C0 to U+00DE but the multiplication sign, the capitals of the names: their lower case is 0x20
            // further.
            const unsigned b = s[1];
            *w++ = char(c);
            *w++ = char(b >= 0x80 && b <= 0x9E && b != 0x97 ? b + 0x20 : b);
            s += 2;
            continue;
        }
        char32_t cp;
        int n;
        if (c < 0xE0) {
            cp = ((c & 0x1F) << 6) | (s[1] & 0x3F);
            n = 2;
        } else if (c < 0xF0) {
            cp = ((c & 0x0F) << 12) | ((s[1] & 0x3F) << 6) | (s[2] & 0x3F);
            n = 3;
        } else {
            cp = ((c & 0x07) << 18) | ((s[1] & 0x3F) << 12) | ((s[2] & 0x3F) << 6) | (s[3] & 0x3F);
            n = 4;
        }
        s += n;
        // Cutting back to start removes only what this call wrote, so bytes the caller already had
        // in the buffer are kept.
        if (cp == 0x130) {
            out.truncate(start);
            return false;
        }
        const char32_t lower = QChar::toLower(cp);
        // The lower case may need another number of bytes than the capital: the Kelvin sign U+212A
        // takes 3 and its k takes 1, while U+023A takes 2 and its lower case U+2C65 takes 3.
        const int m = lower < 0x80 ? 1 : lower < 0x800 ? 2 : lower < 0x10000 ? 3 : 4;
        if (m > n) {
            // Longer than the capital: room is made.
            const qsizetype at = w - out.data();
            // Growing may move the buffer, so the write position is kept as an offset and the
            // pointer taken again. Adding m - n leaves at least as much room as there are input
            // bytes still to read.
            out.resize(out.size() + (m - n));
            w = out.data() + at;
        }
        switch (m) {
        case 1:
            *w++ = char(lower);
            break;
        case 2:
            *w++ = char(0xC0 | (lower >> 6));
            *w++ = char(0x80 | (lower & 0x3F));
            break;
        case 3:
            *w++ = char(0xE0 | (lower >> 12));
            *w++ = char(0x80 | ((lower >> 6) & 0x3F));
            *w++ = char(0x80 | (lower & 0x3F));
            break;
        default:
            *w++ = char(0xF0 | (lower >> 18));
            *w++ = char(0x80 | ((lower >> 12) & 0x3F));
            *w++ = char(0x80 | ((lower >> 6) & 0x3F));
            *w++ = char(0x80 | (lower & 0x3F));
            break;
        }
    }
    out.truncate(w - out.data());
    return true;
}

// Searching bytes finds the same matches as searching characters, because in UTF-8 no character's
// bytes can begin inside another's.
bool holds(QByteArrayView haystack, QByteArrayView needle) {
    if (needle.isEmpty()) return true;
    return memmem(haystack.data(), size_t(haystack.size()), needle.data(), size_t(needle.size())) != nullptr;
}

} // namespace

// The byte path handles all but U+0130; a text holding that letter is folded whole through QString
// instead.
QByteArray lowerUtf8(QByteArrayView utf8) {
    QByteArray out;
    if (!appendLowerUtf8(out, utf8)) out = QString::fromUtf8(utf8).toLower().toUtf8();
    return out;
}

// The order here is the order of the list, and actionsColumn takes its width from the count.
// Printing names no gate and so keeps the default, Gate::Everyone.
QList<Action> registerActions() {
    return {{kPrint, QStringLiteral("printButton"), QStringLiteral("🖨"), 0xFF1565C0},
            {kEdit, QStringLiteral("editButton"), QStringLiteral("✎"), 0xFFEF6C00, Gate::AdminOrSuper},
            {kMention, QStringLiteral("mentionButton"), QStringLiteral("🏷"), 0xFF00897B, Gate::AdminOrSuper},
            {kDelete, QStringLiteral("deleteButton"), QStringLiteral("🗑"), 0xFFD32F2F, Gate::AdminOrSuper}};
}

Column memberColumn(const QString& heading, const QString& key) {
    Column c{heading};
    c.key = key;
    c.fallback = QStringLiteral("N/A");
    return c;
}

Column dateColumn(const QString& heading, const QString& key) {
    Column c = memberColumn(heading, key);
    // Both ways of writing a date are given as samples, so the column has room for either.
    c.samples = {QStringLiteral("28/12/2024"), QStringLiteral("2024-12-28")};
    return c;
}

Column actNumberColumn(quint32 colour) {
    Column c = memberColumn(QStringLiteral("N° ACTE"), QStringLiteral("id"));
    c.bold = true;
    c.colour = colour;
    c.samples = {QStringLiteral("0030/2021")};
    return c;
}

Column parentsColumn() {
    Column c{QStringLiteral("PARENTS"), Cell::TwoLines};
    c.lines = {{QStringLiteral("P: "), QStringLiteral("pere"), QStringLiteral("Inconnu")},
               {QStringLiteral("M: "), QStringLiteral("mere"), QStringLiteral("Inconnue")}};
    c.samples = {QStringLiteral("P: OUÉDRAOGO Boukary"), QStringLiteral("M: SAWADOGO Mariam")};
    return c;
}

Column actionsColumn() {
    Column c{QStringLiteral("ACTIONS"), Cell::Actions};
    // Follows the number of actions: four of them give 4 * 36 = 144 pixels. An action added to
    // registerActions widens the column by itself.
    c.width = int(registerActions().size()) * 36;
    return c;
}

// No match is named, so the default Contains applies: "30" finds "0030/2021".
Filter actNumberFilter() {
    return {QStringLiteral("N° Acte"), QStringLiteral("filterId"), QStringLiteral("#"), {QStringLiteral("id")}, 0};
}

QList<Filter> parentFilters() {
    return {
        {QStringLiteral("Nom du Père"), QStringLiteral("filterPere"), QStringLiteral("👨"), {QStringLiteral("pere")}, 1},
        {QStringLiteral("Nom de la Mère"),
         QStringLiteral("filterMere"),
         QStringLiteral("👩"),
         {QStringLiteral("mere")},
         1}};
}

Fetched readFetch(const HttpResult& result, const FetchTexts& texts) {
    return readFetch(result, ListRows::readRepairing(result.utf8Body()), texts);
}

// The checks go from the transport to the content, and each return leaves f as the caller reads
// it. The error starts as the connection text, so a branch that only sets failed still has a
// message to show.
Fetched readFetch(const HttpResult& result, ListRows::ListAnswer answer, const FetchTexts& texts) {
    Fetched f;
    f.error = texts.connection;
    if (!result.answered()) {
        f.failed = true;
        return f;
    }
    // A status such as 500 gives "Erreur serveur : 500" with the default prefix. It counts as an
    // answer, so failed stays false.
    if (result.status != 200) {
        f.error = texts.httpPrefix + QString::number(result.status);
        return f;
    }
    if (!answer.isObject) {
        f.failed = true;
        return f;
    }
    // A refusal is told in the server's own words when it sent a message, else with
    // refusedWithoutMessage. With neither, it is reported as a failure under the connection text.
    if (!Json::isSuccess(answer.envelope)) {
        const std::optional<QString> message = Json::text(answer.envelope.value(u"message"));
        if (message)
            f.error = *message;
        else if (!texts.refusedWithoutMessage.isEmpty())
            f.error = texts.refusedWithoutMessage;
        else
            f.failed = true;
        return f;
    }
    // A list member that is null is treated like one that is missing; whether that means an empty
    // list or a bad answer is up to absentIsEmpty.
    const bool absent =
        answer.data == ListRows::ListAnswer::Data::Absent || answer.data == ListRows::ListAnswer::Data::Null;
    if (absent && texts.absentIsEmpty) {
        f.ok = true;
        return f;
    }
    // One element that is not an object rejects the whole list when onlyObjects is set, rather
    // than showing part of a register.
    if (answer.data != ListRows::ListAnswer::Data::List || (texts.onlyObjects && !answer.onlyObjects)) {
        f.failed = true;
        return f;
    }
    f.ok = true;
    f.error.clear();
    f.rows = std::move(answer.rows);
    return f;
}

// Splits at the first blank: "Ouédraogo boukary ALI" gives "OUÉDRAOGO" and "Boukary ali", or
// "boukary ALI" with keepCase. A single word gives an empty second line, which Model::data leaves
// out of the display text.
QStringList nameLines(const QString& name, bool keepCase) {
    const QString trimmed = name.trimmed();
    const qsizetype blank = trimmed.indexOf(u' ');
    if (blank < 0) return {trimmed.toUpper(), QString()};
    QString rest = trimmed.mid(blank + 1);
    if (!keepCase && !rest.isEmpty()) rest = rest.left(1).toUpper() + rest.mid(1).toLower();
    return {trimmed.left(blank).toUpper(), rest};
}

Model::Model(QList<Column> columns, QList<Filter> filters, QString idKey, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)), m_filters(std::move(filters)),
      m_idKey(std::move(idKey)) {
    // Each filter starts at the value that lets every row pass: allValue for Exact, an empty text
    // for Contains. m_filterTexts thus has one entry per filter, in the same order, which passing
    // and narrows rely on.
    for (const Filter& f : m_filters)
        m_filterTexts.append(f.match == Match::Exact ? f.allValue : QString());
}

// The table is flat: a valid parent is a cell, and cells have no children.
int Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

// The index belongs to the store now shown. It is looked up at each use because m_store changes
// between the model's own rows and an arriving answer's.
int Model::key(const QString& name) const {
    return m_store->keyIndex(name);
}

// Translates a view row into a store row: with m_shown at {4, 9, 12}, shown row 1 is store row 9.
// Out of range gives -1.
int Model::sourceRow(int shownRow) const {
    return shownRow >= 0 && shownRow < int(m_shown.size()) ? m_shown[size_t(shownRow)] : -1;
}

QJsonObject Model::rowAt(int shownRow) const {
    return m_store->object(sourceRow(shownRow));
}

QString Model::member(int shownRow, const QString& name) const {
    return m_store->textOr(sourceRow(shownRow), key(name));
}

QStringList Model::cellLines(int shownRow, int column) const {
    const int row = sourceRow(shownRow);
    if (row < 0 || column < 0 || column >= m_columns.size()) return {};
    const Column& c = m_columns.at(column);
    switch (c.cell) {
    case Cell::Text: {
        const QString text = m_store->textOr(row, key(c.key), c.fallback);
        return {c.upper ? text.toUpper() : text};
    }
    case Cell::Name:
    case Cell::NameKeepCase:
        // The column's fallback is not used for names: an absent name reads as an empty text and
        // gives two empty lines.
        return nameLines(m_store->textOr(row, key(c.key)), c.cell == Cell::NameKeepCase);
    case Cell::TwoLines: {
        QStringList lines;
        for (const Line& l : c.lines)
            lines << l.prefix + m_store->textOr(row, key(l.key), l.fallback);
        return lines;
    }
    case Cell::Actions:
        break;
    }
    return {};
}

QVariant Model::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole) {
        const QStringList lines = cellLines(index.row(), index.column());
        // A second line that is empty is not shown.
        return TextUtils::displayed(lines.size() > 1 && lines.last().isEmpty() ? lines.first() : lines.join(u'\n'));
    }
    // Unlike the display text, this keeps an empty second line, so a name cell has two entries
    // here.
    if (role == LinesRole) {
        QStringList lines = cellLines(index.row(), index.column());
        for (QString& line : lines)
            line = TextUtils::displayed(line);
        return lines;
    }
    if (role == BusyRole) return isBusyRow(index.row());
    return {};
}

QVariant Model::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns.at(section).heading;
    return {};
}

namespace {

// A filter with a text, as the rows are judged against it.
struct Test {
    QByteArray needle; // lower case for a Contains filter
    bool exact = false;
    // Store indices of the filter's keys, looked up once per filtering rather than once per row.
    std::vector<int> keys;
    std::vector<char> shared; // per value the rows share: it passes
};

// The member's UTF-8, lower case, holds the needle; the buffer is reused from one member to the next.
bool foldedHolds(QByteArrayView utf8, QByteArrayView needle, QByteArray& buffer) {
    // appendLowerUtf8 adds to what the buffer holds, so the previous member must be emptied out
    // first.
    buffer.resize(0);
    if (!appendLowerUtf8(buffer, utf8)) return holds(lowerUtf8(utf8), needle);
    return holds(buffer, needle);
}

// An Exact filter compares bytes as they are, so case and blanks count; a Contains filter folds
// the member first, its needle being lower case already.
bool judged(QByteArrayView utf8, const Test& t, QByteArray& buffer) {
    return t.exact ? utf8 == QByteArrayView(t.needle) : foldedHolds(utf8, t.needle, buffer);
}

// A row passes a filter when any of its members does; an absent member counts as "".
bool passes(const ListRows::RowStore& rows, int row, const Test& t, QByteArray& buffer) {
    // Three cases: a value shared between rows has its verdict looked up in t.shared, a string is
    // judged on its own bytes, and anything else is judged as the text textOr gives. A failing
    // member does not end the search, as the next key may still pass.
    for (const int k : t.keys) {
        const ListRows::RowStore::StringMember m = rows.stringMember(row, k);
        if (m.shared >= 0 && size_t(m.shared) < t.shared.size()) {
            if (t.shared[size_t(m.shared)]) return true;
        } else if (m.isString) {
            if (judged(m.bytes, t, buffer)) return true;
        } else if (judged(rows.textOr(row, k).toUtf8(), t, buffer)) {
            return true;
        }
    }
    return false;
}

// Below this many rows one thread judges them all.
constexpr int kRowsPerThread = 16384;

} // namespace

// With among given, from and to are positions in that vector; without it they are store rows. Rows
// come out in the order they went in, so m_shown stays ascending, which setSourceMember's binary
// search needs.
std::vector<int> Model::passing(const std::vector<int>* among, int from, int to) const {
    std::vector<Test> tests;
    for (int f = 0; f < m_filters.size(); ++f) {
        const Filter& filter = m_filters.at(f);
        const QString& text = m_filterTexts.at(f);
        Test t;
        t.exact = filter.match == Match::Exact;
        // A filter at its neutral value is left out, so it costs nothing per row.
        if (t.exact ? text == filter.allValue : text.isEmpty()) continue;
        t.needle = t.exact ? text.toUtf8() : text.toLower().toUtf8();
        for (const QString& k : filter.keys)
            t.keys.push_back(key(k));
        QByteArray buffer;
        // Each shared value is judged once here, however many rows hold it. This is done before
        // any thread starts, and the threads then only read the verdicts.
        t.shared.resize(size_t(m_store->sharedCount()));
        for (int v = 0; v < m_store->sharedCount(); ++v)
            t.shared[size_t(v)] = judged(m_store->sharedValue(v), t, buffer);
        tests.push_back(std::move(t));
    }
    const int count = to - from;
    std::vector<int> out;
    const auto rowOf = [&](int i) { return among ? (*among)[size_t(i)] : i; };
    if (tests.empty()) {
        out.reserve(size_t(qMax(0, count)));
        for (int i = from; i < to; ++i)
            out.push_back(rowOf(i));
        return out;
    }
    const auto judge = [&](int a, int b, std::vector<int>& into) {
        // The buffer is local to the call, so parts judged at the same time do not write to the
        // same one.
        QByteArray buffer;
        for (int i = a; i < b; ++i) {
            const int row = rowOf(i);
            bool pass = true;
            for (const Test& t : tests)
                if (!(pass = passes(*m_store, row, t, buffer))) break;
            if (pass) into.push_back(row);
        }
    };
    // A large register is judged in parts, side by side: a keystroke stays quick at a million acts.
    const int parts = qBound(1, count / kRowsPerThread, qBound(1, int(std::thread::hardware_concurrency()), 8));
    // 100000 rows give 100000 / 16384 = 6 parts if the machine reports at least 6 threads, and
    // never more than 8 parts. Below 32768 rows the division gives at most 1, and a count of 0 is
    // raised to 1.
    if (parts == 1) {
        judge(from, to, out);
        return out;
    }
    // Sized before any thread starts and not resized after, so each part can fill its own vector
    // without a lock.
    std::vector<std::vector<int>> found(static_cast<size_t>(parts));
    std::vector<std::thread> threads;
    // The product is taken in 64 bits, as a large count times the part could overflow an int. For
    // 100000 rows in 6 parts the bounds run 0, 16666, 33333 up to 100000, so parts meet without a
    // gap or an overlap.
    const auto bound = [&](int part) { return from + int(qint64(count) * part / parts); };
    for (int part = 1; part < parts; ++part) {
        try {
            // The part number is captured by value because the loop goes on changing it; the rest
            // is captured by reference and outlives the threads, which are joined below.
            threads.emplace_back([&, part] { judge(bound(part), bound(part + 1), found[size_t(part)]); });
        } catch (const std::system_error&) {
            // No thread to be had: this part is judged here.
            judge(bound(part), bound(part + 1), found[size_t(part)]);
        }
    }
    // The calling thread takes the first part itself, so one thread fewer is started than there
    // are parts.
    judge(from, bound(1), found[0]);
    for (std::thread& t : threads)
        t.join();
    size_t total = 0;
    for (const std::vector<int>& f : found)
        total += f.size();
    out.reserve(total);
    // Joined in part order, not in the order the threads ended, which keeps the rows ascending.
    for (const std::vector<int>& f : found)
        out.insert(out.end(), f.begin(), f.end());
    return out;
}

// Tells whether each row passing the present texts must already be in m_shown. Going from "sa" to
// "saw" narrows; going back to "sa" does not, since rows dropped for "saw" may pass again.
bool Model::narrows() const {
    if (!m_chosen || m_chosenTexts.size() != m_filterTexts.size()) return false;
    for (int f = 0; f < m_filters.size(); ++f) {
        const QString& before = m_chosenTexts.at(f);
        const QString& now = m_filterTexts.at(f);
        if (m_filters.at(f).match == Match::Exact) {
            // An Exact choice narrows only when it is unchanged or when the earlier one let every
            // row pass; moving from one value to another needs rows that are not shown.
            if (now != before && before != m_filters.at(f).allValue) return false;
        } else if (!now.toLower().toUtf8().contains(before.toLower().toUtf8())) {
            return false;
        }
    }
    return true;
}

// Changes m_shown without telling the view, so callers wrap it in a model reset. The full pass
// stops at m_built rather than at the store's size: rows that arrived since are left to
// arrivedMore.
void Model::choose() {
    // A text that only grew lets through some of the rows shown: only they are judged again.
    if (narrows())
        m_shown = passing(&m_shown, 0, int(m_shown.size()));
    else
        m_shown = passing(nullptr, 0, m_built);
    m_chosenTexts = m_filterTexts;
    m_chosen = true;
}

// The new rows come after all those judged before, so appending keeps m_shown ascending. The texts
// are those of the last choose, so m_chosenTexts stays true.
void Model::chooseAmong(int from, int to) {
    const std::vector<int> more = passing(nullptr, from, to);
    m_shown.insert(m_shown.end(), more.begin(), more.end());
}

void Model::setRows(ListRows::RowStore rows) {
    beginResetModel();
    ++m_generation;
    m_rows = std::move(rows);
    m_store = &m_rows;
    // The rows came by value, so this does not touch those that abandonArriving moved out of
    // m_kept to pass here.
    m_kept = ListRows::RowStore();
    m_rows.squeeze();
    m_built = m_rows.size();
    // m_shown still holds indices into the former rows; clearing the flag makes choose judge all
    // the new ones instead of narrowing.
    m_chosen = false;
    choose();
    endResetModel();
}

void Model::showArriving(ListRows::RowStore* arriving) {
    beginResetModel();
    ++m_generation;
    // Only the first showing sets the rows aside. If another answer replaces one still arriving,
    // m_rows is already empty and moving it would lose the rows kept.
    if (!isArriving()) m_kept = std::move(m_rows);
    m_rows = ListRows::RowStore();
    m_store = arriving;
    m_built = m_store->size();
    m_chosen = false;
    choose();
    endResetModel();
}

// Judges only the rows from m_built to the store's present size, so each piece costs what it
// brings and the view keeps its place.
void Model::arrivedMore() {
    const int from = m_built;
    if (m_store->size() < from) {
        // Fewer rows than shown: the answer began its list again.
        beginResetModel();
        ++m_generation;
        m_built = m_store->size();
        m_chosen = false;
        choose();
        endResetModel();
        return;
    }
    if (m_store->size() == from) return;
    m_built = m_store->size();
    const size_t shownBefore = m_shown.size();
    chooseAmong(from, m_built);
    // Rows arrived but none passes the filters: m_built has moved on and the view has nothing to
    // learn.
    if (m_shown.size() == shownBefore) return;
    // Told after the fact: the view reads nothing between the two calls.
    const std::vector<int> added(m_shown.begin() + qsizetype(shownBefore), m_shown.end());
    // Qt wants beginInsertRows called while rowCount still gives the old number, so the new rows
    // are taken off and put back between the calls. With 10 rows shown and 3 added, it announces
    // rows 10 to 12.
    m_shown.resize(shownBefore);
    beginInsertRows({}, int(shownBefore), int(shownBefore + added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
}

// The generation is not raised, because the rows are the same ones and their indices stay valid.
// The store pointer is switched before arrivedMore, which then shows any rows that came since the
// last call.
void Model::finishArriving(ListRows::RowStore rows) {
    m_rows = std::move(rows);
    m_store = &m_rows;
    m_kept = ListRows::RowStore();
    arrivedMore();
}

void Model::abandonArriving() {
    // Going through setRows resets the view, raises the generation and applies the present filters
    // to the rows that come back. When nothing is arriving, the model's rows are left alone.
    if (isArriving()) setRows(std::move(m_kept));
}

void Model::setFilter(int filter, const QString& text) {
    // An unchanged text returns early and spares the view a reset, which would lose its selection.
    if (filter < 0 || filter >= m_filterTexts.size() || m_filterTexts.at(filter) == text) return;
    m_filterTexts[filter] = text;
    beginResetModel();
    choose();
    endResetModel();
}

void Model::setFilters(const QStringList& texts) {
    // A shorter list leaves the remaining filters as they were, and texts beyond the last filter
    // are ignored.
    for (int f = 0; f < m_filterTexts.size() && f < texts.size(); ++f)
        m_filterTexts[f] = texts.at(f);
    beginResetModel();
    choose();
    endResetModel();
}

// Searches the whole store, hidden rows included, and returns the first match. The result is a
// store row, not a shown one.
int Model::sourceRowOf(const QString& id) const {
    const int k = key(m_idKey);
    if (k < 0) return -1;
    for (int r = 0; r < m_store->size(); ++r)
        if (m_store->text(r, k) == id) return r;
    return -1;
}

QString Model::sourceMember(int sourceRow, const QString& name) const {
    return m_store->textOr(sourceRow, key(name));
}

void Model::setSourceMember(int row, const QString& name, const QString& text) {
    if (row < 0 || row >= m_store->size()) return;
    m_store->setText(row, name, text);
    // The rows shown no longer hold all that passes: the next filtering judges every row.
    m_chosen = false;
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    // A shown row is only repainted: it stays in place even if its new text no longer passes a
    // filter, until the rows are next chosen.
    if (it != m_shown.end() && *it == row) {
        const int shown = int(it - m_shown.begin());
        Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
    }
}

// An empty id is ignored, as it would name every row lacking one, and a call that changes nothing
// repaints nothing.
void Model::setBusy(const QString& id, bool busy) {
    if (id.isEmpty() || isBusy(id) == busy) return;
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    const int k = key(m_idKey);
    // Goes on after a match, so every shown row with this id is repainted. The id stays in m_busy
    // even when no row shown has it.
    for (int shown = 0; k >= 0 && shown < int(m_shown.size()); ++shown)
        if (m_store->text(m_shown[size_t(shown)], k) == id)
            Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

bool Model::isBusyRow(int shownRow) const {
    // The empty set is tested first, so painting reads no id while no request is under way. A row
    // without an id is not busy, since isBusy refuses an empty text.
    return !m_busy.isEmpty() && isBusy(m_store->textOr(sourceRow(shownRow), key(m_idKey)));
}

bool Model::setMember(const QString& id, const QString& name, const QString& text) {
    const int row = sourceRowOf(id);
    if (row < 0) return false;
    setSourceMember(row, name, text);
    return true;
}

} // namespace RegisterList
