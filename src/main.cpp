#include "app/my_app.h"
#include "services/app_config.h"
#include "services/startup.h"

#include <QApplication>
#include <QTimer>

#include <QCoro/QCoroTask>

namespace {
QCoro::Task<void> startUp(MyApp** window) {
    co_await AppConfig::loadConfig();
    co_await Startup::_initialiserConfigExtrait();
    *window = new MyApp;
    (*window)->show();
}
} // namespace

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("VELTARO"));
    MyApp::installLocaleAndTheme();
    MyApp* window = nullptr;
    QTimer::singleShot(0, [&window] { startUp(&window); });
    const int rc = app.exec();
    delete window;
    return rc;
}
