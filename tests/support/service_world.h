#pragma once
// What the widget-free tests of the session share: a private world per test function (HOME,
// configuration, session values, the captured debug log) and the local database.

#include "fake_server.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "test_env.h"

#include <QCoro/QCoroTask>
#include <QStringList>
#include <QTest>
#include <memory>

// A fake server that drops the client's connections before it stops.
struct Server : FakeServer {
    ~Server() { Api::resetNetwork(); }
};

class ServiceWorld {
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
        log().clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { log() << msg; });
    }
    void end() {
        qInstallMessageHandler(nullptr);
        Api::resetNetwork();
        Api::setTimeoutScale(1.0);
        DatabaseHelper::instance().closeForTests();
        env.reset();
    }

    Database* db() const { return QCoro::waitFor(DatabaseHelper::instance().database()); }

    std::unique_ptr<TestEnv> env;
};
