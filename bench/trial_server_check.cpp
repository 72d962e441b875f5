// The trial server's answer times and memory, through the workstation's own request layer:
//   - twelve get_session_data.php requests in a row on one kept connection, each timed (all under 10 ms);
//   - twenty list requests (get_actes_divers.php at --seed-acts N), the server's resident memory after each
//     (the last within 20 % of the one after the first).
//
//   veltaro_trial_server_check [--seed-acts N] [--lists N] [--loose]   (100 000 acts and 20 lists by default)
// Prints every figure; exits 1 when a request fails or a bound is not met. --loose (the test command's small run,
// on a loaded or sanitized build) holds only the median answer time under 35 ms, which a 40 ms stall on three
// answers of five still breaks, and leaves memory unchecked.

#include "services/api.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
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

struct Check {
    QString base;
    qint64 pid = 0;
    int lists = 20;
    bool loose = false;
    int failures = 0;
};

QCoro::Task<void> run(Check* c) {
    std::printf("get_session_data.php, twelve in a row:");
    double worst = 0;
    std::vector<double> times;
    for (int i = 0; i < 12; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = co_await Api::get(c->base + QStringLiteral("get_session_data.php?mairie_id=1"), 10000);
        const double ms = t.nsecsElapsed() / 1e6;
        worst = std::max(worst, ms);
        times.push_back(ms);
        std::printf(" %.1f", ms);
        if (!r.http200()) ++c->failures;
    }
    std::sort(times.begin(), times.end());
    const double median = (times[5] + times[6]) / 2;
    std::printf(" ms; slowest %.1f ms (bound 10 ms), median %.1f ms\n", worst, median);
    if (c->loose ? median >= 35 : worst >= 10) ++c->failures;

    std::printf("get_actes_divers.php, %d in a row, server memory after each:", c->lists);
    long first = 0, last = 0, highest = 0;
    qint64 bytes = 0;
    std::vector<double> listTimes;
    for (int i = 0; i < c->lists; ++i) {
        QElapsedTimer t;
        t.start();
        const HttpResult r = co_await Api::get(c->base + QStringLiteral("get_actes_divers.php?mairie_id=1"), 120000);
        listTimes.push_back(t.nsecsElapsed() / 1e6);
        if (!r.http200()) ++c->failures;
        bytes = r.body.size();
        last = residentKib(c->pid);
        if (i == 0) first = last;
        highest = std::max(highest, last);
        std::printf(" %.0f", last / 1024.0);
    }
    std::printf(" MiB\n  answer %.1f MB; after the first %.1f MiB, after the last %.1f MiB (%+.0f %%, bound 20 %%), "
                "highest %.1f MiB\n",
                bytes / 1e6, first / 1024.0, last / 1024.0, 100.0 * (last - first) / std::max(first, 1L),
                highest / 1024.0);
    std::printf("  of which the server's own memory (not the mapped store file): %.1f MiB\n",
                residentKib(c->pid, "RssAnon:") / 1024.0);
    if (!c->loose && last > first * 1.2) ++c->failures;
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
    int seed = 100000;
    Check check;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--loose"))
            check.loose = true;
        else if (args[i] == QLatin1String("--seed-acts") && i + 1 < args.size())
            seed = args[++i].toInt();
        else if (args[i] == QLatin1String("--lists") && i + 1 < args.size())
            check.lists = std::max(1, args[++i].toInt());
    }

    QTemporaryDir dir;
    QProcess server;
    server.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    server.start(QStringLiteral(VELTARO_TRIAL_SERVER_BIN),
                 {QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--db"), dir.filePath("trial.db"),
                  QStringLiteral("--seed-acts"), QString::number(seed)});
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
    std::printf("trial server: %d acts per register, ready in %.1f s, %.1f MiB idle\n", seed,
                seeding.elapsed() / 1000.0, residentKib(server.processId()) / 1024.0);
    check.base = QStringLiteral("http://127.0.0.1:%1/veltaro/api/").arg(port);
    check.pid = server.processId();

    QCoro::waitFor(run(&check));
    Api::resetNetwork();
    server.terminate();
    server.waitForFinished(10000);
    std::printf("%s\n", check.failures ? "FAILED" : "all within bounds");
    return check.failures ? 1 : 0;
}
