#include "app/my_app.h"

#include "app/startup_probe.h"
#include "machinery/navigator.h"
#include "machinery/screen_factory.h"
#include "services/app_config.h"
#include "services/database_helper.h"
#include "services/startup.h"
#include "services/window_placement.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QScreen>
#include <QStackedWidget>
#include <QTranslator>
#include <QWindow>

#include <system_error>
#include <thread>

MyApp::MyApp(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("VELTARO"));
    setObjectName(QStringLiteral("myApp"));
    m_stack = new QStackedWidget(this);
    setCentralWidget(m_stack);
    m_navigator = new Navigator(m_stack, this);
    // Every screen stays usable down to this size: the lists scroll sideways, the forms stack.
    setMinimumSize(kLeastSize);
    placeOnScreen();
    // "FERMER L'APPLICATION" ends the process without closing the window.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MyApp::keepPlacement);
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

void MyApp::placeOnScreen() {
    QList<QRect> available;
    const QList<QScreen*> screens = QGuiApplication::screens();
    for (QScreen* s : screens)
        available << s->availableGeometry();
    const int primary = int(screens.indexOf(QGuiApplication::primaryScreen()));
    m_placement = WindowPlacement::place(available, primary, WindowPlacement::load(), kFrameAllowance, minimumSize());
    if (m_placement.inside) {
        // By its inside, as the frame stood around it when the window closed.
        setGeometry(QRect(m_placement.framePos + *m_placement.inside, m_placement.size));
    } else {
        // move() places the frame, resize() the inside: the title bar lands where it was.
        move(m_placement.framePos);
        resize(m_placement.size);
    }
    if (m_placement.maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void MyApp::keepPlacement() {
    // Once closed the window has no frame any more: what it was closed with is kept already.
    if (!isVisible()) return;
    const bool maximized = isMaximized();
    // Maximized, the window keeps the inside it had before: its frame stood around it as it stands now.
    const QRect inside = maximized ? normalGeometry() : geometry();
    if (inside.isValid()) {
        const QMargins frame = windowHandle() ? windowHandle()->frameMargins() : QMargins();
        m_placement.inside = QPoint(frame.left(), frame.top());
        m_placement.framePos = inside.topLeft() - *m_placement.inside;
        m_placement.size = inside.size();
    }
    m_placement.maximized = maximized;
    WindowPlacement::save(m_placement);
}

void MyApp::closeEvent(QCloseEvent* event) {
    bool asked = false;
    if (!m_navigator->mayCloseWindow(&asked)) {
        event->ignore();
        return;
    }
    event->accept();
    keepPlacement();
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
    // Radio buttons keep the platform's round look; their dot is drawn in the text colour: the theme's green.
    QPalette radio = p;
    radio.setColor(QPalette::Text, Theme::primary);
    QApplication::setPalette(radio, "QRadioButton");
}

QCoro::Task<void> MyApp::startUp(std::unique_ptr<MyApp>* window) {
    co_await AppConfig::loadConfig();
    StartupProbe::step("configuration");
    // The local database opens (created or upgraded if need be) beside the window being built: nothing the
    // window builds reads it. A failure is met again, and told, by the extract settings below.
    const auto openDatabase = [] {
        try {
            DatabaseHelper::instance().open();
        } catch (...) {
            // Met again on this thread by the extract settings, which say what it was.
        }
    };
    std::thread opening;
    try {
        opening = std::thread(openDatabase);
    } catch (const std::system_error&) {
        openDatabase();
    }
    *window = std::make_unique<MyApp>();
    if (opening.joinable()) opening.join();
    StartupProbe::step("window and login page built");
    // Runs up to the server's answer (or to its end without a server) before the window is shown.
    QCoro::Task<void> extract = Startup::_initialiserConfigExtrait();
    StartupProbe::watch(window->get());
    co_await extract;
    StartupProbe::step("extract settings");
    (*window)->show();
}
