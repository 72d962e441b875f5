#pragma once
// The world of the widget-free tests: a private HOME and configuration per test, the process-wide values of
// the services reset before and after, the captured debug log and the local database. The screen tests'
// world (screen_world.h) builds on it.

#include "fake_server.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "test_env.h"

#include <QStringList>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

// A fake server that drops the client's connections before it stops.
struct Server : FakeServer {
    ~Server() { Api::resetNetwork(); }
};

namespace ServiceState {
// The services' process-wide values every test starts from.
inline void reset() {
    AppConfig::resetForTests();
    Params::resetAll();
    Api::setTimeoutScale(1.0);
}
// No connection, database or value outlives the test.
inline void release() {
    Api::resetNetwork();
    Api::setTimeoutScale(1.0);
    DatabaseHelper::instance().closeForTests();
    AppConfig::resetForTests();
    Params::resetAll();
}
inline Database* db() {
    return QCoro::waitFor(DatabaseHelper::instance().database());
}
} // namespace ServiceState

// A test class's world, begun and ended by its init() and cleanup().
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
        ServiceState::reset();
        log().clear();
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& msg) { log() << msg; });
    }
    void end() {
        qInstallMessageHandler(nullptr);
        ServiceState::release();
        env.reset();
    }
    Database* db() const { return ServiceState::db(); }

    std::unique_ptr<TestEnv> env;
};
