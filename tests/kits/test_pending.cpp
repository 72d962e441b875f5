// The pending-request registry: tokens count per screen, the busy state is reported on each change, and the
// end of the last outcome is announced.
#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "test_registry.h"

#include <QLineEdit>
#include <QStackedWidget>
#include <QTest>

// Follows pending tokens on real widgets: begun on a screen or on a widget inside it, moved, ended
// by hand or by scope, or outliving a deleted screen. A check and an outcome both make the screen
// busy, but only the outcome is awaited and announced.
class TestPending : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void tokensCountPerScreen() {
        QStackedWidget stack;
        Navigator nav(&stack);
        auto* a = new QWidget;
        auto* inner = new QLineEdit(a);
        auto* b = new QWidget;
        nav.open(a);
        nav.open(b);
        QCOMPARE(Pending::screenOf(inner), a);

        QList<bool> seen;
        Pending::onBusyChanged(inner, [&](bool busy) { seen.append(busy); });
        int done = 0;
        connect(Pending::watcher(), &Pending::Watcher::outcomesDone, this, [&](QWidget* s) { done += s == a; });
        {
            Pending::Token check = Pending::begin(inner, Pending::Kind::Check);
            QVERIFY(Pending::busy(a) && !Pending::awaitingOutcome(a) && !Pending::busy(b));
            Pending::Token save = Pending::begin(a, Pending::Kind::Outcome);
            // Moving hands over the one pending outcome, so the emptied save must not end it a
            // second time when the scope closes.
            Pending::Token moved = std::move(save);
            QVERIFY(!save.active() && moved.active());
            QVERIFY(Pending::awaitingOutcome(a));
            check.end();
            QVERIFY(Pending::busy(a));
            QCOMPARE(done, 0);
        }
        QVERIFY(!Pending::busy(a));
        QCOMPARE(done, 1);
        // The first false comes on registration, true with the first token, and the last false
        // once both have ended; the second token adds no entry.
        QCOMPARE(seen, (QList<bool>{false, true, false}));
    }

    void tokenOutlivingItsScreenIsHarmless() {
        auto* w = new QWidget;
        Pending::Token t(w, Pending::Kind::Outcome);
        QCOMPARE(Pending::screenOf(w), w);
        delete w;
        // The widget is already deleted, so ending the token must not reach it.
        t.end();
        QVERIFY(!t.active());
    }
};

VELTARO_TEST_MAIN(TestPending)
#include "test_pending.moc"
