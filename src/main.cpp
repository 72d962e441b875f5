#include "app/my_app.h"
#include "app/startup_probe.h"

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
    StartupProbe::step("libraries loaded");
    QApplication app(argc, argv);
    StartupProbe::step("application");
    QApplication::setApplicationName(QStringLiteral("VELTARO"));
    // The menu entry the window belongs to (its icon in the task bar under Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("veltaro"));
    MyApp::installLocaleAndTheme();
    StartupProbe::step("locale and theme");
    std::unique_ptr<MyApp> window;
    MyApp::startUp(&window);
    return app.exec();
}
