// The held-answer fixture the pending-request tests rely on: a request waits until the test releases it,
// with the answer the test chooses, the route's own, or none at all.
#include "fake_server.h"
#include "services/api.h"
#include "services/app_config.h"
#include "test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Exercises the fake server's hold and release calls over real HTTP requests made through Api.
// Each test puts a script on hold, starts a fetch, waits until the server reports the request as
// held, then releases it or stops the server and looks at the result and its done flag. A fresh
// environment and server are built around each test, so no held request carries over to the next.
class TestHeldAnswers : public TestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    std::unique_ptr<FakeServer> server;

    // Both outputs are shared pointers because the coroutine outlives the call that starts it. The
    // flag is set after the result is stored, so a test that sees it true can read the result.
    static QCoro::Task<void> fetch(QString url, std::shared_ptr<HttpResult> out, std::shared_ptr<bool> done) {
        *out = co_await Api::get(url);
        *done = true;
    }

private Q_SLOTS:
    void init() {
        env = std::make_unique<TestEnv>();
        server = std::make_unique<FakeServer>();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server->address())));
    }
    // Teardown runs against the order of init: the network is reset while the server still exists,
    // and the environment goes last.
    void cleanup() {
        Api::resetNetwork();
        server.reset();
        AppConfig::resetForTests();
        env.reset();
    }

    void heldUntilReleasedOldestFirst() {
        server->setJson("save.php", QJsonObject{{"status", "success"}, {"message", "route"}});
        server->hold("save.php");
        auto first = std::make_shared<HttpResult>();
        auto second = std::make_shared<HttpResult>();
        auto firstDone = std::make_shared<bool>(false);
        auto secondDone = std::make_shared<bool>(false);
        auto a = fetch(Api::url("save.php?n=1"), first, firstDone);
        // The second fetch starts once the first is held; sent together, they could arrive in
        // either order and the oldest-first checks would mean nothing.
        QVERIFY(server->waitForHeld("save.php", 1));
        auto b = fetch(Api::url("save.php?n=2"), second, secondDone);
        QVERIFY(server->waitForHeld("save.php", 2));
        // Gives a reply sent too early the chance to be delivered before the flags are read.
        QCoreApplication::processEvents();
        QVERIFY(!*firstDone && !*secondDone);

        QVERIFY(server->release("save.php", FakeServer::jsonText(R"({"status":"error","message":"refus"})")));
        QVERIFY(QTest::qWaitFor([&] { return *firstDone; }, 20000));
        QVERIFY(first->body.contains("refus"));
        QVERIFY(!*secondDone);
        QVERIFY(server->release("save.php")); // the route's own answer
        QVERIFY(QTest::qWaitFor([&] { return *secondDone; }, 20000));
        QVERIFY(second->body.contains("route"));
        // Two requests were held and two released, so a third release finds none and returns
        // false.
        QVERIFY(!server->release("save.php"));
        QCOMPARE(server->requests("save.php").size(), 2);
    }

    void neverReleasedEndsAtStop() {
        server->hold("save.php");
        auto result = std::make_shared<HttpResult>();
        auto done = std::make_shared<bool>(false);
        auto t = fetch(Api::url("save.php"), result, done);
        QVERIFY(server->waitForHeld("save.php"));
        server->stop();
        QVERIFY(QTest::qWaitFor([&] { return *done; }, 20000));
        // The fetch still completes when the server stops, but with a result that counts as
        // unanswered.
        QVERIFY(!result->answered());
        QCOMPARE(server->heldCount("save.php"), 0);
    }

    void forwardsToTheTrialServerAfterRelease() {
        // Declared before the process so that it is destroyed after it: the folder outlasts the
        // server using it.
        QTemporaryDir dir;
        TrialServerProcess trial(dir.path());
        QVERIFY2(trial.isRunning(), qPrintable(trial.errorOutput()));
        server->forwardTo(trial.port());
        server->hold("get_session_data.php");
        auto result = std::make_shared<HttpResult>();
        auto done = std::make_shared<bool>(false);
        auto t = fetch(Api::url("get_session_data.php?mairie_id=1"), result, done);
        QVERIFY(server->waitForHeld("get_session_data.php"));
        QVERIFY(server->release("get_session_data.php"));
        QVERIFY(QTest::qWaitFor([&] { return *done; }, 20000));
        QVERIFY2(result->http200(), result->body.constData());
        QVERIFY(result->body.contains("signataires"));
    }
};

VELTARO_TEST_GUILESS_MAIN(TestHeldAnswers)
#include "test_held_answers.moc"
