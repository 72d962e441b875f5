#include "screens/registres/form_tabs.h"

#include "widgets/theme_looks.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace FormKit {

QLabel* buildSectionTitle(const QString& text, const QColor& colour) {
    auto* label = new QLabel(text);
    label->setObjectName(QStringLiteral("tabSectionTitle"));
    label->setTextFormat(Qt::PlainText);
    Theme::setLook(label, "tabSectionTitle");
    Theme::setTextColour(label, colour);
    return label;
}

TabbedFormPage::TabbedFormPage(const QString& title, const QColor& colour, const QColor& titleColour, int stackWidth,
                               QWidget* parent)
    // FormPage stacks below its break width: one more than the widest stacked page.
    : FormPage(title, colour, stackWidth + 1, parent, Actions::FixedBar), m_titleColour(titleColour) {
    // Tabbed forms keep their full-size buttons on a narrow window too.
    setActionFloor(QSize(150, 55));
    m_tabBar = new QTabBar;
    m_tabBar->setObjectName(QStringLiteral("tabBar"));
    // Five titles do not fit a narrow window: the bar scrolls rather than squeezing them.
    m_tabBar->setUsesScrollButtons(true);
    m_tabBar->setExpanding(false);
    m_tabBar->setDrawBase(false);
    m_tabBar->setStyleSheet(QStringLiteral("QTabBar{background:%1;}"
                                           "QTabBar::tab{background:%1;color:rgba(255,255,255,170);font-weight:bold;"
                                           "padding:10px 16px;border:none;border-bottom:3px solid %1;}"
                                           "QTabBar::tab:selected{color:white;border-bottom:3px solid white;}")
                                .arg(colour.name()));
    auto* tabRow = new QWidget(this);
    tabRow->setObjectName(QStringLiteral("tabRow"));
    tabRow->setAttribute(Qt::WA_StyledBackground, true);
    tabRow->setStyleSheet(QStringLiteral("#tabRow{background:%1;}").arg(colour.name()));
    auto* tabRowLayout = new QHBoxLayout(tabRow);
    tabRowLayout->setContentsMargins(0, 0, 0, 0);
    tabRowLayout->addWidget(m_tabBar);
    tabRowLayout->addStretch(1);
    // Under the title bar.
    static_cast<QVBoxLayout*>(layout())->insertWidget(1, tabRow);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("tabPages"));
    setBody(m_pages);
    // The pages stay built: switching tabs keeps every text, choice and scroll position.
    connect(m_tabBar, &QTabBar::currentChanged, this, [this](int index) {
        m_pages->setCurrentIndex(index);
        showBottomBar();
    });
    showBottomBar();
}

void TabbedFormPage::setTabs(Form* form, const QList<Tab>& tabs) {
    m_form = form;
    m_tabs = tabs;
    watchEdits(*form);
    for (const Tab& tab : m_tabs) {
        m_tabBar->addTab(glyphIcon(tab.icon, Qt::white), tab.title);
        m_pages->addWidget(buildPage(tab));
    }
    // The rows are made side by side: they follow the page's width from here on.
    for (ResponsiveRow* row : findChildren<ResponsiveRow*>())
        row->setNarrow(isNarrow());
    showBottomBar();
}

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
    column->setMaximumWidth(750);
    auto* col = new QVBoxLayout(column);
    col->setContentsMargins(0, 0, 0, 0);
    col->setSpacing(0);
    for (const Line& line : tab.lines) {
        if (!line.shownIn(m_form->mode())) continue;
        if (line.type == Line::Type::Section) {
            col->addWidget(buildSectionTitle(line.title, m_titleColour));
            continue;
        }
        if (line.type == Line::Type::Divider) col->addSpacing(10);
        if (QWidget* w = m_form->lineWidget(line, m_titleColour)) col->addWidget(w);
        if (line.type == Line::Type::Divider) col->addSpacing(10);
    }
    col->addStretch(1);
    centre->addStretch(0);
    centre->addWidget(column, 1);
    centre->addStretch(0);
    scroll->setWidget(outer);
    return scroll;
}

int TabbedFormPage::currentTab() const {
    return m_tabBar->currentIndex();
}

void TabbedFormPage::setCurrentTab(int index) {
    m_tabBar->setCurrentIndex(index);
}

int TabbedFormPage::validate() {
    if (!m_form || m_form->validate()) return -1;
    // The first failing field in tab order, the tabs' own lines deciding the order.
    for (int i = 0; i < m_tabs.size(); ++i) {
        for (const Line& line : m_tabs.at(i).lines) {
            if (line.type != Line::Type::Fields) continue;
            for (const QString& key : line.keys) {
                if (!m_form->has(key)) continue;
                // validate() just wrote each failing field's message under it.
                auto* box = qobject_cast<FieldBox*>(m_form->widget(key));
                if (!box || box->error().isEmpty()) continue;
                setCurrentTab(i);
                QWidget* input = box->input();
                if (input) input->setFocus(Qt::OtherFocusReason);
                return i;
            }
        }
    }
    // A failing field on no tab: the form still refuses, on the tab shown.
    return currentTab();
}

void TabbedFormPage::showBottomBar() {
    const int index = m_tabBar->currentIndex();
    allowBottomBar(index >= 0 && m_tabs.value(index).bottomBar);
}

} // namespace FormKit
