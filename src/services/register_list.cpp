#include "services/register_list.h"

#include "services/api.h"
#include "services/json_read.h"
#include "services/text_utils.h"

#include <cstring>
#include <numeric>

namespace RegisterList {

namespace {

constexpr char kKeySeparator = '\x1f'; // between the members of one filter: no typed text holds it

bool isAscii(QByteArrayView bytes) {
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) return false;
    return true;
}

// The lower-case UTF-8 of a text, quickly when it is plain ASCII.
void appendLower(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (isAscii(utf8)) {
        const qsizetype start = out.size();
        out.append(utf8);
        for (qsizetype i = start; i < out.size(); ++i) {
            char& c = out[i];
            if (c >= 'A' && c <= 'Z') c = char(c + 32);
        }
        return;
    }
    out.append(text.toLower().toUtf8());
}

bool holds(QByteArrayView haystack, QByteArrayView needle) {
    if (needle.isEmpty()) return true;
    return memmem(haystack.data(), size_t(haystack.size()), needle.data(), size_t(needle.size())) != nullptr;
}

} // namespace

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
    const QByteArray utf8 = result.utf8Body();
    ListRows::ListAnswer answer = ListRows::read(utf8);
    if (!answer.isObject) {
        // Broken UTF-8 is read with a replacement character for each bad byte.
        const QByteArray lossy = QString::fromUtf8(utf8).toUtf8();
        if (lossy != utf8) answer = ListRows::read(lossy);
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
    m_searchStarts.resize(size_t(m_filters.size()));
}

int Model::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_shown.size());
}

int Model::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

int Model::key(const QString& name) const {
    return m_rows.keyIndex(name);
}

int Model::sourceRow(int shownRow) const {
    return shownRow >= 0 && shownRow < int(m_shown.size()) ? m_shown[size_t(shownRow)] : -1;
}

QJsonObject Model::rowAt(int shownRow) const {
    return m_rows.object(sourceRow(shownRow));
}

QString Model::member(int shownRow, const QString& name) const {
    return m_rows.textOr(sourceRow(shownRow), key(name));
}

QStringList Model::cellLines(int shownRow, int column) const {
    const int row = sourceRow(shownRow);
    if (row < 0 || column < 0 || column >= m_columns.size()) return {};
    const Column& c = m_columns.at(column);
    switch (c.cell) {
    case Cell::Text: {
        const QString text = m_rows.textOr(row, key(c.key), c.fallback);
        return {c.upper ? text.toUpper() : text};
    }
    case Cell::Name:
    case Cell::NameKeepCase:
        return nameLines(m_rows.textOr(row, key(c.key)), c.cell == Cell::NameKeepCase);
    case Cell::TwoLines: {
        QStringList lines;
        for (const Line& l : c.lines)
            lines << l.prefix + m_rows.textOr(row, key(l.key), l.fallback);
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

QByteArray Model::searchText(int row, const Filter& filter) const {
    QByteArray out;
    for (int i = 0; i < filter.keys.size(); ++i) {
        if (i > 0) out.append(kKeySeparator);
        const QString text = m_rows.textOr(row, key(filter.keys.at(i)));
        if (filter.match == Match::Exact)
            out.append(text.toUtf8());
        else
            appendLower(out, text);
    }
    return out;
}

void Model::buildSearchTexts() {
    m_search.clear();
    m_search.squeeze();
    for (int f = 0; f < m_filters.size(); ++f) {
        std::vector<quint32>& starts = m_searchStarts[size_t(f)];
        starts.clear();
        starts.shrink_to_fit();
        starts.reserve(size_t(m_rows.size()) + 1);
        for (int r = 0; r < m_rows.size(); ++r) {
            starts.push_back(quint32(m_search.size()));
            m_search.append(searchText(r, m_filters.at(f)));
        }
        starts.push_back(quint32(m_search.size()));
    }
    m_search.squeeze();
}

void Model::choose() {
    struct Test {
        const std::vector<quint32>* starts;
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
            tests.push_back({&m_searchStarts[size_t(f)], text.toUtf8(), true, int(filter.keys.size())});
        } else if (!text.isEmpty()) {
            tests.push_back({&m_searchStarts[size_t(f)], text.toLower().toUtf8(), false, int(filter.keys.size())});
        }
    }
    m_shown.clear();
    const int n = m_rows.size();
    if (tests.empty()) {
        m_shown.resize(size_t(n));
        std::iota(m_shown.begin(), m_shown.end(), 0);
        return;
    }
    const char* base = m_search.constData();
    for (int r = 0; r < n; ++r) {
        bool pass = true;
        for (const Test& t : tests) {
            const quint32 start = (*t.starts)[size_t(r)];
            const QByteArrayView hay(base + start, (*t.starts)[size_t(r) + 1] - start);
            if (t.exact) {
                // Any of the members equals the value.
                bool any = false;
                qsizetype from = 0;
                for (int k = 0; k < t.keys && !any; ++k) {
                    qsizetype to = hay.indexOf(kKeySeparator, from);
                    if (to < 0) to = hay.size();
                    any = hay.sliced(from, to - from) == t.needle;
                    from = to + 1;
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
    buildSearchTexts();
    choose();
    endResetModel();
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
    for (int r = 0; r < m_rows.size(); ++r)
        if (m_rows.text(r, k) == id) return r;
    return -1;
}

QString Model::sourceMember(int sourceRow, const QString& name) const {
    return m_rows.textOr(sourceRow, key(name));
}

void Model::setSourceMember(int row, const QString& name, const QString& text) {
    if (row < 0 || row >= m_rows.size()) return;
    m_rows.setText(row, name, text);
    // A filtered member is rare here (mentions are not filtered): the texts are built again.
    for (const Filter& f : std::as_const(m_filters)) {
        if (f.keys.contains(name)) {
            buildSearchTexts();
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
        if (m_rows.text(m_shown[size_t(shown)], k) == id)
            Q_EMIT dataChanged(index(shown, 0), index(shown, columnCount() - 1));
}

bool Model::isBusyRow(int shownRow) const {
    return !m_busy.isEmpty() && isBusy(m_rows.textOr(sourceRow(shownRow), key(m_idKey)));
}

bool Model::setMember(const QString& id, const QString& name, const QString& text) {
    const int row = sourceRowOf(id);
    if (row < 0) return false;
    setSourceMember(row, name, text);
    return true;
}

} // namespace RegisterList
