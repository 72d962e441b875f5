#pragma once
// A test folder is one executable of many test classes, and CTest still runs each class in a process of its
// own: each test file ends with VELTARO_TEST_MAIN(Class) (a screen test, under a QApplication) or
// VELTARO_TEST_GUILESS_MAIN(Class) (a rule test, under a QCoreApplication) where QTest's own main macros stood,
// and the folder's main runs the one class named first on its command line. tests/CMakeLists.txt reads these
// lines to make one CTest entry per class.

#include <QByteArray>
#include <QList>
#include <QObject>

namespace TestRegistry {

enum class App { Widgets, Core };

struct Entry {
    App app = App::Widgets;
    const char* file = nullptr;   // the test's source, for QFINDTESTDATA
    void (*initMain)() = nullptr; // the class's set-up before the application exists, as QTest's main calls it
    QObject* (*make)() = nullptr;
};

// Adds a class under its name; a name added twice stops the program at start-up.
bool add(const char* name, const Entry& entry);
const Entry* find(const QByteArray& name);
QList<QByteArray> names();

template <typename T> void callInitMain() {
    if constexpr (requires { T::initMain(); }) T::initMain();
}

} // namespace TestRegistry

#define VELTARO_REGISTER_TEST(Class, app)                                                                              \
    namespace {                                                                                                        \
    [[maybe_unused]] const bool registered##Class = ::TestRegistry::add(                                               \
        #Class, {app, __FILE__, &::TestRegistry::callInitMain<Class>, []() -> QObject* { return new Class; }});        \
    }

#define VELTARO_TEST_MAIN(Class) VELTARO_REGISTER_TEST(Class, ::TestRegistry::App::Widgets)
#define VELTARO_TEST_GUILESS_MAIN(Class) VELTARO_REGISTER_TEST(Class, ::TestRegistry::App::Core)
