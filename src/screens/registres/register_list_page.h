#pragma once
// The screen of a register list, built from its descriptor: title bar with "Actualiser" and the filter
// toggle (or a search bar), the filter panel, the table painted by delegates, the empty and failed
// states, the width break, and what every list does the same way: fetch (the newest wins and the
// filters apply again), open a screen by name, delete an act.

#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "services/api.h"
#include "services/register_list.h"

#include <QJsonObject>
#include <QList>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class MentionDialog;
struct MentionDialogConfig;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTimer;
class QTableView;
class QToolButton;
class RegisterListDelegate;

// A row as an action found it: a copy, and its place among the rows of that fetch.
struct RowRef {
    QJsonObject row;
    int source = -1;
    quint64 generation = 0;
};

class RegisterListPage : public ScreenBase {
    Q_OBJECT
public:
    explicit RegisterListPage(RegisterList::Descriptor descriptor, QWidget* parent = nullptr);
    // A register whose rows also take marginal mentions through this dialog.
    RegisterListPage(RegisterList::Descriptor descriptor, MentionDialogConfig mentions, QWidget* parent = nullptr);
    ~RegisterListPage() override;

    const RegisterList::Descriptor& descriptor() const { return m_descriptor; }
    RegisterList::Model* model() const { return m_model; }
    QTableView* view() const { return m_view; }
    bool isLoading() const { return state() == State::Loading; }
    bool isNarrow() const { return m_narrow; }
    qint64 mairieIdentifier() const { return m_mairieId; }
    // The shown rows as the server sent them (with the members set since).
    QList<QJsonObject> shownRows() const;
    // Where the glyph of an action (by object name) is painted in a shown row, in the view's viewport;
    // the row is scrolled into view first. Empty when the row does not show that action.
    QRect actionRect(int shownRow, const QString& objectName);
    // The names of the actions the current user sees in every row.
    QStringList actionsShown() const;

    // Marks the act of a row (by its id member) busy, or not: a request's Call::marks, or a correction's time.
    // A row without id is not marked. One request at a time per act: the caller asks isRowBusy first.
    std::function<void(bool)> rowMarks(const QJsonObject& row);
    bool isRowBusy(const QJsonObject& row) const;

    // The act's id on the server; "" with a red notice when the row lacks it (nothing must be sent then).
    QString serverIdOf(const QJsonObject& row);

    // Fetches the list again. The answer of a fetch overtaken by a later one is ignored.
    QCoro::Task<void> fetch();

    // The register's row actions, as the descriptor's screens say. The consultation of a row.
    QCoro::Task<void> printRow(QJsonObject row);
    // The correction of a row; the list is read again after it as the descriptor's refetch says.
    QCoro::Task<void> editRow(QJsonObject row);
    // The mention dialog of a row; nothing for a register without mentions.
    MentionDialog* openMentions(const RowRef& row);
    // The descriptor's deletion: confirmation, request, notice, and a fetch after a success.
    QCoro::Task<void> deleteRow(QJsonObject row);
    // The second half of a fetch: reads an answer and shows its rows, or says why not.
    void takeAnswer(const HttpResult& result);
    // The same for an answer whose body went to `stream` as it arrived (its first rows may be shown already).
    void takeAnswer(const HttpResult& result, ListRows::Stream* stream);
    // The answer under way shows its first rows (the rest still arriving).
    bool showsArriving() const { return m_model->isArriving(); }
    // Sends a change of the list (a deletion, a mention) as an Outcome whose act's row is busy meanwhile.
    template <class T> QCoro::Task<std::optional<T>> sendOnRow(const QJsonObject& row, Send::Request<T> request) {
        request.kind = Pending::Kind::Outcome;
        request.marks = rowMarks(row);
        return send(std::move(request));
    }

Q_SIGNALS:
    // After each fetch whose rows were taken.
    void fetched();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    // What a fetch asks: the descriptor's script, query and time-out.
    virtual Send::Call listCall() const;
    // `answer` is the body as decoded (broken UTF-8 repaired and said so).
    virtual RegisterList::Fetched readList(const HttpResult& result, ListRows::ListAnswer answer);
    // A fetch that was not accepted: a red notice with the reason.
    virtual void showFetchFailure(const RegisterList::Fetched& fetched);
    // An action of a row was clicked: the register actions above, by name.
    virtual void onAction(const QString& action, const RowRef& row);

    void setMairieIdentifier(qint64 id) { m_mairieId = id; }
    // The card shows the progress indicator while a change is sent too, not only while the list is read.
    void setLoadingWhileSending(bool loading) { m_loadingWhileSending = loading; }
    // Pushes a screen registered by name and resumes with what it hands back when it closes; until the
    // screen is in the program, says "Bientôt disponible" and resumes with an invalid QVariant. Nullopt when the
    // list is gone meanwhile.
    QCoro::Task<std::optional<QVariant>> openScreen(QString name, ScreenArgs args);

private:
    void buildFilters(QWidget* parent);
    void applyWidth();
    void applyColumnWidths();
    void redraw();
    void resetFilters();
    void showArrived(ListRows::Stream* stream);
    void showMoreArrived();
    void dropArriving();

    RegisterList::Descriptor m_descriptor;
    std::unique_ptr<MentionDialogConfig> m_mentions;
    RegisterList::Model* m_model = nullptr;
    RegisterListDelegate* m_delegate = nullptr;
    qint64 m_mairieId = 0;
    bool m_loadingWhileSending = false;
    bool m_narrow = false;
    bool m_filtersShown = false;
    QString m_loadError; // the last fetch's failure, "" once one is accepted
    std::shared_ptr<ListRows::Stream> m_arriving; // the answer of the newest fetch as it arrives
    int m_arrivingList = 0;                       // which of its lists the model shows

    QWidget* m_body = nullptr;
    QWidget* m_column = nullptr;
    QToolButton* m_toggle = nullptr;
    QWidget* m_searchBox = nullptr;
    QWidget* m_panel = nullptr;
    QList<QWidget*> m_filterWidgets; // per filter: its field with its label
    QStackedWidget* m_card = nullptr;
    QWidget* m_loadingLine = nullptr; // over the table while the rest of the rows arrives
    QTimer* m_arrivalTick = nullptr;  // the rows shown grow at its pace
    QLabel* m_empty = nullptr;
    QTableView* m_view = nullptr;
};
