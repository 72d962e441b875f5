// The login screen driven as an agent would: the form, the outcomes of login.php, the layouts and the
// settings button that prepares a new workstation.
#include "answer_or_fault.h"
#include "faults.h"
#include "full_disk.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/session/login_page.h"
#include "services/text_utils.h"
#include "test_registry.h"
#include "tls_server.h"
#include "widgets/theme.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTest>
#include <sqlite3.h>

namespace {
// Expected both when the server cannot be reached and when its answer cannot be read as a login,
// as with a success that names no user.
const QString kUnreachable = QStringLiteral("Impossible de joindre le serveur.");

// `user` is pasted in unquoted, so it must be a whole JSON value. Passing {"id":9} gives
// {"status":"success","message":"Bienvenue","user":{"id":9}}; rows use this to send ids as text or
// of a wrong kind.
QByteArray acceptedAnswer(const QByteArray& user) {
    return R"({"status":"success","message":"Bienvenue","user":)" + user + "}";
}
} // namespace

// Most tests script the answer of login.php on a local server, open the window on that server's
// address, type and press the button, then compare the notice shown, the screen reached, Params,
// the local database and the requests the server recorded. The answers are set before login() is
// called, because that helper returns only when the attempt is over. A refused login must leave
// the agent on this page; an accepted one must replace it with the menu.
class TestLogin : public WorldTestBase<SignInWorld> {
    Q_OBJECT

    LoginPage* page() { return qobject_cast<LoginPage*>(nav()->current()); }
    // Needs the login screen to be the current one, since page() is null on any other screen. A
    // missing name ends the whole run through qFatal, so callers use the result without checking
    // it.
    template <typename T> T* find(const char* name) {
        T* w = page()->findChild<T*>(QString::fromLatin1(name));
        if (!w) qFatal("no widget %s", name);
        return w;
    }

    // Address and town hall set, the window open on the login screen.
    void openWindow(Server* server, int mairieId = 3) {
        // A null server stands for a workstation with no address set, and a `mairieId` of 0 for
        // one with no town hall.
        QVERIFY(open(server ? server->address() : QString(), mairieId));
        QVERIFY(page());
    }
    // Types and presses "SE CONNECTER"; returns once the login has ended.
    void login(const QString& identifiant, const QString& password) {
        // An accepted login replaces the page, which may be deleted while the wait below still
        // polls. QPointer then turns null and ends the wait, where a plain pointer would dangle.
        QPointer<LoginPage> p(page());
        find<QLineEdit>("identifiantField")->setText(identifiant);
        find<QLineEdit>("passwordField")->setText(password);
        QTest::mouseClick(find<QPushButton>("loginButton"), Qt::LeftButton);
        // Keeps the event loop running for up to 10 seconds. When the form refuses blank fields no
        // loading starts, so this returns at once.
        QTRY_VERIFY_WITH_TIMEOUT(!p || !p->isLoading(), 10000);
    }
    // Goes by the object name, which the widget registered in initTestCase() carries; it must stay
    // the same in both places.
    bool onMenu() { return nav()->current() && nav()->current()->objectName() == u"MenuPrincipal"; }

private Q_SLOTS:
    void initTestCase() override {
        ScreenTestBase::initTestCase();
        // The login is tested alone: what the menu does when it opens is its own test.
        ScreenFactory::registerScreen("MenuPrincipal", [](const ScreenArgs&) {
            // A bare widget is enough: the tests only ask whether this screen is current, through
            // its object name.
            auto* w = new QWidget;
            w->setObjectName("MenuPrincipal");
            return w;
        });
    }

    void blankFieldsSendNothing_data() {
        QTest::addColumn<QString>("identifiant");
        QTest::addColumn<QString>("password");
        QTest::newRow("both empty") << ""
                                    << "";
        // Spaces alone count as blank, so "   " must be refused just as "" is, even with the other
        // field filled.
        QTest::newRow("blank identifier") << "   "
                                          << "secret";
        QTest::newRow("password of blanks") << "agent"
                                            << "    ";
    }
    // The server is running and reachable, so zero recorded requests shows that the form stops the
    // login before any network call, not that the call failed.
    void blankFieldsSendNothing() {
        QFETCH(QString, identifiant);
        QFETCH(QString, password);
        Server server;
        openWindow(&server);
        login(identifiant, password);
        QCOMPARE(Notices::last().text, QString("Veuillez remplir tous les champs"));
        QCOMPARE(Notices::last().color, Theme::darkRed);
        QCOMPARE(server.requests().size(), 0);
        QVERIFY(page());
    }

    // The same user is sent with its numbers as JSON numbers and as text: "12" and 12 must both
    // end as the integer 12 in Params and in the stored session.
    void acceptedLoginEntersTheMenu_data() {
        QTest::addColumn<QByteArray>("user");
        QTest::addColumn<int>("userId");
        QTest::addColumn<QString>("role");
        QTest::newRow("town hall as number")
            << QByteArray(R"({"id":12,"mairie_id":3,"nom":"KABORÉ Awa","role":"Administrateur","code_user":"AK"})")
            << 12 << "Administrateur";
        QTest::newRow("town hall and id as text")
            << QByteArray(
                   R"({"id":"12","mairie_id":"3","nom":"KABORÉ Awa","role":"Super-Utilisateur","code_user":"AK"})")
            << 12 << "Super-Utilisateur";
        // With no "role" key, the agent gets "Utilisateur", both in memory and in the session row.
        QTest::newRow("no role") << QByteArray(R"({"id":5,"mairie_id":3,"nom":"KABORÉ Awa","code_user":"AK"})") << 5
                                 << "Utilisateur";
    }
    void acceptedLoginEntersTheMenu() {
        QFETCH(QByteArray, user);
        QFETCH(int, userId);
        QFETCH(QString, role);
        Server server;
        server.setJsonText("login.php", acceptedAnswer(user));
        // Carries the town hall name that Params::nomMairieEntete is compared with after the
        // login.
        server.setJsonText("get_session_data.php", R"({"mairie_config":{"mairie_id":3,"nom_mairie":"Mairie de Pô"}})");
        openWindow(&server);
        // The blanks around both entries are there on purpose: the request must carry "akabore"
        // and the hash of "s3cret+mot", so both fields are trimmed, the password before it is
        // hashed.
        login("  akabore ", "  s3cret+mot ");

        const RecordedRequest r = server.last("login.php");
        QCOMPARE(r.method, QString("POST"));
        // Compared as a list, so the order of the fields and the absence of extra ones are checked
        // too. The password travels as its SHA-256 in hexadecimal, not as typed.
        QCOMPARE(r.fields, (QList<QPair<QString, QString>>{{"identifiant", "akabore"},
                                                           {"password", TextUtils::sha256Hex("s3cret+mot")},
                                                           {"mairie_id", "3"}}));
        // Computed again with Qt's own hash, as the comparison above uses TextUtils on the
        // expected side and would not notice a mistake inside that helper.
        QCOMPARE(r.field("password"),
                 QString::fromLatin1(QCryptographicHash::hash("s3cret+mot", QCryptographicHash::Sha256).toHex()));
        // The session download ran before the menu, for this town hall.
        QCOMPARE(server.last("get_session_data.php").queryValue("mairie_id"), QString("3"));
        QCOMPARE(Params::nomMairieEntete, QString("Mairie de Pô"));

        QCOMPARE(Params::userId, userId);
        QCOMPARE(Params::userName, QString("KABORÉ Awa"));
        QCOMPARE(Params::userRole, role);
        QCOMPARE(Params::userCode, QString("AK"));
        // Reads the whole table without a filter, so a second row left beside the right one fails
        // the size check.
        const QList<Row> session = db()->select("SELECT * FROM session_utilisateur");
        QCOMPARE(session.size(), 1);
        QCOMPARE(session.first().value("user_id").toInt(), userId);
        QCOMPARE(session.first().value("mairie_id").toInt(), 3);
        QCOMPARE(session.first().value("role").toString(), role);

        QVERIFY(onMenu());
        QCOMPARE(nav()->depth(), 1); // no way back to the login but logging out
        // Looks for a fragment of the password as well as for its hash, since either one would
        // give away what login.php accepts. A line that is found becomes the failure message.
        const QString leak = SignInWorld::lineHolding({"s3cret", TextUtils::sha256Hex("s3cret+mot")});
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

    // "https://" typed before a numeric address: the login travels over TLS. A certificate the workstation
    // does not trust is refused, said as such and logged; a trusted one lets the agent in.
    void typedHttpsGoesOverTls_data() {
        QTest::addColumn<bool>("trusted");
        QTest::newRow("self-signed certificate refused") << false;
        QTest::newRow("trusted certificate") << true;
    }
    // Both rows use the same kind of server and the same accepted answer; only the workstation's
    // trust in the certificate differs, so the outcome depends on that alone.
    void typedHttpsGoesOverTls() {
        QFETCH(bool, trusted);
        TlsServer tls(acceptedAnswer(R"({"id":12,"mairie_id":3,"nom":"KABORÉ Awa","role":"Administrateur"})"));
        QVERIFY2(tls.isRunning(), "the TLS test server needs openssl to make its certificate");
        // The default TLS configuration is shared by the whole process. It is kept here to be put
        // back, or the certificate added for the trusted row would still be accepted in later
        // tests.
        const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
        if (trusted) {
            QSslConfiguration conf = before;
            conf.addCaCertificates(QSslCertificate::fromPath(tls.certificatePath()));
            QSslConfiguration::setDefaultConfiguration(conf);
        }
        // The scheme is part of the typed address and must survive into baseUrl(), which adds
        // "/veltaro/api" after the port.
        QVERIFY(open(QStringLiteral("https://127.0.0.1:%1").arg(tls.port()), 3));
        QCOMPARE(AppConfig::baseUrl(), QStringLiteral("https://127.0.0.1:%1/veltaro/api").arg(tls.port()));
        login("akabore", "s3cret+mot");
        // Put back as soon as the login has ended and before the checks below, because a failed
        // check returns from the test at once.
        QSslConfiguration::setDefaultConfiguration(before);
        if (trusted) {
            // value(0) gives an empty string when nothing was received, so a login that never
            // arrived fails the comparison instead of reading past the end of the list.
            QCOMPARE(tls.scripts().value(0), QString("login.php"));
            QVERIFY(onMenu());
            return;
        }
        const QString shown = Notices::last().text;
        // The reason between the parentheses is left open, but it must not be empty: the size has
        // to exceed that of the same message with "()".
        QVERIFY2(shown.startsWith("❌ Erreur : certificat du serveur refusé (") && shown.endsWith(")") &&
                     shown.size() > QString("❌ Erreur : certificat du serveur refusé ()").size(),
                 qPrintable(shown));
        QCOMPARE(Notices::last().color, Theme::darkRed);
        QVERIFY(SignInWorld::logged("🚨 Certificat du serveur refusé"));
        // No script was requested, so the refusal came during the TLS handshake, before the
        // identifier and the password hash were sent.
        QVERIFY(tls.scripts().isEmpty());
        QVERIFY(page());
    }

    // A local file SQLite cannot read no longer stops the agent: it is set aside, a new one made, and the
    // agent told in orange; the login goes on.
    void aDamagedLocalFileDoesNotStopTheLogin() {
        {
            // QFile does not create missing folders, so the data folder is made first. The inner
            // block closes the file at its end, which puts the bytes on disk before the database
            // is opened.
            QVERIFY(QDir().mkpath(env->data()));
            QFile f(env->data() + "/veltaro_v11.db");
            QVERIFY(f.open(QIODevice::WriteOnly));
            // 26 bytes repeated 100 times make 2600, well over SQLite's 100-byte header, and they
            // do not begin with its signature: the file is refused as no database, not taken for
            // an empty one.
            f.write(QByteArray("<html>pas une base</html>\n").repeated(100));
        }
        Server server;
        server.setJsonText("login.php", acceptedAnswer(R"({"id":12,"mairie_id":3,"nom":"KABORÉ Awa"})"));
        server.setJsonText("get_session_data.php", R"({"mairie_config":{"mairie_id":3,"nom_mairie":"Mairie de Pô"}})");
        openWindow(&server);
        login("akabore", "s3cret");
        QVERIFY(onMenu());
        // Searches the whole history and not just the last notice, as the login goes on after the
        // warning and may show others.
        bool told = false;
        for (const Notice& n : Notices::history())
            told = told || (n.text.startsWith("⚠️ La base locale était endommagée") && n.color == Theme::warning);
        QVERIFY(told);
        QCOMPARE(db()->select("SELECT nom_mairie FROM mairie_config").value(0).value("nom_mairie").toString(),
                 QString("Mairie de Pô"));
        // One copy set aside means the unreadable file was kept under another name, not deleted,
        // and that this happened once.
        QCOMPARE(QDir(env->data()).entryList({"veltaro_v11.db.endommage-*"}).size(), 1);
    }

    // A redirect of the login elsewhere, a local file of an older shape, a full disk: each ends in a login that
    // works or a French message that says why, and nothing reaches another address.
    void unusualPlacesEndInALoginOrAFrenchMessage_data() {
        // `place` selects the set-up made in the test below. `shown` is the start of the expected
        // notice, since the detail in parentheses comes from elsewhere.
        QTest::addColumn<QString>("place");
        QTest::addColumn<QString>("shown"); // "" for a login that works
        QTest::newRow("login redirected to another host")
            << "redirect"
            << "❌ Erreur : le serveur a répondu par une redirection vers une autre adresse (";
        QTest::newRow("local file at version 0 holding its tables") << "version 0"
                                                                    << "";
        QTest::newRow("local file at version 5 without extrait_config") << "version 5"
                                                                        << "";
        QTest::newRow("full disk") << "full disk"
                                   << "❌ Erreur : base de données locale : disque plein (";
    }
    void unusualPlacesEndInALoginOrAFrenchMessage() {
        QFETCH(QString, place);
        QFETCH(QString, shown);
        const QString file = env->documents() + "/veltaro_v11.db";
        // Goes to SQLite directly, so that DatabaseHelper cannot bring the file up to date while
        // it is being prepared. sqlite3_open creates the file when there is none.
        const auto run = [&](const char* sql) {
            sqlite3* raw = nullptr;
            QVERIFY(sqlite3_open(file.toUtf8().constData(), &raw) == SQLITE_OK);
            QVERIFY2(sqlite3_exec(raw, sql, nullptr, nullptr, nullptr) == SQLITE_OK, sql);
            sqlite3_close(raw);
        };
        if (place == "version 0") {
            db()->insertOrReplace("signataires", {{"nom", "ZONGO Marc"}, {"fonction", "Maire"}});
            DatabaseHelper::instance().closeForTests();
            run("PRAGMA user_version = 0");
        } else if (place == "version 5") {
            // Marks the file as version 5 while leaving out extrait_config; the hasTable() check
            // further down expects the table to have been added when the file was opened.
            run("CREATE TABLE mairie_config (mairie_id INTEGER PRIMARY KEY, nom_mairie TEXT, logo_path TEXT); "
                "CREATE TABLE signataires (id INTEGER PRIMARY KEY AUTOINCREMENT, mairie_id INTEGER, nom TEXT NOT "
                "NULL, sexe TEXT, fonction TEXT NOT NULL, distinction TEXT, is_active INTEGER DEFAULT 1, is_synced "
                "INTEGER DEFAULT 0); PRAGMA user_version = 5");
        }
        Server server;
        // Gets no answers of its own: all that matters is that its list of requests stays empty.
        FakeServer elsewhere;
        server.setJsonText("login.php", acceptedAnswer(R"({"id":12,"mairie_id":3,"nom":"KABORÉ Awa"})"));
        server.setJsonText("get_session_data.php", R"({"mairie_config":{"mairie_id":3,"nom_mairie":"Mairie de Pô"}})");
        if (place == "redirect") {
            FakeAnswer moved;
            // A 307 asks the client to repeat the same method and body at the new address.
            // Following it would send the identifier and the password hash to the other host.
            moved.status = 307;
            moved.location = elsewhere.url("login.php").toUtf8();
            server.setAnswer("login.php", moved);
            // The address is known only once the second server is running, so it completes the
            // prefix from the data row here. QFETCH made a local copy, which may be changed.
            shown += elsewhere.url("login.php") + ")";
        }
        openWindow(&server);
        // Held in an optional so that the disk becomes full after the window has opened and stops
        // being so right after the login, whatever the row.
        std::optional<FullDisk> disk;
        if (place == "full disk") {
            // Closing the database makes the login open it again, now with the disk full, instead
            // of going on with a connection opened earlier.
            DatabaseHelper::instance().closeForTests();
            disk.emplace();
        }
        login("akabore", "s3cret");
        // Ends the full disk before the checks; on the other rows the optional is empty and this
        // does nothing.
        disk.reset();
        QCOMPARE(elsewhere.requests().size(), 0);
        if (shown.isEmpty()) {
            QVERIFY(onMenu());
            QCOMPARE(db()->select("SELECT user_id FROM session_utilisateur").value(0).value("user_id").toInt(), 12);
            QCOMPARE(db()->select("SELECT nom_mairie FROM mairie_config").value(0).value("nom_mairie").toString(),
                     QString("Mairie de Pô"));
            QVERIFY(db()->hasTable("extrait_config"));
            // An older shape must be brought up to date in place. A copy set aside would mean that
            // the file was taken for a damaged one.
            QCOMPARE(QDir(env->data()).entryList({"veltaro_v11.db.endommage-*"}).size(), 0);
            if (place == "version 0")
                QCOMPARE(db()->select("SELECT nom FROM signataires").value(0).value("nom").toString(),
                         QString("ZONGO Marc"));
            return;
        }
        QVERIFY2(Notices::last().text.startsWith(shown), qPrintable(Notices::last().text));
        QCOMPARE(Notices::last().color, Theme::darkRed);
        QVERIFY(page());
        QVERIFY(!onMenu());
        QCOMPARE(find<QLineEdit>("identifiantField")->text(), QString("akabore"));
    }

    // The row of user 4 is written once the window is open, as a session never closed would leave
    // it. After the login of user 9 one row must remain, so storing a session removes the earlier
    // one instead of adding to it. No answer is set for get_session_data.php, and the menu is
    // expected all the same.
    void anEarlierSessionRowIsReplaced() {
        Server server;
        server.setJsonText("login.php", acceptedAnswer(R"({"id":9,"mairie_id":3,"nom":"B"})"));
        openWindow(&server);
        db()->insertOrReplace("session_utilisateur", {{"user_id", 4}, {"mairie_id", 3}, {"nom", "A"}});
        login("b", "pass");
        const QList<Row> session = db()->select("SELECT * FROM session_utilisateur");
        QCOMPARE(session.size(), 1);
        QCOMPARE(session.first().value("user_id").toInt(), 9);
        QVERIFY(onMenu());
    }

    // The server accepts the login, but for town hall "4" while the workstation is set to 3. The
    // page itself must refuse it, before the session download and before anything is put in
    // Params.
    void anotherTownHallIsRefused() {
        Server server;
        server.setJsonText("login.php",
                           acceptedAnswer(R"({"id":12,"mairie_id":"4","nom":"X","role":"Administrateur"})"));
        openWindow(&server);
        login("agent", "secret");
        QCOMPARE(Notices::last().text, QString("ACCÈS REFUSÉ : Mairie non autorisée."));
        QCOMPARE(server.count("get_session_data.php"), 0);
        QCOMPARE(Params::userId, 0);
        QCOMPARE(Params::userRole, QString());
        QVERIFY(page());
        QVERIFY(!page()->isLoading());
    }

    // Refusals show the server's message; everything the workstation cannot read says the server
    // cannot be reached. The agent stays on the login screen with what was typed.
    void refusalsAndFailures_data() {
        // A row fills either `fault` or `status` and `body`: the rows made from faultCases() carry
        // 0 and an empty body, the others an empty fault name.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        // Faults not listed here are expected to show kUnreachable, through the default of value()
        // below. A case added to faultCases() that shows another text therefore needs an entry
        // here.
        const QMap<QString, QString> faultShows{{"json_wrong_kinds", kUnreachable},
                                                {"status_error_no_message", "Identifiants incorrects"},
                                                {"http500_json", "Erreur serveur"}};
        for (const FaultCase& c : faultCases())
            QTest::newRow(qPrintable("fault " + c.name))
                << c.name << 0 << QByteArray() << faultShows.value(c.name, kUnreachable);
        QTest::newRow("401 with message")
            << "" << 401 << QByteArray(R"({"status":"error","message":"Mot de passe erroné"})")
            << "Mot de passe erroné";
        QTest::newRow("401 without message")
            << "" << 401 << QByteArray(R"({"status":"error"})") << "Identifiants incorrects";
        // The HTTP status outranks the body: with 403 the login is refused although the body says
        // "success", and the message of the body is what the agent reads.
        QTest::newRow("success with http 403")
            << "" << 403 << acceptedAnswer(R"({"id":1,"mairie_id":3})") << "Bienvenue";
        // A success without a user cannot open a session, so it is treated as an unreadable
        // answer, not as wrong credentials.
        QTest::newRow("no user") << "" << 200 << QByteArray(R"({"status":"success"})") << kUnreachable;
        // Text is accepted for an id only when it holds an integer: "12" passes in
        // acceptedLoginEntersTheMenu, "douze" does not.
        QTest::newRow("id not an integer")
            << "" << 200 << acceptedAnswer(R"({"id":"douze","mairie_id":3})") << kUnreachable;
        QTest::newRow("name not text") << "" << 200 << acceptedAnswer(R"({"id":1,"mairie_id":3,"nom":{"a":1}})")
                                       << kUnreachable;
    }
    void refusalsAndFailures() {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // Short enough for the delayed answer of the time-out case, long enough for a loaded machine.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        Server server;
        openWindow(&server);
        answerOrFault(server, "login.php", fault, body, status);
        login("agent", "secret");
        QCOMPARE(Notices::last().text, shown);
        QCOMPARE(Notices::last().color, Theme::darkRed);
        // A login that failed must not go on to the session download, whichever way it failed.
        QCOMPARE(server.count("get_session_data.php"), 0);
        QCOMPARE(Params::userId, 0);
        QVERIFY(page());
        QVERIFY(!page()->isLoading());
        // Both fields keep their text, so the agent can correct one character or try again without
        // typing everything anew.
        QCOMPARE(find<QLineEdit>("identifiantField")->text(), QString("agent"));
        QCOMPARE(find<QLineEdit>("passwordField")->text(), QString("secret"));
    }

    // With no address there is nothing to connect to, and the agent reads the same message as for
    // a server that is down.
    void noAddressCannotReachTheServer() {
        openWindow(nullptr);
        login("agent", "secret");
        QCOMPARE(Notices::last().text, kUnreachable);
    }

    void waitingShowsOnlyTheProgressIndicator() {
        Server server;
        FakeAnswer slow = FakeServer::jsonText(R"({"status":"error","message":"Non"})", 401);
        // Leaves the login unanswered for 400 ms, the time in which the checks on the waiting
        // state must run.
        slow.delayMs = 400;
        server.setAnswer("login.php", slow);
        openWindow(&server);
        // The fields are filled and the button pressed by hand because login() returns only after
        // the loading has ended, too late to see the indicator.
        find<QLineEdit>("identifiantField")->setText("agent");
        find<QLineEdit>("passwordField")->setText("secret");
        QTest::mouseClick(find<QPushButton>("loginButton"), Qt::LeftButton);
        QVERIFY(page()->isLoading());
        QVERIFY(find<QWidget>("loadingIndicator")->isVisible());
        QVERIFY(!find<QWidget>("loginForm")->isVisible());
        // A second press cannot start a second login: the button is gone with the form.
        QVERIFY(!find<QPushButton>("loginButton")->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(!page()->isLoading(), 20000);
        QVERIFY(find<QWidget>("loginForm")->isVisible());
        QCOMPARE(server.count("login.php"), 1);
        QCOMPARE(Notices::last().text, QString("Non"));
    }

    void aLocalSessionFailureIsNotANetworkFailure() {
        Server server;
        server.setJsonText("login.php", acceptedAnswer(R"({"id":12,"mairie_id":3,"nom":"A"})"));
        openWindow(&server);
        // Dropped after the window has opened, so the server accepts the login and the failure
        // comes only when the session row is written. The notice must then name the local database
        // and not blame the network.
        db()->exec("DROP TABLE session_utilisateur");
        login("agent", "secret");
        QVERIFY(Notices::last().text.startsWith("❌ Erreur : base de données locale"));
        QVERIFY(Notices::last().text != kUnreachable);
        QVERIFY(page());
        QVERIFY(!onMenu());
    }

    void layoutBreaksAt850_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("desktop");
        // 849 and 850 are the two sides of the limit: 850 itself already belongs to the desktop
        // layout.
        QTest::newRow("849") << 849 << false;
        QTest::newRow("850") << 850 << true;
        QTest::newRow("1200") << 1200 << true;
        QTest::newRow("500") << 500 << false;
    }
    void layoutBreaksAt850() {
        QFETCH(int, width);
        QFETCH(bool, desktop);
        openWindow(nullptr);
        find<QLineEdit>("identifiantField")->setText("agent");
        // Starting on the other side forces a real switch: the 850 row begins at 600 in the mobile
        // layout, the 849 row at 1000 in the desktop one. Otherwise a layout that never changed
        // could pass.
        window->resize(desktop ? 600 : 1000, 700); // start from the other layout
        QTRY_COMPARE_WITH_TIMEOUT(page()->isDesktopLayout(), !desktop, 20000);
        window->resize(width, 700);
        // Waits for the page itself to have the new width, as a resize of the window may reach it
        // only after some events.
        QTRY_COMPARE_WITH_TIMEOUT(page()->width(), width, 20000);
        QCOMPARE(page()->isDesktopLayout(), desktop);
        QCOMPARE(find<QWidget>("desktopLayout")->isVisible(), desktop);
        QCOMPARE(find<QWidget>("mobileLayout")->isVisible(), !desktop);
        // The one form moved, with what was typed.
        QVERIFY(find<QWidget>("loginForm")->isVisible());
        QCOMPARE(find<QLineEdit>("identifiantField")->text(), QString("agent"));
        // The coat of arms is looked up inside the layout on show, because each layout has its
        // own, 180 pixels high on desktop and 120 on mobile; a search from the page could return
        // the hidden one.
        QWidget* shown = find<QWidget>(desktop ? "desktopLayout" : "mobileLayout");
        auto* arms = shown->findChild<QLabel*>("armoiries");
        QVERIFY(arms);
        QCOMPARE(arms->pixmap().height(), desktop ? 180 : 120);
        QVERIFY(shown->findChild<QLabel*>("countryName"));
    }

    void saysWhatIsMissingAndSetsTheServer() {
        Server server;
        // Neither address nor town hall is set, so the status must name both; the dialog below
        // then settles only the first.
        openWindow(nullptr, 0);
        auto* status = find<QLabel>("configStatus");
        QVERIFY(status->isVisible());
        QVERIFY(status->text().contains("Aucune adresse de serveur"));
        QVERIFY(status->text().contains("Aucune mairie"));

        const QString address = server.address();
        Dialogs::answerNext([address](QDialog* d) {
            d->findChild<QLineEdit*>("serverAddressField")->setText("http://" + address);
            d->findChild<QPushButton*>("saveButton")->click();
        });
        find<QAction>("serverAddressAction")->trigger();
        QCOMPARE(Dialogs::shownTitles().last(), QString("Configuration Serveur"));
        QCOMPARE(AppConfig::serverIp(), address);
        // The label read here is the one found before the dialog, so the status must refresh in
        // place, losing the line on the address and keeping the one on the town hall.
        QVERIFY(!status->text().contains("Aucune adresse de serveur"));
        QVERIFY(status->text().contains("Aucune mairie"));
    }

    void townHallIdentifier_data() {
        // A `stored` of 0 marks an entry that must be refused, which leaves the identifier unset.
        // Only a whole number above zero passes, with blanks around it allowed: " 17 " gives 17.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("stored");
        QTest::newRow("zero") << "0" << 0;
        QTest::newRow("negative") << "-4" << 0;
        QTest::newRow("not a number") << "Pô" << 0;
        QTest::newRow("decimal") << "2.5" << 0;
        QTest::newRow("blanks") << "   " << 0;
        QTest::newRow("whole number") << " 17 " << 17;
    }
    void townHallIdentifier() {
        QFETCH(QString, typed);
        QFETCH(int, stored);
        // Stores a name without an identifier first, to check later that saving the identifier
        // alone does not erase it.
        QCoro::waitFor(AppConfig::saveConfig(0, "Mairie de Pô"));
        openWindow(nullptr, 0);
        bool stayedOpen = false;
        // The handler runs while trigger() below is still in progress, so `stayedOpen` is alive
        // when it is written through the reference.
        Dialogs::answerNext([typed, &stayedOpen](QDialog* d) {
            d->findChild<QLineEdit*>("mairieIdField")->setText(typed);
            d->findChild<QPushButton*>("saveButton")->click();
            // A dialog still visible after the click has refused the entry. It must then show its
            // error, and it is closed by hand so that the test can go on.
            stayedOpen = d->isVisible();
            if (stayedOpen) {
                QVERIFY(d->findChild<QLabel*>("mairieIdError")->isVisible());
                d->reject();
            }
        });
        find<QAction>("mairieIdAction")->trigger();
        QCOMPARE(stayedOpen, stored == 0);
        QCOMPARE(AppConfig::mairieId(), stored);
        QCOMPARE(AppConfig::nomMairie(), QString("Mairie de Pô")); // the stored name stays
        // Forgets the values held in memory and loads them again, so the last comparison sees what
        // was really saved.
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::mairieId(), stored);
        QCOMPARE(find<QLabel>("configStatus")->text().contains("Aucune mairie"), stored == 0);
    }

    // The same action is triggered twice: with no town hall it only warns and stays on the login,
    // and once identifier 8 is saved it opens the page. The identifier is thus read at each press,
    // not when the window opens.
    void firstAdministratorNeedsATownHall() {
        openWindow(nullptr, 0);
        find<QAction>("createAdminAction")->trigger();
        QCOMPARE(Notices::last().color, Theme::warning);
        QVERIFY(Notices::last().text.contains("Identifiant de la mairie"));
        QVERIFY(page());

        QCoro::waitFor(AppConfig::saveConfig(8, "Mairie de Pô"));
        find<QAction>("createAdminAction")->trigger();
        QWidget* shown = nav()->current();
        QCOMPARE(shown->objectName(), QString("CreerAdminPage"));
        QVERIFY(shown->findChild<QLabel*>("appBarTitle")->text().contains("ID MAIRIE: 8"));
        // Its back arrow returns to the login screen.
        QTest::mouseClick(shown->findChild<QWidget*>("backButton"), Qt::LeftButton);
        // page() is null while another screen is current, so this waits until the login screen is
        // back.
        QTRY_VERIFY_WITH_TIMEOUT(page(), 20000);
    }
};

VELTARO_TEST_MAIN(TestLogin)
#include "test_login.moc"
