#pragma once
// The road tests that go through the screens against the trial server: a widget of the screen on top found by
// name, and the base of the classes that sign in on the login screen (before each test the sign-in world and a
// fresh trial server, after it nothing of either left).

#include "screen_test_base.h"
#include "screen_world.h"
#include "trial_server_process.h"

#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include <memory>

// The named widget of `screen`; a name the screen lacks ends the test.
template <typename T> T* widgetOn(QWidget* screen, const char* name) {
    T* w = screen->findChild<T*>(QString::fromLatin1(name));
    if (!w) qFatal("no widget %s on %s", name, qPrintable(screen->objectName()));
    return w;
}

class SignInRoadTestBase : public ScreenTestBase {
protected:
    // The trial server starts with `seedActs` acts of each register.
    explicit SignInRoadTestBase(int seedActs = 0) : m_seedActs(seedActs) {}

    void init() override {
        ScreenTestBase::init();
        world.begin();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path(), m_seedActs);
        QVERIFY2(server->isRunning(), qPrintable(server->errorOutput()));
    }
    void cleanup() override {
        world.end();
        server.reset();
        serverDir.reset();
        ScreenTestBase::cleanup();
    }

    QWidget* current() { return world.nav()->current(); }
    bool showing(const char* name) { return current() && current()->objectName() == QLatin1String(name); }

    SignInWorld world;
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;

private:
    int m_seedActs;
};
