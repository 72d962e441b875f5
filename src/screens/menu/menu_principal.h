#pragma once
// The main menu: the hub from which every screen is opened, with the dashboard for super-users and
// administrators, the drawer by role and the document sheet. It refreshes the town hall's record and
// the counts when it opens, on its refresh button (or F5) and when a screen it opened is closed.

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

#include <QCoro/QCoroTask>

#include "machinery/screen.h"
#include "machinery/screen_factory.h"
#include "services/menu_sync.h"

class MenuOverlay;
class QGridLayout;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;

namespace MenuEntries {
struct Item;
struct Link;
enum class Audience;
} // namespace MenuEntries

class MenuPrincipal : public ScreenBase {
    Q_OBJECT
public:
    explicit MenuPrincipal(QWidget* parent = nullptr);
    ~MenuPrincipal() override;

    // Wider than this (strictly) is the wide layout.
    static constexpr int wideBreak = 800;
    static constexpr int drawerWidthWide = 350;
    static constexpr int drawerWidthNarrow = 304;

    QCoro::Task<void> _syncDataFromServer();
    QCoro::Task<void> _fetchDashboardStats();
    QCoro::Task<void> _rafraichirConfigExtrait();
    QCoro::Task<void> _loadLogoLocal();
    QCoro::Task<void> _handleLogout();
    void _showDocumentSelection();
    void openDrawer();

    bool isWide() const { return width() > wideBreak; }
    bool isSyncing() const { return m_syncing; }
    bool isLoadingStats() const { return m_loadingStats; }
    const MenuSync::DashboardCounts& counts() const { return m_dashboard.counts(); }
    std::optional<QByteArray> logoBytes() const { return m_logo; }
    MenuOverlay* drawer() const { return m_drawer; }
    MenuOverlay* documentSheet() const { return m_sheet; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool isShown() const { return !m_leaving; }
    void updateView();
    void applyWidth();
    void updateCardSizes();

    QWidget* _buildHeader();
    QWidget* _buildQuickCard(const QString& id, const QString& label, const QString& icon, const QColor& color,
                             const MenuEntries::Link* link);
    QWidget* _buildStatsSection();
    QWidget* _buildStatCard(const QString& id, const QString& label, const QColor& color);
    QWidget* _buildNavigationDrawer(bool isAdmin, bool isAdminOrSuper, bool wide, const QString& nom);
    QWidget* _drawerSectionTitle(const QString& id, const QString& caption, bool wide);
    QWidget* _drawerExpansionTile(const MenuEntries::Item& group, MenuEntries::Audience audience, bool wide);
    QWidget* _drawerSubItem(const MenuEntries::Item& item, MenuEntries::Audience audience, bool wide);
    QWidget* _drawerPlainItem(const MenuEntries::Item& item, MenuEntries::Audience audience, bool wide);
    QWidget* _buildDocItem(const MenuEntries::Item& item);
    QWidget* buildDrawerHeader(bool wide, const QString& nom);
    QWidget* buildAbout(bool wide);
    void showDrawerLogo(QLabel* label);
    QCoro::Task<void> loadServerLogo(QPointer<QLabel> label);
    // Enabled only when the screen is in the program; clicking opens it.
    void linkButton(QWidget* button, const MenuEntries::Link& link, MenuEntries::Audience audience);
    QCoro::Task<void> openScreen(MenuEntries::Link link, MenuEntries::Audience audience);

    bool m_syncing = false;
    bool m_loadingStats = false;
    bool m_leaving = false;
    bool m_wideApplied = false;
    bool m_layoutDone = false;
    std::optional<QByteArray> m_logo;
    std::optional<QByteArray> m_serverLogo; // the drawer's server image, once fetched
    MenuSync::Dashboard m_dashboard;

    QWidget* m_spinner = nullptr;
    QLabel* m_userName = nullptr;
    QLabel* m_referenceWarning = nullptr;
    QLabel* m_userRole = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_header = nullptr;
    QLabel* m_headerTitle = nullptr;
    QLabel* m_headerDevise = nullptr;
    QGridLayout* m_quickGrid = nullptr;
    QList<QWidget*> m_quickCards;
    QWidget* m_statsSection = nullptr;
    QGridLayout* m_statsGrid = nullptr;
    QList<QWidget*> m_statCards;
    QList<QLabel*> m_statValues;
    QList<QLabel*> m_statIcons;
    QList<QLabel*> m_scaledTexts;
    MenuOverlay* m_drawer = nullptr;
    QWidget* m_drawerContent = nullptr;
    MenuOverlay* m_sheet = nullptr;
    QWidget* m_sheetContent = nullptr;
};
