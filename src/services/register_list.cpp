#include "services/register_list.h"

#include "services/api.h"
#include "services/json_read.h"
#include "services/text_utils.h"

#include <cstring>
#include <numeric>

namespace RegisterList {

namespace {

constexpr char kKeySeparator = '\x1f'; // between the members of one filter: no typed text holds it

// Appends the lower case of a text's UTF-8, as QString::toLower gives it, code point by code point; false (and
// nothing appended) for the one letter whose lower case is two (U+0130), which QString then folds.
bool appendLowerUtf8(QByteArray& out, QByteArrayView utf8) {
    const qsizetype start = out.size();
    out.resize(start + utf8.size());
    char* w = out.data() + start;
    const auto* s = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* e = s + utf8.size();
    while (s < e) {
        const unsigned c = *s;
        if (c < 0x80) {
            *w++ = char(c >= 'A' && c <= 'Z' ? c + 32 : c);
            ++s;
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
        if (cp == 0x130) {
            out.truncate(start);
            return false;
        }
        const char32_t lower = QChar::toLower(cp);
        const int m = lower < 0x80 ? 1 : lower < 0x800 ? 2 : lower < 0x10000 ? 3 : 4;
        if (m > n) {
            // Longer than the capital: room is made.
            const qsizetype at = w - out.data();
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

bool holds(QByteArrayView haystack, QByteArrayView needle) {
    if (needle.isEmpty()) return true;
    return memmem(haystack.data(), size_t(haystack.size()), needle.data(), size_t(needle.size())) != nullptr;
}

} // namespace

QByteArray lowerUtf8(QByteArrayView utf8) {
    QByteArray out;
    if (!appendLowerUtf8(out, utf8)) out = QString::fromUtf8(utf8).toLower().toUtf8();
    return out;
}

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
    c.width = int(registerActions().size()) * 36;
    return c;
}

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

Fetched readFetch(const HttpResult& result, ListRows::ListAnswer answer, const FetchTexts& texts) {
    Fetched f;
    f.error = texts.connection;
    if (!result.answered()) {
        f.failed = true;
        return f;
    }
    if (result.status != 200) {
        f.error = texts.httpPrefix + QString::number(result.status);
        return f;
    }
    if (!answer.isObject) {
        f.failed = true;
        return f;
    }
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
    const bool absent =
        answer.data == ListRows::ListAnswer::Data::Absent || answer.data == ListRows::ListAnswer::Data::Null;
    if (absent && texts.absentIsEmpty) {
        f.ok = true;
        return f;
    }
    if (answer.data != ListRows::ListAnswer::Data::List || (texts.onlyObjects && !answer.onlyObjects)) {
        f.failed = true;
        return f;
    }
    f.ok = true;
    f.error.clear();
    f.rows = std::move(answer.rows);
    return f;
}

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
    for (const Filter& f : m_filters)
        m_filterTexts.append(f.match == Match::Exact ? f.allValue : QString());
    clearSearchTexts();
}

int Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int Model::key(const QString& name) const {
    return m_store->keyIndex(name);
}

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

void Model::clearSearchTexts() {
    m_search.assign(size_t(m_filters.size()), Search{});
    for (int f = 0; f < m_filters.size(); ++f)
        for (const QString& k : m_filters.at(f).keys)
            m_search[size_t(f)].keys.push_back(key(k));
    m_built = 0;
}

// Each member is folded once, from its UTF-8, when its row arrives.
void Model::buildSearchTexts(int from) {
    const ListRows::RowStore& rows = *m_store;
    const int n = rows.size();
    for (int f = 0; f < m_filters.size(); ++f) {
        const bool exact = m_filters.at(f).match == Match::Exact;
        Search& search = m_search[size_t(f)];
        // A member no row held when the texts began may come with a later row.
        for (int i = 0; i < int(search.keys.size()); ++i)
            if (search.keys[size_t(i)] < 0) search.keys[size_t(i)] = key(m_filters.at(f).keys.at(i));
        // Reserved for a whole store; rows arriving grow it geometrically.
        if (from == 0) search.starts.reserve(size_t(n) + 1);
        for (int r = from; r < n; ++r) {
            for (size_t i = 0; i < search.keys.size(); ++i) {
                if (i > 0) search.texts.append(kKeySeparator);
                const int k = search.keys[i];
                if (const std::optional<QByteArrayView> bytes = rows.stringBytes(r, k)) {
                    if (exact)
                        search.texts.append(*bytes);
                    else if (!appendLowerUtf8(search.texts, *bytes))
                        search.texts.append(lowerUtf8(*bytes));
                    continue;
                }
                const QString text = rows.textOr(r, k);
                search.texts.append(exact ? text.toUtf8() : text.toLower().toUtf8());
            }
            search.starts.push_back(quint32(search.texts.size()));
        }
    }
    m_built = n;
}

void Model::choose() {
    m_shown.clear();
    chooseAmong(0, m_built);
}

void Model::chooseAmong(int from, int to) {
    struct Test {
        const Search* search;
        QByteArray needle;
        bool exact;
        int keys;
    };
    std::vector<Test> tests;
    for (int f = 0; f < m_filters.size(); ++f) {
        const Filter& filter = m_filters.at(f);
        const QString& text = m_filterTexts.at(f);
        if (filter.match == Match::Exact) {
            if (text == filter.allValue) continue;
            tests.push_back({&m_search[size_t(f)], text.toUtf8(), true, int(filter.keys.size())});
        } else if (!text.isEmpty()) {
            tests.push_back({&m_search[size_t(f)], text.toLower().toUtf8(), false, int(filter.keys.size())});
        }
    }
    if (tests.empty()) {
        const size_t at = m_shown.size();
        m_shown.resize(at + size_t(to - from));
        std::iota(m_shown.begin() + qsizetype(at), m_shown.end(), from);
        return;
    }
    for (int r = from; r < to; ++r) {
        bool pass = true;
        for (const Test& t : tests) {
            const quint32 start = t.search->starts[size_t(r)];
            const QByteArrayView hay(t.search->texts.constData() + start, t.search->starts[size_t(r) + 1] - start);
            if (t.exact) {
                // Any of the members equals the value.
                bool any = false;
                qsizetype at = 0;
                for (int k = 0; k < t.keys && !any; ++k) {
                    qsizetype to = hay.indexOf(kKeySeparator, at);
                    if (to < 0) to = hay.size();
                    any = hay.sliced(at, to - at) == t.needle;
                    at = to + 1;
                }
                pass = any;
            } else {
                pass = holds(hay, t.needle);
            }
            if (!pass) break;
        }
        if (pass) m_shown.push_back(r);
    }
}

void Model::setRows(ListRows::RowStore rows) {
    beginResetModel();
    ++m_generation;
    m_rows = std::move(rows);
    m_store = &m_rows;
    m_kept = ListRows::RowStore();
    clearSearchTexts();
    buildSearchTexts(0);
    squeezeSearchTexts();
    m_rows.squeeze();
    choose();
    endResetModel();
}

void Model::squeezeSearchTexts() {
    for (Search& search : m_search) {
        search.texts.squeeze();
        search.starts.shrink_to_fit();
    }
}

void Model::showArriving(ListRows::RowStore* arriving) {
    beginResetModel();
    ++m_generation;
    if (!isArriving()) m_kept = std::move(m_rows);
    m_rows = ListRows::RowStore();
    m_store = arriving;
    clearSearchTexts();
    buildSearchTexts(0);
    choose();
    endResetModel();
}

void Model::arrivedMore() {
    const int from = m_built;
    if (m_store->size() < from) {
        // Fewer rows than shown: the answer began its list again.
        beginResetModel();
        ++m_generation;
        clearSearchTexts();
        buildSearchTexts(0);
        choose();
        endResetModel();
        return;
    }
    if (m_store->size() == from) return;
    buildSearchTexts(from);
    const size_t shownBefore = m_shown.size();
    chooseAmong(from, m_built);
    if (m_shown.size() == shownBefore) return;
    // Told after the fact: the view reads nothing between the two calls.
    const std::vector<int> added(m_shown.begin() + qsizetype(shownBefore), m_shown.end());
    m_shown.resize(shownBefore);
    beginInsertRows({}, int(shownBefore), int(shownBefore + added.size()) - 1);
    m_shown.insert(m_shown.end(), added.begin(), added.end());
    endInsertRows();
}

void Model::finishArriving(ListRows::RowStore rows) {
    m_rows = std::move(rows);
    m_store = &m_rows;
    m_kept = ListRows::RowStore();
    arrivedMore();
    squeezeSearchTexts();
}

void Model::abandonArriving() {
    if (isArriving()) setRows(std::move(m_kept));
}

void Model::setFilter(int filter, const QString& text) {
    if (filter < 0 || filter >= m_filterTexts.size() || m_filterTexts.at(filter) == text) return;
    m_filterTexts[filter] = text;
    beginResetModel();
    choose();
    endResetModel();
}

void Model::setFilters(const QStringList& texts) {
    for (int f = 0; f < m_filterTexts.size() && f < texts.size(); ++f)
        m_filterTexts[f] = texts.at(f);
    beginResetModel();
    choose();
    endResetModel();
}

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
    // A filtered member is rare here (mentions are not filtered): the texts are built again.
    for (const Filter& f : std::as_const(m_filters)) {
        if (f.keys.contains(name)) {
            clearSearchTexts();
            buildSearchTexts(0);
            break;
        }
    }
    const auto it = std::lower_bound(m_shown.begin(), m_shown.end(), row);
    if (it != m_shown.end() && *it == row) {
        const int shown = int(it - m_shown.begin());
        Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
    }
}

void Model::setBusy(const QString& id, bool busy) {
    if (id.isEmpty() || isBusy(id) == busy) return;
    if (busy)
        m_busy.insert(id);
    else
        m_busy.remove(id);
    const int k = key(m_idKey);
    for (int shown = 0; k >= 0 && shown < int(m_shown.size()); ++shown)
        if (m_store->text(m_shown[size_t(shown)], k) == id)
            Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

bool Model::isBusyRow(int shownRow) const {
    return !m_busy.isEmpty() && isBusy(m_store->textOr(sourceRow(shownRow), key(m_idKey)));
}

bool Model::setMember(const QString& id, const QString& name, const QString& text) {
    const int row = sourceRowOf(id);
    if (row < 0) return false;
    setSourceMember(row, name, text);
    return true;
}

} // namespace RegisterList
