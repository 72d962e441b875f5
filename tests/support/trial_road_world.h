#pragma once
// The world of a road test against the trial server: a private HOME, the trial server on a free port with an
// administrator ("admin" / "Secret 1") and an agent ("agent" / "Agent 1") of town hall 1, and the window on
// its login screen.

#include "app/my_app.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/text_utils.h"
#include "test_env.h"
#include "trial_server_process.h"
#include "widgets/dialogs.h"
#include "widgets/navigator.h"
#include "widgets/notices.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

class TrialRoadWorld {
public:
    // False (with the server's own words in `why`) when the server or an account could not be set up.
    bool begin(QString* why = nullptr) {
        env = std::make_unique<TestEnv>();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path());
        if (!server->isRunning()) {
            if (why) *why = server->errorOutput();
            return false;
        }
        Params::resetAll();
        AppConfig::resetForTests();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        if (!QCoro::waitFor(AppConfig::saveIP(server->address()))) return false;
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));
        if (!post("create_admin.php",
                  {{"mairie_id", "1"}, {"nom", "KABORÉ Admin"}, {"identifiant", "admin"}, {"password", "Secret 1"}},
                  why))
            return false;
        if (!post("create_user.php",
                  {{"mairie_id", "1"},
                   {"nom", "ZONGO Agent"},
                   {"identifiant", "agent"},
                   {"role", "Utilisateur"},
                   {"code_user", "AG1"},
                   {"password", TextUtils::sha256Hex("Agent 1")}},
                  why))
            return false;
        window = std::make_unique<MyApp>();
        window->resize(1100, 800);
        window->show();
        return true;
    }

    void end() {
        window.reset();
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        DatabaseHelper::instance().closeForTests();
        AppConfig::resetForTests();
        Params::resetAll();
        Dialogs::clearTestState();
        env.reset();
    }

    bool post(const char* script, const Fields& fields, QString* why = nullptr) {
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(QString::fromLatin1(script)), fields, 10000));
        if (!r.http200() && why) *why = r.describe() + QStringLiteral(" ") + r.text();
        return r.http200();
    }

    // Signs in from the login screen; true once the menu shows.
    bool signIn(const QString& identifiant, const QString& password) {
        QWidget* login = nav()->current();
        if (!login || login->objectName() != QLatin1String("LoginPage")) return false;
        login->findChild<QLineEdit*>(QStringLiteral("identifiantField"))->setText(identifiant);
        login->findChild<QLineEdit*>(QStringLiteral("passwordField"))->setText(password);
        QTest::mouseClick(login->findChild<QPushButton*>(QStringLiteral("loginButton")), Qt::LeftButton);
        return QTest::qWaitFor(
            [this] { return nav()->current() && nav()->current()->objectName() == QLatin1String("MenuPrincipal"); },
            15000);
    }

    Navigator* nav() const { return window->navigator(); }

    std::unique_ptr<TestEnv> env;
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;
    std::unique_ptr<MyApp> window;
};
