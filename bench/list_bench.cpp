// veltaro_list_bench: how the lists hold generated answers of 1 000 to 100 000 acts.
// For each list and size it prints the time from the answer's bytes to the table shown, the time of each
// filter keystroke to the repaint of the shown view, and the resident memory added from before the bytes
// existed. Usage: veltaro_list_bench [acts...] (1000 10000 100000 when none are given).

#include "bench_lists.h"

#include "app/my_app.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/database_helper.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>

#include <cstdio>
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

// Counts the paintings of the table's viewport.
class PaintCounter : public QObject {
public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint) ++count;
        return false;
    }
};

// Runs the event loop until the viewport has painted again (or 10 s passed); the elapsed milliseconds.
double untilPainted(QElapsedTimer& clock, PaintCounter& counter, int before) {
    while (counter.count == before && clock.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return double(clock.nsecsElapsed()) / 1e6;
}

bool runOne(const Bench::ListCase& list, int acts) {
    RegisterListPage* page = list.make();
    page->resize(1400, 900);
    page->show();
    QElapsedTimer settle;
    settle.start();
    while (page->isLoading() && settle.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    QCoreApplication::processEvents();

    auto* counter = new PaintCounter;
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
    bool ok = shownRows == acts;

    auto* field = page->findChild<QLineEdit*>(list.field);
    for (const Bench::Keystroke& k : list.keystrokes) {
        const int painted = counter->count;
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
        const double ms = untilPainted(clock, *counter, painted);
        std::printf("  keystroke %-22s %6.1f ms (%d shown)\n", qPrintable(k.label + QStringLiteral(":")), ms,
                    page->model()->rowCount());
    }
    ok = ok && page->model()->rowCount() == acts;
    const double added = residentMiB() - before;
    std::printf("  resident memory added: %.1f MiB\n", added);
    std::fflush(stdout);
    delete page;
    delete counter;
    return ok;
}

} // namespace

int main(int argc, char* argv[]) {
    // A private home: the local database is opened under it and nothing else is touched.
    QTemporaryDir home;
    qputenv("HOME", home.path().toUtf8());
    qunsetenv("XDG_DATA_HOME");
    qunsetenv("XDG_CONFIG_HOME");
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("veltaro_list_bench"));
    MyApp::installLocaleAndTheme();
    // The lists ask for nothing: no address is set, the answers are handed over as bytes.
    qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});

    QList<int> sizes;
    for (int i = 1; i < argc; ++i)
        if (const int n = QByteArray(argv[i]).toInt(); n > 0) sizes << n;
    if (sizes.isEmpty()) sizes = {1000, 10000, 100000};

    bool ok = true;
    for (const Bench::ListCase& list : Bench::lists())
        for (int acts : sizes)
            ok = runOne(list, acts) && ok;
    DatabaseHelper::instance().closeForTests();
    if (!ok) std::printf("a list did not show every generated act\n");
    return ok ? 0 : 1;
}
