#pragma once
// What the sign-in tests share: the service world (HOME, configuration, session values, the captured
// debug log), notices and dialog answers, and the window on its login screen.

#include "app/my_app.h"
#include "service_world.h"
#include "widgets/dialogs.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"

#include <QCoro/QCoroTask>
#include <QTest>
#include <memory>

class SignInWorld : public ServiceWorld {
public:
    void begin() {
        ServiceWorld::begin();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
    }
    void end() {
        window.reset();
        ServiceWorld::end();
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
    std::unique_ptr<MyApp> window;
};
