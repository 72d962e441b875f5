#include "services/single_instance.h"
#include "test_base.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <future>

// A later start of the same profile asks from another process; here from another thread, which blocks on
// its socket as that process would.
class TestSingleInstance : public TestBase {
    Q_OBJECT

    static std::future<std::pair<bool, bool>> startAgain(const QString& profile) {
        return std::async(std::launch::async, [profile] {
            SingleInstance later(profile);
            const bool mine = later.acquire();
            return std::pair{mine, mine ? false : later.callFirst()};
        });
    }
    static std::pair<bool, bool> waitFor(std::future<std::pair<bool, bool>>& f) {
        while (f.wait_for(std::chrono::milliseconds(10)) != std::future_status::ready)
            QCoreApplication::processEvents();
        return f.get();
    }

private Q_SLOTS:
    void aSecondStartBringsTheFirstForward() {
        QTemporaryDir profile;
        SingleInstance first(profile.path());
        QVERIFY(first.acquire());
        QSignalSpy asked(&first, &SingleInstance::anotherStart);
        auto again = startAgain(profile.path());
        const auto [mine, answered] = waitFor(again);
        QVERIFY(!mine);
        QVERIFY(answered);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(SingleInstance::alreadyOpenMessage(answered),
                 QString("VELTARO est déjà ouvert pour ce compte : sa fenêtre a été ramenée au premier plan."));
    }

    void profilesAreApartAndALockOutlivesNoProcess() {
        QTemporaryDir one;
        QTemporaryDir two;
        {
            SingleInstance first(one.path());
            QVERIFY(first.acquire());
            auto other = startAgain(two.path());
            QVERIFY(waitFor(other).first);
        }
        // Closed: the next start is the workstation.
        auto next = startAgain(one.path());
        QVERIFY(waitFor(next).first);
        // A lock left by a process that died (a pid no process has) is taken over.
        QFile stale(QDir(one.path()).filePath("veltaro.lock"));
        QVERIFY(stale.open(QIODevice::WriteOnly));
        stale.write("2147483646\nVELTARO\n" + QSysInfo::machineHostName().toUtf8() + "\n");
        stale.close();
        SingleInstance afterCrash(one.path());
        QVERIFY(afterCrash.acquire());
    }

    // The workstation itself: a second start of the same profile says so and ends, the first goes on.
    void theWorkstationStartedTwice() {
        QTemporaryDir profile;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("VELTARO_PROFILE_DIR", profile.path());
        env.insert("QT_QPA_PLATFORM", "offscreen");
        // Killed at the end: its leak check is not this test's.
        env.insert("ASAN_OPTIONS", env.value("ASAN_OPTIONS") + ":detect_leaks=0");
        QProcess first;
        first.setProcessEnvironment(env);
        first.start(VELTARO_APP_BIN, {});
        QVERIFY(first.waitForStarted());
        const auto stopFirst = qScopeGuard([&] {
            first.kill();
            first.waitForFinished();
        });
        // Its lock is taken before its window is built.
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(QDir(profile.path()).filePath("veltaro.lock")), 60000);
        QProcess second;
        second.setProcessEnvironment(env);
        second.start(VELTARO_APP_BIN, {});
        const auto stopSecond = qScopeGuard([&] {
            second.kill();
            second.waitForFinished();
        });
        QVERIFY(second.waitForFinished(120000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        const QString said = QString::fromUtf8(second.readAllStandardError());
        QVERIFY2(said.contains("VELTARO est déjà ouvert pour ce compte : sa fenêtre a été ramenée au premier plan."),
                 qPrintable(said));
        QCOMPARE(first.state(), QProcess::Running);
    }
};

VELTARO_TEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
