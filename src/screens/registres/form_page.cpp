/*
 * Builds the common frame of the register screens and keeps it in step with two inputs: the load
 * state, which reaches showState through stateChanged, and the busy signal of Pending, which
 * reaches setFrozen. Field lines go in through addLines, which groups them into header and card
 * pairs in the scrolling column; a derived page may replace that column through setBody. Buttons
 * that need a loaded act are kept in m_gated and depend on both inputs. Edits of the watched forms
 * are compared with their filled values to set the screen's modified flag.
 */
#include "screens/registres/form_page.h"

#include "machinery/freeze.h"
#include "machinery/pending.h"
#include "services/text_utils.h"
#include "widgets/app_bar.h"
#include "widgets/dialogs.h"
#include "widgets/flow_layout.h"
#include "widgets/glyph_icons.h"
#include "widgets/notices.h"
#include "widgets/soft_shadow.h"
#include "widgets/theme.h"
#include "widgets/theme_looks.h"
#include <QAction>
#include <QBoxLayout>
#include <QDialog>
#include <QFocusEvent>
#include <QLabel>
#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStyle>
#include <QTimer>

namespace FormKit {

FormPage::FormPage(const QString& title, const QColor& colour, int breakWidth, QWidget* parent, Actions actions)
    : ScreenBase(parent), m_colour(colour), m_breakWidth(breakWidth), m_actionsPlace(actions),
      m_actionFloor(actions == Actions::FixedBar ? QSize(140, 50) : QSize()) {
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("FormKit--FormPage{background:#F0F2F0;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    m_appBar = makeAppBar(this, title, colour).bar;
    root->addWidget(m_appBar);

    QProgressBar* indicator = loadingIndicator(this, colour);
    indicator->setFixedHeight(4);
    indicator->hide();
    m_loadingIndicator = indicator;
    root->addWidget(m_loadingIndicator);

    // Above the scrolling part: a slow save is seen wherever the form is scrolled to.
    m_savingBar = new SavingBar(this);
    root->addWidget(m_savingBar);

    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("formScroll"));
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_outer = new QWidget;
    m_outer->setObjectName(QStringLiteral("formOuter"));
    auto* centre = new QHBoxLayout(m_outer);
    centre->setContentsMargins(30, 20, 30, 20);
    auto* columnWidget = new QWidget(m_outer);
    columnWidget->setObjectName(QStringLiteral("formColumn"));
    // The column takes the whole width up to this limit and the side stretches get only what is
    // left: in a 1200 pixel view, 1140 inside the margins, it gets 900 and each side 120.
    columnWidget->setMaximumWidth(900);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    m_loadError = new QLabel(columnWidget);
    m_loadError->setObjectName(QStringLiteral("loadError"));
    m_loadError->setTextFormat(Qt::PlainText);
    m_loadError->setWordWrap(true);
    m_loadError->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;padding:8px 0;}").arg(Theme::error.name()));
    m_loadError->hide();
    m_column->addWidget(m_loadError);
    centre->addStretch(0);
    centre->addWidget(columnWidget, 1);
    centre->addStretch(0);
    m_scroll->setWidget(m_outer);
    root->addWidget(m_scroll, 1);

    m_actions = new QWidget;
    m_actions->setObjectName(QStringLiteral("actionButtons"));
    new FlowLayout(m_actions, 10, 10, Qt::AlignHCenter | Qt::AlignTop);
    if (m_actionsPlace == Actions::FixedBar) {
        // Outside the scrolling part: the buttons stay in view whatever the length of the form.
        m_bottomBar = new QFrame(this);
        m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
        m_bottomBar->setAttribute(Qt::WA_StyledBackground, true);
        m_bottomBar->setStyleSheet(QStringLiteral("#bottomBar{background:white;}"));
        new SoftShadow(m_bottomBar, 8, QPoint(0, -1), QColor(0, 0, 0, 40));
        auto* barLayout = new QVBoxLayout(m_bottomBar);
        barLayout->setContentsMargins(20, 20, 20, 20);
        barLayout->addWidget(m_actions);
        root->addWidget(m_bottomBar);
        m_column->addSpacing(100);
        m_column->addWidget(new QWidget(columnWidget)); // keeps the column's tail: spacing, slot, stretch
    } else {
        m_actions->setParent(columnWidget);
        m_column->addSpacing(20);
        m_column->addWidget(m_actions);
    }
    m_column->addStretch(1);
    // The notice after a save stands clear of the buttons the agent reaches for next.
    Notices::keepClear(m_bottomBar ? m_bottomBar : m_actions);
    m_narrow = true;
    applyNarrow(false);
    Pending::onBusyChanged(this, [this](bool busy) { setFrozen(busy); });
    connect(this, &ScreenBase::stateChanged, this, [this] { showState(); });
}

FormPage::Section FormPage::addSection(const QString& title, const QList<QWidget*>& children) {
    Section s;
    s.header = buildHeader(title, m_colour);
    s.title = s.header->findChild<QLabel*>(QStringLiteral("sectionTitle"));
    s.card = buildCard(children);
    addToColumn(s.header);
    addToColumn(s.card);
    // The new rows and buttons were not children of the page at the last resize, so they get the
    // current width mode here; the mode itself is unchanged and narrowChanged stays silent.
    applyNarrow(m_narrow);
    return s;
}

// Collects widgets until the next shown section line, or the end, then flush turns them into one
// section. Lines ahead of the first section line stay in children and land in that section's card.
// A section line that the mode hides is skipped before it can flush, so shown lines after it join
// the card before it. An id used twice keeps the later section.
void FormPage::addLines(Form& form, const QList<Line>& lines) {
    QString title;
    QString id;
    QList<QWidget*> children;
    bool open = false;
    auto flush = [&] {
        if (!open) return;
        const Section s = addSection(title, children);
        if (!id.isEmpty()) m_sections.insert(id, s);
        children.clear();
        open = false;
    };
    watchEdits(form);
    for (const Line& line : lines) {
        if (!line.shownIn(form.mode())) continue;
        if (line.type == Line::Type::Section) {
            flush();
            title = line.title;
            id = line.id;
            open = true;
            continue;
        }
        if (QWidget* w = form.lineWidget(line, m_colour)) children << w;
    }
    flush();
}

void FormPage::showSection(const Section& section, bool visible) {
    if (section.header) section.header->setVisible(visible);
    if (section.card) section.card->setVisible(visible);
}

// The column's tail is three items long in both layouts. On a fresh page the column counts 4 with
// the load error, so the first widget goes to index 1 and the next to 2, in the order of the
// calls.
void FormPage::addToColumn(QWidget* w) {
    // Before the spacing, the buttons (or their slot) and the final stretch.
    m_column->insertWidget(m_column->count() - 3, w);
}

void FormPage::reveal(QWidget* w) {
    if (!w || !m_scroll->isAncestorOf(w)) return;
    m_scroll->ensureWidgetVisible(w, 0, 20);
    // Once the message shown has been laid out, the box may have grown below the view.
    QPointer<QWidget> target(w);
    // The timer waits for the next turn of the event loop, when w may have been deleted; the
    // guarded pointer covers that, and the page as context cancels the call if the page goes
    // first.
    QTimer::singleShot(0, this, [this, target] {
        if (target) m_scroll->ensureWidgetVisible(target, 0, 20);
    });
}

bool FormPage::revealFirstError(const Form& form) {
    for (const QString& key : form.keys()) {
        auto* box = qobject_cast<FieldBox*>(form.widget(key));
        if (box && !box->error().isEmpty()) {
            reveal(box);
            return true;
        }
    }
    return false;
}

ActionButton* FormPage::addAction(const QString& label, const QString& glyph, const QColor& colour,
                                  std::function<void()> onPress, bool needsLoad) {
    ActionButton* b = actionButton(label, glyph, colour, std::move(onPress), m_narrow);
    b->setFloor(m_actionFloor);
    m_actions->layout()->addWidget(b);
    if (needsLoad) {
        m_gated << b;
        // Set at once, since the state may have changed before the button was added and no signal
        // would follow.
        b->setEnabled(isLoaded() && !m_frozen);
    }
    return b;
}

void FormPage::showState() {
    m_loadingIndicator->setVisible(isLoading());
    // A load's own request freezes the form it fills, without the saving bar.
    m_savingBar->setVisible(m_frozen && !isLoading());
    showBody();
    refreshGated();
}

void FormPage::showBody() {
    m_scroll->setVisible(!m_body && !isLoading());
    if (m_body) m_body->setVisible(!isLoading());
    if (m_bottomBar) m_bottomBar->setVisible(!isLoading() && m_bottomBarAllowed);
}

// Inserting a widget already laid out takes it from its old place first. With app bar 0, indicator
// 1, saving bar 2 and scroll area 3, at is 3: removing the saving bar moves the scroll area to 2,
// so the bar lands at 3, the error line at 4 and the body at 5, before the fixed bar. The scroll
// area stays in the layout, but showBody keeps it hidden while m_body is set.
void FormPage::setBody(QWidget* body) {
    auto* root = static_cast<QVBoxLayout*>(layout());
    const int at = root->indexOf(m_scroll);
    root->insertWidget(at, m_savingBar);
    root->insertWidget(at + 1, m_loadError);
    root->insertWidget(at + 2, body, 1);
    m_body = body;
    showBody();
}

void FormPage::allowBottomBar(bool allowed) {
    m_bottomBarAllowed = allowed;
    showBody();
}

bool FormPage::isSaving() const {
    return Pending::busy(Pending::screenOf(const_cast<FormPage*>(this)));
}

void FormPage::setFrozen(bool frozen) {
    if (frozen == m_frozen) return;
    m_frozen = frozen;
    m_savingBar->setVisible(frozen && !isLoading());
    // The back arrow stays: leaving asks while an outcome is pending.
    Freeze::apply(this, frozen, [this](QWidget* w) { return w == m_appBar; });
    // Comes after the release, since the load state may have changed meanwhile: a button whose
    // load failed must stay off.
    if (!frozen) refreshGated();
}

void FormPage::markCorrectionSent() {
    m_correctionSent = true;
    // What was sent is what the server holds now: later edits are judged against it.
    for (const QPointer<Form>& form : std::as_const(m_watched))
        if (form) form->markSaved();
    setModified(false);
}

// One watched form that is both typed in and changed is enough; typing a letter and deleting it
// again leaves no difference, and the mark is lifted.
void FormPage::followChanges() {
    if (isSaved()) return;
    bool changed = false;
    for (const QPointer<Form>& form : std::as_const(m_watched))
        changed = changed || (form && form->property("veltaroTyped").toBool() && form->isChanged());
    setModified(changed);
}

void FormPage::watchEdits(Form& form) {
    // Forms in consultation are not followed, and the property keeps a second addLines for the
    // same form from connecting everything twice.
    if (form.mode() == Mode::Consultation || form.property("veltaroWatched").toBool()) return;
    form.setProperty("veltaroWatched", true);
    m_watched << &form;
    // Modified while a field differs from what it was filled with; the program's own writes before the agent's
    // first edit (the references of a new act) are no typed work.
    QPointer<Form> watched(&form);
    // The form's own handlers are given no receiver that would disconnect them with the page, so
    // each call first checks that page and form still exist.
    const auto typed = [this, watched, alive = lives()] {
        if (!alive() || !watched) return;
        watched->setProperty("veltaroTyped", true);
        followChanges();
    };
    QObject::connect(&form, &Form::valueChanged, this, [this, watched] {
        if (watched && watched->property("veltaroTyped").toBool()) followChanges();
    });
    for (const QString& key : form.keys()) {
        switch (form.spec(key).kind) {
        case Kind::Text:
        case Kind::Date:
            form.onEdited(key, [typed](const QString&) { typed(); });
            break;
        case Kind::Choice:
            form.onChosen(key, [typed](const QString&) { typed(); });
            break;
        case Kind::Tick:
            form.onToggled(key, [typed](bool) { typed(); });
            break;
        case Kind::MultiLine:
            break;
        }
    }
    // A picked date or calendar day.
    QObject::connect(&form, &Form::picked, this, [typed](const QString&) { typed(); });
}

void FormPage::setLoadFailed(const QString& cause, const QString& disabled) {
    m_loadError->setText(QStringLiteral("❌ Erreur : chargement impossible (") + cause + QStringLiteral("). ") +
                         disabled);
    m_loadError->show();
    setState(State::LoadFailed);
}

void FormPage::setLoadSucceeded() {
    m_loadError->hide();
    setState(State::Ready);
}

void FormPage::refreshGated() {
    for (const QPointer<ActionButton>& b : std::as_const(m_gated))
        if (b) b->setEnabled(isLoaded() && !m_frozen);
}

void FormPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // With the default break of 700, a width of 699 is narrow and 700 is wide.
    applyNarrow(width() < m_breakWidth);
}

// Runs over the rows and buttons even when the mode is unchanged, because addSection relies on it
// for new ones. narrowChanged comes last, when m_narrow and the children already hold the new
// mode.
void FormPage::applyNarrow(bool narrow) {
    const bool changed = narrow != m_narrow;
    m_narrow = narrow;
    const int side = narrow ? 12 : 30;
    m_outer->layout()->setContentsMargins(side, 20, side, 20);
    for (ResponsiveRow* row : findChildren<ResponsiveRow*>())
        row->setNarrow(narrow);
    for (ActionButton* b : findChildren<ActionButton*>())
        b->setCompact(narrow);
    if (changed) emit narrowChanged(narrow);
}

} // namespace FormKit
