#pragma once
// The base of the screen tests: the rule tests' set-up, plus the window's locale, translations and theme,
// and no dialog answer left over from one test to the next.
// No Q_OBJECT here: the support library builds without the UI, and the slots are the base's, made virtual.

#include "app/my_app.h"
#include "test_base.h"
#include "widgets/dialogs.h"

class ScreenTestBase : public TestBase {
protected:
    void initTestCase() override {
        TestBase::initTestCase();
        MyApp::installLocaleAndTheme();
    }
    // An answer a failed test did not use would answer the next test's dialog.
    void cleanup() override {
        Dialogs::clearTestState();
        TestBase::cleanup();
    }
};

// A screen test class that lives in one world (screen_world.h): begun before each test, ended after it, so
// that no test sees another's HOME, settings, log or window.
template <typename World> class WorldTestBase : public ScreenTestBase, public World {
protected:
    void init() override {
        ScreenTestBase::init();
        World::begin();
    }
    void cleanup() override {
        World::end();
        ScreenTestBase::cleanup();
    }
};
