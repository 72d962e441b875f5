#include "app/my_app.h"

#include "app/startup_probe.h"
#include "services/app_config.h"
#include "services/startup.h"
#include "widgets/navigator.h"
#include "widgets/screen_factory.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QStackedWidget>
#include <QTranslator>

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("VELTARO"));
    setObjectName(QStringLiteral("myApp"));
    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);
    m_navigator = new Navigator(m_stack, this);
    resize(1200, 800);
    QWidget* home = ScreenFactory::create(QStringLiteral("LoginPage"));
    if (!home) home = new QLabel(QStringLiteral("VELTARO"));
    m_navigator->open(home);
}

namespace {
std::function<void()>& processEnd() {
    static std::function<void()> end = [] { QCoreApplication::exit(0); };
    return end;
}
} // namespace

void MyApp::setProcessEnd(std::function<void()> end) {
    processEnd() = end ? std::move(end) : [] { QCoreApplication::exit(0); };
}

void MyApp::closeEvent(QCloseEvent* event) {
    bool asked = false;
    if (!m_navigator->mayCloseWindow(&asked)) {
        event->ignore();
        return;
    }
    event->accept();
    // The flows still waiting would otherwise keep the process alive behind a closed window.
    if (asked) processEnd()();
}

void MyApp::installLocaleAndTheme() {
    const QLocale french(QLocale::French, QLocale::France);
    QLocale::setDefault(french);
    const QString dir = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    for (const QString& name : {QStringLiteral("qtbase"), QStringLiteral("qt")}) {
        auto* tr = new QTranslator(qApp);
        if (tr->load(french, name, QStringLiteral("_"), dir))
            QApplication::installTranslator(tr);
        else
            delete tr;
    }
    qApp->setStyleSheet(Theme::styleSheet());
    QPalette p = qApp->palette();
    p.setColor(QPalette::Highlight, Theme::primary);
    qApp->setPalette(p);
}

QCoro::Task<void> MyApp::startUp(std::unique_ptr<MyApp>* window) {
    co_await AppConfig::loadConfig();
    // Runs up to the server's answer (or to its end without a server) before the window is built.
    QCoro::Task<void> extract = Startup::_initialiserConfigExtrait();
    *window = std::make_unique<MyApp>();
    StartupProbe::watch(window->get());
    co_await extract;
    (*window)->show();
}
