// The one send call of the screen base: what it hands back when the screen stays, is left or is gone, the order
// of a series (a newer request supersedes, or waits its turn), and the password change that goes through it.
#include "machinery/screen.h"
#include "screen_world.h"
#include "screens/session/changer_mot_de_passe.h"
#include "test_registry.h"
#include "widgets/app_bar.h"

#include <QVBoxLayout>

namespace {
const QString kPendingTitle = QStringLiteral("Enregistrement en cours");
const QString kChanged = QStringLiteral("Mot de passe modifié avec succès");

// A bare screen with a back arrow, whose requests read the answer's body as text.
class Probe : public ScreenBase {
public:
    Probe() {
        setObjectName(QStringLiteral("probe"));
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(makeAppBar(this, QStringLiteral("Sonde")).bar);
    }
    static Send::Request<QString> request(const QString& script, Send::Order order,
                                          Pending::Kind kind = Pending::Kind::Check) {
        Send::Request<QString> r;
        r.script = script;
        r.order = order;
        r.kind = kind;
        r.timeoutMs = 20000;
        r.read = [](const HttpResult& a) { return QString::fromUtf8(a.body); };
        return r;
    }
};

struct Sent {
    bool done = false;
    std::optional<QString> value;
};

// Not a lambda: the coroutine outlives the call that starts it, and it never touches the screen after its await.
QCoro::Task<void> sendOn(ScreenBase* screen, Send::Request<QString> request, std::shared_ptr<Sent> out) {
    out->value = co_await screen->send(request);
    out->done = true;
}

int timesShown(const QString& text) {
    int n = 0;
    for (const Notice& notice : Notices::history())
        if (notice.text == text) ++n;
    return n;
}

FakeAnswer body(const QByteArray& json) {
    return FakeServer::jsonText(json);
}
} // namespace

class TestScreenSend : public QObject, public ScreenWorld {
    Q_OBJECT
    std::unique_ptr<Server> server;

    std::shared_ptr<Sent> start(ScreenBase* screen, const Send::Request<QString>& request) {
        auto out = std::make_shared<Sent>();
        sendOn(screen, request, out);
        return out;
    }
    template <typename Page> Page* openPage(Page* page) {
        nav()->open(page);
        QCoreApplication::processEvents();
        return page;
    }

private Q_SLOTS:
    void initTestCase() { MyApp::installLocaleAndTheme(); }
    void init() {
        begin();
        server = std::make_unique<Server>();
        QVERIFY(openWindow(server->address(), 3, QStringLiteral("Mairie de Pô")));
    }
    void cleanup() {
        end();
        server.reset();
    }

    // A later request of a Latest series takes over: the earlier one resumes with nothing, whatever comes back.
    void latestSupersedes() {
        auto* probe = openPage(new Probe);
        server->hold("list.php");
        const auto first = start(probe, Probe::request("list.php?n=1", Send::Order::Latest));
        QVERIFY(server->waitForHeld("list.php", 1));
        const auto second = start(probe, Probe::request("list.php?n=2", Send::Order::Latest));
        QVERIFY(server->waitForHeld("list.php", 2));
        QTRY_VERIFY_WITH_TIMEOUT(first->done, 20000);
        QVERIFY(!first->value);
        QVERIFY(server->releaseNewest("list.php", body(R"({"n":2})")));
        QTRY_VERIFY_WITH_TIMEOUT(second->done, 20000);
        QCOMPARE(second->value.value_or("<none>"), QString(R"({"n":2})"));
        // Another series is not disturbed.
        server->setJsonText("logo.php", R"({"logo":1})");
        const auto other = start(probe, Probe::request("logo.php", Send::Order::Latest));
        QTRY_VERIFY_WITH_TIMEOUT(other->done, 20000);
        QVERIFY(other->value);
    }

    // A Queued request leaves only once the earlier ones of its series have ended; only the newest speaks.
    void queuedWaitsItsTurn() {
        auto* probe = openPage(new Probe);
        server->hold("push.php");
        QList<std::shared_ptr<Sent>> sent;
        for (int i = 1; i <= 3; ++i)
            sent << start(probe,
                          Probe::request(QString("push.php?n=%1").arg(i), Send::Order::Queued, Pending::Kind::Outcome));
        QVERIFY(server->waitForHeld("push.php", 1));
        QVERIFY(Pending::awaitingOutcome(probe));
        QCoreApplication::processEvents();
        QCOMPARE(server->count("push.php"), 1);
        QVERIFY(server->release("push.php", body(R"({"n":1})")));
        QVERIFY(server->waitForHeld("push.php", 1));
        QTRY_VERIFY_WITH_TIMEOUT(sent[0]->done, 20000);
        QVERIFY(!sent[0]->value);
        QCOMPARE(server->count("push.php"), 2);
        QCOMPARE(server->last("push.php").query, (Pairs{{"n", "2"}}));
        QVERIFY(server->release("push.php", body(R"({"n":2})")));
        QVERIFY(server->waitForHeld("push.php", 1));
        QVERIFY(server->release("push.php", body(R"({"n":3})")));
        QTRY_VERIFY_WITH_TIMEOUT(sent[2]->done, 20000);
        QVERIFY(sent[1]->done && !sent[1]->value);
        QCOMPARE(sent[2]->value.value_or("<none>"), QString(R"({"n":3})"));
        QVERIFY(!Pending::busy(probe));
    }

    // A screen deleted while its requests wait: every one resumes with nothing, a queued one never leaves, and
    // the answer that comes later touches nothing (the sanitizer would see it).
    void goneScreen_data() {
        QTest::addColumn<int>("order");
        QTest::newRow("parallel") << int(Send::Order::Parallel);
        QTest::newRow("latest") << int(Send::Order::Latest);
        QTest::newRow("queued") << int(Send::Order::Queued);
    }
    void goneScreen() {
        QFETCH(int, order);
        QPointer<Probe> probe = openPage(new Probe);
        server->hold("save.php");
        const auto first = start(probe, Probe::request("save.php", Send::Order(order), Pending::Kind::Outcome));
        QVERIFY(server->waitForHeld("save.php", 1));
        const auto second = start(probe, Probe::request("save.php", Send::Order(order), Pending::Kind::Outcome));
        if (Send::Order(order) != Send::Order::Queued) QVERIFY(server->waitForHeld("save.php", 2));
        delete probe;
        if (Send::Order(order) == Send::Order::Queued) QTRY_VERIFY_WITH_TIMEOUT(second->done, 20000);
        while (server->heldCount("save.php") > 0)
            server->release("save.php", body(R"({"status":"success"})"));
        QTRY_VERIFY_WITH_TIMEOUT(first->done && second->done, 20000);
        QVERIFY(!first->value && !second->value);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server->count("save.php"), Send::Order(order) == Send::Order::Queued ? 1 : 2);
    }

    // An outcome whose screen was left: its notice is shown once, on the window, and the flow gets nothing (it
    // opens nothing more); the screen goes only then.
    void leftOutcomeShowsItsNotice() {
        QWidget* below = nav()->current();
        QPointer<Probe> probe = openPage(new Probe);
        server->hold("save.php");
        Send::Request<QString> request = Probe::request("save.php", Send::Order::Parallel, Pending::Kind::Outcome);
        request.notice = [](const QString& text) -> std::optional<Notice> { return Notice{text, Theme::success}; };
        const auto sent = start(probe, request);
        QVERIFY(server->waitForHeld("save.php"));
        QString asked;
        answerQuestion(&asked, "QUITTER");
        probe->findChild<QToolButton*>("backButton")->click();
        QCOMPARE(Dialogs::shownTitles(), QStringList{kPendingTitle});
        QCOMPARE(nav()->current(), below);
        QVERIFY(probe);
        QVERIFY(server->release("save.php", body(R"("enregistré")")));
        QTRY_VERIFY_WITH_TIMEOUT(sent->done, 20000);
        QVERIFY(!sent->value);
        QCOMPARE(timesShown(R"("enregistré")"), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!probe, 20000);
    }

    // The query's fields are encoded after the script's own query, if it has one.
    void queryFollowsTheScript_data() {
        QTest::addColumn<QString>("script");
        QTest::addColumn<Pairs>("query");
        QTest::newRow("none of its own") << "get.php" << Pairs{{"action", "get"}, {"nom", "KONÉ & fils"}};
        QTest::newRow("after its own") << "get.php?id=4" << Pairs{{"id", "4"}, {"nom", "KONÉ & fils"}};
    }
    void queryFollowsTheScript() {
        QFETCH(QString, script);
        QFETCH(Pairs, query);
        auto* probe = openPage(new Probe);
        server->setJsonText("get.php", R"({"status":"success"})");
        Send::Request<QString> request = Probe::request(script, Send::Order::Parallel);
        request.query = Fields(query.begin() + (script.contains(u'?') ? 1 : 0), query.end());
        const auto sent = start(probe, request);
        QTRY_VERIFY_WITH_TIMEOUT(sent->done, 20000);
        QVERIFY(sent->value);
        QCOMPARE(server->last("get.php").query, query);
    }

    // A question asked in the middle of a flow says no once the screen is gone or left, whatever was answered;
    // the screen is busy while a hold lives.
    void askAndHold_data() {
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("meanwhile"); // nothing, left, gone
        QTest::addColumn<bool>("said");
        QTest::newRow("accepted") << true << "nothing" << true;
        QTest::newRow("declined") << false << "nothing" << false;
        QTest::newRow("accepted, left") << true << "left" << false;
        QTest::newRow("accepted, gone") << true << "gone" << false;
    }
    void askAndHold() {
        QFETCH(bool, answer);
        QFETCH(QString, meanwhile);
        QFETCH(bool, said);
        QPointer<Probe> probe = openPage(new Probe);
        {
            const auto busy = probe->hold();
            QVERIFY(Pending::busy(probe));
            QVERIFY(!Pending::awaitingOutcome(probe));
            const bool yes = probe->ask([&] {
                if (meanwhile == "left") Pending::markLeft(probe);
                if (meanwhile == "gone") delete probe;
                return answer;
            });
            QCOMPARE(yes, said);
        }
        if (probe) QVERIFY(!Pending::busy(probe));
    }

    // A request's marks are on from its call until it ended, its notice shown; one asked on a screen the agent
    // left is not sent and marks nothing.
    void marksAndLeftScreen() {
        QPointer<Probe> probe = openPage(new Probe);
        server->hold("save.php");
        auto marked = std::make_shared<QList<bool>>();
        auto markedAtNotice = std::make_shared<QList<bool>>();
        Send::Request<QString> request = Probe::request("save.php", Send::Order::Parallel, Pending::Kind::Outcome);
        request.marks = [marked](bool on) { marked->append(on); };
        request.notice = [marked, markedAtNotice](const QString&) -> std::optional<Notice> {
            *markedAtNotice = *marked;
            return std::nullopt;
        };
        const auto sent = start(probe, request);
        QVERIFY(server->waitForHeld("save.php"));
        QCOMPARE(*marked, QList<bool>{true});
        QVERIFY(server->release("save.php", body(R"("ok")")));
        QTRY_VERIFY_WITH_TIMEOUT(sent->done, 20000);
        QCOMPARE(sent->value.value_or("<none>"), QString(R"("ok")"));
        QCOMPARE(*markedAtNotice, QList<bool>{true});
        QCOMPARE(*marked, (QList<bool>{true, false}));

        server->unhold("save.php");
        Pending::markLeft(probe);
        marked->clear();
        const auto late = start(probe, request);
        QVERIFY(late->done && !late->value);
        QVERIFY(marked->isEmpty());
        QVERIFY(!Pending::busy(probe));
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server->count("save.php"), 1);
    }

    // The password change, held: what the agent is asked, whether the outcome is told once, and no crash.
    void passwordChangeHeld_data() {
        QTest::addColumn<QString>("action"); // back, close (the window), delete (the screen), or none
        QTest::addColumn<QString>("answer"); // the question's button, "" for none
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("notice"); // "" when none is shown
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("stays"); // the screen is still shown at the end
        const QByteArray ok = R"({"status":"success"})";
        const QByteArray refused = R"({"status":"error","message":"Ancien mot de passe incorrect"})";
        QTest::newRow("answered") << "none"
                                  << "" << ok << "" << kChanged << Theme::success << false;
        QTest::newRow("refused") << "none"
                                 << "" << refused << ""
                                 << "Ancien mot de passe incorrect" << Theme::warning << true;
        QTest::newRow("back, quit, success") << "back"
                                             << "QUITTER" << ok << kPendingTitle << kChanged << Theme::success << false;
        QTest::newRow("back, quit, refused")
            << "back"
            << "QUITTER" << refused << kPendingTitle << "Ancien mot de passe incorrect" << Theme::warning << false;
        QTest::newRow("back, wait, success")
            << "back"
            << "ATTENDRE" << ok << kPendingTitle << kChanged << Theme::success << false;
        QTest::newRow("window closed, wait")
            << "close"
            << "ATTENDRE" << refused << kPendingTitle << "Ancien mot de passe incorrect" << Theme::warning << true;
        QTest::newRow("screen deleted") << "delete"
                                        << "" << ok << ""
                                        << "" << QColor() << false;
    }
    void passwordChangeHeld() {
        QFETCH(QString, action);
        QFETCH(QString, answer);
        QFETCH(QByteArray, reply);
        QFETCH(QString, question);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        QFETCH(bool, stays);
        QWidget* below = nav()->current();
        QPointer<ChangerMotDePassePage> page = openPage(new ChangerMotDePassePage);
        type(page, "oldPassword", "vieux");
        type(page, "newPassword", "neuf1");
        type(page, "confirmPassword", "neuf1");
        server->hold("change_password.php");
        press(page, "saveButton");
        QVERIFY(server->waitForHeld("change_password.php"));
        QVERIFY(page->isBusy());
        QString asked;
        if (!answer.isEmpty()) answerQuestion(&asked, answer);
        if (action == "back") page->findChild<QToolButton*>("backButton")->click();
        if (action == "close") QVERIFY(!window->close());
        if (action == "delete") delete page;
        QCOMPARE(Dialogs::shownTitles(), question.isEmpty() ? QStringList() : QStringList{question});
        // QUITTER leaves at once; the answer is still to come.
        if (answer == "QUITTER") QCOMPARE(nav()->current(), below);
        QVERIFY(Notices::history().isEmpty());

        QVERIFY(server->release("change_password.php", body(reply)));
        QVERIFY(waitForNetworkIdle());
        if (!notice.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(timesShown(notice), 1, 20000);
            QCOMPARE(Notices::last().color, colour);
        }
        QTRY_VERIFY_WITH_TIMEOUT(bool(page) == stays, 20000);
        QCoreApplication::processEvents();
        QCOMPARE(Notices::history().size(), notice.isEmpty() ? 0 : 1);
        if (stays) {
            QCOMPARE(nav()->current(), page.data());
            QVERIFY(!page->isBusy());
        } else {
            QCOMPARE(nav()->current(), below);
        }
        QCOMPARE(server->count("change_password.php"), 1);
    }
};

VELTARO_TEST_MAIN(TestScreenSend)
#include "test_screen_send.moc"
