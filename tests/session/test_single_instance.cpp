#include "services/single_instance.h"
#include "test_base.h"
#include "test_registry.h"

#include <QDir>
#include <QFile>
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
};

VELTARO_TEST_GUILESS_MAIN(TestSingleInstance)
#include "test_single_instance.moc"
