// The main menu against the trial server, as each role sees it after signing in on the login screen:
// the town hall's name and motto, the counts the server gives, the drawer by role, the document sheet,
// a screen opened and closed, and the logout.
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/menu/menu_overlay.h"
#include "screens/menu/menu_principal.h"
#include "screens/session/login_page.h"
#include "services/json_read.h"
#include "services/text_utils.h"
#include "sign_in_road_test_base.h"
#include "test_registry.h"
#include "trial_server_process.h"

#include <QAbstractButton>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <array>

// Takes one visit from account creation to logout, driving the screens through their widgets, once
// per role. Accounts are made over HTTP, the login form is filled, and the same menu object is
// then followed through its loads, its drawer, its document sheet and its end. The steps build on
// each other: the menu must have finished loading before its labels are read, and again before
// logout. Expected counts are asked of the server during the run, so the test does not hold them
// as fixed numbers.
class TestMenuRoad : public SignInRoadTestBase {
    Q_OBJECT

public:
    TestMenuRoad() : SignInRoadTestBase(30) {}

private:
    // A refusal sent with HTTP 200 still counts as not accepted, because the JSON status is tested
    // too. The order matters: the object is dereferenced after the check that the body held one.
    static bool accepted(const HttpResult& r) {
        return r.http200() && r.jsonObject() && Json::isSuccess(*r.jsonObject());
    }
    // Blocks until the server has answered, so the account exists before the sign-in that follows.
    // On failure the server's own text becomes the test message.
    void createAccount(const QString& role, const QString& identifiant, const QString& password) {
        // The first administrator receives the password itself; other agents its digest.
        const HttpResult r =
            role == u"Administrateur"
                ? QCoro::waitFor(Api::postForm(Api::url("create_admin.php"), {{"mairie_id", "1"},
                                                                              {"nom", "SAWADOGO Paul"},
                                                                              {"identifiant", identifiant},
                                                                              {"password", password}}))
                : QCoro::waitFor(
                      Api::postForm(Api::url("create_user.php"), {{"mairie_id", "1"},
                                                                  {"nom", "KONÉ Awa"},
                                                                  {"identifiant", identifiant},
                                                                  {"role", role},
                                                                  {"code_user", "KA"},
                                                                  {"password", TextUtils::sha256Hex(password)}}));
        QVERIFY2(accepted(r), qPrintable(r.text()));
    }
    // The click only starts the sign-in, so the wait lets the event loop run until the menu is on
    // screen. The caller can then take current() as the menu.
    void signIn(const QString& identifiant, const QString& password) {
        QVERIFY(showing("LoginPage"));
        QPointer<LoginPage> login(qobject_cast<LoginPage*>(current()));
        current()->findChild<QLineEdit*>("identifiantField")->setText(identifiant);
        current()->findChild<QLineEdit*>("passwordField")->setText(password);
        current()->findChild<QAbstractButton*>("loginButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("MenuPrincipal"), 20000);
    }
    // The label is looked up inside its card because all four cards use the name statValue; a
    // search from the menu would not tell them apart.
    static QString value(MenuPrincipal* menu, const char* card) {
        return menu->findChild<QWidget*>(card)->findChild<QLabel*>("statValue")->text();
    }

private Q_SLOTS:
    // The three roles separate two rights: Utilisateur has neither counts nor settings,
    // Super-Utilisateur has counts only, Administrateur has both.
    void eachRoleSeesItsMenu_data() {
        QTest::addColumn<QString>("role");
        QTest::newRow("Administrateur") << "Administrateur";
        QTest::newRow("Super-Utilisateur") << "Super-Utilisateur";
        QTest::newRow("Utilisateur") << "Utilisateur";
    }
    void eachRoleSeesItsMenu() {
        QFETCH(QString, role);
        QVERIFY(world.open(server->address(), 1));
        // The administrator is created first in every row. For Utilisateur, for example, admin.zin
        // and then agent.zin are created, and agent.zin signs in.
        createAccount("Administrateur", "admin.zin", "Premier1");
        if (role != u"Administrateur") createAccount(role, "agent.zin", "Agent123");
        signIn(role == u"Administrateur" ? "admin.zin" : "agent.zin",
               role == u"Administrateur" ? "Premier1" : "Agent123");

        // A QPointer becomes null when the menu is destroyed, which is how the logout step below
        // can wait for its end.
        QPointer<MenuPrincipal> menu(qobject_cast<MenuPrincipal*>(current()));
        QVERIFY(menu);
        QCOMPARE(world.nav()->depth(), 1);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isSyncing() && !menu->isLoadingStats(), 20000);

        // The town hall as the server names it.
        QCOMPARE(menu->findChild<QLabel*>("headerTitle")->text(), QString("MAIRIE DE ZINIARÉ"));
        QCOMPARE(menu->findChild<QLabel*>("headerDevise")->text(), QString("Unité - Progrès - Justice"));
        // The saved name keeps the server's spelling; the header and the drawer show it in
        // capitals.
        QCOMPARE(AppConfig::nomMairie(), QString("Ziniaré"));
        QCOMPARE(menu->findChild<QLabel*>("userRoleLabel")->text(), role);
        QVERIFY(menu->logoBytes().has_value());

        // The counts, as the server gives them, for super-users and administrators only.
        const bool counts = role != u"Utilisateur";
        QCOMPARE(menu->findChild<QWidget*>("statsSection")->isVisible(), counts);
        const auto board = QCoro::waitFor(Api::get(Api::url("get_stat_dashboard.php?mairie_id=1"))).jsonObject();
        QVERIFY(board);
        const QJsonObject year = board->value("current_year").toObject(), total = board->value("total").toObject();
        // A missing count also reads as 0, so without this check "0 / 0" could match on both sides
        // and prove nothing.
        QVERIFY(total.value("naissances").toInt() > 0);
        int k = 0;
        // Cards and JSON members are paired by position, so both lists must keep the same order;
        // statAutres goes with divers. A year count of 3 and a total of 30 would read "3 / 30".
        for (const char* card : {"statNaissances", "statMariages", "statDeces", "statAutres"}) {
            const char* member = std::array{"naissances", "mariages", "deces", "divers"}[k++];
            QCOMPARE(value(menu, card),
                     QStringLiteral("%1 / %2").arg(year.value(member).toInt()).arg(total.value(member).toInt()));
        }

        // The drawer by role, with the town hall's logo and the update link.
        menu->findChild<QAbstractButton*>("drawerButton")->click();
        MenuOverlay* drawer = menu->drawer();
        QVERIFY(drawer->isOpen());
        QCOMPARE(drawer->panel()->width(), 350);
        QCOMPARE(drawer->findChild<QLabel*>("drawerMairieName")->text(), QString("ZINIARÉ"));
        QVERIFY(!drawer->findChild<QLabel*>("drawerLogo")->pixmap().isNull());
        // These captions must not exist at all for a role without the right, whereas the counts
        // section above exists for every role and is merely hidden.
        QCOMPARE(drawer->findChild<QLabel*>("captionStatistiques") != nullptr, counts);
        QCOMPARE(drawer->findChild<QLabel*>("captionParametres") != nullptr, role == u"Administrateur");
        QVERIFY(drawer->findChild<QPushButton*>("updateLink"));
        QTest::keyClick(drawer, Qt::Key_Escape);
        QVERIFY(!drawer->isOpen());

        // The document sheet: a screen that exists opens, and the menu refreshes when it closes.
        menu->findChild<QPushButton*>("cardDocuments")->click();
        QVERIFY(menu->documentSheet()->isOpen());
        QCOMPARE(menu->documentSheet()->findChildren<QPushButton*>().size(), 8);
        QPushButton* entry = nullptr;
        for (QPushButton* b : menu->documentSheet()->findChildren<QPushButton*>()) {
            // An entry is enabled exactly when the factory knows the screen named in its property,
            // so the test follows along as screens are added. The first enabled one is opened
            // below.
            QCOMPARE(b->isEnabled(), ScreenFactory::has(b->property("screen").toString()));
            if (!entry && b->isEnabled()) entry = b;
        }
        QVERIFY2(entry, "no document screen in the program yet");
        const QString screen = entry->property("screen").toString();
        entry->click();
        QTRY_COMPARE_WITH_TIMEOUT(current()->objectName(), screen, 20000);
        QVERIFY(!menu->documentSheet()->isOpen());
        QTest::qWait(200);
        // Only a new synchronisation brings the name back.
        Params::nomMairieEntete = "autre";
        world.nav()->pop(current());
        // The same menu object comes back, since it stayed in the stack under the document screen.
        QCOMPARE(current(), menu.data());
        QTRY_COMPARE_WITH_TIMEOUT(Params::nomMairieEntete, QString("Ziniaré"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isSyncing() && !menu->isLoadingStats(), 20000);

        // Logout: the login screen alone, the session and the reference copies gone.
        menu->findChild<QAbstractButton*>("logoutButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("LoginPage"), 10000);
        QCOMPARE(world.nav()->depth(), 1);
        // The menu may outlive the appearance of the login screen for a moment, hence a wait of
        // its own.
        QTRY_VERIFY_WITH_TIMEOUT(!menu, 20000);
        QCOMPARE(Params::userId, 0);
        QVERIFY(Params::userRole.isEmpty());
        for (const char* table : {"session_utilisateur", "mairie_config", "signataires", "centres"})
            QVERIFY2(world.db()->select(QStringLiteral("SELECT * FROM %1").arg(table)).isEmpty(), table);
        QVERIFY(Dialogs::shownTitles().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestMenuRoad)
#include "test_menu_road.moc"
