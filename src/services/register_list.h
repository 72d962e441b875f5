#pragma once
// A register list as data (columns, filters, actions, scripts, texts) and the model that holds its rows:
// the rows are one store, the filters choose shown indices inside the model, and a view paints only the
// rows it shows, so a million acts filter at each keystroke.

#include "services/list_rows.h"

#include <QAbstractTableModel>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

struct HttpResult;

namespace RegisterList {

// What a cell shows.
enum class Cell {
    Text,         // the member, or the fallback when absent
    Name,         // first word in capitals and bold; then the rest, only its first letter upper case
    NameKeepCase, // the same, the rest kept as typed
    TwoLines,     // two small lines, each a prefix and a member (or its fallback)
    Actions,      // the row's action glyphs
};

struct Line {
    QString prefix;
    QString key;
    QString fallback;
};

struct Column {
    QString heading;
    Cell cell = Cell::Text;
    QString key;
    QString fallback;  // shown when the member is absent; an empty text is shown empty
    QList<Line> lines; // a TwoLines cell
    bool upper = false;
    bool bold = false;
    bool small = false;
    quint32 colour = 0; // 0xAARRGGBB; 0 keeps the table's text colour
    int width = 0;      // fixed width in pixels; 0 shares the spare width
    int share = 1;
    QStringList samples;   // usual texts of a line of the cell: a shared column is never narrower than they need
    bool wideOnly = false; // hidden, with the filters marked so, in the narrow layout
};

enum class Match {
    Contains, // the lower-case member holds the lower-case text, as typed (blanks count)
    Exact,    // the member equals the chosen value; `allValue` lets every row pass
};

struct Filter {
    QString label;
    QString objectName;
    QString icon;     // a glyph
    QStringList keys; // a row passes when any of them passes; an absent member counts as ""
    int line = 0;     // line of the filter panel
    bool wideOnly = false;
    Match match = Match::Contains;
    QString allValue;                       // Exact: the value that lets every row pass
    QList<QPair<QString, QString>> choices; // Exact: shown text, value
};

enum class Gate { Everyone, AdminOrSuper };

struct Action {
    QString name; // its tooltip, and how the screen knows it
    QString objectName;
    QString glyph;
    quint32 colour = 0xFF000000;
    Gate gate = Gate::Everyone; // judged each time the row is painted
};

// The register lists' row actions, by name: printing for everyone; correction, mentions and deletion for
// administrators and super-users.
inline const QString kPrint = QStringLiteral("Imprimer");
inline const QString kEdit = QStringLiteral("Modifier");
inline const QString kMention = QStringLiteral("Mention");
inline const QString kDelete = QStringLiteral("Supprimer");
QList<Action> registerActions();

// What the register lists declare alike.
// A member's column, "N/A" when the row lacks it.
Column memberColumn(const QString& heading, const QString& key);
// A date member's column, "N/A" when the row lacks it.
Column dateColumn(const QString& heading, const QString& key);
// "N° ACTE": the act's number (`id`), bold, in the register's colour.
Column actNumberColumn(quint32 colour);
// "PARENTS": the father ("P: ", else "Inconnu") over the mother ("M: ", else "Inconnue").
Column parentsColumn();
// "ACTIONS": the glyphs of the register actions, 36 px each.
Column actionsColumn();
// "N° Acte", on the first line: the act's number as the column shows it.
Filter actNumberFilter();
// "Nom du Père" and "Nom de la Mère", on the second line.
QList<Filter> parentFilters();

// How a fetch's answer is told to the agent.
struct FetchTexts {
    QString refusedWithoutMessage;                            // "" → the connection text
    QString httpPrefix = QStringLiteral("Erreur serveur : "); // + the status code
    QString connection = QStringLiteral("Erreur de connexion au serveur");
    bool onlyObjects = true;    // a list holding anything but objects is a bad answer
    bool absentIsEmpty = false; // no list member reads as an empty list
};

// The deletion of an act from a register list.
struct Deletion {
    QString script;  // "" when the list deletes otherwise
    QString idField; // sent first, with the row's id; then mairie_id
    QString title = QStringLiteral("Confirmer la suppression");
    QString question; // "%1" stands for the row's `id`
    QString done = QStringLiteral("Acte supprimé");
    QString refused = QStringLiteral("Erreur suppression");
    QString connection = QStringLiteral("Erreur de connexion");
};

// When the list is read again after its correction screen closes.
enum class Refetch {
    Always,    // whatever the correction did
    WhenSaved, // only when it hands back true: closed after a successful save
};

// The screens a register's row actions open, by name, and what they are given.
struct RowScreens {
    QString print;     // the consultation: given the row under `rowArg`
    QString edit;      // the correction: given the row under `rowArg` and "isArchive" false
    QString rowArg;    // "naissanceData"
    QString rowIdCopy; // "" or a member under which the row is handed on with its server id (the `idKey` member)
    QString editIdArg; // "" or: the correction gets only the server id, a whole number, under this name
    Refetch afterEdit = Refetch::WhenSaved;
};

struct Descriptor {
    QString objectName;
    QString title;
    quint32 barColour = 0xFF1B5E20;
    quint32 headingColour = 0xFFE8F5E9;
    quint32 accent = 0xFF1B5E20; // progress indicator, search glyph
    QList<Column> columns;
    QList<Filter> filters;
    QList<Action> actions;
    bool searchBar = false; // one always-shown search field in place of the panel and its toggle
    QString searchHint;
    QString resetText = QStringLiteral("Réinitialiser les filtres");
    QString cardObjectName = QStringLiteral("listCard");
    QString tableObjectName = QStringLiteral("listTable");
    QString idKey = QStringLiteral("id_sql"); // the member naming the act on the server
    bool idWholeNumber = false;               // the id must read as a whole number above 0 to be sent
    QString emptyText = QStringLiteral("Aucun acte trouvé");
    int narrowBelow = 1100; // the layout is narrow below this width of the screen
    int gapWide = 40;
    int gapNarrow = 20;
    int headingHeight = 50;
    int rowHeight = 65;
    int tableMinWide = 0;
    int tableMinNarrow = 0;
    int maxBodyWidth = 0; // 0: the whole width
    int sideMarginWide = 30;
    int sideMarginNarrow = 15;
    int topMargin = 15;
    bool whiteCard = false; // the table on a white rounded card, else in a bordered box
    QString listScript;     // called with ?mairie_id=<id>
    QString listQuery;      // more of the query, after mairie_id ("&is_archive=0")
    int listTimeoutMs = 0;
    FetchTexts fetch;
    Deletion deletion;
    RowScreens screens;
};

// The outcome of a list fetch.
struct Fetched {
    bool ok = false;
    ListRows::RowStore rows;
    QString error;       // for the notice
    bool failed = false; // no answer or no readable one (logged), rather than a refusal
};
Fetched readFetch(const HttpResult& result, const FetchTexts& texts);
// The same, the body already decoded (ListRows::readRepairing or a stream's finish): broken UTF-8 is read with a
// replacement character for each bad byte.
Fetched readFetch(const HttpResult& result, ListRows::ListAnswer answer, const FetchTexts& texts);

// The lower case of a text's UTF-8, as QString::toLower gives it, folded straight from the bytes.
QByteArray lowerUtf8(QByteArrayView utf8);

// The two lines of a name cell.
QStringList nameLines(const QString& name, bool keepCase);

class Model : public QAbstractTableModel {
    Q_OBJECT
public:
    enum Role {
        LinesRole = Qt::UserRole + 1, // QStringList: the lines of the cell
        BusyRole,                     // bool: a request on the row's act is under way
    };
    Model(QList<Column> columns, QList<Filter> filters, QString idKey, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    const QList<Column>& columns() const { return m_columns; }
    const QList<Filter>& filters() const { return m_filters; }

    // Replaces every row; the filters apply to the new rows at once.
    void setRows(ListRows::RowStore rows);
    // Shows the rows of an answer while it arrives, in place of the rows held: `arriving` is read (and a member
    // set by setSourceMember written) between its pieces, and must outlive the showing (until finishArriving,
    // abandonArriving or setRows). The rows held before are kept until the answer is whole.
    void showArriving(ListRows::RowStore* arriving);
    // More rows arrived: the filters choose among them and the shown rows grow.
    void arrivedMore();
    bool isArriving() const { return m_store != &m_rows; }
    // The whole answer whose rows were shown as they arrived: its rows, the same ones (moved out of the
    // stream), become the model's own.
    void finishArriving(ListRows::RowStore rows);
    // The answer shown as it arrived was not taken: the rows held before come back.
    void abandonArriving();
    // One filter's text (or chosen value); the shown rows are chosen again and the view reset once.
    void setFilter(int filter, const QString& text);
    // Every filter at once, in their order (one reset).
    void setFilters(const QStringList& texts);
    QString filterText(int filter) const { return m_filterTexts.value(filter); }

    int allCount() const { return m_store->size(); }
    int sourceRow(int shownRow) const;
    // The shown row as the server sent it (with the members set since).
    QJsonObject rowAt(int shownRow) const;
    QJsonObject sourceRowAt(int sourceRow) const { return m_store->object(sourceRow); }
    // A member of a shown row as text, "" when absent.
    QString member(int shownRow, const QString& key) const;
    QStringList cellLines(int shownRow, int column) const;
    // The row whose id member is `id`, -1 when none.
    int sourceRowOf(const QString& id) const;
    QString sourceMember(int sourceRow, const QString& key) const;
    // Sets a member of a row; the view repaints it if shown.
    void setSourceMember(int sourceRow, const QString& key, const QString& text);
    // Sets a member of the row whose id member is `id`. False when no row has it.
    bool setMember(const QString& id, const QString& key, const QString& text);
    // The acts with a request under way (a deletion, a correction still open), by the text of their id
    // member: their rows are painted busy and take no action. Kept across fetches.
    void setBusy(const QString& id, bool busy);
    bool isBusy(const QString& id) const { return !id.isEmpty() && m_busy.contains(id); }
    bool isBusyRow(int shownRow) const;
    // Counts the row replacements: a source row index means the same row only within one generation.
    quint64 generation() const { return m_generation; }

private:
    // The rows among those given (their indices, else from..to) that pass every filter.
    std::vector<int> passing(const std::vector<int>* among, int from, int to) const;
    // Every filter's text only narrows the one the shown rows were chosen with.
    bool narrows() const;
    void choose();
    void chooseAmong(int from, int to);
    int key(const QString& name) const;

    QList<Column> m_columns;
    QList<Filter> m_filters;
    QString m_idKey;
    ListRows::RowStore m_rows;
    ListRows::RowStore* m_store = &m_rows; // the rows shown: the model's own or an arriving answer's
    ListRows::RowStore m_kept;             // the rows held before an arriving answer, until it is whole
    int m_built = 0;           // the rows the filters have judged
    QStringList m_chosenTexts; // the filter texts the shown rows were chosen with, when m_chosen
    bool m_chosen = false;
    QStringList m_filterTexts;
    std::vector<int> m_shown;
    QSet<QString> m_busy;
    quint64 m_generation = 0;
};

} // namespace RegisterList
