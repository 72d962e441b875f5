#include "app/my_app.h"

#include <QApplication>

#include <cstdio>
#include <cstring>
#include <memory>

int main(int argc, char* argv[]) {
    // Read before any application object: a widget application stops without a display.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("VELTARO %s\n", VELTARO_VERSION);
            return 0;
        }
    }
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTARO"));
    // The menu entry the window belongs to (its icon in the task bar under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("veltaro"));
    MyApp::installLocaleAndTheme();
    std::unique_ptr<MyApp> window;
    MyApp::startUp(&window);
    return app.exec();
}
