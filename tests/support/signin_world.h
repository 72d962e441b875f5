#pragma once
// What the sign-in tests share: a private world per test function (HOME, configuration, session
// values, notices, dialog answers, the captured debug log) and the window on its login screen.

#include "app/my_app.h"
#include "fake_server.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "test_env.h"
#include "widgets/dialogs.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTest>
#include <memory>

// A fake server that drops the client's connections before it stops.
struct Server : FakeServer {
    ~Server() { Api::resetNetwork(); }
};

class SignInWorld {
public:
    static QStringList& log() {
        static QStringList lines;
        return lines;
    }
    static bool logged(const QString& start) {
        for (const QString& l : log())
            if (l.startsWith(start)) return true;
        return false;
    }
    // The first log line that holds one of the texts, "" when none does.
    static QString lineHolding(const QStringList& texts) {
        for (const QString& l : log())
            for (const QString& t : texts)
                if (l.contains(t)) return l;
        return {};
    }

    void begin() {
        env = std::make_unique<TestEnv>();
        AppConfig::resetForTests();
        Params::resetAll();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        log().clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { log() << msg; });
    }
    void end() {
        qInstallMessageHandler(nullptr);
        window.reset();
        Api::resetNetwork();
        Api::setTimeoutScale(1.0);
        DatabaseHelper::instance().closeForTests();
        env.reset();
    }

    // Stores the address (when one is given) and the town hall (when above 0), then opens the window,
    // which starts on the login screen. False when the window did not show.
    bool open(const QString& address, int mairieId) {
        if (!address.isEmpty() && !QCoro::waitFor(AppConfig::saveIP(address))) return false;
        if (mairieId > 0) QCoro::waitFor(AppConfig::saveConfig(mairieId, QStringLiteral("Mairie de Pô")));
        window = std::make_unique<MyApp>();
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    Navigator* nav() const { return window->navigator(); }
    Database* db() const { return QCoro::waitFor(DatabaseHelper::instance().database()); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<MyApp> window;
};
