// A new workstation against the trial server, as a new user would go: the server address and the
// town hall set from the login screen, the first administrator created, a login, a password change,
// a logout and a login again with the new password.
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/session/login_page.h"
#include "services/text_utils.h"
#include "sign_in_road_test_base.h"
#include "test_registry.h"
#include "trial_server_process.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

// Walks one session from start to end in a single test slot, so each step needs the state the step
// before it left: the address and town hall must be set before the administrator can be created,
// and that account is the one that logs in and changes its password. The helpers look widgets up
// by name on whichever page is current at the moment of the call. Page changes come with server
// answers, so the test waits for the expected page before it types again.
class TestSigninRoad : public SignInRoadTestBase {
    Q_OBJECT

    template <typename T> T* find(const char* name) { return widgetOn<T>(current(), name); }
    // The field is looked up again on each call, so the page that owns it must already be current.
    void type(const char* field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    void click(const char* button) {
        // Events still queued from the typing or from a page change are delivered before the
        // button is pressed.
        QCoreApplication::processEvents();
        find<QAbstractButton>(button)->click();
    }
    // Runs a dialog of the settings button, answered by `answer`.
    void settings(const char* action, Dialogs::Answer answer) {
        // The answer has to be queued before the action is triggered. The count of zero afterwards
        // shows that a dialog did open and use it up.
        Dialogs::answerNext(std::move(answer));
        find<QAction>(action)->trigger();
        QCOMPARE(Dialogs::pendingAnswers(), 0);
    }
    static Dialogs::Answer typeAndSave(const char* field, QString text) {
        // The text is captured by value because the lambda runs later, when the dialog opens,
        // after this function has returned.
        return [field, text](QDialog* d) {
            d->findChild<QLineEdit*>(QString::fromLatin1(field))->setText(text);
            d->findChild<QPushButton*>("saveButton")->click();
        };
    }
    void signIn(const QString& identifiant, const QString& password) {
        QVERIFY(showing("LoginPage"));
        // A successful login may destroy the page, so it is watched through a QPointer. The wait
        // below ends either when the page is gone or when it stops loading, which covers both an
        // accepted and a refused password.
        QPointer<LoginPage> login(qobject_cast<LoginPage*>(current()));
        type("identifiantField", identifiant);
        type("passwordField", password);
        click("loginButton");
        QTRY_VERIFY_WITH_TIMEOUT(!login || !login->isLoading(), 20000);
    }

private Q_SLOTS:
    void newWorkstationFromAddressToSecondLogin() {
        // Opened with no address and town hall 0, which is why the status label is visible until
        // both settings are saved.
        QVERIFY(world.open(QString(), 0));
        QVERIFY(showing("LoginPage"));
        auto* status = find<QLabel>("configStatus");
        QVERIFY(status->isVisible());

        settings("serverAddressAction", typeAndSave("serverAddressField", server->address()));
        QCOMPARE(AppConfig::serverIp(), server->address());
        settings("mairieIdAction", typeAndSave("mairieIdField", "1"));
        QCOMPARE(AppConfig::mairieId(), 1);
        QVERIFY(status->isHidden());

        // The first administrator, then the login screen alone.
        find<QAction>("createAdminAction")->trigger();
        QVERIFY(showing("CreerAdminPage"));
        QPointer<QWidget> adminPage(current());
        type("nom", "SAWADOGO Paul");
        type("identifiant", "admin.po");
        type("password", "Premier1");
        type("confirm", "Premier1");
        click("createButton");
        // The null pointer shows that the creation page was destroyed, and the depth of 1 that no
        // page is left stacked under the login screen.
        QTRY_VERIFY_WITH_TIMEOUT(!adminPage && showing("LoginPage"), 10000);
        QCOMPARE(world.nav()->depth(), 1);
        QCOMPARE(Notices::history().at(Notices::history().size() - 1).text,
                 QString("✅ Compte administrateur créé avec succès"));

        // Signed in: the menu, the session values and the town hall's copies.
        signIn("admin.po", "Premier1");
        QTRY_VERIFY_WITH_TIMEOUT(showing("MenuPrincipal"), 10000);
        QCOMPARE(Params::userRole, QString("Administrateur"));
        QCOMPARE(Params::userName, QString("SAWADOGO Paul"));
        QVERIFY(Params::userId > 0);
        QVERIFY(!Params::nomMairieEntete.isEmpty());
        QVERIFY(!world.db()->select("SELECT * FROM signataires").isEmpty());
        QCOMPARE(world.db()->select("SELECT * FROM extrait_config").value(0).value("id").toInt(), 1);

        // The password change, opened from the menu's drawer.
        QPointer<QWidget> menu(current());
        // The drawer button is optional; the password entry is looked up in the menu whether or
        // not there was a drawer to open.
        if (auto* drawer = menu->findChild<QAbstractButton*>("drawerButton")) drawer->click();
        auto* entry = menu->findChild<QAbstractButton*>("drawerChangerMotDePasse");
        QVERIFY(entry);
        entry->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("ChangerMotDePassePage"), 20000);
        type("oldPassword", "Premier1");
        type("newPassword", "Second22");
        type("confirmPassword", "Second22");
        click("saveButton");
        // Compares with the pointer taken earlier: the same menu object must come back, not a
        // newly built one.
        QTRY_VERIFY_WITH_TIMEOUT(current() == menu, 10000);
        QCOMPARE(Notices::last().text, QString("Mot de passe modifié avec succès"));

        // Logged out, the old password no longer opens the session; the new one does.
        if (auto* logout = menu->findChild<QAbstractButton*>("logoutButton"))
            logout->click();
        else
            world.nav()->replaceAll(ScreenFactory::create("LoginPage"));
        QTRY_VERIFY_WITH_TIMEOUT(showing("LoginPage"), 10000);
        QCOMPARE(Params::userId, 0);
        signIn("admin.po", "Premier1");
        QCOMPARE(Notices::last().text, QString("Identifiants incorrects"));
        QVERIFY(showing("LoginPage"));
        signIn("admin.po", "Second22");
        QTRY_VERIFY_WITH_TIMEOUT(showing("MenuPrincipal"), 10000);
        QCOMPARE(Params::userName, QString("SAWADOGO Paul"));

        // Looks for both passwords as typed and as SHA-256 hex. An empty result means none of the
        // four was found; otherwise the failure message shows the line that holds one.
        const QString leak = SignInWorld::lineHolding(
            {"Premier1", "Second22", TextUtils::sha256Hex("Premier1"), TextUtils::sha256Hex("Second22")});
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }
};

VELTARO_TEST_MAIN(TestSigninRoad)
#include "test_signin_road.moc"
