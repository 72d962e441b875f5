#pragma once
// The base of the tests that drive the trial server's scripts straight, without a screen: before each test a
// private HOME and a fresh trial server whose address the services use; after it, nothing of either left.

#include "services/api.h"
#include "services/app_config.h"
#include "test_base.h"
#include "test_env.h"
#include "trial_server_process.h"

#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

class TrialScriptTestBase : public TestBase {
protected:
    void init() override {
        TestBase::init();
        startServer(0);
    }
    void cleanup() override {
        Api::resetNetwork();
        m_server.reset();
        m_dir.reset();
        AppConfig::resetForTests();
        m_env.reset();
        TestBase::cleanup();
    }

    // A trial server that starts with `seedActs` acts of each register; the test has ended the previous one.
    void startServer(int seedActs) {
        m_env = std::make_unique<TestEnv>();
        m_dir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_dir->path(), seedActs);
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorOutput()));
        AppConfig::resetForTests();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(m_server->address())));
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<TrialServerProcess> m_server;
};
