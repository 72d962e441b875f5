#pragma once
// Every modal dialog of the program opens through here, so tests can answer it in advance.

#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QString>
#include <functional>

class QBoxLayout;
class QFrame;
class QPushButton;
class QWidget;

namespace Dialogs {
// A dialog drawn as a white card on a see-through veil over the whole window it opens on. The veil is a child of
// that window, drawn by it: no compositor is needed and no window manager sees it. While it shows, the window
// beneath takes no click, no key and none of its shortcuts, and the focus stays on the card, as a modal
// window's neighbours do; the click beside the card closes the dialog as its cancel does, through reject(): a
// dialog whose request is under way refuses it there. Opened with no window shown behind it, it is a plain
// dialog around its card.
class VeiledDialog : public QDialog {
    Q_OBJECT
public:
    explicit VeiledDialog(QWidget* parent, const QString& cardName = QStringLiteral("dialogCard"));
    ~VeiledDialog() override;
    // Holds the dialog's content.
    QFrame* card() const { return m_card; }

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    void mousePressEvent(QMouseEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    void cover();
    // Takes the focus back when something beneath the veil took it.
    void keepFocus(QWidget* now);
    // Gives the focus to the next (or previous) control of the card; false when it has none.
    bool focusOnCard(bool next, Qt::FocusReason reason);
    QPointer<QWidget> m_host;
    QFrame* m_card = nullptr;
    QPointer<QWidget> m_focusBefore;
    QMetaObject::Connection m_focusWatch; // while shown
};

// Runs the dialog modally and returns its result code. A queued test answer runs inside the
// dialog's own event loop, right after it opens.
int exec(QDialog* dialog);
// How a confirmation looks: a question, or a danger (no icon, a flat rejecting button, a red accepting one);
// a deletion is the danger look under its title in red bold ("confirmTitle" over "confirmText").
enum class Look { Question, Danger, Deletion };
// A yes/no confirmation; true when the agent chose the accepting button.
bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
             const QString& rejectText = QStringLiteral("Annuler"), Look look = Look::Question);
// The danger look of a confirmation's buttons: the rejecting one flat, the accepting one red.
void styleDanger(QPushButton* reject, QPushButton* accept);
// A form dialog's bottom row, right-aligned: the cancel button (named cancelButton) rejects `dialog`, the save
// button (saveButton) is the default. Enter saves even from the focused cancel: only a click, Space or Escape
// cancels, so Enter never throws the typing away.
struct FormButtons {
    QPushButton* cancel;
    QPushButton* save;
};
FormButtons addFormButtons(QDialog* dialog, QBoxLayout* column, QWidget* parent, const QString& cancelText,
                           const QString& saveText);
// An alert with one button.
void alert(QWidget* parent, const QString& title, const QString& text,
           const QString& buttonText = QStringLiteral("OK"));
// File pickers; "" when cancelled.
QString openFile(QWidget* parent, const QString& title, const QString& filter);
QString saveFile(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter);

// ---- test hooks
using Answer = std::function<void(QDialog*)>;
void answerNext(Answer answer);
// Clicks the button whose text is this (QPushButton or QDialogButtonBox button) in the next dialog.
void answerNextWithButton(const QString& buttonText);
void answerNextFile(const QString& path); // next file picker returns this path
// Dialogs with no queued answer are rejected at once instead of blocking (tests).
void setRejectUnanswered(bool reject);
int pendingAnswers();
// Titles of the dialogs opened so far (tests).
QStringList shownTitles();
// The names the file pickers proposed so far (tests).
QStringList proposedFiles();
void clearTestState();
} // namespace Dialogs
