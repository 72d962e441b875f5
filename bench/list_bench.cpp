// veltaro_list_bench: how the four register lists hold generated answers of 1 000 to 100 000 acts.
// For each list and size it prints the time from the answer's bytes to the table shown, the time of each
// filter keystroke to the repaint of the shown view, and the resident memory added from before the bytes
// existed. Usage: veltaro_list_bench [acts...] (1000 10000 100000 when none are given).
//
// veltaro_list_bench --trial-server N: against the trial server seeded with N acts per register (100 000, or
// 1 000 000 on request: it takes minutes), each list is opened as the agent opens it, beside the network's
// floor, the same answer fetched by a plain QNetworkAccessManager download: the time from the screen's creation
// to its first rows painted and to its table painted whole, each divided by the floor, the longest the event
// loop stood still meanwhile, the memory added per act, then the keystrokes.

#include "bench_lists.h"
#include "bench_world.h"

#include "app/my_app.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "services/list_rows.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <malloc.h>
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

// What the heap holds, in MiB: the list's own memory, whatever the allocator keeps resident besides.
double heapMiB() {
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

// The highest resident memory since the last reset, in MiB; the reset makes the next reading start from now.
double peakMiB() {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return 0;
    char line[256];
    double kib = 0;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "VmHWM:", 6) == 0) kib = std::atof(line + 6);
    std::fclose(f);
    return kib / 1024.0;
}
void resetPeak() {
    if (FILE* f = std::fopen("/proc/self/clear_refs", "w")) {
        std::fputs("5", f);
        std::fclose(f);
    }
}

double bytesPerAct(double mib, int acts) {
    return acts > 0 ? mib * 1024.0 * 1024.0 / acts : 0;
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
    const double heapBefore = heapMiB();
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
    const double heap = heapMiB() - heapBefore;
    std::printf("  memory held: %.1f MiB (%.0f bytes per act); resident memory added: %.1f MiB\n", heap,
                bytesPerAct(heap, acts), after - before);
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

// The network's floor: the list's answer downloaded by a plain QNetworkAccessManager, the fastest of three; the
// body of the last one, to check that the list showed all of it.
double floorMs(const QString& url, QByteArray& body) {
    QNetworkAccessManager network;
    double best = -1;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer clock;
        clock.start();
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl(url)));
        QEventLoop wait;
        QObject::connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
        wait.exec();
        body = reply->readAll();
        const double ms = double(clock.nsecsElapsed()) / 1e6;
        if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() != 200) body.clear();
        reply->deleteLater();
        if (best < 0 || ms < best) best = ms;
    }
    return best;
}

// Watches a list opening: when its first rows were painted, when its whole table was, and how long the event
// loop stood still at most meanwhile (a key or a click waits that long).
class Opening : public QObject {
public:
    Opening(RegisterListPage* page, QElapsedTimer& clock) : m_page(page), m_clock(clock) {}
    double firstRowsMs = -1;
    double openedMs = -1;
    double longestStallMs = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() != QEvent::Paint || m_page->model()->rowCount() == 0) return false;
        const double now = double(m_clock.nsecsElapsed()) / 1e6;
        if (firstRowsMs < 0) firstRowsMs = now;
        if (openedMs < 0 && !m_page->isLoading()) openedMs = now;
        return false;
    }
    // Runs the event loop until the whole table was painted.
    void wait() {
        QEventLoop loop;
        QTimer tick;
        tick.setInterval(1);
        double last = double(m_clock.nsecsElapsed()) / 1e6;
        QObject::connect(&tick, &QTimer::timeout, &loop, [&] {
            const double now = double(m_clock.nsecsElapsed()) / 1e6;
            longestStallMs = std::max(longestStallMs, now - last);
            last = now;
            if (openedMs >= 0 || now > kNeverMs || (!m_page->isLoading() && m_page->model()->rowCount() == 0))
                loop.quit();
        });
        tick.start();
        loop.exec();
    }

private:
    RegisterListPage* m_page;
    QElapsedTimer& m_clock;
};

// One list opened against the server: from the screen's creation to its table painted with the rows, beside the
// floor. It opens twice: the first time with its keystrokes and the memory it adds, then as an agent reopening it.
bool runAgainstServer(const Bench::ListCase& list, int acts) {
    std::printf("%s, trial server seeded with %d acts per register\n", qPrintable(list.name), acts);
    bool ok = true;
    double floor = 0;
    for (const char* when : {"first", "again"}) {
        resetPeak();
        const double before = residentMiB();
        const double heapBefore = heapMiB();
        const double peakBefore = peakMiB();
        QElapsedTimer clock;
        clock.start();
        RegisterListPage* page = list.make();
        Opening opening(page, clock);
        auto* counter = new Bench::PaintCounter;
        page->view()->viewport()->installEventFilter(counter);
        page->view()->viewport()->installEventFilter(&opening);
        page->resize(1400, 900);
        page->show();
        opening.wait();
        const int shownRows = page->model()->rowCount();
        const double peak = peakMiB();
        if (std::string_view(when) == "first") {
            const RegisterList::Descriptor& d = page->descriptor();
            QByteArray body;
            floor = floorMs(Api::url(d.listScript + QStringLiteral("?mairie_id=") +
                                     QString::number(AppConfig::mairieId()) + d.listQuery),
                            body);
            const int whole = ListRows::read(body).rows.size();
            std::printf("  network floor (plain download, fastest of 3): %.0f ms (%.1f MB, %d acts)\n", floor,
                        double(body.size()) / 1e6, whole);
            ok = ok && whole == acts;
        }
        const double ratio = floor > 0 ? 1.0 / floor : 0;
        std::printf("  %s opening: first rows %.0f ms (%.2f x floor), table whole %.0f ms (%.2f x floor), "
                    "%d rows; event loop still at most %.0f ms\n",
                    when, opening.firstRowsMs, opening.firstRowsMs * ratio, opening.openedMs, opening.openedMs * ratio,
                    shownRows, opening.longestStallMs);
        ok = ok && shownRows == acts && opening.openedMs >= 0;
        if (std::string_view(when) == "first") ok = ok && typeKeystrokes(list, page, *counter) == shownRows;
        const double after = residentMiB();
        const double heap = heapMiB() - heapBefore;
        std::printf("  memory held: %.1f MiB (%.0f bytes per act); resident memory added: %.1f MiB, at most "
                    "%.1f MiB while opening (%.0f bytes per act)\n",
                    heap, bytesPerAct(heap, acts), after - before, peak - peakBefore,
                    bytesPerAct(peak - peakBefore, acts));
        ok = ok && before > 0 && after > 0;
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
