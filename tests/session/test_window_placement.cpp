// Where the main window opens, from the screens' available areas and what the preference store holds: inside
// the area of a laptop's small screen and of a large one, at the stored size and place, or centred when the
// stored place lies off every screen now; and the placement kept across two starts.
#include "services/app_config.h"
#include "services/window_placement.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"

#include <QSettings>
#include <QTest>

#include <memory>

using WindowPlacement::Placement;
using OptionalPlacement = std::optional<Placement>;
Q_DECLARE_METATYPE(OptionalPlacement)

namespace {
// A 1366 x 768 laptop under a 32 px task bar, and a 1920 x 1080 screen to its right.
const QRect kLaptop(0, 0, 1366, 736);
const QRect kLarge(1366, 0, 1920, 1040);
const QMargins kFrame(8, 40, 8, 8);
const QSize kLeast(500, 560);

QRect frameOf(const Placement& p) {
    return QRect(p.framePos, p.size.grownBy(kFrame));
}
} // namespace

class TestWindowPlacement : public TestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;

private Q_SLOTS:
    void init() { env = std::make_unique<TestEnv>(); }
    void cleanup() { env.reset(); }

    void opensInsideAScreen_data() {
        QTest::addColumn<QList<QRect>>("screens");
        QTest::addColumn<int>("primary");
        QTest::addColumn<OptionalPlacement>("stored");
        QTest::addColumn<Placement>("expected");
        const QList<QRect> laptop{kLaptop};
        const QList<QRect> both{kLaptop, kLarge};
        // First start: the preferred size where there is room, centred; a small screen shrinks the height.
        QTest::newRow("small screen, first start")
            << laptop << 0 << OptionalPlacement() << Placement{{75, 0}, {1200, 688}, false};
        QTest::newRow("large screen, first start")
            << QList<QRect>{kLarge} << 0 << OptionalPlacement() << Placement{{1718, 96}, {1200, 800}, false};
        QTest::newRow("first start on the primary of two")
            << QList<QRect>{kLarge, kLaptop} << 1 << OptionalPlacement() << Placement{{75, 0}, {1200, 688}, false};
        // A screen below the preferred width and the least height.
        QTest::newRow("tiny screen keeps the least size, title bar in view")
            << QList<QRect>{QRect(0, 0, 800, 560)} << 0 << OptionalPlacement() << Placement{{0, 0}, {784, 560}, false};
        QTest::newRow("stored place kept") << laptop << 0 << OptionalPlacement(Placement{{30, 20}, {900, 600}, false})
                                           << Placement{{30, 20}, {900, 600}, false};
        QTest::newRow("stored maximized kept")
            << laptop << 0 << OptionalPlacement(Placement{{30, 20}, {900, 600}, true})
            << Placement{{30, 20}, {900, 600}, true};
        QTest::newRow("stored on the large screen stays there")
            << both << 0 << OptionalPlacement(Placement{{1500, 100}, {1200, 800}, false})
            << Placement{{1500, 100}, {1200, 800}, false};
        // Stored on a large screen, now on a laptop: shrunk and moved in, bottom buttons in view.
        QTest::newRow("stored taller than the screen")
            << laptop << 0 << OptionalPlacement(Placement{{100, 60}, {1200, 800}, false})
            << Placement{{100, 0}, {1200, 688}, false};
        QTest::newRow("stored half past the right edge")
            << laptop << 0 << OptionalPlacement(Placement{{1000, 100}, {700, 600}, false})
            << Placement{{650, 88}, {700, 600}, false};
        // The large screen is gone: the place is ignored, the size kept within the laptop.
        QTest::newRow("stored off every screen")
            << laptop << 0 << OptionalPlacement(Placement{{2000, 200}, {1000, 700}, true})
            << Placement{{175, 0}, {1000, 688}, true};
        QTest::newRow("stored above the screens")
            << laptop << 0 << OptionalPlacement(Placement{{100, -900}, {800, 600}, false})
            << Placement{{275, 44}, {800, 600}, false};
        QTest::newRow("stored below the least size")
            << laptop << 0 << OptionalPlacement(Placement{{10, 10}, {300, 200}, false})
            << Placement{{10, 10}, {500, 560}, false};
    }
    void opensInsideAScreen() {
        QFETCH(QList<QRect>, screens);
        QFETCH(int, primary);
        QFETCH(OptionalPlacement, stored);
        QFETCH(Placement, expected);
        const Placement p = WindowPlacement::place(screens, primary, stored, kFrame, kLeast);
        QCOMPARE(p.framePos, expected.framePos);
        QCOMPARE(p.size, expected.size);
        QCOMPARE(p.maximized, expected.maximized);
        // The whole frame within one screen's available area, wherever the screen has room for the least size.
        bool inside = false;
        for (const QRect& s : screens)
            inside = inside || s.contains(frameOf(p));
        const bool roomForLeast = screens.at(0).height() >= kLeast.height() + kFrame.top() + kFrame.bottom();
        if (roomForLeast) QVERIFY(inside);
    }

    void keptAcrossTwoStarts() {
        QVERIFY(!WindowPlacement::load()); // nothing stored: the first start places the window
        const Placement left{{40, 30}, {1000, 650}, true};
        WindowPlacement::save(left);
        const OptionalPlacement read = WindowPlacement::load();
        QVERIFY(read);
        QCOMPARE(*read, left);
        QCOMPARE(WindowPlacement::place({kLaptop}, 0, read, kFrame, kLeast), left);
        // Beside the configuration, which stays as it was.
        QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
        QCOMPARE(s.value("fenetre/largeur").toInt(), 1000);
        QVERIFY(!s.contains("server_ip"));
    }

    void unreadableStoreIsIgnored_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("value");
        QTest::newRow("width not a number") << "fenetre/largeur" << QVariant("large");
        QTest::newRow("no height") << "fenetre/hauteur" << QVariant();
        QTest::newRow("zero width") << "fenetre/largeur" << QVariant(0);
    }
    void unreadableStoreIsIgnored() {
        QFETCH(QString, key);
        QFETCH(QVariant, value);
        WindowPlacement::save(Placement{{40, 30}, {1000, 650}, false});
        {
            QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
            if (value.isValid())
                s.setValue(key, value);
            else
                s.remove(key);
        }
        QVERIFY(!WindowPlacement::load());
    }
};

VELTARO_TEST_GUILESS_MAIN(TestWindowPlacement)
#include "test_window_placement.moc"
