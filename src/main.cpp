#include "app/my_app.h"
#include "app/startup_probe.h"
#include "services/paths.h"
#include "services/single_instance.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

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
    // One workstation per profile: a second would share the local database and the preferences.
    SingleInstance single(QFileInfo(Paths::preferencesFile()).absolutePath());
    if (!single.acquire()) {
        const bool forward = single.callFirst();
        const QString said = SingleInstance::alreadyOpenMessage(forward);
        std::fprintf(stderr, "%s\n", said.toUtf8().constData());
        if (!forward) QMessageBox::information(nullptr, QStringLiteral("VELTARO"), said);
        return 0;
    }
    MyApp::installLocaleAndTheme();
    StartupProbe::step("locale and theme");
    std::unique_ptr<MyApp> window;
    QObject::connect(&single, &SingleInstance::anotherStart, [&window] {
        if (!window || !window->isVisible()) return;
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
        window->raise();
        window->activateWindow();
    });
    MyApp::startUp(&window);
    return app.exec();
}
