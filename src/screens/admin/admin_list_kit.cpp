/*
 * Gives the administration screens their modal form, row buttons and two page bases. A list page
 * goes from start() to fetchList(), whose answer fills m_rows for showRows() to draw.
 * formUntilSaved() asks for values, passes them to a save callback and asks again after a refusal;
 * a successful sendChange() starts another fetchList(). The ScreenBase state ties this together:
 * its changes switch AdminPage between progress and content, and lock the controls of
 * AdminListPage. Without administrator rights the page shows a refusal, and the list page builds
 * and fetches nothing.
 */
#include "screens/admin/admin_list_kit.h"

#include "machinery/navigator.h"
#include "services/autres_parametres.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QBoxLayout>
#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>

namespace AdminKit {

void _showSnackBar(QWidget* w, const QString& text, const QColor& color) {
    Notices::show(w, text, color);
}

QColor toneColour(AdminRules::Tone tone) {
    return Notices::toneColour(tone);
}

void showOutcome(QWidget* w, const AdminRules::Outcome& outcome) {
    _showSnackBar(w, outcome.text, toneColour(outcome.tone));
}

bool confirmDanger(QWidget* parent, const QString& text, const QString& acceptText, const QString& rejectText) {
    return Dialogs::confirm(parent, QStringLiteral("Confirmation"), text, acceptText, rejectText,
                            Dialogs::Look::Deletion);
}

namespace {
// The form on its veil: a cancel after the agent typed asks first, whichever way it came.
class FormDialog : public Dialogs::VeiledDialog {
public:
    explicit FormDialog(ScreenBase* screen) : Dialogs::VeiledDialog(screen), m_screen(screen) {}
    void reject() override {
        if (!Navigator::mayDropTyped(this, m_screen->isModified())) return;
        Dialogs::VeiledDialog::reject();
    }

private:
    // Not owned. Its modified flag tells reject() whether typed work is at stake, because
    // runFormDialog() clears the flag before the form opens and lets the form's edits set it.
    ScreenBase* m_screen;
};
} // namespace

std::optional<FormKit::Values> runFormDialog(ScreenBase* screen, const QString& title,
                                             const QList<FormKit::FieldSpec>& fields, CrossCheck crossCheck,
                                             std::function<void(FormKit::Form&)> prepare,
                                             const AdminRules::Outcome& notice) {
    // The screen's own typed work stands aside while the form holds the agent's.
    const bool typedBefore = screen->isModified();
    screen->setModified(false);
    // A click beside the form closes it as "ANNULER" does: nothing is sent until the form has closed.
    FormDialog dialog(screen);
    dialog.setObjectName(QStringLiteral("formDialog"));
    dialog.setWindowTitle(title);
    QFrame* card = dialog.card();
    card->setMinimumWidth(420);
    card->setMaximumWidth(560);
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(20, 18, 20, 12);
    auto* heading = plainLabel(title, card);
    heading->setStyleSheet(
        QStringLiteral("QLabel{font-weight:bold;font-size:16px;color:%1;}").arg(Theme::primary.name()));
    col->addWidget(heading);
    if (!notice.text.isEmpty()) {
        auto* message = plainLabel(notice.text, card);
        message->setObjectName(QStringLiteral("formMessage"));
        message->setWordWrap(true);
        message->setStyleSheet(
            QStringLiteral("QLabel{color:%1;font-weight:bold;}").arg(toneColour(notice.tone).name()));
        col->addWidget(message);
    }
    FormKit::Form form(card, Theme::primary);
    form.add(fields);
    form.setCrossCheck(std::move(crossCheck));
    for (const FormKit::FieldSpec& s : fields)
        col->addWidget(form.widget(s.key));
    if (prepare) prepare(form);
    // From here on what the agent types is at stake; what the form was filled with is not, unless it is what
    // the agent typed before the server refused it.
    screen->watchTyping(card);
    if (!notice.text.isEmpty()) screen->setModified(true);

    const Dialogs::FormButtons formButtons =
        Dialogs::addFormButtons(&dialog, col, card, QStringLiteral("ANNULER"), QStringLiteral("ENREGISTRER"));
    QPushButton* cancel = formButtons.cancel;
    QPushButton* save = formButtons.save;
    cancel->setProperty("flat", true);
    // The captures by reference hold because Dialogs::exec() below returns before form and dialog
    // leave scope. A form that fails validate() stays open, with nothing handed back.
    QObject::connect(save, &QPushButton::clicked, &dialog, [&] {
        if (form.validate()) dialog.accept();
    });
    const bool saved = Dialogs::exec(&dialog) == QDialog::Accepted;
    // Sent or given up, the typing no longer waits in the form.
    screen->setModified(typedBefore);
    if (!saved) return std::nullopt;
    return form.values();
}

FormKit::Validator listedChoice(const QStringList& items, const QString& message) {
    // An empty answer means accepted. The match is exact and case-sensitive: with items A and B,
    // "a" gets the message, and so does an empty value unless the list holds one.
    return [items, message](const QString& held) { return items.contains(held) ? QString() : message; };
}

QToolButton* glyphButton(const QString& glyph, const QColor& colour, const QString& tip, const QString& objectName,
                         QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(objectName);
    b->setIcon(FormKit::glyphIcon(glyph, colour, 18));
    b->setIconSize(QSize(20, 20));
    b->setToolTip(tip);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

QWidget* rowButtons(QWidget* parent, std::function<void()> onEdit, std::function<void()> onDelete) {
    auto* box = new QWidget(parent);
    auto* h = new QHBoxLayout(box);
    h->setContentsMargins(0, 0, 0, 0);
    auto* edit = AdminKit::glyphButton(QStringLiteral("✎"), Theme::info, QStringLiteral("Modifier"),
                                       QStringLiteral("editButton"), box);
    auto* remove = AdminKit::glyphButton(QStringLiteral("🗑"), Theme::error, QStringLiteral("Supprimer"),
                                         QStringLiteral("deleteButton"), box);
    // Both callbacks are called unchecked, so callers must pass real functions: an empty
    // std::function throws when called. With box as context, the connections end with the row.
    QObject::connect(edit, &QToolButton::clicked, box, [onEdit] { onEdit(); });
    QObject::connect(remove, &QToolButton::clicked, box, [onDelete] { onDelete(); });
    h->addWidget(edit);
    h->addWidget(remove);
    return box;
}

// Empties the layout for reuse. Widgets go through deleteLater() because a rebuild may start from
// a signal of a button inside them; their layout items are deleted at once. Widgets held directly
// are deleted, not those of a nested layout.
void clearLayout(QLayout* layout) {
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* w = item->widget()) w->deleteLater();
        delete item;
    }
}

ElidedLabel::ElidedLabel(const QString& text, QWidget* parent) : QLabel(parent), m_full(TextUtils::displayed(text)) {
    setTextFormat(Qt::PlainText);
    setText(m_full);
    setToolTip(TextUtils::toolTip(text));
    // The Ignored width lets the layout shrink the label below its text; it also keeps the
    // setText() in resizeEvent() from changing the width and so asking for another resize.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::resizeEvent(QResizeEvent* e) {
    QLabel::resizeEvent(e);
    // Cut from m_full, not from the text shown: after narrowing, a wider label gets its hidden
    // words back.
    setText(fontMetrics().elidedText(m_full, Qt::ElideRight, width()));
}

} // namespace AdminKit

// ---------------------------------------------------------------- AdminPage

AdminPage::AdminPage(const QString& objectName, const QString& title, Geometry geometry, QWidget* parent)
    : ScreenBase(parent), m_geometry(geometry), m_allowed(Params::isAdmin()) {
    setObjectName(objectName);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    const AppBar bar = makeAppBar(this, title);
    m_barActions = bar.actions;
    root->addWidget(bar.bar);

    m_body = new QStackedWidget(this);
    root->addWidget(m_body, 1);

    m_progressPage = new QWidget(m_body);
    auto* progressBox = new QVBoxLayout(m_progressPage);
    QProgressBar* indicator = FormKit::loadingIndicator(m_progressPage);
    indicator->setFixedWidth(220);
    progressBox->addStretch();
    progressBox->addWidget(indicator, 0, Qt::AlignCenter);
    progressBox->addStretch();
    m_body->addWidget(m_progressPage);

    m_scroll = new QScrollArea(m_body);
    m_scroll->setObjectName(QStringLiteral("contentScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_outer = new QWidget;
    auto* outerBox = new QVBoxLayout(m_outer);
    outerBox->setContentsMargins(0, 0, 0, 0);
    outerBox->setSpacing(0);
    m_centre = new QHBoxLayout;
    auto* centre = m_centre;
    outerBox->addLayout(centre, 1);
    centre->setContentsMargins(m_geometry.widePad, m_geometry.widePad, m_geometry.widePad, m_geometry.widePad);
    m_columnWidget = new QWidget(m_outer);
    m_columnWidget->setObjectName(QStringLiteral("contentColumn"));
    if (m_geometry.maxWidth > 0) m_columnWidget->setMaximumWidth(m_geometry.maxWidth);
    m_column = new QVBoxLayout(m_columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    // The column alone has a stretch, so it takes the width first; once at its maximum, the side
    // spacers share the rest and centre it. With 1000 px, pads of 20 and a maxWidth of 600, 960 px
    // remain inside the pads and about 180 go to each side.
    centre->addStretch(0);
    centre->addWidget(m_columnWidget, 1);
    centre->addStretch(0);
    m_scroll->setWidget(m_outer);
    m_body->addWidget(m_scroll);

    if (!m_allowed) {
        // The drawer shows these screens to administrators only; a screen opened another way refuses too.
        auto* refusal = AdminKit::plainLabel(QStringLiteral("⛔ Accès réservé aux administrateurs."), m_body);
        refusal->setObjectName(QStringLiteral("refusalLabel"));
        refusal->setAlignment(Qt::AlignCenter);
        refusal->setStyleSheet(
            QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:15px;}").arg(Theme::error.name()));
        m_body->addWidget(refusal);
        m_body->setCurrentWidget(refusal);
        // Leaving before the connection below means no state change swaps the refusal for the
        // content. The layouts above are built first because resizeEvent() uses m_centre on a
        // refused page too.
        return;
    }
    connect(this, &ScreenBase::stateChanged, this, [this] { refreshBody(); });
    refreshBody();
}

void AdminPage::setTopBand(QWidget* band) {
    // Index 0 puts the band above the padded centre row, so it spans the full width and scrolls
    // with the content; a second band would land above the first. The cast relies on the
    // QVBoxLayout the constructor gives m_outer.
    static_cast<QVBoxLayout*>(m_outer->layout())->insertWidget(0, band);
}

void AdminPage::beginLoading() {
    setState(State::Loading);
}

void AdminPage::endLoading() {
    // A failed read that ends here does so without the failed flag, so the page becomes Ready
    // rather than LoadFailed; with an outcome still on its way it becomes Sending.
    readEnded();
}

void AdminPage::refreshBody() {
    if (!m_allowed) return;
    m_body->setCurrentWidget(showsProgress() ? m_progressPage : static_cast<QWidget*>(m_scroll));
}

void AdminPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    m_narrow = m_geometry.breakWidth > 0 && width() < m_geometry.breakWidth;
    const int pad = m_narrow ? m_geometry.narrowPad : m_geometry.widePad;
    m_centre->setContentsMargins(pad, pad, pad, pad);
    // A refused AdminListPage has no add button for applyWidth() to move, so this guard must stay.
    if (m_allowed) applyWidth(width());
}

// ---------------------------------------------------------------- AdminListPage

AdminListPage::AdminListPage(const QString& objectName, const QString& title, const QString& emptyText, QWidget* parent)
    : AdminPage(objectName, title, Geometry{0, 0, 10, 10}, parent) {
    if (!isAllowed()) return;
    m_refresh = AdminKit::glyphButton(QStringLiteral("⟳"), Qt::white, QStringLiteral("Actualiser"),
                                      QStringLiteral("refreshButton"), this);
    connect(m_refresh, &QToolButton::clicked, this, [this] {
        if (!isChanging()) fetchList();
    });
    barActions()->addWidget(m_refresh);

    m_empty = AdminKit::plainLabel(emptyText, columnWidget());
    m_empty->setObjectName(QStringLiteral("emptyLabel"));
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setMinimumHeight(200);
    m_list = new QWidget(columnWidget());
    m_list->setObjectName(QStringLiteral("rowList"));
    auto* listBox = new QVBoxLayout(m_list);
    listBox->setContentsMargins(0, 0, 0, 80); // room under the last card for the "+" button
    listBox->setSpacing(8);
    column()->addWidget(m_empty);
    column()->addWidget(m_list);
    column()->addStretch(1);

    m_add = new QPushButton(QStringLiteral("+"), this);
    m_add->setObjectName(QStringLiteral("addButton"));
    m_add->setToolTip(QStringLiteral("Ajouter"));
    m_add->setFixedSize(56, 56);
    m_add->setStyleSheet(QStringLiteral("QPushButton{border-radius:28px;font-size:26px;padding:0;}"));
    connect(m_add, &QPushButton::clicked, this, [this] {
        if (!isChanging()) openForm(std::nullopt);
    });
    connect(this, &ScreenBase::stateChanged, this, [this] { showChanging(); });
    // m_rows is still empty, so this shows the empty text and builds no row while a derived class
    // is not constructed yet.
    showRows();
}

void AdminListPage::showChanging() {
    // A second form or deletion would start beside the first: everything that changes the list waits.
    const bool changing = isChanging();
    m_add->setEnabled(!changing);
    m_refresh->setEnabled(!changing);
    // Disabling the container also disables the edit and delete buttons in its rows, those added
    // while it is disabled included.
    m_list->setEnabled(!changing);
}

void AdminListPage::start() {
    if (isAllowed()) fetchList();
}

QCoro::Task<void> AdminListPage::fetchList() {
    Send::Request<AdminRules::ListAnswer> request = listRequest();
    // Latest lets a refresh overtake a slower read: the older call gets nullopt and returns
    // without endLoading(), so its end does not thaw the page while the newer read is under way.
    request.order = Send::Order::Latest;
    request.timeoutMs = 10000;
    beginLoading();
    const std::optional<AdminRules::ListAnswer> answer = co_await send(request);
    // A later fetch owns the list; a screen left before its deletion says nothing of a list nobody sees.
    if (!answer) co_return;
    endLoading();
    // Without rows the earlier list stays on screen and only the notice, if there is one, is
    // shown. An empty list is an answer, and replaces it.
    if (answer->rows) {
        m_rows = *answer->rows;
        showRows();
    }
    if (answer->notice) AdminKit::showOutcome(this, *answer->notice);
}

QCoro::Task<std::optional<AdminRules::Outcome>> AdminListPage::sendChange(QString script, Fields fields,
                                                                          AdminRules::MutationRule rule) {
    // A change takes the state over from a read still under way: nothing else that changes the list starts.
    setState(State::Sending);
    // The outcome's notice is shown by send(), also on a left screen.
    Send::Request<AdminRules::Outcome> request = Send::change(std::move(script), std::move(fields), 10000, rule);
    const std::optional<AdminRules::Outcome> outcome = co_await send(request);
    // A screen left meanwhile reads nothing more: it goes once its outcomes are shown. The reload follows at once,
    // so the list never shows stale rows.
    if (outcome && outcome->ok()) fetchList();
    // The reload is not awaited: the caller gets the outcome while the list is still loading. On
    // nullopt the caller must not touch the page.
    co_return outcome;
}

QCoro::Task<void> AdminListPage::formUntilSaved(AskForm ask, SaveForm save) {
    FormKit::Values typed;
    AdminRules::Outcome refusal{AdminRules::Tone::Failure, {}};
    for (;;) {
        // The first round passes no values and a refusal with empty text, for which
        // runFormDialog() shows no message. After a refused save the next round passes what was
        // typed and the reason; the loop ends on a cancel, a success or a nullopt.
        const std::optional<FormKit::Values> values = ask(typed, refusal);
        if (!values) co_return;
        const std::optional<AdminRules::Outcome> outcome = co_await save(*values);
        // A screen gone or left meanwhile opens no form again: its notice said what became of the save.
        if (!outcome || outcome->ok()) co_return;
        typed = *values;
        refusal = *outcome;
    }
}

void AdminListPage::showRows() {
    auto* listBox = m_list->layout();
    AdminKit::clearLayout(listBox);
    for (const QJsonObject& row : std::as_const(m_rows))
        listBox->addWidget(buildRow(row));
    m_empty->setVisible(m_rows.isEmpty());
    m_list->setVisible(!m_rows.isEmpty());
}

void AdminListPage::applyWidth(int width) {
    Q_UNUSED(width);
    // The button is in no layout, so each resize must place it again, 24 px from the bottom right
    // corner: on a page of 800 by 600 with the 56 px button, it moves to 720, 520. raise() keeps
    // it above the body, its sibling.
    m_add->move(this->width() - m_add->width() - 24, height() - m_add->height() - 24);
    m_add->raise();
}
