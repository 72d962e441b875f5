#include "app/my_app.h"

#include <QApplication>

#include <memory>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTARO"));
    MyApp::installLocaleAndTheme();
    std::unique_ptr<MyApp> window;
    MyApp::startUp(&window);
    return app.exec();
}
