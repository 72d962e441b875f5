// The real window on two offscreen screens, a 1366 x 768 laptop (primary) and a 1920 x 1080 screen to its
// right: the first start fits the laptop, frame included; size, place and maximized state come back at the next
// start, whether the window was closed or the application ended; a place that lies on no screen is ignored.
#include "screen_test_base.h"
#include "screen_world.h"
#include "services/window_placement.h"
#include "test_registry.h"

#include <QApplication>
#include <QFile>
#include <QScreen>
#include <QTest>

namespace {
const QRect kLaptop(0, 0, 1366, 768);
const QRect kLarge(1366, 0, 1920, 1080);
} // namespace

class TestMainWindowPlacement : public WorldTestBase<ScreenWorld> {
    Q_OBJECT

public:
    // Two screens before the application starts: the offscreen platform reads them from a file.
    static void initMain() {
        static QTemporaryDir dir;
        const QString config = dir.filePath(QStringLiteral("screens.json"));
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) qFatal("no screen configuration written");
        file.write(R"({"screens": [
        {"name": "laptop", "x": 0, "y": 0, "width": 1366, "height": 768, "logicalDpi": 96, "logicalBaseDpi": 96},
        {"name": "large", "x": 1366, "y": 0, "width": 1920, "height": 1080, "logicalDpi": 96, "logicalBaseDpi": 96}
    ]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + QFile::encodeName(config));
    }

private:
    MyApp* start() {
        window = std::make_unique<MyApp>();
        window->show();
        if (!QTest::qWaitForWindowExposed(window.get())) qFatal("the window did not show");
        return window.get();
    }
    // Closes like the agent, which keeps the placement.
    void stop() {
        QVERIFY(window->close());
        window.reset();
    }
    static QRect availableOf(const QRect& screen) {
        for (QScreen* s : QGuiApplication::screens())
            if (s->geometry() == screen) return s->availableGeometry();
        qFatal("no such screen");
    }

private Q_SLOTS:
    void initTestCase() override {
        ScreenTestBase::initTestCase();
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), kLaptop);
        QCOMPARE(QGuiApplication::screens().size(), 2);
    }

    void firstStartFitsTheLaptop() {
        MyApp* w = start();
        QVERIFY(availableOf(kLaptop).contains(w->frameGeometry()));
        QCOMPARE(w->width(), WindowPlacement::kPreferredSize.width());
        QVERIFY(w->height() < WindowPlacement::kPreferredSize.height());
        QVERIFY(!w->isMaximized());
    }

    void keptAcrossTwoStarts() {
        MyApp* w = start();
        // The agent takes the window to the large screen and makes it larger.
        w->move(1500, 120);
        w->resize(1300, 900);
        QTRY_COMPARE(w->pos(), QPoint(1500, 120));
        const QRect frame = w->frameGeometry();
        stop();

        w = start();
        QCOMPARE(w->frameGeometry(), frame);
        QCOMPARE(w->screen()->geometry(), kLarge);
        w->showMaximized();
        QTRY_VERIFY(w->isMaximized());
        stop();

        // Maximized again, and its size before, when the agent restores it.
        w = start();
        QTRY_VERIFY(w->isMaximized());
        QVERIFY(availableOf(kLarge).contains(w->frameGeometry()));
        w->showNormal();
        QTRY_VERIFY(!w->isMaximized());
        QTRY_COMPARE(w->size(), frame.size() - QSize(4, 4)); // the offscreen frame is 2 px wide
    }

    // The inside comes back where it was at every start, whatever frame the window manager draws around it.
    void sameInsideOverThreeStarts() {
        MyApp* w = start();
        w->move(210, 0);
        w->resize(900, 600);
        QTRY_COMPARE(w->pos(), QPoint(210, 0));
        const QRect inside = w->geometry();
        for (int run = 0; run < 3; ++run) {
            stop();
            w = start();
            QCOMPARE(w->geometry(), inside);
        }
    }

    // Closing ends the process once the last window is gone, after the window kept its place: the window,
    // without its frame by then, writes nothing more.
    void nothingKeptOnceClosed() {
        MyApp* w = start();
        QVERIFY(w->close());
        const WindowPlacement::Placement sentinel{.framePos = {77, 66}, .size = {901, 602}, .maximized = false};
        WindowPlacement::save(sentinel);
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
        QCOMPARE(WindowPlacement::load(), std::optional(sentinel));
        window.reset();
    }

    // "FERMER L'APPLICATION" ends the process with the window still open.
    void keptWhenTheApplicationEnds() {
        MyApp* w = start();
        w->move(40, 30);
        w->resize(900, 600);
        QTRY_COMPARE(w->pos(), QPoint(40, 30));
        const QRect frame = w->frameGeometry();
        QVERIFY(QMetaObject::invokeMethod(qApp, "aboutToQuit"));
        window.reset();
        QCOMPARE(start()->frameGeometry(), frame);
    }

    void placeOffEveryScreenIsIgnored() {
        // Left on a third screen that is gone.
        WindowPlacement::save({.framePos = {4000, 100}, .size = {900, 650}, .maximized = false});
        MyApp* w = start();
        QCOMPARE(w->screen()->geometry(), kLaptop);
        QVERIFY(availableOf(kLaptop).contains(w->frameGeometry()));
        QCOMPARE(w->size(), QSize(900, 650));
        // Centred, give or take the room kept for a frame wider than the offscreen one.
        QVERIFY(qAbs(w->frameGeometry().center().x() - availableOf(kLaptop).center().x()) <=
                MyApp::kFrameAllowance.left());
    }
};

VELTARO_TEST_MAIN(TestMainWindowPlacement)
#include "test_main_window_placement.moc"
