/*
 * Shows one register as a filterable table built from a descriptor, and runs the acts offered on
 * its rows. A fetch feeds the answer into a stream as it downloads; showArrived() puts the first
 * rows on screen, showMoreArrived() lets them grow, and takeAnswer() settles the complete list or
 * goes back to the rows held before. While rows arrive the model reads them from the stream's own
 * storage, so m_arriving, m_arrivingList and the model's arriving state must change together.
 * redraw() derives what is visible from the page state, the model and the last load error, and
 * follows every change of these. Row acts mark their row busy by identifier, which blocks a second
 * act on it meanwhile.
 */
#include "screens/registres/register_list_page.h"

#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "screens/registres/mention_dialog.h"
#include "screens/registres/register_list_delegate.h"
#include "services/app_config.h"
#include "services/json_read.h"
#include "widgets/app_bar.h"
#include "widgets/controls.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using namespace RegisterList;

namespace {
// These values are the indexes of m_card, so they must follow the order in which the constructor
// adds the loading page, the empty text and the table.
enum CardPage { LoadingPage, EmptyPage, TablePage };
const QColor kDefaultNotice{0x32, 0x32, 0x32};

QColor colour(quint32 argb) {
    return QColor::fromRgba(argb);
}
} // namespace

// The order of construction matters: the filters go into the column's layout before the card so
// that they sit above it, the delegate needs the model, and applyWidth() and redraw() need all the
// widgets. The page opens in the loading state but does not start a fetch here.
RegisterListPage::RegisterListPage(Descriptor descriptor, QWidget* parent)
    : ScreenBase(parent), m_descriptor(std::move(descriptor)) {
    const Descriptor& d = m_descriptor;
    // Read once: the list request and the deletions of this page keep this value for its whole
    // life.
    m_mairieId = AppConfig::mairieId();
    setObjectName(d.objectName);
    // A plain QWidget subclass paints its style sheet background only with this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    if (d.whiteCard) setStyleSheet(QStringLiteral("#%1{background:#F5F5F5;}").arg(d.objectName));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    const AppBar bar = makeAppBar(this, d.title, colour(d.barColour));
    auto* refresh = new QToolButton(bar.bar);
    refresh->setObjectName(QStringLiteral("refreshButton"));
    refresh->setText(QStringLiteral("⟳"));
    refresh->setToolTip(QStringLiteral("Actualiser"));
    connect(refresh, &QToolButton::clicked, this, [this] { fetch(); });
    bar.actions->addWidget(refresh);
    // m_toggle stays null with a search bar or without filters, and redraw() tests for that.
    if (!d.searchBar && !d.filters.isEmpty()) {
        m_toggle = new QToolButton(bar.bar);
        m_toggle->setObjectName(QStringLiteral("filterToggle"));
        m_toggle->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        m_toggle->setStyleSheet(QStringLiteral("QToolButton{font-size:14px;}"));
        connect(m_toggle, &QToolButton::clicked, this, [this] {
            m_filtersShown = !m_filtersShown;
            redraw();
        });
        bar.actions->addWidget(m_toggle);
    }
    outer->addWidget(bar.bar);

    auto* centre = new QHBoxLayout;
    outer->addLayout(centre, 1);
    m_column = new QWidget(this);
    if (d.maxBodyWidth > 0) m_column->setMaximumWidth(d.maxBodyWidth);
    centre->addWidget(m_column, 1);
    auto* col = new QVBoxLayout(m_column);
    col->setSpacing(d.searchBar ? 20 : 15);

    buildFilters(m_column);

    m_card = new QStackedWidget(m_column);
    m_card->setObjectName(d.cardObjectName);
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    m_card->setStyleSheet(d.whiteCard
                              ? QStringLiteral("#%1{background:white;border-radius:10px;}").arg(d.cardObjectName)
                              : QStringLiteral("#%1{background:white;border:1px solid #BDBDBD;border-radius:8px;}")
                                    .arg(d.cardObjectName));
    auto* loading = new QWidget(m_card);
    auto* loadingLayout = new QVBoxLayout(loading);
    loadingLayout->addWidget(FormKit::loadingIndicator(loading, colour(d.accent)), 0, Qt::AlignCenter);
    m_card->addWidget(loading);
    m_empty = new QLabel(m_card);
    m_empty->setObjectName(QStringLiteral("emptyText"));
    m_empty->setTextFormat(Qt::PlainText);
    m_empty->setWordWrap(true);
    m_empty->setAlignment(Qt::AlignCenter);
    m_card->addWidget(m_empty);

    m_model = new Model(d.columns, d.filters, d.idKey, this);
    m_view = new QTableView(m_card);
    m_view->setObjectName(d.tableObjectName);
    m_view->setModel(m_model);
    m_delegate = new RegisterListDelegate(m_model, d.actions, m_view);
    m_view->setItemDelegate(m_delegate);
    // No editor ever opens, yet the view still passes mouse releases to the delegate's
    // editorEvent(), which is how the glyphs get their clicks.
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionMode(QAbstractItemView::NoSelection);
    m_view->setFocusPolicy(Qt::NoFocus);
    m_view->setShowGrid(false);
    m_view->setWordWrap(false);
    m_view->setFrameShape(QFrame::NoFrame);
    m_view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_view->verticalHeader()->hide();
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(d.rowHeight);
    QHeaderView* header = m_view->horizontalHeader();
    // Neither the user nor Qt sizes the columns: applyColumnWidths() alone does, and the minimum
    // of 0 keeps the style's own minimum from overriding a narrow width.
    header->setSectionResizeMode(QHeaderView::Fixed);
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(0);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    header->setFixedHeight(d.headingHeight);
    header->setHighlightSections(false);
    m_view->setStyleSheet(QStringLiteral("QTableView{background:white;border:none;}"
                                         "QTableView::item{border-bottom:1px solid #EEEEEE;}"));
    // The viewport can change width while the page does not, for example when a vertical scroll
    // bar appears, so its resizes are watched apart from resizeEvent().
    m_view->viewport()->installEventFilter(this);
    // The queued connection lets the view finish handling the mouse before the act runs, since an
    // act may open a dialog or replace the rows under the view.
    connect(
        m_delegate, &RegisterListDelegate::actionTriggered, this,
        [this](const QString& action, const QJsonObject& row, int source, qulonglong generation) {
            // A click queued before its row became busy is dropped too.
            if (!isRowBusy(row)) onAction(action, RowRef{row, source, generation});
        },
        Qt::QueuedConnection);
    m_card->addWidget(m_view);
    auto* line = new QProgressBar(m_column);
    line->setObjectName(QStringLiteral("loadingLine"));
    // An empty range makes the bar run without showing a percentage.
    line->setRange(0, 0);
    line->setTextVisible(false);
    line->setFixedHeight(4);
    line->setStyleSheet(QStringLiteral("QProgressBar{border:none;background:transparent;}"
                                       "QProgressBar::chunk{background:%1;}")
                            .arg(colour(d.accent).name()));
    line->hide();
    m_loadingLine = line;
    // Arrivals within 150 ms are gathered into one growth of the table; showArrived() starts the
    // timer and takeAnswer() stops it.
    m_arrivalTick = new QTimer(this);
    m_arrivalTick->setSingleShot(true);
    m_arrivalTick->setInterval(150);
    connect(m_arrivalTick, &QTimer::timeout, this, [this] { showMoreArrived(); });
    col->addWidget(m_loadingLine);
    col->addWidget(m_card, 1);

    // The list opens loading; every change of the state is drawn.
    setState(State::Loading);
    // Connected after the first setState(), so the first drawing is the explicit redraw() below,
    // once the widths are set.
    connect(this, &ScreenBase::stateChanged, this, [this] { redraw(); });
    applyWidth();
    redraw();
}

// The page is built in full before m_mentions is set, so the other constructor must not rely on
// it. Without this configuration openMentions() opens nothing.
RegisterListPage::RegisterListPage(Descriptor descriptor, MentionDialogConfig mentions, QWidget* parent)
    : RegisterListPage(std::move(descriptor), parent) {
    m_mentions = std::make_unique<MentionDialogConfig>(std::move(mentions));
}

// The model is a child object, deleted by the base class only after this class's members,
// m_arriving among them, are gone. It has to let go of the stream's rows here, while they still
// exist.
RegisterListPage::~RegisterListPage() {
    // The model must not outlive what it shows: the stream may go with this page.
    m_model->setRows({});
}

// In the panel, m_filterWidgets receives one box per filter in the descriptor's order, and
// resetFilters() and applyWidth() look boxes up by filter index. With a search bar only filter 0
// has a widget, and there is no panel.
void RegisterListPage::buildFilters(QWidget* parent) {
    const Descriptor& d = m_descriptor;
    auto* col = static_cast<QVBoxLayout*>(m_column->layout());
    // The filter's position is captured by value, as it is the key the model knows the filter by.
    // Each change of the text filters the rows at once, without a request.
    const auto lineEdit = [this](int index, const Filter& f, QWidget* owner) {
        auto* edit = new QLineEdit(owner);
        edit->setObjectName(f.objectName);
        if (!f.icon.isEmpty())
            edit->addAction(FormKit::glyphIcon(f.icon, colour(m_descriptor.accent)), QLineEdit::LeadingPosition);
        connect(edit, &QLineEdit::textChanged, this, [this, index](const QString& text) {
            m_model->setFilter(index, text);
            redraw();
        });
        return edit;
    };
    if (d.searchBar) {
        m_searchBox = new QWidget(parent);
        m_searchBox->setObjectName(QStringLiteral("searchBar"));
        m_searchBox->setAttribute(Qt::WA_StyledBackground, true);
        m_searchBox->setStyleSheet(QStringLiteral("#searchBar{background:white;border-radius:30px;}"));
        auto* row = new QHBoxLayout(m_searchBox);
        row->setContentsMargins(20, 15, 20, 15);
        QLineEdit* edit = lineEdit(0, d.filters.value(0), m_searchBox);
        edit->setPlaceholderText(d.searchHint);
        edit->setStyleSheet(QStringLiteral("QLineEdit{border:none;background:transparent;}"));
        row->addWidget(edit);
        m_filterWidgets.append(edit);
        col->addWidget(m_searchBox, 0, Qt::AlignHCenter);
        return;
    }
    if (d.filters.isEmpty()) return;
    m_panel = new QWidget(parent);
    m_panel->setObjectName(QStringLiteral("filterPanel"));
    m_panel->setAttribute(Qt::WA_StyledBackground, true);
    m_panel->setStyleSheet(QStringLiteral("#filterPanel{background:#F5F5F5;border:1px solid %1;border-radius:8px;}")
                               .arg(colour(d.headingColour).darker(115).name()));
    auto* panel = new QVBoxLayout(m_panel);
    panel->setContentsMargins(15, 12, 15, 8);
    panel->setSpacing(10);
    QList<QHBoxLayout*> lines;
    for (int i = 0; i < d.filters.size(); ++i) {
        const Filter& f = d.filters.at(i);
        while (lines.size() <= f.line) {
            auto* line = new QHBoxLayout;
            line->setSpacing(10);
            panel->addLayout(line);
            lines.append(line);
        }
        auto* box = new QWidget(m_panel);
        box->setObjectName(f.objectName + QStringLiteral("Box"));
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(0, 0, 0, 0);
        boxLayout->setSpacing(2);
        auto* label = new QLabel(f.label, box);
        label->setTextFormat(Qt::PlainText);
        label->setStyleSheet(QStringLiteral("QLabel{color:#616161;font-size:12px;}"));
        boxLayout->addWidget(label);
        // An exact filter offers a closed choice: the item's text is what is shown, its data what
        // the model compares. Any other kind of match gets a free text field.
        if (f.match == Match::Exact) {
            auto* combo = new QComboBox(box);
            combo->setObjectName(f.objectName);
            FormKit::passWheel(combo);
            for (const auto& [text, value] : f.choices)
                combo->addItem(text, value);
            // findData() gives -1 when the "all" value is not among the choices; the first choice
            // is then selected.
            combo->setCurrentIndex(qMax(0, combo->findData(f.allValue)));
            // Connected after the initial choice is set. buildFilters() runs before the model
            // exists, so a signal at this point would call setFilter() on nothing.
            connect(combo, &QComboBox::currentIndexChanged, this, [this, i, combo] {
                m_model->setFilter(i, combo->currentData().toString());
                redraw();
            });
            boxLayout->addWidget(combo);
        } else {
            QLineEdit* edit = lineEdit(i, f, box);
            edit->setPlaceholderText(f.label);
            boxLayout->addWidget(edit);
        }
        lines.at(f.line)->addWidget(box, 1);
        m_filterWidgets.append(box);
    }
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch();
    auto* reset = new QPushButton(d.resetText, m_panel);
    reset->setObjectName(QStringLiteral("resetFilters"));
    reset->setFlat(true);
    reset->setStyleSheet(QStringLiteral("QPushButton{color:%1;background:transparent;border:none;font-weight:bold;}")
                             .arg(Theme::error.name()));
    connect(reset, &QPushButton::clicked, this, [this] { resetFilters(); });
    resetRow->addWidget(reset);
    panel->addLayout(resetRow);
    col->addWidget(m_panel);
}

// The fields are cleared with their signals blocked, because each signal would filter and redraw
// separately with the other filters still at their old values. The new values are gathered in
// filter order and given to the model together.
void RegisterListPage::resetFilters() {
    QStringList values;
    for (int i = 0; i < m_descriptor.filters.size(); ++i) {
        const Filter& f = m_descriptor.filters.at(i);
        QWidget* w = m_filterWidgets.at(i);
        // The stored widget is either the line edit itself, as in the search bar, or a box that
        // contains it.
        if (auto* edit = qobject_cast<QLineEdit*>(w) ? qobject_cast<QLineEdit*>(w) : w->findChild<QLineEdit*>()) {
            const QSignalBlocker block(edit);
            edit->clear();
        }
        if (auto* combo = w->findChild<QComboBox*>()) {
            const QSignalBlocker block(combo);
            combo->setCurrentIndex(qMax(0, combo->findData(f.allValue)));
        }
        // Must agree with what the field now shows: the "all" value for a choice, an empty text
        // for the rest.
        values << (f.match == Match::Exact ? f.allValue : QString());
    }
    // One reset of the view for all the filters.
    m_model->setFilters(values);
    redraw();
}

QList<QJsonObject> RegisterListPage::shownRows() const {
    QList<QJsonObject> rows;
    for (int i = 0; i < m_model->rowCount(); ++i)
        rows.append(m_model->rowAt(i));
    return rows;
}

QStringList RegisterListPage::actionsShown() const {
    QStringList names;
    for (const Action& a : m_delegate->visibleActions())
        names << a.name;
    return names;
}

// Gives the square of an action in the viewport's coordinates, and scrolls the view to that row as
// a side effect. The result is a null rectangle when there is no action column, when the row is
// out of range, or when the current user does not see the action.
QRect RegisterListPage::actionRect(int shownRow, const QString& objectName) {
    int column = -1;
    for (int c = 0; c < m_descriptor.columns.size(); ++c)
        if (m_descriptor.columns.at(c).cell == Cell::Actions) column = c;
    const QList<Action> actions = m_delegate->visibleActions();
    int which = -1;
    for (int i = 0; i < actions.size(); ++i)
        if (actions.at(i).objectName == objectName) which = i;
    if (column < 0 || which < 0 || shownRow < 0 || shownRow >= m_model->rowCount()) return {};
    const QModelIndex index = m_model->index(shownRow, column);
    m_view->scrollTo(index);
    return m_delegate->actionRects(m_view->visualRect(index)).value(which);
}

QCoro::Task<void> RegisterListPage::fetch() {
    Send::Request<HttpResult> request;
    // Assigns only the Call part of the request; the order, the reader and the stream are set
    // separately below.
    static_cast<Send::Call&>(request) = listCall();
    request.order = Send::Order::Latest;
    // The answer is passed on untouched, so that takeAnswer() can choose between what the stream
    // has read and the whole body.
    request.read = [](const HttpResult& answer) { return answer; };
    // The body is read as it arrives; the stream lives as long as its download, whatever becomes of the page.
    dropArriving();
    const std::shared_ptr<ListRows::Stream> stream = std::make_shared<ListRows::Stream>();
    request.stream = [stream](const QString& contentType, QByteArrayView piece) { stream->feed(contentType, piece); };
    // The lambda holds a plain pointer on purpose: a shared one, stored in the stream's own
    // connection, would keep the stream alive for ever.
    connect(stream.get(), &ListRows::Stream::arrived, this, [this, s = stream.get()] { showArrived(s); });
    m_arriving = stream;
    setState(State::Loading);
    const std::optional<HttpResult> answer = co_await send(request);
    // A fetch overtaken by a later one leaves the list to that one.
    if (!answer) co_return;
    // The local shared pointer keeps the stream alive through this call, although takeAnswer()
    // releases m_arriving while the model may still show the stream's rows.
    takeAnswer(*answer, stream.get());
}

// The order counts: the signals are cut first, then the model leaves the stream's rows, and only
// then is the page's reference given up, which may be the last one.
void RegisterListPage::dropArriving() {
    // Nothing shown is ever a mix of two answers: the older one's rows go with it.
    if (m_arriving) m_arriving->disconnect(this);
    m_model->abandonArriving();
    m_arriving.reset();
}

void RegisterListPage::showArrived(ListRows::Stream* stream) {
    // Ignores a stream that is no longer the current one.
    if (stream != m_arriving.get()) return;
    if (m_model->isArriving()) {
        // Once shown, the rows grow a few times a second: each growth repaints the table.
        if (!m_arrivalTick->isActive()) m_arrivalTick->start();
        return;
    }
    // The first rows show once a screenful has come, of an answer that says so far it succeeds.
    const int screenful = m_view->viewport()->height() / qMax(1, m_descriptor.rowHeight) + 1;
    if (!stream->successSoFar() || stream->rows().size() < screenful) return;
    // Remembers which of the stream's lists is on screen, so that a later change of list can be
    // told from mere growth.
    m_arrivingList = stream->lists();
    m_model->showArriving(&stream->rows());
    redraw();
}

// Runs when the timer fires, by which time the fetch may have ended or been replaced, hence the
// first test.
void RegisterListPage::showMoreArrived() {
    ListRows::Stream* stream = m_arriving.get();
    if (!stream || !m_model->isArriving()) return;
    // The same list has only grown, so the model is told of the additional rows. If the stream has
    // moved on to another list, the model is pointed at its rows from the start instead.
    if (stream->lists() == m_arrivingList) {
        m_model->arrivedMore();
        return;
    }
    m_arrivingList = stream->lists();
    m_model->showArriving(&stream->rows());
}

void RegisterListPage::takeAnswer(const HttpResult& result) {
    // A whole answer handed over supersedes one arriving.
    dropArriving();
    takeAnswer(result, nullptr);
}

// Ends a fetch, with the stream that followed it or null for an answer handed over whole. Success
// replaces the rows; failure keeps the earlier ones and reports the error.
void RegisterListPage::takeAnswer(const HttpResult& result, ListRows::Stream* stream) {
    const bool streamed = stream && stream->fed();
    // The rows shown as they arrived are those of this stream's last list, or none.
    const bool shown =
        streamed && stream == m_arriving.get() && m_model->isArriving() && m_arrivingList == stream->lists();
    // A stream that received nothing is passed over, and the body is read in one go.
    ListRows::ListAnswer answer = streamed ? stream->finish() : ListRows::readRepairing(result.utf8Body());
    // A tick still pending would otherwise ask for growth after the list is settled.
    m_arrivalTick->stop();
    if (stream && stream == m_arriving.get()) {
        stream->disconnect(this);
        m_arriving.reset();
    }
    Fetched fetched = readList(result, std::move(answer));
    if (fetched.ok) {
        m_loadError.clear();
        // Rows already on screen are completed in place of being set anew; rows never shown, or
        // belonging to an earlier list of the stream, are replaced outright.
        if (shown)
            m_model->finishArriving(std::move(fetched.rows));
        else
            m_model->setRows(std::move(fetched.rows));
        readEnded();
        redraw();
        // The local variable of the same name hides the signal, hence the explicit this.
        Q_EMIT this->fetched();
        return;
    }
    // An answer that stopped part-way or was refused leaves the rows held before it.
    m_model->abandonArriving();
    m_loadError = fetched.error;
    // Counted after abandonArriving(), so that rows of the broken answer are not taken for rows
    // held. allCount() is used because filters may hide rows that are there.
    readEnded(m_model->allCount() == 0);
    showFetchFailure(fetched);
    redraw();
}

// The query already opens with "?mairie_id=", so a non-empty listQuery must begin with "&": "list"
// with 12 and "&year=1900" gives "list?mairie_id=12&year=1900".
Send::Call RegisterListPage::listCall() const {
    Send::Call call;
    call.script =
        m_descriptor.listScript + QStringLiteral("?mairie_id=") + QString::number(m_mairieId) + m_descriptor.listQuery;
    call.timeoutMs = m_descriptor.listTimeoutMs;
    return call;
}

Fetched RegisterListPage::readList(const HttpResult& result, ListRows::ListAnswer answer) {
    return readFetch(result, std::move(answer), m_descriptor.fetch);
}

void RegisterListPage::showFetchFailure(const Fetched& fetched) {
    Notices::show(this, fetched.error, Theme::error);
}

// The acts are matched by name, and an unknown name does nothing. Those that are coroutines are
// started without being awaited, so this returns while they are still running.
void RegisterListPage::onAction(const QString& action, const RowRef& ref) {
    if (action == kPrint) printRow(ref.row);
    if (action == kEdit) editRow(ref.row);
    if (action == kMention) openMentions(ref);
    if (action == kDelete) deleteRow(ref.row);
}

// The row is taken by value because a coroutine outlives its caller's references; the copy lives
// in its frame. editRow() and deleteRow() do the same.
QCoro::Task<void> RegisterListPage::printRow(QJsonObject row) {
    const RowScreens& s = m_descriptor.screens;
    // Repeats the identifier under a second key for the screen that expects it there. Only this
    // copy changes, not the model's row.
    if (!s.rowIdCopy.isEmpty()) row.insert(s.rowIdCopy, row.value(m_descriptor.idKey));
    ScreenArgs args;
    args.insert(s.rowArg, row);
    // The consultation changes nothing: the list is not read again.
    co_await openScreen(s.print, args);
}

// The mark is tied to the identifier, not to a position, so it still finds its act after the list
// has been read again. A row without an identifier cannot be marked. The returned function uses
// this page and must not be called once it is gone.
std::function<void(bool)> RegisterListPage::rowMarks(const QJsonObject& row) {
    const QString id = Json::textOr(row.value(m_descriptor.idKey));
    return [this, id](bool busy) {
        if (!id.isEmpty()) m_model->setBusy(id, busy);
    };
}

bool RegisterListPage::isRowBusy(const QJsonObject& row) const {
    return m_model->isBusy(Json::textOr(row.value(m_descriptor.idKey)));
}

QCoro::Task<void> RegisterListPage::editRow(QJsonObject row) {
    const RowScreens& s = m_descriptor.screens;
    ScreenArgs args;
    // The correction screen receives either the whole row or just the identifier, depending on
    // whether the descriptor names an argument for the latter.
    if (s.editIdArg.isEmpty()) {
        args.insert(s.rowArg, row);
        args.insert(QStringLiteral("isArchive"), false);
    } else {
        // A row without a usable id is not corrected: the red notice says why.
        const QString id = serverIdOf(row);
        if (id.isEmpty()) co_return;
        args.insert(s.editIdArg, id.toLongLong());
    }
    // The act stays busy while its correction is open, also once it was left with its update pending: the list
    // is shown again then, and the act must not be deleted or corrected a second time before the answer.
    if (isRowBusy(row)) co_return;
    // Marked before the first suspension, so a second click handled meanwhile finds the row busy.
    const std::function<void(bool)> correcting = rowMarks(row);
    correcting(true);
    const std::optional<QVariant> result = co_await openScreen(s.edit, args);
    // No result means the mark is deliberately left in place; any result, even an invalid one,
    // lifts it.
    if (!result) co_return;
    correcting(false);
    // The type is checked first because toBool() would also accept other values, such as a
    // non-zero number.
    const bool saved = result->typeId() == QMetaType::Bool && result->toBool();
    if (s.afterEdit == Refetch::Always || saved) co_await fetch();
}

MentionDialog* RegisterListPage::openMentions(const RowRef& row) {
    return m_mentions ? MentionDialog::open(this, *m_mentions, row) : nullptr;
}

// An empty optional and an invalid QVariant mean different things to editRow(): the first leaves
// the row marked, the second counts as closed without saving. A screen that is not available
// returns the second, so the row is freed again.
QCoro::Task<std::optional<QVariant>> RegisterListPage::openScreen(QString name, ScreenArgs args) {
    Navigator* nav = Navigator::instance();
    if (!nav || !ScreenFactory::has(name)) {
        Notices::show(this, QStringLiteral("Bientôt disponible"), kDefaultNotice);
        co_return QVariant();
    }
    co_return co_await alive(nav->push(ScreenFactory::create(name, args)));
}

// Returns an identifier fit to be sent, or an empty text after telling the user, so callers simply
// stop on empty. Where whole numbers are required, 7 gives "7" while 0, -3 or a value that is no
// integer gives nothing.
QString RegisterListPage::serverIdOf(const QJsonObject& row) {
    QString id = Json::textOr(row.value(m_descriptor.idKey)).trimmed();
    if (m_descriptor.idWholeNumber) {
        const std::optional<qint64> n = Json::integer(row.value(m_descriptor.idKey));
        id = n && *n > 0 ? QString::number(*n) : QString();
    }
    if (id.isEmpty())
        Notices::error(this, QStringLiteral("cet acte n'a pas d'identifiant sur le serveur ; actualisez la liste."));
    return id;
}

// Checks the row, asks for confirmation, sends the deletion, and reads the list again once it is
// accepted. The row is not removed locally: it disappears with the new list.
QCoro::Task<void> RegisterListPage::deleteRow(QJsonObject row) {
    // One deletion per act: a second press while one is under way sends nothing.
    if (isRowBusy(row)) co_return;
    const Deletion& del = m_descriptor.deletion;
    const QString id = serverIdOf(row);
    if (id.isEmpty()) co_return;
    // The copy is needed because replace() changes the string it is called on. A question without
    // %1 is left as it stands, where arg() would print a warning.
    const QString question = QString(del.question).replace(QStringLiteral("%1"), Json::textOr(row.value(u"id")));
    // Taken before the dialog, because the page may be destroyed while the question is open.
    const std::function<bool()> lives = this->lives();
    const bool confirmed = Dialogs::confirm(this, del.title, question, QStringLiteral("SUPPRIMER"),
                                            QStringLiteral("ANNULER"), Dialogs::Look::Deletion);
    // lives() must come first: isRowBusy() reads the page's members. The row is tested again
    // because it may have become busy while the question was open.
    if (!lives() || !confirmed || isRowBusy(row)) co_return;
    // The answer is read whatever its status code; a refusal is said in red like a failure.
    Answer::Rule rule;
    rule.successText = del.done;
    rule.refusalText = del.refused;
    rule.failureText = del.connection;
    rule.blankMessageIsNone = false;
    rule.unreadableMessageFails = false;
    // Appended one by one: g++ 12 mishandles the temporaries of braced lists inside a coroutine.
    Fields body;
    body.append({del.idField, id});
    body.append({QStringLiteral("mairie_id"), QString::number(m_mairieId)});
    Send::Request<Answer::Outcome> request = Send::change(del.script, body, 0, rule);
    // The same text field serves both outcomes; only the colour tells them apart.
    request.notice = [](const Answer::Outcome& o) -> std::optional<Notice> {
        return Notice{o.text, o.ok() ? Theme::success : Theme::error};
    };
    // A list left meanwhile reads nothing more: it goes once its outcome is shown.
    const std::optional<Answer::Outcome> deleted = co_await sendOnRow(row, request);
    // Started without being awaited. No outcome, or a refusal, leaves the list as it is.
    if (deleted && deleted->ok()) fetch();
}

// Can be called at any time after construction and as often as needed: everything is worked out
// again from the current state. Loading comes first, then rows, then the text for an empty card.
void RegisterListPage::redraw() {
    if (m_toggle) {
        m_toggle->setText(m_filtersShown ? QStringLiteral("Masquer Filtres") : QStringLiteral("Recherche Avancée"));
        m_toggle->setIcon(FormKit::glyphIcon(m_filtersShown ? QStringLiteral("✖") : QStringLiteral("🔍"), Qt::white));
    }
    // While a fetch runs the panel steps aside for the progress indicator.
    const bool loading = state() == State::Loading || (m_loadingWhileSending && state() == State::Sending);
    if (m_panel) m_panel->setVisible(m_filtersShown && !loading);
    // The first rows of an answer still arriving are shown, its loading line over them.
    m_loadingLine->setVisible(loading && m_model->isArriving());
    if (loading) {
        // With no rows shown yet the indicator fills the card; otherwise the table stays up under
        // the thin line.
        m_card->setCurrentIndex(m_model->isArriving() ? TablePage : LoadingPage);
        return;
    }
    if (m_model->rowCount() > 0) {
        m_card->setCurrentIndex(TablePage);
        return;
    }
    // A failed load is said so rather than taken for an empty register.
    const bool failed = !m_loadError.isEmpty() && m_model->allCount() == 0;
    m_empty->setText(failed ? m_loadError : m_descriptor.emptyText);
    m_empty->setStyleSheet(failed ? QStringLiteral("QLabel{color:%1;font-weight:bold;}").arg(Theme::error.name())
                                  : QStringLiteral("QLabel{color:#757575;}"));
    m_card->setCurrentIndex(EmptyPage);
}

void RegisterListPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    applyWidth();
}

bool RegisterListPage::eventFilter(QObject* watched, QEvent* event) {
    // The event is only observed here and goes on to the viewport as usual.
    if (watched == m_view->viewport() && event->type() == QEvent::Resize) applyColumnWidths();
    return QWidget::eventFilter(watched, event);
}

// Applies all that depends on the page's width: margins, search bar, filters and columns shown,
// and the gap. The column widths come last because they depend on which columns are hidden and on
// the gap.
void RegisterListPage::applyWidth() {
    const Descriptor& d = m_descriptor;
    m_narrow = width() < d.narrowBelow;
    const int side = m_narrow ? d.sideMarginNarrow : d.sideMarginWide;
    m_column->layout()->setContentsMargins(side, d.topMargin, side, d.topMargin);
    if (m_searchBox) {
        // setFixedWidth() sets both the minimum and the maximum, so the narrow layout has to
        // release both before the bar can shrink or fill the line.
        if (m_narrow) {
            m_searchBox->setMinimumWidth(0);
            m_searchBox->setMaximumWidth(QWIDGETSIZE_MAX);
        } else {
            m_searchBox->setFixedWidth(600);
        }
        static_cast<QBoxLayout*>(m_column->layout())
            ->setAlignment(m_searchBox, m_narrow ? Qt::Alignment() : Qt::AlignHCenter);
    }
    // A hidden filter stays in force: only its field goes.
    for (int i = 0; i < d.filters.size() && m_panel; ++i)
        m_filterWidgets.at(i)->setVisible(!(m_narrow && d.filters.at(i).wideOnly));
    for (int c = 0; c < d.columns.size(); ++c)
        m_view->setColumnHidden(c, m_narrow && d.columns.at(c).wideOnly);
    const int gap = m_narrow ? d.gapNarrow : d.gapWide;
    m_delegate->setGap(gap);
    // The heading's padding repeats the delegate's padding() formula, so that headings line up
    // with the text below; the two must be changed together.
    m_view->horizontalHeader()->setStyleSheet(
        QStringLiteral("QHeaderView::section{background:%1;color:black;font-weight:bold;border:none;"
                       "padding-left:%2px;padding-right:%2px;}")
            .arg(colour(d.headingColour).name())
            .arg(qMax(8, gap / 2)));
    applyColumnWidths();
}

// Works in two passes: the first gives each visible column its least width and adds them up, the
// second hands out what is left of the view.
void RegisterListPage::applyColumnWidths() {
    const Descriptor& d = m_descriptor;
    // Every column keeps room for its heading and its usual content in the fonts they are painted in; the
    // table fills the view, or keeps those widths (and its own least width) and scrolls sideways.
    QHeaderView* header = m_view->horizontalHeader();
    // Makes the style sheet's font take effect before it is read; measured earlier, the headings
    // could come out too narrow.
    header->ensurePolished();
    QFont headingFont = header->font();
    // The bold weight is set on the header's sections by the style sheet, so it is added by hand
    // to the font measured here.
    headingFont.setBold(true);
    const QFont cellFont = m_view->font();
    QList<int> widths(d.columns.size(), 0);
    int sum = 0;
    int shares = 0;
    int lastShared = -1;
    int lastShown = -1;
    for (int c = 0; c < d.columns.size(); ++c) {
        if (m_view->isColumnHidden(c)) continue;
        const Column& col = d.columns.at(c);
        widths[c] = m_delegate->leastWidth(col, cellFont, headingFont);
        sum += widths.at(c);
        lastShown = c;
        // Columns without a fixed width take part in sharing the spare room, in proportion to
        // their share.
        if (col.width <= 0) {
            shares += col.share;
            lastShared = c;
        }
    }
    const int least = m_narrow ? d.tableMinNarrow : d.tableMinWide;
    // With a viewport of 1000, a least width of 900 and columns adding up to 800, 200 px are
    // spare. If the columns add up to 1100 nothing is spare, and the table scrolls sideways.
    const int spare = qMax(0, qMax(least, m_view->viewport()->width()) - sum);
    int given = 0;
    for (int c = 0; c < d.columns.size(); ++c) {
        if (m_view->isColumnHidden(c)) continue;
        int part = 0;
        // Without shares the last visible column takes everything, which also avoids dividing by
        // zero. Otherwise the last sharing column takes the remainder of the whole divisions: 200
        // px over three equal shares gives 66, 66 and 68, so no gap is left at the right.
        if (shares == 0)
            part = c == lastShown ? spare : 0;
        else if (d.columns.at(c).width <= 0)
            part = c == lastShared ? spare - given : spare * d.columns.at(c).share / shares;
        given += part;
        m_view->setColumnWidth(c, widths.at(c) + part);
    }
}
