// veltaro_paint_bench: how soon each screen paints once it is asked for. Every screen of the factory opens in
// the real window through the navigator, against the trial server so that its loads answer, and is timed from
// its creation to the end of its first painted frame. Beside it, in the same window and the same run, a plain
// form: a QScrollArea holding a QFormLayout of as many QLineEdits as the screen has widgets once painted.
//
//   veltaro_paint_bench [--runs N] [--check] [--acts N] [--grab DIR] [--only REGEX]
//
// One line per screen (median of N runs): name, widgets, ms, plain ms, ratio; then the medians and how many
// screens are within 2x their plain form and within 100 ms. --check exits 1 unless every screen is within 2x.
// It exits 1 too when a screen never painted. --grab saves each screen as it stands once its loads are done,
// and the whole of each scrolled content on each tab (DIR/<name>*.png): two trees' pictures compared show that
// a change of how the look is given left it alone. --only keeps the screens whose name matches (to profile).

#include "bench_world.h"

#include "app/my_app.h"
#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "machinery/screen_factory.h"
#include "services/api.h"
#include "services/database_helper.h"
#include "widgets/dialogs.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFormLayout>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollArea>
#include <QTabBar>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// How long a wait for the program may last before it counts as never happening (a loaded, sanitized run).
constexpr int kNeverMs = 120000;
constexpr double kBoundRatio = 2.0;
constexpr double kBoundMs = 100.0;

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The screen as shown, then the whole of each scrolled content, on each tab of each tab bar.
void grabAll(QWidget* screen, const QString& base) {
    // The layouts the last answer asked for are done first: the picture is the screen settled.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    screen->grab().save(base + ".png");
    const QList<QTabBar*> bars = screen->findChildren<QTabBar*>();
    QList<int> tabs{-1};
    for (int i = 0; !bars.isEmpty() && i < bars.first()->count(); ++i)
        tabs << i;
    for (int tab : tabs) {
        if (tab >= 0) {
            bars.first()->setCurrentIndex(tab);
            QCoreApplication::processEvents();
        }
        int n = 0;
        for (QScrollArea* area : screen->findChildren<QScrollArea*>())
            if (area->isVisible() && area->widget())
                area->widget()->grab().save(QStringLiteral("%1_tab%2_area%3.png").arg(base).arg(tab).arg(n++));
    }
}

struct Opened {
    double ms = -1; // -1: never painted
    int widgets = 0;
};

// Makes a screen, opens it on the navigator and runs the event loop until the frame holding its first paint
// is done (the children paint in the same pass as the screen, so the clock stops once that pass returns).
// The screen is then left to finish its loads and closed.
Opened openAndPaint(Navigator* navigator, const std::function<QWidget*()>& make, const QString& grabInto = {}) {
    Opened result;
    Bench::PaintCounter counter;
    QElapsedTimer clock;
    clock.start();
    QWidget* screen = make();
    screen->installEventFilter(&counter);
    navigator->open(screen);
    while (counter.count == 0 && clock.elapsed() < kNeverMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (counter.count > 0) result.ms = double(clock.nsecsElapsed()) / 1e6;
    result.widgets = int(screen->findChildren<QWidget*>().size());
    QElapsedTimer settle;
    settle.start();
    while (Pending::busy(screen) && settle.elapsed() < kNeverMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!grabInto.isEmpty()) grabAll(screen, grabInto);
    screen->removeEventFilter(&counter);
    navigator->pop(screen);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    return result;
}

QWidget* plainForm(int lineEdits) {
    auto* area = new QScrollArea;
    area->setWidgetResizable(true);
    auto* inside = new QWidget;
    auto* form = new QFormLayout(inside);
    for (int i = 0; i < lineEdits; ++i)
        form->addRow(new QLineEdit);
    area->setWidget(inside);
    return area;
}

struct ScreenFigures {
    QString name;
    int widgets = 0;
    double ms = -1;
    double plainMs = -1;
    double ratio() const { return ms < 0 || plainMs <= 0 ? -1 : ms / plainMs; }
};

} // namespace

int main(int argc, char* argv[]) {
    QTemporaryDir home;
    Bench::usePrivateHome(home);
    QApplication app(argc, argv);
    Bench::setUpApplication(QStringLiteral("veltaro_paint_bench"));
    // A screen that asks something on opening (an empty correction, a missing setting) gets no as its answer.
    Dialogs::setRejectUnanswered(true);

    int runs = 1;
    int acts = 20;
    bool check = false;
    QString grabDir;
    QRegularExpression only;
    for (int i = 1; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--acts" && i + 1 < argc)
            acts = std::max(1, QByteArray(argv[++i]).toInt());
        else if (a == "--grab" && i + 1 < argc)
            grabDir = QString::fromLocal8Bit(argv[++i]);
        else if (a == "--only" && i + 1 < argc)
            only.setPattern(QString::fromLocal8Bit(argv[++i]));
        else if (a == "--check")
            check = true;
        else {
            std::fprintf(stderr, "usage: %s [--runs N] [--check] [--acts N] [--grab DIR] [--only REGEX]\n", argv[0]);
            return 2;
        }
    }

    QProcess server;
    if (!Bench::startTrialServer(server, home.path(), acts)) {
        std::printf("the trial server did not start\n");
        return 1;
    }
    bool ok = true;
    std::vector<ScreenFigures> rows;
    {
        MyApp window;
        window.setWindowState(Qt::WindowNoState);
        window.resize(1280, 800);
        window.show();
        QElapsedTimer exposing;
        exposing.start();
        while (!(window.windowHandle() && window.windowHandle()->isExposed()) && exposing.elapsed() < kNeverMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        Navigator* navigator = window.navigator();

        std::printf("%s, window %dx%d, median of %d run(s); plain form: as many QLineEdits as the screen has "
                    "widgets\n",
                    qPrintable(QGuiApplication::platformName()), window.width(), window.height(), runs);
        std::printf("%-30s %7s %9s %9s %6s\n", "screen", "widgets", "ms", "plain ms", "ratio");
        for (const QString& name : ScreenFactory::names()) {
            if (!only.pattern().isEmpty() && !only.match(name).hasMatch()) continue;
            std::vector<double> screenMs, plainMs;
            int widgets = 0;
            bool painted = true;
            for (int run = 0; run < runs; ++run) {
                const auto makeScreen = [&name] { return ScreenFactory::create(name); };
                const QString picture = run == 0 && !grabDir.isEmpty() ? grabDir + "/" + name : QString();
                const Opened s = openAndPaint(navigator, makeScreen, picture);
                painted = painted && s.ms >= 0;
                widgets = s.widgets;
                const auto makePlain = [widgets] { return plainForm(widgets); };
                const Opened p = openAndPaint(navigator, makePlain);
                painted = painted && p.ms >= 0;
                screenMs.push_back(s.ms);
                plainMs.push_back(p.ms);
            }
            ScreenFigures row{name, widgets, median(screenMs), median(plainMs)};
            if (!painted) {
                std::printf("%-30s %7d never painted\n", qPrintable(name), widgets);
                ok = false;
            } else {
                std::printf("%-30s %7d %9.1f %9.1f %6.2f\n", qPrintable(name), widgets, row.ms, row.plainMs,
                            row.ratio());
            }
            std::fflush(stdout);
            rows.push_back(row);
        }
    }

    std::vector<double> all, plain, ratios;
    int withinRatio = 0;
    int withinMs = 0;
    for (const ScreenFigures& r : rows) {
        all.push_back(r.ms);
        plain.push_back(r.plainMs);
        ratios.push_back(r.ratio());
        if (r.ratio() >= 0 && r.ratio() <= kBoundRatio) ++withinRatio;
        if (r.ms >= 0 && r.ms <= kBoundMs) ++withinMs;
    }
    std::printf("median: %.1f ms, plain %.1f ms, ratio %.2f\n", median(all), median(plain), median(ratios));
    std::printf("within %.0fx their plain form: %d of %d screens; painted within %.0f ms: %d of %d\n", kBoundRatio,
                withinRatio, int(rows.size()), kBoundMs, withinMs, int(rows.size()));

    Api::resetNetwork();
    server.terminate();
    server.waitForFinished(10000);
    DatabaseHelper::instance().closeForTests();
    if (!ok) std::printf("a screen never painted\n");
    if (check && withinRatio < int(rows.size())) {
        std::printf("above the bound: not every screen is within %.0fx its plain form\n", kBoundRatio);
        return 1;
    }
    return ok ? 0 : 1;
}
