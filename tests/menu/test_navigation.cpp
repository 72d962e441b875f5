/*
 * Drives the screen stack, the dialogs and the notices without a user, and checks what each leaves
 * behind. The navigation cases start a coroutine that opens a screen and suspends until it is
 * gone, then writes one line to a log; that line tells when the wake-up came and whether the
 * opener was still alive. The coroutine reaches the Navigator built by the case through
 * instance(), so the Navigator must exist first. Dialogs and Notices are reached through static
 * calls, so their cases clear earlier state before counting on it.
 */
#include "machinery/navigator.h"
#include "screen_test_base.h"
#include "test_registry.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QCoro/QCoroTask>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QTest>

namespace {
// A screen that awaits the one it opens, the way the menu does.
QCoro::Task<void> openAndRecord(QWidget* opener, QWidget* child, QStringList* log) {
    // The guard is taken before the suspension, because the opener may be deleted meanwhile and a
    // raw pointer could not tell. The log is a local of the case, which therefore waits for the
    // resumption before it returns.
    QPointer<QWidget> self(opener);
    const QVariant r = co_await Navigator::instance()->push(child);
    log->append(self ? QStringLiteral("resumed alive:") + r.toString() : QStringLiteral("resumed dead"));
}
} // namespace

class TestNavigation : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void pushHandsBackTheResultOnceTheScreenIsGone_data() {
        QTest::addColumn<bool>("deferredDeletePasses");
        QTest::newRow("event loop") << false;
        // QTest::qWait and nested loops run passes that deliver deferred deletions only: such passes may delete
        // the screen and then what it leaves behind before the opener's wake-up is delivered.
        QTest::newRow("deferred-delete passes") << true;
    }
    void pushHandsBackTheResultOnceTheScreenIsGone() {
        QFETCH(bool, deferredDeletePasses);
        QStackedWidget stack;
        Navigator nav(&stack);
        auto* home = new QLabel("home");
        nav.open(home);
        QStringList log;
        auto* child = new QLabel("child");
        QPointer<QWidget> watch(child);
        openAndRecord(home, child, &log);
        QCOMPARE(nav.current(), child);
        QCOMPARE(nav.depth(), 2);
        nav.pop(child, true);
        // pop() must not resume the opener from inside its own call: the log is still empty here,
        // and the line comes later through the event loop.
        QVERIFY(log.isEmpty());
        if (deferredDeletePasses) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!watch);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        // In the "event loop" row this wait is what gets the child deleted; in the other row it is
        // already gone and only the log is awaited.
        QTRY_VERIFY(!watch);
        QTRY_COMPARE(log, QStringList{"resumed alive:true"});
        QCOMPARE(nav.current(), home);
    }

    void replaceAllDropsTheOpenerFirst() {
        QStackedWidget stack;
        Navigator nav(&stack);
        auto* menu = new QLabel("menu");
        nav.open(menu);
        QStringList log;
        auto* child = new QLabel("child");
        openAndRecord(menu, child, &log);
        auto* login = new QLabel("login");
        nav.replaceAll(login);
        QCOMPARE(nav.current(), login);
        QCOMPARE(nav.depth(), 1);
        // Both screens go, so the coroutine wakes with its guard null and must not touch the menu.
        QTRY_COMPARE(log, QStringList{"resumed dead"});
    }

    void dialogsAreAnsweredInAdvance() {
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        Dialogs::answerNextWithButton("Supprimer");
        QVERIFY(Dialogs::confirm(nullptr, "Confirmation", "Supprimer cet acte ?", "Supprimer"));
        Dialogs::answerNextWithButton("Annuler");
        QVERIFY(!Dialogs::confirm(nullptr, "Confirmation", "Supprimer cet acte ?", "Supprimer"));
        // Unanswered: rejected at once, never blocking.
        QVERIFY(!Dialogs::confirm(nullptr, "Sans réponse", "?", "Oui"));
        // A dialog rejected for want of an answer is still recorded as shown, hence three titles
        // for two button answers.
        QCOMPARE(Dialogs::shownTitles(), QStringList({"Confirmation", "Confirmation", "Sans réponse"}));
        Dialogs::answerNextFile("/tmp/logo.png");
        QCOMPARE(Dialogs::openFile(nullptr, "Logo", "Images (*.png)"), QString("/tmp/logo.png"));
        QCOMPARE(Dialogs::pendingAnswers(), 0);
    }

    void noticesArePlainTextAtTheBottom() {
        QWidget window;
        window.resize(800, 600);
        window.show();
        Notices::clearHistory();
        Notices::error(&window, "<b>échec</b>");
        QCOMPARE(Notices::last().text, QString("❌ Erreur : <b>échec</b>"));
        QCOMPARE(Notices::last().color, Theme::error);
        auto* band = window.findChild<QLabel*>("notice");
        QVERIFY(band && band->isVisible());
        QCOMPARE(band->textFormat(), Qt::PlainText);
        // The window is 600 high, so a bottom edge below 500 places the band in its last hundred
        // pixels.
        QVERIFY(band->geometry().bottom() > 500);
        Notices::success(&window, "Acte enregistré");
        QCOMPARE(Notices::last().text, QString("✅ Acte enregistré"));
        // A second notice must not pile up a second band: one label remains, whatever the number
        // of notices.
        QCOMPARE(window.findChildren<QLabel*>("notice").size(), 1);
    }
};

VELTARO_TEST_MAIN(TestNavigation)
#include "test_navigation.moc"
