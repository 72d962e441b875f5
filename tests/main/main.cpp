// The main of a test folder's executable: `<executable> <TestClass> [QTest arguments]` runs that one class as
// QTest's own main would; without a class it lists the classes it holds. Built once for the screen tests
// (a QApplication) and once for the rule tests, which link no widgets.
#include "test_registry.h"

#include <QCoreApplication>
#include <QTest>
#ifdef QT_WIDGETS_LIB
#include <QApplication>
#endif

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>

int main(int argc, char* argv[]) {
    const TestRegistry::Entry* entry = argc > 1 ? TestRegistry::find(argv[1]) : nullptr;
    if (!entry) {
        if (argc > 1) std::fprintf(stderr, "no test class %s here\n", argv[1]);
        std::fprintf(stderr, "usage: %s <test class> [QTest arguments]; its classes:\n", argv[0]);
        for (const QByteArray& name : TestRegistry::names())
            std::fprintf(stderr, "  %s\n", name.constData());
        return 2;
    }
    const QByteArray name = argv[1];
    // The class's name is this main's argument, not QTest's.
    for (int i = 1; i + 1 < argc; ++i)
        argv[i] = argv[i + 1];
    argv[--argc] = nullptr;

    entry->initMain();
#ifdef QT_WIDGETS_LIB
    std::optional<QApplication> gui;
    std::optional<QCoreApplication> core;
    if (entry->app == TestRegistry::App::Widgets)
        gui.emplace(argc, argv);
    else
        core.emplace(argc, argv);
#else
    if (entry->app == TestRegistry::App::Widgets) {
        std::fprintf(stderr, "%s is a screen test: it belongs in a screen-test executable\n", name.constData());
        return 2;
    }
    QCoreApplication core(argc, argv);
#endif
    QCoreApplication::setAttribute(Qt::AA_Use96Dpi, true);
    const std::unique_ptr<QObject> test(entry->make());
    QTest::setMainSourcePath(entry->file);
    return QTest::qExec(test.get(), argc, argv);
}
