// veltaro_list_bench: how the lists hold generated answers of 1 000 to 100 000 acts.
// For each list and size it prints the time from the answer's bytes to the table shown, the time of each
// filter keystroke to the repaint of the shown view, and the resident memory added from before the bytes
// existed. Usage: veltaro_list_bench [acts...] (1000 10000 100000 when none are given).
//
// veltaro_list_bench --trial-server N: against the trial server seeded with N acts per register, each list is
// opened as the agent opens it: the time from the screen's creation (its own request) to the table shown, then
// the same keystrokes.

#include "bench_lists.h"
#include "bench_world.h"

#include "app/my_app.h"
#include "services/api.h"
#include "services/database_helper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
#include <string_view>
#include <unistd.h>

namespace {

double residentMiB() {
    FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long pages = 0;
    long resident = 0;
    const int read = std::fscanf(f, "%ld %ld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? double(resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// How long a wait for the program may last before it counts as never happening (a loaded, sanitized run).
constexpr int kNeverMs = 120000;

// Runs the event loop until the viewport has painted again; the elapsed milliseconds, or -1 when it never did.
double untilPainted(QElapsedTimer& clock, Bench::PaintCounter& counter, int before) {
    while (counter.count == before && clock.elapsed() < kNeverMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return counter.count == before ? -1 : double(clock.nsecsElapsed()) / 1e6;
}

int typeKeystrokes(const Bench::ListCase& list, RegisterListPage* page, Bench::PaintCounter& counter);

bool runOne(const Bench::ListCase& list, int acts) {
    RegisterListPage* page = list.make();
    page->resize(1400, 900);
    page->show();
    QElapsedTimer settle;
    settle.start();
    while (page->isLoading() && settle.elapsed() < kNeverMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();

    auto* counter = new Bench::PaintCounter;
    page->view()->viewport()->installEventFilter(counter);
    const double before = residentMiB();
    double shownMs = 0;
    qint64 size = 0;
    {
        HttpResult answer;
        answer.failure = HttpResult::Failure::None;
        answer.status = 200;
        answer.contentType = QStringLiteral("application/json; charset=utf-8");
        answer.body = list.answer(acts);
        size = answer.body.size();
        const int painted = counter->count;
        QElapsedTimer clock;
        clock.start();
        page->takeAnswer(answer);
        answer.body.clear();
        answer.body.squeeze();
        shownMs = untilPainted(clock, *counter, painted);
    }
    const int shownRows = page->model()->rowCount();
    std::printf("%s, %d acts (%.1f MB answer)\n", qPrintable(list.name), acts, double(size) / 1e6);
    std::printf("  bytes to table shown: %.0f ms (%d rows)\n", shownMs, shownRows);
    bool ok = shownRows == acts && shownMs >= 0;

    ok = typeKeystrokes(list, page, *counter) == acts && ok;
    const double after = residentMiB();
    std::printf("  resident memory added: %.1f MiB\n", after - before);
    ok = ok && before > 0 && after > 0;
    std::fflush(stdout);
    delete page;
    delete counter;
    return ok;
}

// The list's keystrokes, each timed to the repaint of the shown view; the rows shown after the last one, or -1
// when a keystroke never repainted it.
int typeKeystrokes(const Bench::ListCase& list, RegisterListPage* page, Bench::PaintCounter& counter) {
    auto* field = page->findChild<QLineEdit*>(list.field);
    bool repainted = true;
    for (const Bench::Keystroke& k : list.keystrokes) {
        const int painted = counter.count;
        QElapsedTimer clock;
        clock.start();
        if (k.reset) {
            if (auto* reset = page->findChild<QAbstractButton*>(QStringLiteral("resetFilters")))
                reset->click();
            else
                field->clear();
        } else {
            field->setText(k.text);
        }
        const double ms = untilPainted(clock, counter, painted);
        std::printf("  keystroke %-22s %6.1f ms (%d shown)\n", qPrintable(k.label + QStringLiteral(":")), ms,
                    page->model()->rowCount());
        repainted = repainted && ms >= 0;
    }
    return repainted ? page->model()->rowCount() : -1;
}

// One list opened against the server: from the screen's creation to its table painted with the rows. It opens
// twice: the first time with its keystrokes and the memory it adds, then as an agent reopening it.
bool runAgainstServer(const Bench::ListCase& list, int acts) {
    std::printf("%s, trial server seeded with %d acts per register\n", qPrintable(list.name), acts);
    bool ok = true;
    for (const char* when : {"first", "again"}) {
        const double before = residentMiB();
        QElapsedTimer clock;
        clock.start();
        RegisterListPage* page = list.make();
        auto* counter = new Bench::PaintCounter;
        page->view()->viewport()->installEventFilter(counter);
        page->resize(1400, 900);
        page->show();
        while ((page->isLoading() || counter->count == 0) && clock.elapsed() < kNeverMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const double shownMs = double(clock.nsecsElapsed()) / 1e6;
        const int shownRows = page->model()->rowCount();
        std::printf("  opened to table shown (%s): %.0f ms (%d rows)\n", when, shownMs, shownRows);
        ok = ok && shownRows > 0;
        if (std::string_view(when) == "first") {
            ok = ok && typeKeystrokes(list, page, *counter) == shownRows;
            const double after = residentMiB();
            std::printf("  resident memory added: %.1f MiB\n", after - before);
            ok = ok && before > 0 && after > 0;
        }
        std::fflush(stdout);
        delete page;
        delete counter;
    }
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    // A private home: the local database is opened under it and nothing else is touched.
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    Bench::setUpApplication(QStringLiteral("veltaro_list_bench"));
    // The lists ask for nothing (no address is set) unless --trial-server: the answers are handed over as bytes.
    QList<int> sizes;
    int trialActs = 0;
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--trial-server" && i + 1 < argc)
            trialActs = QByteArray(argv[++i]).toInt();
        else if (const int n = QByteArray(argv[i]).toInt(); n > 0)
            sizes << n;
    }
    if (sizes.isEmpty()) sizes = {1000, 10000, 100000};

    bool ok = true;
    if (trialActs > 0) {
        QProcess server;
        if (!Bench::startTrialServer(server, home.path(), trialActs)) {
            std::printf("the trial server did not start\n");
            return 1;
        }
        for (const Bench::ListCase& list : Bench::lists())
            ok = runAgainstServer(list, trialActs) && ok;
        Api::resetNetwork();
        server.terminate();
        server.waitForFinished(10000);
    } else {
        for (const Bench::ListCase& list : Bench::lists())
            for (int acts : sizes)
                ok = runOne(list, acts) && ok;
    }
    DatabaseHelper::instance().closeForTests();
    if (!ok) std::printf("a list did not show every generated act, a view never repainted or memory was not read\n");
    return ok ? 0 : 1;
}
