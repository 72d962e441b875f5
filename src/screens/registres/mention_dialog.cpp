/*
 * Shows one register row's marginal mentions and adds another, either straight into the list's
 * in-memory row or through a request sent by the list. save() picks the route. On the server
 * route, send() waits on the dialog's behalf while the static take() works on the list alone, so
 * the row is updated even if the dialog has gone. The row is found by index while the list's
 * generation is unchanged, and by id after that. m_saving and m_waitingForFetch both hold the save
 * button off, and refetched() lifts the second.
 */
#include "screens/registres/mention_dialog.h"

#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "screens/registres/register_list_page.h"
#include "services/json_read.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Used for both the notice and the dialog's status line, so a timed-out save reads the same in
// each.
const QString kTimedOut = QStringLiteral("Le serveur n'a pas répondu à temps : la mention a peut-être été enregistrée. "
                                         "Vérifiez les mentions ci-dessus avant de réessayer.");

// Whether a widget belongs to the dialog, its drop-down's list included (a window of its own).
bool inside(const QWidget* dialog, const QWidget* w) {
    // Follows parents rather than comparing w->window(): the drop-down's list is its own window,
    // but its parent chain still reaches the dialog. A null w gives false.
    for (; w; w = w->parentWidget())
        if (w == dialog) return true;
    return false;
}

} // namespace

MentionDialog* MentionDialog::open(RegisterListPage* list, const MentionDialogConfig& config, const RowRef& row) {
    auto* dialog = new MentionDialog(list, config, row);
    // accept(), reject() and done() now also delete the dialog, so the returned pointer goes stale
    // once it closes; a caller that keeps it needs a QPointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    return dialog;
}

MentionDialog::MentionDialog(RegisterListPage* list, MentionDialogConfig config, const RowRef& row)
    : QDialog(list ? list->window() : nullptr), m_list(list), m_config(std::move(config)), m_row(row.row),
      m_source(row.source), m_generation(row.generation) {
    // The config parameter has been moved from by now, so the body reads m_config only.
    setObjectName(QStringLiteral("mentionDialog"));
    setWindowTitle(m_config.title);
    // If the id ends up empty, rowNow() can place the row only within the same generation, and
    // refetched() no longer finds it.
    if (list) m_id = Json::textOr(m_row.value(list->descriptor().idKey)).trimmed();

    auto* outer = new QVBoxLayout(this);
    auto* title = FormKit::plainLabel(m_config.title, this, true);
    title->setObjectName(QStringLiteral("mentionTitle"));
    title->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:17px;}").arg(m_config.colour.name()));
    outer->addWidget(title);

    // Only the middle part scrolls; the title above and the buttons below belong to the outer
    // layout and stay in view.
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* content = new QWidget(scroll);
    // The dialog opens 540 wide, which leaves 40 pixels for the outer margins and a vertical
    // scroll bar.
    content->setFixedWidth(500);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(0, 0, 0, 0);
    // heading is optional, and calling an empty std::function would throw, hence the test.
    auto* heading = FormKit::plainLabel(m_config.heading ? m_config.heading(m_row) : QString(), content, true);
    heading->setObjectName(QStringLiteral("mentionHeading"));
    heading->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    col->addWidget(heading);
    // The mentions get a container and layout of their own, so showMentions() can empty and refill
    // them without disturbing the fields below.
    auto* history = new QWidget(content);
    history->setObjectName(QStringLiteral("mentionHistory"));
    m_history = new QVBoxLayout(history);
    m_history->setContentsMargins(0, 0, 0, 0);
    col->addWidget(history);
    // With a history caption, showMentions() draws the separator itself, and only when there is a
    // mention to separate; here it is permanent.
    if (m_config.historyCaption.isEmpty()) {
        auto* line = new QFrame(content);
        line->setFrameShape(QFrame::HLine);
        col->addWidget(line);
    }
    auto* add = FormKit::plainLabel(m_config.addCaption, content, true);
    add->setStyleSheet(QStringLiteral("QLabel{font-weight:bold;}"));
    col->addWidget(add);

    col->addWidget(FormKit::plainLabel(m_config.typeLabel, content, true));
    m_type = new QComboBox(content);
    m_type->setObjectName(QStringLiteral("mentionType"));
    FormKit::passWheel(m_type);
    // The items follow the order of rules.kinds, and save() uses the combo's index to pick the
    // kind. Sorting the items or adding a placeholder would save the mention under the wrong kind.
    for (const MentionRules::Kind& k : m_config.rules.kinds)
        m_type->addItem(k.item, k.value);
    col->addWidget(m_type);
    col->addWidget(FormKit::plainLabel(m_config.detailLabel, content, true));
    m_detail = new QPlainTextEdit(content);
    m_detail->setObjectName(QStringLiteral("mentionDetail"));
    m_detail->setPlaceholderText(m_config.detailHint);
    // Three text lines plus 16 pixels: with a line spacing of 17, that is 17 * 3 + 16 = 67.
    m_detail->setFixedHeight(QFontMetrics(m_detail->font()).lineSpacing() * 3 + 16);
    col->addWidget(m_detail);
    m_status = FormKit::plainLabel(QString(), content, true);
    m_status->setObjectName(QStringLiteral("mentionStatus"));
    m_status->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;}").arg(Theme::error.name()));
    m_status->hide();
    col->addWidget(m_status);
    col->addStretch();
    scroll->setWidget(content);
    outer->addWidget(scroll, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cancel = new QPushButton(QStringLiteral("ANNULER"), this);
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setFlat(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    m_save = new QPushButton(m_config.saveText, this);
    m_save->setObjectName(QStringLiteral("saveButton"));
    m_save->setStyleSheet(QStringLiteral("QPushButton{background:%1;color:white;font-weight:bold;padding:8px 16px;}"
                                         "QPushButton:disabled{background:%2;}")
                              .arg(m_config.colour.name(), m_config.colour.lighter(140).name()));
    // The spinner sits inside the button, in the place of its text, which setSaving() blanks while
    // the spinner is visible.
    auto* inButton = new QHBoxLayout(m_save);
    inButton->setContentsMargins(0, 0, 0, 0);
    m_spinner = FormKit::loadingIndicator(m_save, Qt::white);
    m_spinner->setFixedSize(16, 16);
    m_spinner->hide();
    inButton->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(m_save, &QPushButton::clicked, this, &MentionDialog::save);
    // Enter saves (off while a save runs); in the details it starts a new line, which the mention may hold.
    m_save->setDefault(true);
    // Push buttons in a dialog are auto-default, so a focused cancel button would otherwise take
    // Enter away from the save button.
    m_cancel->setAutoDefault(false);
    buttons->addWidget(m_save);
    outer->addLayout(buttons);

    showMentions();
    if (list) connect(list, &RegisterListPage::fetched, this, &MentionDialog::refetched);
    // A click beside the dialog closes it, as the agent expects of it; a save under way goes on.
    qApp->installEventFilter(this);
    resize(540, 560);
}

void MentionDialog::showMentions() {
    // takeAt() only detaches the item from the layout; the label would stay visible in its parent,
    // so both are deleted.
    while (QLayoutItem* item = m_history->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    const auto box = [this](const QString& text) {
        auto* label = FormKit::plainLabel(text, this, true);
        label->setObjectName(QStringLiteral("mentionText"));
        label->setStyleSheet(QStringLiteral("QLabel{font-style:italic;background:%1;border:1px solid %2;"
                                            "border-radius:6px;padding:8px;}")
                                 .arg(m_config.boxFill.name(), m_config.colour.name()));
        return label;
    };
    const auto caption = [this](const QString& text, const QColor& colour) {
        auto* label = FormKit::plainLabel(text, this, true);
        label->setObjectName(QStringLiteral("mentionCaption"));
        label->setStyleSheet(QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:11px;}").arg(colour.name()));
        return label;
    };
    if (!m_config.historyCaption.isEmpty()) {
        // The kinds share one member in this mode, so the first kind is enough. value(0) gives a
        // default Kind instead of reading out of range when there are none.
        const QString text = Json::textOr(m_row.value(m_config.rules.kinds.value(0).member));
        if (text.isEmpty()) return;
        m_history->addWidget(caption(m_config.historyCaption, Qt::gray));
        m_history->addWidget(box(text));
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::HLine);
        m_history->addWidget(line);
        return;
    }
    for (const MentionRules::Kind& k : m_config.rules.kinds) {
        const QString text = Json::textOr(m_row.value(k.member));
        if (text.isEmpty()) continue;
        m_history->addWidget(caption(k.caption, m_config.captionColour));
        m_history->addWidget(box(text));
    }
}

// Sets every control from the two flags. After a timed-out save, saving is false and
// m_waitingForFetch true: cancel comes back on, but save stays off.
void MentionDialog::setSaving(bool saving) {
    m_saving = saving;
    // Without a script nothing waits: both buttons stay on. The type and text sent stay readable, unchanged.
    m_type->setEnabled(!saving);
    m_detail->setReadOnly(saving);
    m_cancel->setEnabled(!saving);
    m_save->setEnabled(!saving && !m_waitingForFetch);
    m_save->setText(saving ? QString() : m_config.saveText);
    m_spinner->setVisible(saving);
}

void MentionDialog::save() {
    const QString text = m_detail->toPlainText().trimmed();
    // The disabled button stops clicks only, while save() is public, so the same conditions are
    // tested again here. m_list is a QPointer and turns null once the list is deleted.
    if (text.isEmpty() || m_saving || m_waitingForFetch || !m_list) return;
    const MentionRules::Register& rules = m_config.rules;
    const MentionRules::Kind kind = rules.kinds.value(m_type->currentIndex());
    const QString entry = MentionRules::entry(MentionRules::today(), text, rules.typeInEntry ? kind.value : QString());
    if (rules.script.isEmpty()) {
        // Kept in the list's memory: the row is the one the list held when the dialog opened.
        RegisterList::Model* model = m_list->model();
        const int row = rowNow(m_list, m_id, m_source, m_generation);
        // Appends to the text the model holds now, not to m_row, which is a copy and may be older.
        if (row >= 0)
            model->setSourceMember(row, kind.member,
                                   MentionRules::appended(model->sourceMember(row, kind.member), entry));
        accept();
        return;
    }
    // One save per act: the act's row is busy for its time, which leaving the list waits for.
    if (m_list->serverIdOf(m_row).isEmpty() || m_list->isRowBusy(m_row)) return;
    m_status->hide();
    // Must come before send(): a QCoro task starts running at once, and one that finished early
    // would otherwise be followed by a dialog locked in its saving state.
    setSaving(true);
    send(kind, entry);
}

int MentionDialog::rowNow(RegisterListPage* list, const QString& id, int source, quint64 generation) {
    // Opened on row 12 of generation 4, it returns 12 while the model is still at 4, whatever the
    // id. At generation 5 the index may mean another act, so the id is looked up, and an empty id
    // gives -1.
    RegisterList::Model* model = list->model();
    // The same fetch's rows: the place is known; after another fetch the id finds the row.
    if (model->generation() == generation) return source;
    return id.isEmpty() ? -1 : model->sourceRowOf(id);
}

// The parameters are taken by value because the coroutine outlives the call in save() that started
// it.
QCoro::Task<void> MentionDialog::send(MentionRules::Kind kind, QString entry) {
    // This reference points into the dialog, so it may be used only before the co_await below.
    const MentionRules::Register& rules = m_config.rules;
    Send::Request<Saved> request;
    request.script = rules.script;
    request.method = Send::Method::Form;
    // Appended one by one: g++ 12 mishandles the temporaries of braced lists inside a coroutine.
    request.body.append({rules.idField, m_id});
    request.body.append({QStringLiteral("mairie_id"), QString::number(m_list->mairieIdentifier())});
    request.body.append({QStringLiteral("type"), kind.value});
    request.body.append({QStringLiteral("texte"), entry});
    request.timeoutMs = rules.timeoutMs;
    request.read = [](const HttpResult& answer) {
        // The answer is read whatever its status code.
        Answer::Rule rule;
        rule.refusalText = QStringLiteral("Erreur serveur");
        rule.failureText = QStringLiteral("Erreur de connexion");
        rule.blankMessageIsNone = false;
        rule.unreadableMessageFails = false;
        Saved saved{Answer::read(answer, rule)};
        // It may be stored: no second try until the list shows what the server holds.
        if (saved.outcome.tone == Answer::Tone::Failure && answer.timedOut()) {
            saved.outcome.text = kTimedOut;
            saved.timedOut = true;
        }
        return saved;
    };
    // Text and colour are copied into the lambda, which may run after the dialog has been
    // destroyed. On a time-out, outcome.text is already kTimedOut.
    request.notice = [text = m_config.savedNotice, colour = m_config.savedColour](const Saved& s) {
        return std::optional<Notice>(Notice{s.outcome.ok() ? text : s.outcome.text,
                                            s.outcome.ok() ? colour : Notices::toneColour(s.outcome.tone)});
    };
    // take() receives copies and the list's pointer, nothing belonging to the dialog, so closing
    // the dialog does not cut it short.
    QCoro::Task<std::optional<Saved>> taking = take(m_list, request, m_row, kind, m_id, m_source, m_generation, entry);
    // There are two levels of absence: the outer optional is empty when the dialog went, the inner
    // one when the list did. The outer one has to be tested before any member is touched.
    const std::optional<std::optional<Saved>> heard = co_await Send::awaitFor(this, std::move(taking));
    // The dialog is gone (a click beside it): the list took the mention all the same.
    if (!heard) co_return;
    m_saving = false;
    // The list is gone or was left: nothing here is the agent's any more.
    if (!*heard) {
        // done() rather than reject(), which could stop to ask about the typed text and keep the
        // dialog open.
        done(QDialog::Rejected);
        co_return;
    }
    const Saved& saved = **heard;
    if (saved.outcome.ok()) {
        accept();
        co_return;
    }
    if (saved.timedOut) {
        // Set before setSaving(false) below, which reads it to keep the save button off. Other
        // failures leave it false, so the agent can retry at once with the text still there.
        m_waitingForFetch = true;
        m_status->setText(kTimedOut);
        m_status->show();
    }
    setSaving(false);
}

QCoro::Task<std::optional<MentionDialog::Saved>> MentionDialog::take(RegisterListPage* list,
                                                                     Send::Request<Saved> request, QJsonObject row,
                                                                     MentionRules::Kind kind, QString id, int source,
                                                                     quint64 generation, QString entry) {
    // The raw list pointer may be used again only when a result comes back.
    const std::optional<Saved> saved = co_await list->sendOnRow(row, request);
    if (!saved) co_return std::nullopt;
    if (saved->outcome.ok()) {
        RegisterList::Model* model = list->model();
        // Looked up after the wait, since the list may have fetched new rows in the meantime.
        const int at = rowNow(list, id, source, generation);
        if (at >= 0)
            model->setSourceMember(at, kind.member,
                                   MentionRules::appended(model->sourceMember(at, kind.member), entry));
    } else if (saved->timedOut) {
        // The fetch leads back to refetched(), which re-enables saving if the dialog is still open
        // and the row is found.
        list->fetch();
    }
    co_return saved;
}

void MentionDialog::reject() {
    // m_saving is tested first, so no question appears during a save. A text of spaces alone
    // counts as nothing typed, just as save() ignores it.
    if (m_saving || !Navigator::mayDropTyped(this, !m_detail->toPlainText().trimmed().isEmpty())) return;
    // A save may have started while it asked: its outcome must stay on screen.
    if (m_saving) return;
    QDialog::reject();
}

void MentionDialog::refetched() {
    if (!m_list) return;
    RegisterList::Model* model = m_list->model();
    // Searched by id, since the stored index belongs to an earlier fetch.
    const int row = m_id.isEmpty() ? -1 : model->sourceRowOf(m_id);
    // Index and generation change together, because rowNow() trusts the one only through the
    // other. When the row is not found, the old copy stays on screen.
    if (row >= 0) {
        m_row = model->sourceRowAt(row);
        m_source = row;
        m_generation = model->generation();
    }
    showMentions();
    // The row as the server has it is on screen: the agent can judge before trying again.
    if (m_waitingForFetch && row >= 0) {
        m_waitingForFetch = false;
        // Passing the flag back unchanged recomputes the save button now that m_waitingForFetch is
        // false.
        setSaving(m_saving);
    }
}

bool MentionDialog::eventFilter(QObject* watched, QEvent* event) {
    // Installed on the application, this filter sees the events of all its widgets, so the cheap
    // type test comes first.
    const QEvent::Type type = event->type();
    if (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick)
        return false;
    // Qt also delivers mouse events to the native window object, which is not a widget; those
    // pass, and the widget's own delivery is judged afterwards.
    auto* w = qobject_cast<QWidget*>(watched);
    if (!w || inside(this, w) || !isVisible() || Navigator::isAskingOver(this)) return false;
    // The click beside the dialog closes it (not while it saves) and goes no further.
    if (type == QEvent::MouseButtonPress) reject();
    // While the dialog is open, releases and double-clicks outside it are swallowed too, as is a
    // press that reject() refused, so nothing behind it reacts.
    return true;
}
