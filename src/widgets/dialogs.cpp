/*
 * Runs modal dialogs and file pickers, and can answer them from queues instead of waiting for a
 * person. Messages, confirmations and form dialogs pass through exec(), which logs the title and
 * schedules any queued answer; file pickers keep their own queue of paths. The queues, logs and
 * reject flag are globals shared by the whole process, so answers must be queued before the dialog
 * they are meant for opens. VeiledDialog draws a dialog as a child of its host window, and does by
 * hand the focus, shortcut and click blocking that a separate modal window would bring.
 */
#include "widgets/dialogs.h"

#include "widgets/theme.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QEvent>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QQueue>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// First in, first out: each exec() takes one answer, whatever the dialog, so the queueing order
// must match the order in which dialogs open.
QQueue<Dialogs::Answer> g_answers;
QQueue<QString> g_files;
bool g_rejectUnanswered = false;
QStringList g_titles;
QStringList g_proposedFiles;

// The ampersand that marks a mnemonic is dropped from a copy of the text, so "&Oui" is found as
// "Oui". Disabled buttons are passed over. With no match the dialog is rejected, since otherwise
// its event loop would go on waiting and the test would hang.
void clickButton(QDialog* d, const QString& text) {
    for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
        if (b->text().remove(u'&') == text && b->isEnabled()) {
            b->click();
            return;
        }
    }
    qWarning("Dialogs: no button named %s", qPrintable(text));
    d->reject();
}
} // namespace

namespace Dialogs {

// m_host decides the mode for the dialog's whole life: it is set only if the parent's window is
// visible at construction, and the overrides fall back to plain QDialog behaviour when it is null.
VeiledDialog::VeiledDialog(QWidget* parent, const QString& cardName)
    : QDialog(parent), m_host(parent && parent->window()->isVisible() ? parent->window() : nullptr) {
    m_card = new QFrame(this);
    m_card->setObjectName(cardName);
    if (!m_host) {
        auto* plain = new QVBoxLayout(this);
        plain->setContentsMargins(0, 0, 0, 0);
        plain->addWidget(m_card);
        return;
    }
    // A child of the window it covers, drawn with it: a see-through window of its own turns black without a
    // compositor, and a window manager may frame and move it.
    setParent(m_host, Qt::Widget);
    m_card->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names the card alone, so the controls inside do not inherit the white
    // background and rounded corners.
    m_card->setStyleSheet(QStringLiteral("#%1{background:white;border-radius:8px;}").arg(cardName));
    auto* veil = new QVBoxLayout(this);
    veil->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addStretch(1);
    // Stretches of 1, 2 and 1 give the card about half the width, some 600 of 1200 pixels, unless
    // its content needs more.
    middle->addWidget(m_card, 2);
    middle->addStretch(1);
    veil->addLayout(middle);
    veil->addStretch(1);
    // A child does not follow its parent's size by itself; the filter calls cover() on each resize
    // of the host. It passes the event on, so the host still handles it.
    m_host->installEventFilter(this);
    cover();
}

VeiledDialog::~VeiledDialog() {
    // The widget's own teardown moves the focus: this part of it is gone by then.
    disconnect(m_focusWatch);
}

// Qt offers a key as ShortcutOverride from the focused widget upwards before trying shortcuts.
// Accepting it here stops it short of the host, and the key then arrives as an ordinary key press.
bool VeiledDialog::event(QEvent* e) {
    // Keys typed on the card are the card's: no shortcut of the window beneath (its Escape, its F5) fires.
    if (m_host && e->type() == QEvent::ShortcutOverride) {
        e->accept();
        return true;
    }
    return QDialog::event(e);
}

bool VeiledDialog::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_host && e->type() == QEvent::Resize) cover();
    return QDialog::eventFilter(watched, e);
}

bool VeiledDialog::focusNextPrevChild(bool next) {
    if (!m_host) return QDialog::focusNextPrevChild(next);
    // Tab goes round the card, never to the window beneath.
    return focusOnCard(next, next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
}

// Walks the window's circular focus chain, which also holds the controls beneath the veil;
// isAncestorOf() skips those. The walk ends on returning to its start, so a card whose only usable
// control already has the focus gives false and the focus stays put. Controls that take focus only
// by click lack the TabFocus bit and are skipped.
bool VeiledDialog::focusOnCard(bool next, Qt::FocusReason reason) {
    QWidget* start = focusWidget() && isAncestorOf(focusWidget()) ? focusWidget() : this;
    for (QWidget* w = start;;) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (w == start) return false;
        if (isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isVisible() && w->isEnabled()) {
            w->setFocus(reason);
            return true;
        }
    }
}

void VeiledDialog::keepFocus(QWidget* now) {
    // A null widget means the application lost the focus, and a widget of another window, such as
    // a popup or a separate dialog, is entitled to it. Only a widget of the host outside this card
    // is answered by taking the focus back.
    if (!isVisible() || !now || now == this || isAncestorOf(now) || now->window() != m_host) return;
    // Another veil over this one holds its own focus.
    for (QWidget* up = now; up; up = up->parentWidget())
        if (qobject_cast<VeiledDialog*>(up)) return;
    // focusWidget() remembers the control last focused on the card, so the agent returns to the
    // same place. If it is now hidden or disabled, the first usable control takes over, then the
    // veil itself.
    QWidget* back = focusWidget();
    if (back && isAncestorOf(back) && back->isVisible() && back->isEnabled())
        back->setFocus(Qt::OtherFocusReason);
    else if (!focusOnCard(true, Qt::ActiveWindowFocusReason))
        setFocus(Qt::ActiveWindowFocusReason);
}

// A press the card's controls ignore climbs up to the dialog too, so the position is tested rather
// than assuming the press fell on the veil. reject() is virtual, which lets a subclass refuse to
// close.
void VeiledDialog::mousePressEvent(QMouseEvent* e) {
    if (m_host && !m_card->geometry().contains(e->position().toPoint())) {
        e->accept();
        reject();
        return;
    }
    QDialog::mousePressEvent(e);
}

void VeiledDialog::paintEvent(QPaintEvent* e) {
    if (!m_host) return QDialog::paintEvent(e);
    QPainter painter(this);
    // An alpha of 110 out of 255 darkens the host by about 43%: a white pixel of 255 comes out
    // near 145.
    painter.fillRect(rect(), QColor(0, 0, 0, 110));
}

void VeiledDialog::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!m_host) return;
    cover();
    raise();
    // A show event can come again without the dialog having been closed, for instance when the
    // window is restored; dropping the old connection first keeps a single watch.
    disconnect(m_focusWatch);
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { keepFocus(now); });
    QWidget* focus = QApplication::focusWidget();
    // Recorded before the focus moves to the card, and only for a widget of the host outside it,
    // so that hideEvent() has somewhere to return to. As a QPointer it becomes null if that widget
    // is deleted meanwhile.
    if (focus && !isAncestorOf(focus) && focus->window() == m_host) m_focusBefore = focus;
    // As a window's activation does: a field taking the focus this way keeps its text unselected, and the field
    // that loses it is not left by the agent (no re-casing, no date judged, no second alert).
    if (!isAncestorOf(m_host->focusWidget()) && !focusOnCard(true, Qt::ActiveWindowFocusReason))
        setFocus(Qt::ActiveWindowFocusReason);
}

void VeiledDialog::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!m_host) return;
    disconnect(m_focusWatch);
    // Back where the agent was, unless the focus went elsewhere meanwhile.
    QWidget* focus = m_host->focusWidget();
    if (m_focusBefore && (!focus || focus == this || isAncestorOf(focus)))
        m_focusBefore->setFocus(Qt::OtherFocusReason);
    m_focusBefore = nullptr;
}

void VeiledDialog::cover() {
    if (m_host) setGeometry(m_host->rect());
}

// The zero timer fires once dialog->exec() has started its event loop, so the answer finds the
// dialog open. The answer leaves the queue beforehand: if it opens a second dialog, that one takes
// the next answer. An answer that does not close the dialog leaves it waiting, and with neither
// answer nor reject flag it waits for the user.
int exec(QDialog* dialog) {
    g_titles << dialog->windowTitle();
    if (!g_answers.isEmpty()) {
        Answer answer = g_answers.dequeue();
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, dialog, [d, answer] {
            if (d) answer(d);
        });
    } else if (g_rejectUnanswered) {
        QPointer<QDialog> d(dialog);
        QTimer::singleShot(0, dialog, [d] {
            if (d) d->reject();
        });
    }
    return dialog->exec();
}

namespace {
bool confirmDeletion(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
                     const QString& rejectText) {
    QDialog dialog(parent);
    dialog.setObjectName(QStringLiteral("confirmDialog"));
    dialog.setWindowTitle(title);
    auto* col = new QVBoxLayout(&dialog);
    auto* heading = new QLabel(title, &dialog);
    heading->setObjectName(QStringLiteral("confirmTitle"));
    heading->setTextFormat(Qt::PlainText);
    heading->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:16px;}").arg(Theme::error.name()));
    col->addWidget(heading);
    auto* question = new QLabel(text, &dialog);
    question->setObjectName(QStringLiteral("confirmText"));
    // Plain text keeps names or messages containing "<" from being read as markup.
    question->setTextFormat(Qt::PlainText);
    question->setWordWrap(true);
    col->addWidget(question);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* no = new QPushButton(rejectText, &dialog);
    auto* yes = new QPushButton(acceptText, &dialog);
    styleDanger(no, yes);
    // Enter answers no: a deletion is never the default.
    yes->setAutoDefault(false);
    no->setDefault(true);
    QObject::connect(no, &QPushButton::clicked, &dialog, &QDialog::reject);
    QObject::connect(yes, &QPushButton::clicked, &dialog, &QDialog::accept);
    buttons->addWidget(no);
    buttons->addWidget(yes);
    col->addLayout(buttons);
    return exec(&dialog) == QDialog::Accepted;
}
} // namespace

bool confirm(QWidget* parent, const QString& title, const QString& text, const QString& acceptText,
             const QString& rejectText, Look look) {
    if (look == Look::Deletion) return confirmDeletion(parent, title, text, acceptText, rejectText);
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    if (look == Look::Question) box.setIcon(QMessageBox::Question);
    QPushButton* no = box.addButton(rejectText, QMessageBox::RejectRole);
    QPushButton* yes = box.addButton(acceptText, QMessageBox::AcceptRole);
    if (look == Look::Danger) styleDanger(no, yes);
    box.setDefaultButton(no);
    exec(&box);
    // With custom buttons the code returned by exec() does not identify the choice, so the clicked
    // button is compared. A box closed through reject() has no accepting button clicked and counts
    // as no.
    return box.clickedButton() == yes;
}

void styleDanger(QPushButton* reject, QPushButton* accept) {
    reject->setFlat(true);
    accept->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;}").arg(Theme::error.name()));
}

void alert(QWidget* parent, const QString& title, const QString& text, const QString& buttonText) {
    QMessageBox box(parent);
    box.setWindowTitle(title);
    box.setText(text);
    box.setTextFormat(Qt::PlainText);
    box.addButton(buttonText, QMessageBox::AcceptRole);
    exec(&box);
}

// Does not go through exec(), so answers queued by answerNext() are not used here. A queued path
// wins over the reject flag; only with neither does the system picker open.
QString openFile(QWidget* parent, const QString& title, const QString& filter) {
    g_titles << title;
    if (!g_files.isEmpty()) return g_files.dequeue();
    if (g_rejectUnanswered) return {};
    return QFileDialog::getOpenFileName(parent, title, QString(), filter);
}

QString saveFile(QWidget* parent, const QString& title, const QString& proposedName, const QString& filter) {
    g_titles << title;
    g_proposedFiles << proposedName;
    if (!g_files.isEmpty()) return g_files.dequeue();
    if (g_rejectUnanswered) return {};
    return QFileDialog::getSaveFileName(parent, title, proposedName, filter);
}

void answerNext(Answer answer) {
    g_answers.enqueue(std::move(answer));
}

// The text is captured by value because the answer runs later, when the caller's string may be
// gone.
void answerNextWithButton(const QString& buttonText) {
    answerNext([buttonText](QDialog* d) { clickButton(d, buttonText); });
}

void answerNextFile(const QString& path) {
    g_files.enqueue(path);
}

void setRejectUnanswered(bool reject) {
    g_rejectUnanswered = reject;
}

// Counts both queues; a test that ends with 0 has had all its prepared answers consumed.
int pendingAnswers() {
    return int(g_answers.size() + g_files.size());
}

QStringList shownTitles() {
    return g_titles;
}

QStringList proposedFiles() {
    return g_proposedFiles;
}

// Empties the queues and logs but leaves the setRejectUnanswered() choice as it was.
void clearTestState() {
    g_answers.clear();
    g_files.clear();
    g_titles.clear();
    g_proposedFiles.clear();
}

// Only cancel is connected here. The caller must connect the returned save button, typically to
// check the form before accepting. The dialog is passed apart from the buttons' parent, so the row
// can sit on an inner widget such as a card.
FormButtons addFormButtons(QDialog* dialog, QBoxLayout* column, QWidget* parent, const QString& cancelText,
                           const QString& saveText) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* cancel = new QPushButton(cancelText, parent);
    cancel->setObjectName(QStringLiteral("cancelButton"));
    auto* save = new QPushButton(saveText, parent);
    save->setObjectName(QStringLiteral("saveButton"));
    save->setDefault(true);
    cancel->setAutoDefault(false);
    buttons->addWidget(cancel);
    buttons->addWidget(save);
    column->addLayout(buttons);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return {cancel, save};
}

} // namespace Dialogs
