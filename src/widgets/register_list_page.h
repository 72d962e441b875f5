#pragma once
// The screen of a register list, built from its descriptor: title bar with "Actualiser" and the filter
// toggle (or a search bar), the filter panel, the table painted by delegates, the empty and failed
// states, the width break, and what every list does the same way: fetch (the newest wins and the
// filters apply again), open a screen by name, delete an act.

#include "services/api.h"
#include "services/latest_fetch.h"
#include "services/register_list.h"
#include "widgets/pending.h"
#include "widgets/screen.h"
#include "widgets/screen_factory.h"

#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QWidget>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class MentionDialog;
struct MentionDialogConfig;
class QLabel;
class QLineEdit;
class QStackedWidget;
class QTableView;
class QToolButton;
class RegisterListDelegate;

// A row as an action found it: a copy, and its place among the rows of that fetch.
struct RowRef {
    QJsonObject row;
    int source = -1;
    quint64 generation = 0;
};

class RegisterListPage;

// A request under way on one act of a list: the act's row is painted busy and takes no action until end() or
// destruction. With a kind it is also a request of the list's screen (an Outcome: leaving the list asks).
class RowRequest {
public:
    RowRequest() = default;
    RowRequest(RowRequest&& other) noexcept;
    RowRequest& operator=(RowRequest&& other) noexcept;
    RowRequest(const RowRequest&) = delete;
    RowRequest& operator=(const RowRequest&) = delete;
    ~RowRequest();
    void end();

private:
    friend class RegisterListPage;
    QPointer<RegisterListPage> m_page;
    QString m_id;
    Pending::Token m_token;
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
    bool isLoading() const { return m_busy > 0; }
    bool isNarrow() const { return m_narrow; }
    qint64 mairieIdentifier() const { return m_mairieId; }
    // The shown rows as the server sent them (with the members set since).
    QList<QJsonObject> shownRows() const;
    // Where the glyph of an action (by object name) is painted in a shown row, in the view's viewport;
    // the row is scrolled into view first. Empty when the row does not show that action.
    QRect actionRect(int shownRow, const QString& objectName);
    // The names of the actions the current user sees in every row.
    QStringList actionsShown() const;

    // Marks the act of a row (by its id member) busy for a request on it; nullopt when one is already under way
    // on that act. A row without id is not marked, the request still counts for the screen.
    std::optional<RowRequest> beginRowRequest(const QJsonObject& row, std::optional<Pending::Kind> kind);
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

Q_SIGNALS:
    // After each fetch whose rows were taken.
    void fetched();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    virtual QCoro::Task<HttpResult> requestList(AbortHandle abort);
    virtual RegisterList::Fetched readList(const HttpResult& result);
    // A fetch that was not accepted: a red notice with the reason.
    virtual void showFetchFailure(const RegisterList::Fetched& fetched);
    // An action of a row was clicked: the register actions above, by name.
    virtual void onAction(const QString& action, const RowRef& row);

    void setMairieIdentifier(qint64 id) { m_mairieId = id; }
    // The first fetch of a list that opens loading; the loading state ends with it.
    QCoro::Task<void> fetchAtOpening();
    void setBusy(bool busy);
    // Pushes a screen registered by name and resumes with what it hands back when it closes; until the
    // screen is in the program, says "Bientôt disponible" and resumes with nothing.
    QCoro::Task<std::optional<QVariant>> openScreen(QString name, ScreenArgs args);

private:
    void buildFilters(QWidget* parent);
    void applyWidth();
    void applyColumnWidths();
    void redraw();
    void resetFilters();

    RegisterList::Descriptor m_descriptor;
    std::unique_ptr<MentionDialogConfig> m_mentions;
    RegisterList::Model* m_model = nullptr;
    RegisterListDelegate* m_delegate = nullptr;
    LatestFetch m_latest;
    qint64 m_mairieId = 0;
    int m_busy = 1; // the screen opens loading
    bool m_narrow = false;
    bool m_filtersShown = false;
    QString m_loadError; // the last fetch's failure, "" once one is accepted

    QWidget* m_body = nullptr;
    QWidget* m_column = nullptr;
    QToolButton* m_toggle = nullptr;
    QWidget* m_searchBox = nullptr;
    QWidget* m_panel = nullptr;
    QList<QWidget*> m_filterWidgets; // per filter: its field with its label
    QStackedWidget* m_card = nullptr;
    QLabel* m_empty = nullptr;
    QTableView* m_view = nullptr;
};
