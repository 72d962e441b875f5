/*
 * Loads what the main menu shows and empties it at logout. Each server load is split in two: a
 * plain function turns the HTTP result into an answer struct, and a coroutine does the request and
 * acts on that answer. The town hall's run comes first, and its outcome says whether the dashboard
 * should be fetched. Letterhead values live in the shared Params variables, while Dashboard keeps
 * the counts and settles which of several overlapping fetches may write them.
 */
#include "services/menu_sync.h"

#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/json_read.h"
#include "services/startup.h"
#include "services/unsynced_rows.h"

#include <QDebug>
#include <QJsonObject>
#include <cmath>

namespace MenuSync {

// Tells three results apart: a refusal leaves both flags false, a transfer or JSON failure sets
// only failed, and an unreadable member sets failed on top of success. In that last case the
// members read before the fault stay filled and can still be applied.
TownHallAnswer readTownHallAnswer(const HttpResult& r) {
    TownHallAnswer a;
    if (!r.answered()) {
        a.failed = true;
        return a;
    }
    if (r.status != 200) return a;
    const auto o = r.jsonObject();
    if (!o) {
        a.failed = true;
        return a;
    }
    if (!Json::isSuccess(*o)) return a;
    a.success = true;
    const QJsonObject mairie = o->value(u"mairie").toObject();
    a.nom = Json::text(mairie.value(u"nom_mairie"));
    // Clearing the name makes applyTownHall() do nothing, so a record without a readable name
    // changes no letterhead value.
    if (!o->value(u"mairie").isObject() || !a.nom) {
        a.nom.reset();
        a.failed = true;
        return a;
    }
    // An absent or null motto is no fault; only a value that is present but cannot be read as text
    // ends the reading here.
    const QJsonValue devise = mairie.value(u"devise");
    if (!devise.isUndefined() && !devise.isNull()) {
        a.devise = Json::text(devise);
        if (!a.devise) {
            a.failed = true;
            return a;
        }
    }
    const QJsonValue logo = mairie.value(u"logo");
    if (!logo.isUndefined() && !logo.isNull()) {
        // An empty text carries no image: the logo already shown stays.
        if (!logo.isString() || !logo.toString().isEmpty()) {
            // A logo that is not a text, or does not decode, marks the answer failed but keeps the
            // name and motto already read.
            a.logo = logo.isString() ? Params::decodeLogo(logo.toString()) : std::nullopt;
            if (!a.logo) a.failed = true;
        }
    }
    return a;
}

void applyTownHall(const TownHallAnswer& a) {
    if (!a.nom) return;
    Params::nomMairieEntete = *a.nom;
    Params::nomMairieInfo = *a.nom;
    if (a.devise) Params::deviseMairie = *a.devise;
    if (a.logo) Params::logoMairie = *a.logo;
}

// Both shown() calls are needed: the menu may close during the request, and again while
// saveConfig() is awaited.
QCoro::Task<TownHallOutcome> syncTownHall(StillShown shown) {
    const HttpResult r = co_await Api::get(
        Api::url(QStringLiteral("get_mairie_info.php?id=%1").arg(AppConfig::mairieId())), mairieInfoTimeoutMs);
    const TownHallAnswer a = readTownHallAnswer(r);
    TownHallOutcome out;
    // A refused answer still goes on to the dashboard; a failure ends the run.
    if (!a.success) {
        out.fetchDashboard = !a.failed;
        co_return out;
    }
    if (shown()) {
        applyTownHall(a);
        out.logo = a.logo;
    }
    if (a.failed) co_return out;
    // The name holds a value here, since success without failed is reached only once it has been
    // read. A partly read answer returns above and is never saved.
    co_await AppConfig::saveConfig(AppConfig::mairieId(), *a.nom);
    out.fetchDashboard = shown();
    co_return out;
}

namespace {
// A JSON integer (an integral number); texts and other kinds are refused.
std::optional<qint64> jsonInteger(const QJsonValue& v) {
    // 12 and 12.0 pass, 12.5 does not. The bound lies below 2^53, so a double still holds every
    // accepted integer exactly and the cast cannot overflow.
    if (!v.isDouble()) return std::nullopt;
    const double d = v.toDouble();
    if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) >= 9.0e15) return std::nullopt;
    return qint64(d);
}
} // namespace

// The order of the two loops fixes the positions: current_year fills 0 to 3 and total 4 to 7. If
// total.mariages is a text, read keeps five counts and the error names "total.mariages". A missing
// period acts as an empty object and fails on its first kind.
DashboardAnswer readDashboardAnswer(const HttpResult& r) {
    DashboardAnswer a;
    if (!r.answered()) {
        a.failed = true;
        a.error = r.errorString.isEmpty() ? r.describe() : r.errorString;
        return a;
    }
    if (r.status != 200) return a;
    const auto o = r.jsonObject();
    if (!o) {
        a.failed = true;
        a.error = QStringLiteral("réponse non JSON");
        return a;
    }
    if (!Json::isSuccess(*o)) return a;
    static const char* const kinds[] = {"naissances", "mariages", "deces", "divers"};
    for (const char* period : {"current_year", "total"}) {
        const QJsonObject counts = o->value(QLatin1StringView(period)).toObject();
        for (const char* kind : kinds) {
            const auto n = jsonInteger(counts.value(QLatin1StringView(kind)));
            if (!n) {
                a.failed = true;
                a.error =
                    QStringLiteral("%1.%2 n'est pas un entier").arg(QLatin1StringView(period), QLatin1StringView(kind));
                return a;
            }
            a.read << *n;
        }
    }
    return a;
}

QCoro::Task<DashboardAnswer> fetchDashboard() {
    const HttpResult r = co_await Api::get(
        Api::url(QStringLiteral("get_stat_dashboard.php?mairie_id=%1").arg(AppConfig::mairieId())), dashboardTimeoutMs);
    DashboardAnswer a = readDashboardAnswer(r);
    if (a.failed) qWarning().noquote() << QStringLiteral("Erreur statistiques : ") + a.error;
    co_return a;
}

// Say fetches A and B both start at ticket 0 and B succeeds, raising m_writes to 1. If A then
// fails after three counts, 0 differs from 1 and its counts are dropped; had A succeeded, it would
// overwrite B's. A partial answer that is accepted replaces only the leading counts. Refused
// answers have read nothing and change neither counts nor ticket.
void Dashboard::take(Ticket started, const DashboardAnswer& a) {
    if (a.read.isEmpty()) return;
    if (a.failed && started != m_writes) return;
    for (int i = 0; i < a.read.size() && i < int(m_counts.size()); ++i)
        m_counts[std::size_t(i)] = a.read.at(i);
    ++m_writes;
}

// The total of a kind sits four places after its yearly count, so kind 1 joins counts[1] and
// counts[5]. The kind must be 0 to 3.
QString countText(const DashboardCounts& counts, int kind) {
    return QStringLiteral("%1 / %2").arg(counts[std::size_t(kind)]).arg(counts[std::size_t(kind + 4)]);
}

QCoro::Task<void> refreshExtractConfig() {
    co_await Startup::fetchServerExtractConfig(AppConfig::mairieId(), extraitConfigTimeoutMs);
}

// No row or an empty logo_data is an ordinary absence and is not logged; only a database error or
// a failed decode is.
QCoro::Task<std::optional<QByteArray>> loadCachedLogo() {
    bool failed = false;
    std::optional<QByteArray> logo;
    try {
        const QList<Row> rows = co_await DatabaseHelper::instance().query(QStringLiteral("mairie_config"));
        const QString data = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("logo_data")).toString();
        if (!data.isEmpty()) {
            logo = Params::decodeLogo(data);
            failed = !logo;
        }
    } catch (const DatabaseError&) {
        failed = true;
    }
    if (failed) qDebug().noquote() << QStringLiteral("Info: Pas de logo en cache SQLite");
    co_return logo;
}

QCoro::Task<void> clearSessionData() {
    try {
        for (const char* table : {"session_utilisateur", "mairie_config", "signataires", "centres", "extrait_config"}) {
            const QString name = QString::fromLatin1(table);
            if (name == u"signataires" || name == u"extrait_config") {
                // Rows the server has not taken yet are no cache: they stay for the next login to push.
                Database* db = co_await DatabaseHelper::instance().database();
                db->exec(QStringLiteral("DELETE FROM %1 WHERE NOT (%2)").arg(name, UnsyncedRows::condition()));
            } else {
                co_await DatabaseHelper::instance().deleteAll(name);
            }
        }
    } catch (const DatabaseError& e) {
        qWarning().noquote() << QStringLiteral("Erreur déconnexion DB: ") + e.message();
    }
    // These run after the try block, so the values in memory are cleared even when a table could
    // not be emptied.
    Params::clearSession();
    Params::nomMairieEntete.clear();
    Params::logoMairie.reset();
}

} // namespace MenuSync
