#pragma once
// The main menu's loads, without widgets: the town hall's record, the dashboard counts, the extract
// settings, the cached logo, and what a logout empties. Each returns what the menu shows; the menu
// passes `shown`, which tells whether it is still on screen when an answer arrives.

#include <QByteArray>
#include <QList>
#include <QString>
#include <array>
#include <functional>
#include <optional>

#include <QCoro/QCoroTask>

struct HttpResult;

namespace MenuSync {

using StillShown = std::function<bool()>;

inline constexpr int mairieInfoTimeoutMs = 5000;
inline constexpr int dashboardTimeoutMs = 10000;
inline constexpr int extraitConfigTimeoutMs = 4000;

// ---- town hall's record (get_mairie_info.php)

struct TownHallAnswer {
    bool success = false; // HTTP 200 and status "success"
    bool failed = false;  // the transfer failed or a member could not be read: the run stops there
    // What could be read, in the order it is applied; a failure leaves the later ones empty.
    std::optional<QString> nom;
    std::optional<QString> devise;
    std::optional<QByteArray> logo;
};
TownHallAnswer readTownHallAnswer(const HttpResult& r);
// Writes the letterhead values the answer brings; absent members keep their values.
void applyTownHall(const TownHallAnswer& a);

struct TownHallOutcome {
    bool fetchDashboard = false;    // the run goes on to the dashboard
    std::optional<QByteArray> logo; // the server's logo, applied while the menu was shown
};
// Asks the server, applies the letterhead while `shown`, then saves the confirmed name in the
// preferences (even when the menu has gone meanwhile).
QCoro::Task<TownHallOutcome> syncTownHall(StillShown shown);

// ---- dashboard (get_stat_dashboard.php)

// Births, marriages, deaths and other acts of the current year, then the same in total.
using DashboardCounts = std::array<qint64, 8>;

struct DashboardAnswer {
    QList<qint64> read;  // the counts read, in order: all eight, or those before the one that failed
    bool failed = false; // logged as "Erreur statistiques : " + error
    QString error;
};
DashboardAnswer readDashboardAnswer(const HttpResult& r);
// Asks the server; logs a failure.
QCoro::Task<DashboardAnswer> fetchDashboard();

// The counts the menu shows, fed by fetches that may overlap: the counts are those of the fetch that ends
// last with a success; a failed one keeps the counts it read before its fault only while no other fetch has
// set counts since it started, so it never puts back what a later one brought.
class Dashboard {
public:
    using Ticket = int;
    Ticket begin() const { return m_writes; }
    void take(Ticket started, const DashboardAnswer& a);
    const DashboardCounts& counts() const { return m_counts; }

private:
    DashboardCounts m_counts{};
    int m_writes = 0;
};
// "year / total" of one kind of act (0 births, 1 marriages, 2 deaths, 3 other acts).
QString countText(const DashboardCounts& counts, int kind);

// ---- extract settings (get_extrait_config.php)

// Takes the server's format and model and writes its settings as row 1. Silent on any failure.
QCoro::Task<void> refreshExtractConfig();

// ---- cached logo

// The logo_data of the first mairie_config row, decoded; nullopt when there is none (logged when it
// cannot be read or decoded).
QCoro::Task<std::optional<QByteArray>> loadCachedLogo();

// ---- logout

// Empties the session and reference tables in order (a failure stops there and is logged), keeping the
// signatories and extract settings the server has not taken yet, then clears the session values, the
// letterhead name and the logo. Never throws.
QCoro::Task<void> clearSessionData();

} // namespace MenuSync
