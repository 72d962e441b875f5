#pragma once
// Register forms on tabs: the tabs are data (title, icon, what stands on each, the tab with the bottom bar),
// laid out over one FormKit::Form; each page scrolls, centred at most 750 wide, and stays alive while another
// tab is shown.

#include "widgets/form_kit.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QLabel;
class QProgressBar;
class QStackedWidget;
class QTabBar;

namespace FormKit {

// Bold title above a tab's fields, 10 pixels above them.
QLabel* buildSectionTitle(const QString& text, const QColor& colour);

// One line of a tab, top to bottom.
struct TabLine {
    enum class Type { Title, Fields, Caption, Divider };
    Type type = Type::Fields;
    QString text;     // Title, Caption
    QStringList keys; // Fields: one key stands alone (whole width), several make a responsive row
};
TabLine tabTitle(const QString& text);
TabLine tabFields(const QStringList& keys);
TabLine tabCaption(const QString& text);
TabLine tabDivider();

struct Tab {
    QString title;
    QString icon; // glyph
    QList<TabLine> lines;
    bool bottomBar = false; // the bottom bar shows only while this tab is current
};

// Title bar, the scrollable tab bar, a progress indicator while loading, the saving bar above the pages, one
// page per tab and the bottom bar (white band, grey line at its top, buttons 15 apart, wrapping).
class TabbedFormPage : public QWidget {
    Q_OBJECT
public:
    struct Colours {
        QColor bar;      // title bar and tab bar
        QColor titles;   // section titles
        QColor captions; // captions such as the date's
    };
    // Rows stack when the page is stackWidth wide or less.
    TabbedFormPage(const QString& title, const Colours& colours, int stackWidth = 800, QWidget* parent = nullptr);
    // Lays the tabs out over the form (its owner being this page); once.
    void setTabs(Form* form, const QList<Tab>& tabs);

    Form* form() const { return m_form; }
    ActionButton* addAction(const QString& label, const QString& glyph, const QColor& colour,
                            std::function<void()> onPress);

    int currentTab() const;
    void setCurrentTab(int index);
    QString tabTitle(int index) const { return m_tabs.value(index).title; }
    QTabBar* tabBar() const { return m_tabBar; }

    // Runs the form's validators and shows their messages; when one fails, its tab becomes current, its field
    // takes the focus and the tab's index is returned; -1 when every field passes.
    int validate();

    void setLoading(bool loading);
    bool isLoading() const { return m_loading; }
    void setSaving(bool saving);
    bool isStacked() const { return m_stacked; }

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    QWidget* buildPage(const Tab& tab);
    void showBottomBar();
    void applyStacked(bool stacked);

    Colours m_colours;
    Form* m_form = nullptr;
    QList<Tab> m_tabs;
    int m_stackWidth;
    bool m_stacked = false;
    bool m_loading = false;
    QTabBar* m_tabBar;
    QProgressBar* m_loadingIndicator;
    SavingBar* m_savingBar;
    QStackedWidget* m_pages;
    QWidget* m_bottomBar;
};

} // namespace FormKit
