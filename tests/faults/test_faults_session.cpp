// The session download at login and the first administrator's creation against every bad answer of the shared
// table, and each while its answer never comes.
#include "fault_checks.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/session/creer_admin_page.h"
#include "services/session_sync.h"
#include "widgets/theme.h"

#include <QHash>
#include <QPointer>
#include <QTest>

namespace {

const QString kSession = QStringLiteral("get_session_data.php");
const QString kCreate = QStringLiteral("create_admin.php");
const QString kSyncFailed = QStringLiteral("⚠️ Synchro échouée (Mode hors-ligne possible) : ");

// What an earlier login stored, and what a failed download must leave as it is.
const QByteArray kEarlierSession = R"({"status":"success",
    "mairie_config": {"mairie_id": 3, "nom_mairie": "Mairie de Léo", "region": "Centre-Ouest", "province": "Sissili",
                      "code_registre": "LEO", "logo_data": "iVBORw0KGgo="},
    "signataires": [{"id": 4, "mairie_id": 3, "nom": "NIKIEMA Paul", "sexe": "M", "fonction": "Maire"}],
    "centres": [{"id": 2, "nom_centre": "Centre de Léo", "code_centre": "LEO1", "localisation": "Léo"}],
    "extrait_config": {"mairie_id": 3, "format_extrait": "A5", "modele_selectionne": "Modèle 3"}})";

const QStringList kCopyTables{"mairie_config", "signataires", "centres", "extrait_config"};

// The local copies of the reference data and the letterhead values.
struct Copies {
    QList<QList<Row>> tables;
    QStringList letterhead;
    std::optional<QByteArray> logo;
    bool operator==(const Copies&) const = default;
};

Copies copiesNow(Database* db) {
    Copies c;
    for (const QString& table : kCopyTables)
        c.tables << db->select(QStringLiteral("SELECT * FROM %1 ORDER BY rowid").arg(table));
    c.letterhead = {Params::nomMairieEntete, Params::regionMairie, Params::provinceMairie, Params::codeRegistre};
    c.logo = Params::logoMairie;
    return c;
}

// What the creation says on a failure, after "Erreur : ".
QString creationFailure(const QString& fault) {
    const QString unreadable = QStringLiteral("Réponse invalide du serveur");
    const QString noMessage = QStringLiteral("Erreur lors de la création.");
    const QHash<QString, QString> said{
        {"unreachable", "Connexion refusée par le serveur"},
        {"timeout", "Délai d'attente dépassé"},
        {"http500_html", "Erreur HTTP 500"},
        {"empty_body", unreadable},
        {"not_json", unreadable},
        {"json_null", unreadable},
        {"json_array", unreadable},
        {"json_wrong_kinds", noMessage},
        {"status_error_no_message", noMessage},
        {"http500_json", "Erreur serveur"},
    };
    if (!said.contains(fault)) qFatal("no failure decided for %s", qPrintable(fault));
    return said.value(fault);
}

} // namespace

class TestFaultsSession : public FaultTestBase, ScreenKit {
    Q_OBJECT
    SignInWorld world;

    Database* db() { return world.db(); }
    Navigator* nav() { return world.nav(); }
    bool onMenu() { return dynamic_cast<RegisterListWorld::StandInScreen*>(nav()->current()) != nullptr; }

    // The window on its login screen for town hall 3, the copies an earlier login stored, and login.php
    // accepting the agent.
    Copies openAfterAnEarlierLogin(FakeServer& server) {
        if (!world.open(server.address(), 3)) qFatal("the window did not show");
        server.setJsonText(kSession, kEarlierSession);
        if (QCoro::waitFor(Session::_synchronisationSession(3)) != Session::SyncOutcome::Stored)
            qFatal("the earlier login stored nothing");
        server.setJsonText(
            "login.php",
            R"({"status":"success","user":{"id":12,"mairie_id":3,"nom":"KABORÉ Awa","role":"Administrateur"}})");
        return copiesNow(db());
    }
    void signIn() {
        QWidget* login = nav()->current();
        type(login, "identifiantField", "akabore");
        type(login, "passwordField", "s3cret");
        press(login, "loginButton");
    }
    // The login went on: the agent is signed in and on the menu.
    void checkSignedIn() {
        QTRY_VERIFY_WITH_TIMEOUT(onMenu(), 20000);
        QCOMPARE(nav()->depth(), 1);
        QCOMPARE(Params::userId, 12);
        QCOMPARE(Params::userName, QString("KABORÉ Awa"));
        const QList<Row> session = db()->select("SELECT * FROM session_utilisateur");
        QCOMPARE(session.size(), 1);
        QCOMPARE(session.first().value("user_id").toInt(), 12);
    }

    CreerAdminPage* openAdminForm() {
        auto* page = new CreerAdminPage(3);
        nav()->open(page);
        QCoreApplication::processEvents();
        type(page, "nom", "KABORÉ Awa");
        type(page, "identifiant", "akabore");
        type(page, "password", "s3cret");
        type(page, "confirm", "s3cret");
        return page;
    }
    QList<Row> localAccounts() { return db()->select("SELECT * FROM utilisateurs"); }

protected:
    void initTestCase() override {
        FaultTestBase::initTestCase();
        // What the menu does when it opens is its own test.
        RegisterListWorld::standIn("MenuPrincipal");
    }
    void init() override {
        FaultTestBase::init();
        world.begin();
    }
    void cleanup() override {
        world.end();
        FaultTestBase::cleanup();
    }

private Q_SLOTS:

    // The download reads the four members: an answer that spoils them (or says it failed) leaves every copy and
    // letterhead value of the earlier login, logged but for an HTTP error, with the reason kept for the menu;
    // a success without any member empties the copies and keeps the letterhead. Either way the login goes on,
    // without a notice.
    void downloadAtLogin_data() { addFaultRows(); }
    void downloadAtLogin() {
        QFETCH(QString, fault);
        Server server;
        const Copies earlier = openAfterAnEarlierLogin(server);
        // Unreachable once login.php has answered: the download goes to a server that is gone.
        FakeServer gone;
        if (fault == "unreachable")
            server.hold("login.php");
        else
            applyFault(server, kSession, fault);
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        signIn();
        if (fault == "unreachable") {
            QVERIFY(server.waitForHeld("login.php"));
            applyFault(gone, kSession, fault);
            QVERIFY(QCoro::waitFor(AppConfig::saveIP(gone.address())));
            QVERIFY(server.release("login.php"));
        }
        checkSignedIn();
        RETURN_IF_FAILED();
        QVERIFY(Notices::history().isEmpty());

        if (faultFails(fault, FaultReads::Members)) {
            QVERIFY(copiesNow(db()) == earlier);
            QVERIFY(!Session::referenceDataFailure().isEmpty());
            QCOMPARE(SignInWorld::logged(kSyncFailed), !fault.startsWith("http500"));
        } else {
            for (const QString& table : kCopyTables)
                QVERIFY2(db()->select("SELECT * FROM " + table).isEmpty(), qPrintable(table));
            const Copies now = copiesNow(db());
            QCOMPARE(now.letterhead, earlier.letterhead);
            QCOMPARE(now.logo, earlier.logo);
            QCOMPARE(Session::referenceDataFailure(), QString());
            QVERIFY(!SignInWorld::logged(kSyncFailed));
        }
    }

    // The login screen cannot be left: until the download ends the agent waits behind the progress indicator,
    // not signed in; once the server is gone the copies are those of the earlier login and the login goes on.
    void downloadNeverAnswers() {
        Server server;
        const Copies earlier = openAfterAnEarlierLogin(server);
        QPointer<QWidget> login = nav()->current();
        heldFaultCase().apply(server, kSession);
        signIn();
        QVERIFY(server.waitForHeld(kSession));
        QCOMPARE(nav()->current(), login.data());
        QVERIFY(!button(login, "loginButton")->isVisible());
        QCOMPARE(Params::userId, 0);
        QVERIFY(db()->select("SELECT * FROM session_utilisateur").isEmpty());
        QVERIFY(copiesNow(db()) == earlier);
        server.stop();
        checkSignedIn();
        RETURN_IF_FAILED();
        QVERIFY(copiesNow(db()) == earlier);
        QVERIFY(!Session::referenceDataFailure().isEmpty());
    }

    // The creation reads only the status and the message: a failure says "Erreur : " and why in red, keeps the
    // form as typed and stores no account; an odd success is a success, stored locally.
    void adminCreation_data() { addFaultRows(); }
    void adminCreation() {
        QFETCH(QString, fault);
        Server server;
        QVERIFY(world.open(server.address(), 3));
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(server, kCreate, fault);
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        auto* page = openAdminForm();
        press(page, "createButton");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isLoading(), 20000);

        QCOMPARE(Notices::history().size(), 1);
        if (faultFails(fault, FaultReads::Status)) {
            const QString failure = creationFailure(fault);
            QCOMPARE(Notices::last().text, "Erreur : " + failure);
            QCOMPARE(Notices::last().color, Theme::error);
            QVERIFY(SignInWorld::log().contains("Erreur capturée : " + failure));
            QVERIFY(localAccounts().isEmpty());
            QCOMPARE(nav()->current(), page);
            QVERIFY(page->card()->isEnabled());
            QCOMPARE(textOf(page, "identifiant"), QString("akabore"));
            QCOMPARE(textOf(page, "confirm"), QString("s3cret"));
        } else {
            // A message that is no text gives way to the screen's own.
            QCOMPARE(Notices::last().text,
                     QString(fault == "success_wrong_kinds" ? "✅ Compte administrateur créé." : "✅ Enregistré"));
            QCOMPARE(Notices::last().color, Theme::success);
            const QList<Row> accounts = localAccounts();
            QCOMPARE(accounts.size(), 1);
            QCOMPARE(accounts.first().value("identifiant").toString(), QString("akabore"));
            // The form gives way to the login screen after its pause: none is left pending at the end.
            QPointer<QWidget> created(page);
            QTRY_VERIFY_WITH_TIMEOUT(!created || nav()->current() != created, 20000);
        }
    }

    // Leaving while the account is on its way asks first; after "QUITTER" the agent is back on the login
    // screen and still told, in red, that the creation failed; no account is stored.
    void adminCreationLeftWhilePending() {
        Server server;
        QVERIFY(world.open(server.address(), 3));
        QWidget* login = nav()->current();
        auto* page = openAdminForm();
        bool asked = false;
        leaveWhileHeld(
            server, kCreate, page, [page] { press(page, "createButton"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        QCOMPARE(nav()->current(), login);
        QCOMPARE(Notices::history().size(), 1);
        QVERIFY2(Notices::last().text.startsWith("Erreur : "), qPrintable(Notices::last().text));
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(localAccounts().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestFaultsSession)
#include "test_faults_session.moc"
