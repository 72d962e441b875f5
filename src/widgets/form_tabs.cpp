/*
 * Builds a form page split over tabs and keeps its tab bar, page stack and bottom bar in step. The
 * constructor lays out the fixed parts, then setTabs turns each Tab into a scrolling page holding
 * the form's widgets. A change of the tab bar's index drives the page stack and the bottom bar, so
 * code that switches tabs goes through the tab bar. The current index, the loading flag and the
 * tab data together decide whether the bottom bar shows, while the page's width decides whether
 * rows stack.
 */
#include "widgets/form_tabs.h"

#include "widgets/app_bar.h"
#include "widgets/flow_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace FormKit {

// Plain text format makes markup in the title appear literally. colour.name() yields #RRGGBB, so
// an alpha value in the colour has no effect here.
QLabel* buildSectionTitle(const QString& text, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("tabSectionTitle"));
    label->setTextFormat(Qt::PlainText);
    label->setStyleSheet(
        QStringLiteral("QLabel{color:%1;font-weight:bold;font-size:13pt;padding-bottom:10px;}").arg(colour.name()));
    return label;
}

TabLine tabTitle(const QString& text) {
    return {TabLine::Type::Title, text, {}};
}

TabLine tabFields(const QStringList& keys) {
    return {TabLine::Type::Fields, {}, keys};
}

TabLine tabCaption(const QString& text) {
    return {TabLine::Type::Caption, text, {}};
}

TabLine tabDivider() {
    return {TabLine::Type::Divider, {}, {}};
}

TabbedFormPage::TabbedFormPage(const QString& title, const Colours& colours, int stackWidth, QWidget* parent)
    : QWidget(parent), m_colours(colours), m_stackWidth(stackWidth) {
    // Without this attribute a QWidget subclass does not paint its style sheet background. The
    // selector below spells the namespace separator as two dashes, as Qt style sheets require.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("FormKit--TabbedFormPage{background:#F5F5F5;}"));
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->addWidget(makeAppBar(this, title, colours.bar).bar);

    m_tabBar = new QTabBar(this);
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    // Five titles do not fit a narrow window: the bar scrolls rather than squeezing them.
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    // Unselected tabs carry a 3px bottom border in the bar's own colour, so selecting a tab only
    // recolours the border and does not change its height.
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar{background:%1;}"
                                           "QTabBar::tab{background:%1;color:rgba(255,255,255,170);font-weight:bold;"
                                           "padding:10px 16px;border:none;border-bottom:3px solid %1;}"
                                           "QTabBar::tab:selected{color:white;border-bottom:3px solid white;}")
                                .arg(colours.bar.name()));
    auto* tabRow = new QWidget(this);
    tabRow->setAttribute(Qt::WA_StyledBackground, true);
    tabRow->setStyleSheet(QStringLiteral("background:%1;").arg(colours.bar.name()));
    auto* tabRowLayout = new QHBoxLayout(tabRow);
    tabRowLayout->setContentsMargins(0, 0, 0, 0);
    tabRowLayout->addWidget(m_tabBar);
    // The stretch keeps the tabs at the left, and the row's matching background fills the rest of
    // the width.
    tabRowLayout->addStretch(1);
    root->addWidget(tabRow);

    m_loadingIndicator = new QProgressBar(this);
    m_loadingIndicator->setObjectName(QStringLiteral("loadingIndicator"));
    // An equal minimum and maximum of 0 puts the bar in its busy state, which shows activity
    // without a percentage.
    m_loadingIndicator->setRange(0, 0);
    m_loadingIndicator->setTextVisible(false);
    m_loadingIndicator->setFixedSize(160, 6);
    m_loadingIndicator->hide();
    root->addWidget(m_loadingIndicator, 1, Qt::AlignCenter);

    m_savingBar = new SavingBar(this);
    root->addWidget(m_savingBar);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    // The stack has the same stretch factor as the loading indicator. setLoading shows one and
    // hides the other, so whichever is visible takes the free height.
    root->addWidget(m_pages, 1);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("bottomBar"));
    m_bottomBar->setAttribute(Qt::WA_StyledBackground, true);
    m_bottomBar->setStyleSheet(QStringLiteral("#bottomBar{background:white;border-top:1px solid #E0E0E0;}"));
    auto* flow = new FlowLayout(m_bottomBar, 15, 15, Qt::AlignHCenter | Qt::AlignTop);
    flow->setContentsMargins(16, 12, 16, 12);
    root->addWidget(m_bottomBar);

    // The pages stay built: switching tabs keeps every text, choice and scroll position.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        showBottomBar();
    });
    // No tab exists yet, so the index is -1 and the bottom bar starts hidden.
    showBottomBar();
}

void TabbedFormPage::setTabs(Form* form, const QList<Tab>& tabs) {
    // Both members must be set before the loop: buildPage reads m_form, and the first addTab emits
    // currentChanged, whose handler looks up the tab in m_tabs. The stack is still empty at that
    // moment and ignores the index, then makes its first added page current by itself.
    m_form = form;
    m_tabs = tabs;
    for (const Tab& tab : m_tabs) {
        m_tabBar->addTab(glyphIcon(tab.icon, Qt::white), tab.title);
        m_pages->addWidget(buildPage(tab));
    }
    // The rows are made side by side: they follow the page's width from here on.
    for (ResponsiveRow* row : findChildren<ResponsiveRow*>())
        row->setNarrow(m_stacked);
    // Settles the bar once more with the tabs in place, for whichever tab is current.
    showBottomBar();
}

// Returns the page without a parent; adding it to the stack in setTabs gives it one, which is also
// what lets findChildren reach its rows.
QWidget* TabbedFormPage::buildPage(const Tab& tab) {
    auto* scroll = new QScrollArea;
    scroll->setObjectName(QStringLiteral("tabScroll"));
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* outer = new QWidget;
    auto* centre = new QHBoxLayout(outer);
    centre->setContentsMargins(30, 20, 30, 20);
    auto* column = new QWidget(outer);
    column->setObjectName(QStringLiteral("tabColumn"));
    // In a viewport 1000 wide, the 30 pixel side margins leave 940: the column stops at 750 and
    // the stretches on both sides share the other 190. In a narrower one the column takes the
    // whole inner width.
    column->setMaximumWidth(750);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const TabLine& line : tab.lines) {
        switch (line.type) {
        case TabLine::Type::Title:
            col->addWidget(buildSectionTitle(line.text, m_colours.titles));
            break;
        case TabLine::Type::Caption:
            col->addWidget(buildCaption(line.text, m_colours.captions));
            break;
        case TabLine::Type::Divider:
            // The column's own spacing is 0, so a divider brings its 10 pixels above and below
            // itself.
            col->addSpacing(10);
            col->addWidget(buildDivider());
            col->addSpacing(10);
            break;
        case TabLine::Type::Fields:
            if (line.keys.size() == 1)
                col->addWidget(m_form->widget(line.keys.first()));
            else
                col->addWidget(m_form->row(line.keys));
            break;
        }
    }
    // Takes up spare height at the bottom, so a short tab keeps its lines at the top.
    col->addStretch(1);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    scroll->setWidget(outer);
    return scroll;
}

ActionButton* TabbedFormPage::addAction(const QString& label, const QString& glyph, const QColor& colour,
                                        std::function<void()> onPress) {
    ActionButton* b = actionButton(label, glyph, colour, std::move(onPress), false);
    // Buttons line up in the order of the calls. Whether they can be seen depends on the bar,
    // which showBottomBar controls.
    m_bottomBar->layout()->addWidget(b);
    return b;
}

int TabbedFormPage::currentTab() const {
    return m_tabBar->currentIndex();
}

void TabbedFormPage::setCurrentTab(int index) {
    m_tabBar->setCurrentIndex(index);
}

int TabbedFormPage::validate() {
    // Having no form counts as passing. Otherwise the form checks its fields first, and the search
    // below runs only after a failure.
    if (!m_form || m_form->validate()) return -1;
    // The first failing field in tab order, the tabs' own lines deciding the order.
    for (int i = 0; i < m_tabs.size(); ++i) {
        for (const TabLine& line : m_tabs.at(i).lines) {
            for (const QString& key : line.keys) {
                const FieldSpec& spec = m_form->spec(key);
                // Repeats the field's validator on the trimmed value, where an empty message means
                // it passes. With a first failure on the second tab, the loop gets past index 0
                // and returns 1.
                if (!spec.validator || spec.validator(m_form->value(key).trimmed()).isEmpty()) continue;
                // Switching comes before focusing, so the field's page is the one shown when its
                // input takes the focus.
                setCurrentTab(i);
                QWidget* input = m_form->has(key) ? m_form->widget(key) : nullptr;
                // A FieldBox is a wrapper, so the focus goes to the input inside it.
                if (auto* box = qobject_cast<FieldBox*>(input)) input = box->input();
                if (input) input->setFocus(Qt::OtherFocusReason);
                return i;
            }
        }
    }
    // A failing field on no tab: the form still refuses, on the tab shown.
    return currentTab();
}

void TabbedFormPage::setLoading(bool loading) {
    // Set before showBottomBar runs, because that reads the flag: the bar stays hidden while
    // loading and returns afterwards only if the current tab wants it.
    m_loading = loading;
    m_loadingIndicator->setVisible(loading);
    m_pages->setVisible(!loading);
    showBottomBar();
}

void TabbedFormPage::setSaving(bool saving) {
    m_savingBar->setVisible(saving);
}

void TabbedFormPage::showBottomBar() {
    const int index = m_tabBar->currentIndex();
    // value() gives a default Tab, whose bottomBar is false, for an index outside the list.
    m_bottomBar->setVisible(!m_loading && index >= 0 && m_tabs.value(index).bottomBar);
}

void TabbedFormPage::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    // The limit itself counts as narrow: with a stackWidth of 800, a page 800 wide stacks its rows
    // and one 801 wide does not.
    applyStacked(width() <= m_stackWidth);
}

void TabbedFormPage::applyStacked(bool stacked) {
    // Resize events come in long runs, so rows are touched only when the limit is crossed. Rows
    // created later miss that moment, which is why setTabs hands them the current state itself.
    if (stacked == m_stacked) return;
    m_stacked = stacked;
    for (ResponsiveRow* row : findChildren<ResponsiveRow*>())
        row->setNarrow(stacked);
}

} // namespace FormKit
