// The trial server's answer times and memory, through the workstation's own request layer:
//   - twelve get_session_data.php requests in a row on one kept connection, each timed (all under 10 ms);
//   - twenty list requests (get_actes_divers.php at --seed-acts N), the server's resident memory after each
//     (the last within 20 % of the one after the first).
//
//   veltaro_trial_server_check [--seed-acts N] [--lists N]   (100 000 acts and 20 lists by default)
// Prints every figure. Exits 1 when a request fails, an answer is not whole (the session's object, every act
// of the register in each list) or a memory figure cannot be read; at full size (100 000 acts or more, in a
// plain build: the closing figures) also when a time or memory bound is not met. A smaller run (the test
// command's, loaded and sanitized) prints its figures against the bounds without holding them.

#include "services/api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

// VmRSS counts the pages of the store's file that the server maps; RssAnon is its own memory.
long residentKib(qint64 pid, const QByteArray& field = "VmRSS:") {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly)) return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field)) return line.mid(field.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The size whose figures the bounds are for.
constexpr int kFullSizeActs = 100000;

struct Check {
    QString base;
    qint64 pid = 0;
    int acts = kFullSizeActs;
    int lists = 20;
    int failures = 0;
    bool fullSize() const { return acts >= kFullSizeActs; }
    // A bound missed fails the full-size run; a smaller run only says so.
    void bound(bool met, const char* what) {
        if (met) return;
        if (fullSize()) ++failures;
        std::printf("  %s: %s\n", what, fullSize() ? "bound NOT met" : "bound not met (not held below full size)");
    }
    void require(bool ok, const QString& what) {
        if (ok) return;
        ++failures;
        std::printf("  FAILED: %s\n", qPrintable(what));
    }
};

// Rows in a list answer, or -1 when it is not one.
qint64 listRows(const HttpResult& r) {
    const std::optional<QJsonObject> o = r.jsonObject();
    if (!o || o->value("status").toString() != QLatin1String("success") || !o->value("data").isArray()) return -1;
    return o->value("data").toArray().size();
}

QCoro::Task<void> run(Check* c) {
    std::printf("get_session_data.php, twelve in a row:");
    double worst = 0;
    int sessionsWhole = 0;
    std::vector<double> times;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = co_await Api::get(c->base + QStringLiteral("get_session_data.php?mairie_id=1"), 10000);
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        times.push_back(ms);
        std::printf(" %.1f", ms);
        const std::optional<QJsonObject> o = r.jsonObject();
        sessionsWhole += r.http200() && o && o->value("status").toString() == QLatin1String("success") &&
                         o->value("mairie_config").isObject() && o->value("centres").isArray();
    }
    std::sort(times.begin(), times.end());
    const double median = (times[5] + times[6]) / 2;
    std::printf(" ms; slowest %.1f ms (bound 10 ms), median %.1f ms\n", worst, median);
    c->require(sessionsWhole == 12, QStringLiteral("%1 session answers of 12 whole").arg(sessionsWhole));
    c->bound(worst < 10, "slowest session answer");

    std::printf("get_actes_divers.php, %d in a row, server memory after each:", c->lists);
    long first = 0, last = 0, highest = 0;
    qint64 bytes = 0;
    std::vector<double> listTimes;
    for (int i = 0; i < c->lists; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = co_await Api::get(c->base + QStringLiteral("get_actes_divers.php?mairie_id=1"), 120000);
        listTimes.push_back(t.nsecsElapsed() / 1e6);
        const qint64 rows = r.http200() ? listRows(r) : -1;
        c->require(rows == c->acts, QStringLiteral("list %1: %2 rows for %3 acts").arg(i + 1).arg(rows).arg(c->acts));
        bytes = r.body.size();
        last = residentKib(c->pid);
        c->require(last > 0, QStringLiteral("the server's memory could not be read"));
        if (i == 0) first = last;
        highest = std::max(highest, last);
        std::printf(" %.0f", last / 1024.0);
    }
    std::printf(" MiB\n  answer %.1f MB; after the first %.1f MiB, after the last %.1f MiB (%+.0f %%, bound 20 %%), "
                "highest %.1f MiB\n",
                bytes / 1e6, first / 1024.0, last / 1024.0, 100.0 * (last - first) / std::max(first, 1L),
                highest / 1024.0);
    const long own = residentKib(c->pid, "RssAnon:");
    std::printf("  of which the server's own memory (not the mapped store file): %.1f MiB\n", own / 1024.0);
    c->require(own > 0, QStringLiteral("the server's own memory could not be read"));
    c->bound(last <= first * 1.2, "memory growth over the lists");
    if (!listTimes.empty()) {
        const double firstTime = listTimes.front();
        std::sort(listTimes.begin(), listTimes.end());
        std::printf("  answer times: first %.0f ms; fastest %.0f, median %.0f, slowest %.0f ms\n", firstTime,
                    listTimes.front(), listTimes[listTimes.size() / 2], listTimes.back());
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    Check check;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seed-acts") && i + 1 < args.size())
            check.acts = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--lists") && i + 1 < args.size())
            check.lists = std::max(1, args[++i].toInt());
    }

    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(VELTARO_TRIAL_SERVER_BIN),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dir.filePath("trial.db"),
                  QStringLiteral("--seed-acts"), QString::number(check.acts)});
    QElapsedTimer seeding;
    seeding.start();
    QByteArray out;
    while (!out.contains('\n') && server.waitForReadyRead(300000))
        out += server.readAllStandardOutput();
    if (!out.startsWith("PORT ")) {
        std::printf("the trial server did not start\n");
        return 1;
    }
    const int port = out.mid(5).trimmed().toInt();
    std::printf("trial server: %d acts per register, ready in %.1f s, %.1f MiB idle%s\n", check.acts,
                seeding.elapsed() / 1000.0, residentKib(server.processId()) / 1024.0,
                check.fullSize() ? "" : " (below full size: bounds printed, not held)");
    check.base = QStringLiteral("http://127.0.0.1:%1/veltaro/api/").arg(port);
    check.pid = server.processId();

    QCoro::waitFor(run(&check));
    Api::resetNetwork();
    server.terminate();
    server.waitForFinished(10000);
    std::printf("%s\n", check.failures ? "FAILED" : check.fullSize() ? "all within bounds" : "all answers whole");
    return check.failures ? 1 : 0;
}
