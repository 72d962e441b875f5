#pragma once
// What the administration screens share: the refusal of non-administrators, the page scaffold, the one
// notice operation of the users and centres screens, their form dialog and deletion question, and the
// list-and-dialog screen both are made of.

#include <QColor>
#include <QJsonObject>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "services/admin_rules.h"
#include "services/api.h"
#include "widgets/field_table.h"

class QProgressBar;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;
class QHBoxLayout;
class QLayout;

namespace AdminKit {

// The notice of the users and centres screens: the text on the given background colour.
void _showSnackBar(QWidget* w, const QString& text, const QColor& color);
QColor toneColour(AdminRules::Tone tone);
void showOutcome(QWidget* w, const AdminRules::Outcome& outcome);

// A deletion question under the title "Confirmation", shown in the dialog itself (a window manager may draw no
// title bar), with a plain reject button and a red accepting one; true when accepted.
bool confirmDanger(QWidget* parent, const QString& text, const QString& acceptText, const QString& rejectText);

// Checks that need the texts as typed, beyond each field's own validator: key -> message.
using CrossCheck = FormKit::Form::CrossCheck;
// A modal form on a veil over `screen`: the fields in order, "ANNULER" and "ENREGISTRER" (Enter's button); the
// values as typed once every check passes, nullopt when cancelled (also by Escape or a click beside it), which
// asks "Quitter sans enregistrer ?" first once the agent typed in it, as leaving the screen would (what the form
// was filled with does not count, unless a refusal refilled it with the agent's own typing). `prepare` runs once
// the fields exist (echo modes and the like). A notice with text (the server's refusal of what was typed before)
// shows under the title, in its colour.
std::optional<FormKit::Values> runFormDialog(ScreenBase* screen, const QString& title,
                                             const QList<FormKit::FieldSpec>& fields, CrossCheck crossCheck = {},
                                             std::function<void(FormKit::Form&)> prepare = {},
                                             const AdminRules::Outcome& notice = {AdminRules::Tone::Failure, {}});

// The validator of a drop-down whose held value must be one of its entries.
FormKit::Validator listedChoice(const QStringList& items, const QString& message);

using FormKit::plainLabel;
// A flat tool button drawn from a glyph.
QToolButton* glyphButton(const QString& glyph, const QColor& colour, const QString& tip, const QString& objectName,
                         QWidget* parent = nullptr);

// A row's edit and delete buttons (blue pencil "editButton", red bin "deleteButton").
QWidget* rowButtons(QWidget* parent, std::function<void()> onEdit, std::function<void()> onDelete);
// Deletes the widgets a layout holds (a list about to be rebuilt).
void clearLayout(QLayout* layout);

// One line of plain text cut with an ellipsis when it does not fit.
class ElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit ElidedLabel(const QString& text, QWidget* parent = nullptr);
    QString fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QString m_full;
};

} // namespace AdminKit

// The scaffold of an administration screen: title bar, a progress indicator that fills the body while
// loading, and a scrolling column centred at most maxWidth wide. Non-administrators get a refusal instead.
class AdminPage : public ScreenBase {
    Q_OBJECT
public:
    struct Geometry {
        int maxWidth = 0;   // 0: no bound
        int breakWidth = 0; // narrow below it (0: never narrow)
        int narrowPad = 10;
        int widePad = 10;
    };
    AdminPage(const QString& objectName, const QString& title, Geometry geometry, QWidget* parent = nullptr);

    // Params::isAdmin() when the screen was made; a refused screen sends nothing.
    bool isAllowed() const { return m_allowed; }
    // The body gives way to the progress indicator (a list's change included).
    bool isLoading() const { return showsProgress(); }
    bool isNarrow() const { return m_narrow; }
    QHBoxLayout* barActions() const { return m_barActions; }

protected:
    // A read in the base's state: Loading, then Ready (or Sending while an outcome is still on its way).
    void beginLoading();
    void endLoading();
    // Whether the body gives way to the progress indicator: while a read runs.
    virtual bool showsProgress() const { return state() == State::Loading; }
    QVBoxLayout* column() const { return m_column; }
    // A full-width band above the centred column.
    void setTopBand(QWidget* band);
    QWidget* columnWidget() const { return m_columnWidget; }
    // Called on every resize with the screen's width; narrow follows breakWidth.
    virtual void applyWidth(int width) { Q_UNUSED(width); }
    void resizeEvent(QResizeEvent* e) override;

private:
    void refreshBody();
    Geometry m_geometry;
    bool m_allowed = false;
    bool m_narrow = false;
    QHBoxLayout* m_barActions = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_progressPage = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_outer = nullptr;
    QHBoxLayout* m_centre = nullptr;
    QWidget* m_columnWidget = nullptr;
    QVBoxLayout* m_column = nullptr;
};

// The users and centres screens: a list read from the server, a card per row, a floating "+" button, a
// form dialog to create or edit and a question before deleting; every outcome in one notice.
class AdminListPage : public AdminPage {
    Q_OBJECT
public:
    QList<QJsonObject> rows() const { return m_rows; }
    // A save or deletion is under way: "+", ⟳ and the rows' buttons are off until its outcome.
    bool isChanging() const { return state() == State::Sending; }

protected:
    AdminListPage(const QString& objectName, const QString& title, const QString& emptyText, QWidget* parent = nullptr);
    // Starts the first load; called at the end of the subclass's constructor.
    void start();

    // The list's request: its script, body and reader (a newer fetch supersedes it).
    virtual Send::Request<AdminRules::ListAnswer> listRequest() const = 0;
    virtual QWidget* buildRow(const QJsonObject& row) = 0;
    virtual void openForm(const std::optional<QJsonObject>& row) = 0;

    // (Re)loads the list; an answer overtaken by a later fetch is dropped.
    QCoro::Task<void> fetchList();
    // Opens the form, sends what it gives, and opens it again with what was typed and the outcome's message
    // until a save succeeds or the agent cancels: a refusal never loses the typing.
    using AskForm =
        std::function<std::optional<FormKit::Values>(const FormKit::Values& typed, const AdminRules::Outcome& refusal)>;
    using SaveForm = std::function<QCoro::Task<std::optional<AdminRules::Outcome>>(const FormKit::Values& values)>;
    QCoro::Task<void> formUntilSaved(AskForm ask, SaveForm save);
    // Sends a save or deletion and shows its outcome, which it returns; a success reloads the list. Nullopt when
    // the screen is gone or was left meanwhile.
    QCoro::Task<std::optional<AdminRules::Outcome>> sendChange(QString script, Fields fields,
                                                               AdminRules::MutationRule rule);
    void applyWidth(int width) override;
    // A change holds the list back as a read does.
    bool showsProgress() const override { return isBusy(); }

private:
    void showRows();
    void showChanging();
    QList<QJsonObject> m_rows;
    QLabel* m_empty = nullptr;
    QWidget* m_list = nullptr;
    QPushButton* m_add = nullptr;
    QToolButton* m_refresh = nullptr;
};
