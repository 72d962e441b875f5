#pragma once
// The held-answer tests of every screen's requests (screen_requests.h): each row's screen opened through the
// navigator of the real window, its request held by the fake server (the others answered by the trial server),
// then met in one of the ways the agent can meet it:
//  - answered while the agent waits;
//  - left by the back arrow, the question answered "QUITTER", then answered;
//  - the window closed, the question answered "QUITTER", then answered;
//  - the screen deleted, then answered.
// What each way must give: the question (none for a load or a check, "Enregistrement en cours" for an outcome,
// "Quitter sans enregistrer ?" for typed work a check would lose), an outcome's notice shown once (after leaving
// too), the request received once, a left screen gone once its answer came, and no crash.
//
// A row that meets a screen's fault is marked in its class's faults(): the check named there is expected to
// fail (a crash is not run: its check fails in its stead).

#include "held_checks.h"
#include "screen_requests.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "trial_server_process.h"
#include "waits.h"

#include "screens/admin/admin_list_kit.h"
#include "screens/certificats/certificate_frame.h"
#include "widgets/card_page.h"

#include <QHash>
#include <QTemporaryDir>

class HeldRequestsTestBase : public ScreenTestBase, public ScreenWorld {
protected:
    enum class Way { Answered, Back, WindowClosed, Deleted };

    // The fake server of the test in hand (the trial server behind it).
    FakeServer& heldServer() { return *m_server; }
    // "row, way" or "row, way: check" → why the screen breaks the rule there.
    virtual QHash<QString, QString> faults() const { return {}; }

    void initTestCase() override {
        ScreenTestBase::initTestCase();
        m_trialDir = std::make_unique<QTemporaryDir>();
        m_trial = std::make_unique<TrialServerProcess>(m_trialDir->path());
        QVERIFY2(m_trial->isRunning(), qPrintable(m_trial->errorOutput()));
        // The trial server's administrator, whom the sign-in and the password change use.
        FakeServer direct;
        direct.forwardTo(m_trial->port());
        TestEnv env;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(direct.address())));
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(QStringLiteral("create_admin.php")),
                                                          {{"mairie_id", QString::number(ScreenRequests::kMairieId)},
                                                           {"nom", "KABORÉ Admin"},
                                                           {"identifiant", "admin"},
                                                           {"password", "Secret 1"}},
                                                          10000));
        QVERIFY2(r.http200(), qPrintable(r.describe()));
        Api::resetNetwork();
        AppConfig::resetForTests();
    }
    void init() override {
        ScreenTestBase::init();
        begin();
        m_server = std::make_unique<Server>();
        m_server->forwardTo(m_trial->port());
        MyApp::setProcessEnd([] {});
        Params::userRole = QStringLiteral("Administrateur");
        Params::userId = 1;
        QVERIFY(openWindow(m_server->address(), ScreenRequests::kMairieId, QStringLiteral("Ziniaré")));
        Database* d = ProcessState::db();
        d->insertOrReplace("mairie_config", {{"mairie_id", ScreenRequests::kMairieId},
                                             {"nom_mairie", "Mairie de Ziniaré"},
                                             {"region", "Plateau-Central"},
                                             {"province", "Oubritenga"},
                                             {"departement", "Ziniaré"},
                                             {"commune", "Ziniaré"},
                                             {"code_registre", "ZIN"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        // Already on the server: a push of the signatories sends only what a row adds.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Marc"}, {"fonction", "Maire"}, {"is_synced", 1}});
        // What the window reads as it starts is not a row's request.
        QVERIFY(waitForNetworkIdle());
    }
    void cleanup() override {
        end();
        m_server.reset();
        MyApp::setProcessEnd({});
        ScreenTestBase::cleanup();
    }

    // The rows of one kit, each in every way.
    static void addRows(const QString& kit) {
        QTest::addColumn<int>("request");
        QTest::addColumn<int>("way");
        const QList<ScreenRequests::Request> all = ScreenRequests::all();
        for (int i = 0; i < all.size(); ++i) {
            if (all.at(i).kit != kit) continue;
            for (const auto& [way, name] : ways())
                QTest::newRow(qPrintable(all.at(i).name + QStringLiteral(", ") + name)) << i << int(way);
        }
    }

    void run() {
        QFETCH(int, request);
        QFETCH(int, way);
        runRow(ScreenRequests::all().at(request), Way(way));
    }

private:
    static QList<QPair<Way, QString>> ways() {
        return {{Way::Answered, QStringLiteral("answered")},
                {Way::Back, QStringLiteral("left by the back arrow")},
                {Way::WindowClosed, QStringLiteral("window closed")},
                {Way::Deleted, QStringLiteral("screen deleted")}};
    }

    // Whether the row meets a screen's fault at `check`: the check that follows is expected to fail.
    bool fault(const char* check) const {
        const QHash<QString, QString> known = faults();
        const QString row = QString::fromUtf8(QTest::currentDataTag());
        const QString key = row + QStringLiteral(": ") + QString::fromLatin1(check);
        if (!known.contains(key)) return false;
        m_reason = known.value(key).toUtf8();
        return true;
    }
#define HELD_EXPECT_FAULT(check)                                                                                       \
    do {                                                                                                               \
        if (fault(check)) QEXPECT_FAIL("", m_reason.constData(), Abort);                                               \
    } while (false)

    // The screen has read what it needs and sends nothing.
    static bool ready(QWidget* page) {
        if (Pending::busy(page)) return false;
        if (auto* s = qobject_cast<ScreenBase*>(page); s && s->state() == ScreenBase::State::Loading) return false;
        if (auto* f = qobject_cast<FormKit::FormPage*>(page); f && f->isLoading()) return false;
        if (auto* c = qobject_cast<Certificate::CertificateFrame*>(page); c && c->isLoading()) return false;
        if (auto* a = qobject_cast<AdminPage*>(page); a && a->isLoading()) return false;
        if (auto* l = qobject_cast<RegisterListPage*>(page); l && l->isLoading()) return false;
        return true;
    }
    // Types like the agent, one key, so that the screen holds work not saved.
    static void typeInto(QWidget* page, const QString& key) {
        auto* edit = page->findChild<QLineEdit*>(key);
        QVERIFY2(edit && !edit->isReadOnly(), qPrintable(QStringLiteral("no field to type into: ") + key));
        QTest::keyClicks(edit, QStringLiteral("7"));
        QVERIFY2(Pending::unsaved(page), qPrintable(QStringLiteral("typing not counted as work: ") + key));
    }

    QStringList questionExpected(const ScreenRequests::Request& r, Way way) const {
        if (way != Way::Back && way != Way::WindowClosed) return {};
        if (way == Way::Back && r.staysOver) return {};
        if (r.kind == ScreenRequests::Kind::Outcome) return {QStringLiteral("Enregistrement en cours")};
        if (!r.typed.isEmpty()) return {QStringLiteral("Quitter sans enregistrer ?")};
        return {};
    }

    void runRow(const ScreenRequests::Request& r, Way way) {
        FakeServer& server = *m_server;
        for (const auto& [script, body] : r.answers)
            server.setJsonText(script, body);
        const bool load = r.kind == ScreenRequests::Kind::Load;
        if (load) server.hold(r.script);
        QPointer<QWidget> page = ScreenFactory::create(r.screen, r.args);
        QVERIFY2(page, qPrintable(QStringLiteral("not in the screen factory: ") + r.screen));
        nav()->open(page);
        int before = 0;
        if (!load) {
            QVERIFY2(QTest::qWaitFor([&page] { return !page || ready(page); }, 20000), "the screen kept loading");
            QVERIFY(page);
            QVERIFY(waitForNetworkIdle());
            if (!r.typed.isEmpty()) typeInto(page, r.typed);
            RETURN_IF_FAILED();
            before = server.count(r.script);
            server.hold(r.script);
            r.send(page);
            RETURN_IF_FAILED();
        }
        QVERIFY2(server.waitForHeld(r.script), "the request was not sent");
        // The dialogs that sent it (a form, a deletion's question) are behind.
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        const qsizetype noticesBefore = Notices::history().size();

        if (fault("crash")) {
            QEXPECT_FAIL("", m_reason.constData(), Abort);
            QVERIFY2(false, "not run: the screen crashes");
        }
        QStringList asked;
        if (way == Way::Back || way == Way::WindowClosed) {
            Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
            if (way == Way::Back) {
                auto* back = page->findChild<QAbstractButton*>(QStringLiteral("backButton"));
                if (!back || !back->isVisible()) QSKIP("the screen has no back arrow: the agent cannot leave it");
                QTest::mouseClick(back, Qt::LeftButton);
            } else {
                window->close();
            }
            asked = Dialogs::shownTitles();
            Dialogs::clearTestState();
            Dialogs::setRejectUnanswered(true);
        } else if (way == Way::Deleted) {
            delete page.data();
        }
        HELD_EXPECT_FAULT("question");
        QCOMPARE(asked, questionExpected(r, way));
        if (way == Way::Back && r.staysOver) {
            QCOMPARE(nav()->current(), page.data());
        } else if (way == Way::Back) {
            HELD_EXPECT_FAULT("left");
            QVERIFY2(!page || nav()->current() != page, "the screen stayed on top");
        }
        if (way == Way::WindowClosed) QVERIFY(!window->isVisible());

        // Sent once while it was held; a read may be read again later (the menu's dashboard after its town hall),
        // an outcome never.
        HELD_EXPECT_FAULT("sent once");
        QCOMPARE(server.count(r.script) - before, 1);
        // A read sent again later (the menu's dashboard) is answered at once, not held to its time-out.
        if (r.kind != ScreenRequests::Kind::Outcome) server.unhold(r.script);
        // A form the server refused opens again with the agent's typing (the trial server keeps what an earlier
        // row created): its way out asks first, and "QUITTER" ends it. Any other dialog is rejected as before.
        if (r.kit == QLatin1String("administration"))
            Dialogs::answerNext([](QDialog* d) {
                if (d->objectName() == QLatin1String("formDialog"))
                    Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
                d->reject();
            });
        QVERIFY(server.release(r.script));
        QVERIFY(waitForNetworkIdle());
        QCoreApplication::processEvents();
        QVERIFY(waitForNetworkIdle());
        if (way == Way::Back && !r.staysOver) {
            HELD_EXPECT_FAULT("gone");
            QTRY_VERIFY2_WITH_TIMEOUT(page.isNull(), "the left screen outlived its answer", 10000);
        }
        const auto noticesAfter = [noticesBefore] { return int(Notices::history().size() - noticesBefore); };
        if (r.kind == ScreenRequests::Kind::Outcome && way != Way::Deleted) {
            HELD_EXPECT_FAULT("notice");
            if (r.notices > 0) QTRY_COMPARE_WITH_TIMEOUT(noticesAfter(), r.notices, 10000);
            QVERIFY(waitForNetworkIdle());
            HELD_EXPECT_FAULT("notice once");
            QCOMPARE(noticesAfter(), r.notices);
        } else if (r.kind == ScreenRequests::Kind::Outcome) {
            HELD_EXPECT_FAULT("notice");
            QVERIFY2(noticesAfter() <= 1, "the outcome was told more than once");
        } else if (way == Way::Back || way == Way::Deleted) {
            HELD_EXPECT_FAULT("notice");
            QVERIFY2(noticesAfter() == 0, "a left screen spoke of its read");
        }
        if (way == Way::Back || way == Way::Deleted) {
            HELD_EXPECT_FAULT("dialogs");
            QCOMPARE(Dialogs::shownTitles(), QStringList());
        }
        if (r.kind == ScreenRequests::Kind::Outcome) {
            HELD_EXPECT_FAULT("received");
            QTRY_COMPARE_WITH_TIMEOUT(server.count(r.script) - before, r.posts, 10000);
            QVERIFY(waitForNetworkIdle());
            QCOMPARE(server.count(r.script) - before, r.posts);
        }
    }
#undef HELD_EXPECT_FAULT

    std::unique_ptr<QTemporaryDir> m_trialDir;
    std::unique_ptr<TrialServerProcess> m_trial;
    std::unique_ptr<Server> m_server;
    mutable QByteArray m_reason;
};
