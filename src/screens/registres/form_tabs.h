#pragma once
// Register forms on tabs: the tabs are data (title, icon, the form's lines on each, the tab with the bottom
// bar), laid out over one FormKit::Form on a FormPage; each page scrolls, centred at most 750 wide, and stays
// alive while another tab is shown.

#include "screens/registres/form_page.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

class QLabel;
class QStackedWidget;
class QTabBar;

namespace FormKit {

// Bold title above a tab's fields, 10 pixels above them (a section line of a tab).
QLabel* buildSectionTitle(const QString& text, const QColor& colour);

struct Tab {
    QString title;
    QString icon;           // glyph
    QList<Line> lines;      // a section line stands as a title, not as a bar and card
    bool bottomBar = false; // the bottom bar shows only while this tab is current
};

// The page's title bar, the scrollable tab bar under it, the saving bar and the load line above the pages,
// and the action buttons in the fixed bottom bar of the tab that holds them. Rows stack when the page is
// stackWidth wide or less.
class TabbedFormPage : public FormPage {
    Q_OBJECT
public:
    TabbedFormPage(const QString& title, const QColor& colour, const QColor& titleColour, int stackWidth = 800,
                   QWidget* parent = nullptr);
    // Lays the tabs out over the form (its owner being this page); once.
    void setTabs(Form* form, const QList<Tab>& tabs);
    Form* form() const { return m_form; }

    int currentTab() const;
    void setCurrentTab(int index);
    QString tabTitle(int index) const { return m_tabs.value(index).title; }
    QTabBar* tabBar() const { return m_tabBar; }
    bool isStacked() const { return isNarrow(); }

    // Runs the form's validators and shows their messages; when one fails, its tab becomes current, its field
    // takes the focus and the tab's index is returned; -1 when every field passes.
    int validate();

private:
    QWidget* buildPage(const Tab& tab);
    void showBottomBar();

    QColor m_titleColour;
    Form* m_form = nullptr;
    QList<Tab> m_tabs;
    QTabBar* m_tabBar;
    QStackedWidget* m_pages;
};

} // namespace FormKit
