// The first administrator's creation and the password change, driven through their screens.
#include "answer_or_fault.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/session/changer_mot_de_passe.h"
#include "screens/session/creer_admin_page.h"
#include "services/text_utils.h"
#include "test_registry.h"
#include "widgets/controls.h"
#include "widgets/theme.h"

#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {
using Pairs = QList<QPair<QString, QString>>;
} // namespace

// Each test opens a window on a sign-in world, puts one page on the navigator, finds its fields
// and buttons by object name, and clicks as a user would. What follows is then checked from
// outside: the requests the fake server recorded, the last notice and its colour, the local table,
// the log and the page now on top. Renaming an object in a screen therefore breaks these tests
// even when its behaviour stays the same.
class TestAccountScreens : public WorldTestBase<SignInWorld> {
    Q_OBJECT

    void openWindow(Server* server) { QVERIFY(open(server ? server->address() : QString(), 3)); }
    // Hands back the page under its own type, so callers reach isLoading() or card() without a
    // cast. A page that closes itself is destroyed, as passwordChanged waits to see, so the
    // pointer must not be used after that.
    template <typename Page> Page* openPage(Page* page) {
        nav()->open(page);
        QCoreApplication::processEvents(); // lays the screen out before it is clicked
        return page;
    }
    // setText replaces the whole content without key events, so leading and trailing blanks reach
    // the form exactly as given. A misspelt key ends the run with its name in the message instead
    // of calling through a null pointer.
    static void type(QWidget* page, const QString& key, const QString& text) {
        auto* edit = page->findChild<QLineEdit*>(key);
        if (!edit) qFatal("no field %s", qPrintable(key));
        edit->setText(text);
    }
    // The validation message shown under a field ("" when none).
    static QString errorUnder(QWidget* page, const QString& key) {
        // The box is named after its field: the key "nom" is looked up as "nomBox".
        auto* box = page->findChild<FormKit::FieldBox*>(key + "Box");
        if (!box) qFatal("no field box %s", qPrintable(key));
        // The box holds its caption as a label too, so that one is skipped. isHidden() looks only
        // at the label's own state, whereas isVisible() would also be false whenever some parent
        // is not shown.
        for (QLabel* l : box->findChildren<QLabel*>())
            if (l != box->label() && !l->isHidden()) return l->text();
        return {};
    }
    // The click goes through normal event delivery, so a disabled button, or one inside a disabled
    // card, ignores it. The second click in adminCreatedThenFreshLogin depends on this. The button
    // must exist under the given name.
    static void press(QWidget* page, const char* button) {
        QTest::mouseClick(page->findChild<QPushButton*>(button), Qt::LeftButton);
    }
    // Callers pass digests as well as plain passwords, because the digest is what
    // change_password.php is sent. When something is found, the offending log line itself becomes
    // the failure message.
    void verifyNoSecretLogged(const QStringList& secrets) {
        const QString leak = SignInWorld::lineHolding(secrets);
        QVERIFY2(leak.isEmpty(), qPrintable(leak));
    }

private Q_SLOTS:

    // ---------------------------------------------------------------- first administrator

    void adminFieldsAreRequired_data() {
        QTest::addColumn<QString>("blankKey");
        QTest::addColumn<QString>("blank");
        // Four keys with two blanks each give eight rows. The rows with three spaces show that a
        // field is judged on its trimmed content, not on its raw length.
        for (const char* key : {"nom", "identifiant", "password", "confirm"}) {
            QTest::newRow(qPrintable(QString("%1 empty").arg(key))) << key << "";
            QTest::newRow(qPrintable(QString("%1 of blanks").arg(key))) << key << "   ";
        }
    }
    void adminFieldsAreRequired() {
        QFETCH(QString, blankKey);
        QFETCH(QString, blank);
        Server server;
        openWindow(&server);
        auto* page = openPage(new CreerAdminPage(3));
        const QMap<QString, QString> typed{
            {"nom", "KABORÉ Awa"}, {"identifiant", "akabore"}, {"password", "secret"}, {"confirm", "secret"}};
        // Just one field is blanked per row, so an error can come from nothing else. The map walks
        // its keys in alphabetical order, which does not matter since the button is pressed after
        // the loop.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            type(page, it.key(), it.key() == blankKey ? blank : *it);
        press(page, "createButton");
        // The three filled fields must stay free of messages. With "password" blank, for instance,
        // "confirm" still holds "secret" and so differs from it, yet only "password" may complain.
        for (auto it = typed.cbegin(); it != typed.cend(); ++it)
            QCOMPARE(errorUnder(page, it.key()), it.key() == blankKey ? QString("Champ obligatoire") : QString());
        // The form is refused on the spot, before anything is sent.
        QCOMPARE(server.requests().size(), 0);
    }

    void adminPasswordsMustAgree() {
        Server server;
        openWindow(&server);
        auto* page = openPage(new CreerAdminPage(3));
        // All four fields are filled, so the required check passes and the comparison of the two
        // passwords is what stops the form. On this screen the mismatch comes as a notice, while
        // the password change writes it under the confirmation field.
        ScreenKit::fill(
            page, {{"nom", "KABORÉ Awa"}, {"identifiant", "akabore"}, {"password", "secret1"}, {"confirm", "secret2"}});
        press(page, "createButton");
        QCOMPARE(Notices::last().text, QString("Les mots de passe ne correspondent pas."));
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(server.requests().size(), 0);
    }

    void adminCreatedThenFreshLogin() {
        Server server;
        server.setJsonText("create_admin.php", R"({"status":"success","message":"Administrateur créé"})");
        openWindow(&server);
        // An older local account with the same login is replaced.
        db()->insertOrReplace("utilisateurs", {{"mairie_id", 3},
                                               {"nom", "ANCIEN"},
                                               {"identifiant", "akabore"},
                                               {"password", "x"},
                                               {"role", "Utilisateur"}});
        auto* page = openPage(new CreerAdminPage(3));
        // Turns null when the page is destroyed, which lets the test tell a page still waiting
        // from one already gone.
        QPointer<CreerAdminPage> alive(page);
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(), QString("CRÉATION ADMIN (ID MAIRIE: 3)"));
        // The password ends with a blank that its confirmation lacks, so the form passes only if
        // both are trimmed before they are compared. The "+" would arrive as a space if the form
        // body left it unescaped.
        ScreenKit::fill(page, {{"nom", "  KABORÉ Awa "},
                               {"identifiant", " akabore "},
                               {"password", "s3cret+mot "},
                               {"confirm", "s3cret+mot"}});
        press(page, "createButton");
        // The server counts the request before the page has handled the answer, so the notice
        // needs a wait of its own. Once the page has succeeded its return delay is running, and
        // the checks down to the second click must finish within it.
        QTRY_COMPARE_WITH_TIMEOUT(server.count("create_admin.php"), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);

        // The comparison covers order as well as content. Name, login and password arrive trimmed,
        // and the password travels as typed here, unlike the password change, which sends digests.
        // The role has no field in this test: the page supplies it.
        QCOMPARE(server.last("create_admin.php").fields, (Pairs{{"mairie_id", "3"},
                                                                {"nom", "KABORÉ Awa"},
                                                                {"identifiant", "akabore"},
                                                                {"password", "s3cret+mot"},
                                                                {"role", "Administrateur"}}));
        QCOMPARE(Notices::last().text, QString("✅ Administrateur créé"));
        const QList<Row> users = db()->select("SELECT * FROM utilisateurs");
        QCOMPARE(users.size(), 1);
        QCOMPARE(users.first().value("nom").toString(), QString("KABORÉ Awa"));
        // Not the digest the login sends: the file alone must not be enough to sign in.
        QCOMPARE(users.first().value("password").toString(), QString(""));
        QCOMPARE(users.first().value("role").toString(), QString("Administrateur"));
        QCOMPARE(users.first().value("is_active").toInt(), 1);

        // During the wait the form shows but takes no second click.
        QVERIFY(alive && !alive->isLoading());
        QVERIFY(!alive->card()->isEnabled());
        press(page, "createButton");
        // Leaves time for a stray second request to reach the server, since counting at once could
        // miss it.
        QTest::qWait(100);
        QCOMPARE(server.count("create_admin.php"), 1);

        // Both conditions are needed: a new login page on top would not prove that the old form
        // was destroyed. The limit is the page's own delay plus two seconds of margin.
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() && nav()->current()->objectName() == u"LoginPage" && !alive,
                                 CreerAdminPage::returnDelayMs + 2000);
        // A depth of one shows that the login became the only page, rather than being stacked over
        // the earlier ones.
        QCOMPARE(nav()->depth(), 1);
        // The part before the "+" is searched for, so the password is also found where the "+" was
        // written percent-encoded.
        verifyNoSecretLogged({"s3cret", TextUtils::sha256Hex("s3cret+mot")});
    }

    // Leaving by the back button must cancel the delayed return to the login. If it still fired, a
    // fresh login page would replace the one the user is already on.
    void adminClosedDuringTheWaitStaysClosed() {
        Server server;
        server.setJsonText("create_admin.php", R"({"status":"success","message":"ok"})");
        openWindow(&server);
        QWidget* login = nav()->current();
        auto* page = openPage(new CreerAdminPage(3));
        // The same text everywhere satisfies the required check and makes the two passwords agree.
        for (const char* key : {"nom", "identifiant", "password", "confirm"})
            type(page, key, "abcd");
        press(page, "createButton");
        // The success notice marks the start of the delay, so the back button is clicked while the
        // return is still pending.
        QTRY_VERIFY_WITH_TIMEOUT(Notices::last().text == "✅ ok", 20000);
        QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
        // Outlasts the delay by 300 ms, so a return that was not cancelled would have happened by
        // now.
        QTest::qWait(CreerAdminPage::returnDelayMs + 300);
        QCOMPARE(nav()->current(), login); // the same login screen, not a new one
    }

    // A row with an empty fault uses its own status and body. A row with a named fault leaves them
    // at 0 and empty, because the fault decides the answer.
    void adminRefusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::newRow("refused with message")
            << "" << 200 << QByteArray(R"({"status":"error","message":"Login déjà pris"})")
            << "Erreur : Login déjà pris";
        QTest::newRow("refused without message")
            << "" << 200 << QByteArray(R"({"status":"error"})") << "Erreur : Erreur lors de la création.";
        // A body that claims success does not outweigh the HTTP status: with 409 the page must
        // report a refusal and show the server's message.
        QTest::newRow("success with http 409")
            << "" << 409 << QByteArray(R"({"status":"success","message":"Déjà là"})") << "Erreur : Déjà là";
        QTest::newRow("html page") << "http500_html" << 0 << QByteArray() << "Erreur : Erreur HTTP 500";
        QTest::newRow("not json") << "not_json" << 0 << QByteArray() << "Erreur : Réponse invalide du serveur";
        QTest::newRow("unreachable") << "unreachable" << 0 << QByteArray()
                                     << "Erreur : Connexion refusée par le serveur";
        QTest::newRow("timeout") << "timeout" << 0 << QByteArray() << "Erreur : Délai d'attente dépassé";
        QTest::newRow("no address") << "no address" << 0 << QByteArray()
                                    << "Erreur : Aucune adresse de serveur configurée";
    }
    void adminRefusals() {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        // Short enough for the delayed answer of the time-out case, long enough for a loaded machine.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        Server server;
        // Without a server the window is opened with an empty address, which is what the "no
        // address" row needs.
        openWindow(fault == "no address" ? nullptr : &server);
        // In the "no address" row neither branch runs, as the window does not know the server at
        // all.
        if (fault.isEmpty())
            server.setJsonText("create_admin.php", body, status);
        else if (fault != "no address")
            applyFault(server, "create_admin.php", fault);
        auto* page = openPage(new CreerAdminPage(3));
        for (const char* key : {"nom", "identifiant", "password", "confirm"})
            type(page, key, "abcd");
        press(page, "createButton");
        // Waits for the end of loading as well as for the notice, because the state of the card is
        // checked just below.
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isLoading(), 5000);
        QCOMPARE(Notices::last().text, shown);
        QCOMPARE(Notices::last().color, Theme::error);
        // The log carries the same text under another prefix: "Erreur : Login déjà pris" on screen
        // is "Erreur capturée : Login déjà pris" in the log. mid() cuts off the nine characters of
        // the screen's prefix.
        QVERIFY(SignInWorld::log().contains("Erreur capturée : " + shown.mid(QString("Erreur : ").size())));
        // After a refusal the user can correct and resend: the card takes input again, the typed
        // text is kept and the page stays on top. No local account may be written, since the
        // server did not create one.
        QVERIFY(page->card()->isEnabled());
        QCOMPARE(page->findChild<QLineEdit*>("identifiant")->text(), QString("abcd"));
        QVERIFY(db()->select("SELECT * FROM utilisateurs").isEmpty());
        QCOMPARE(nav()->current(), page);
    }

    // ---------------------------------------------------------------- password change

    void passwordShowsTheUser() {
        // Params is shared state, so it is filled in before the page is built. The name is shown
        // in capitals, the role as stored.
        Params::userName = "Kaboré Awa";
        Params::userRole = "Super-Utilisateur";
        openWindow(nullptr);
        auto* page = openPage(ScreenFactory::create("ChangerMotDePassePage"));
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>("userNameLabel")->text(), QString("KABORÉ AWA"));
        QCOMPARE(page->findChild<QLabel*>("userRoleLabel")->text(), QString("Super-Utilisateur"));
        QCOMPARE(page->findChild<QLabel*>("appBarTitle")->text(), QString("CHANGER MOT DE PASSE"));
        // The card is 400 wide in a wide window, 88 per cent of a narrow one.
        auto* card = qobject_cast<CardPage*>(page)->card();
        // At 1000 wide, 88 per cent would be 880, so the fixed 400 applies; at 500 the share gives
        // 440. The narrow window thus has the wider card, and 400 is not an upper limit. The new
        // size is laid out through events, hence the retries.
        window->resize(1000, 700);
        QTRY_COMPARE_WITH_TIMEOUT(card->width(), 400, 20000);
        window->resize(500, 700);
        QTRY_COMPARE_WITH_TIMEOUT(card->width(), 440, 20000);
    }

    // Capital accents ("Ė", "É") stand above the font's ascent: the name label must hold them whole, no ink on
    // its first or last row of pixels.
    void accentedCapitalsShowWhole() {
        // The name is typed in small letters, so the accented capitals come from the page's own
        // conversion.
        Params::userName = "Ouėdraogo Élodie";
        openWindow(nullptr);
        auto* page = openPage(ScreenFactory::create("ChangerMotDePassePage"));
        QVERIFY(page);
        auto* name = page->findChild<QLabel*>("userNameLabel");
        QCOMPARE(name->text(), QString("OUĖDRAOGO ÉLODIE"));
        // Pixels are examined next, so the window must really be on screen first.
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY2(!inkOnAnEdgeRow(name), "the accents are clipped");
    }

    // Each row names the one field expected to complain and its message. In the rows about the new
    // password the confirmation is identical, so a mismatch cannot be the cause.
    void passwordValidation_data() {
        QTest::addColumn<QString>("oldPw");
        QTest::addColumn<QString>("newPw");
        QTest::addColumn<QString>("confirmPw");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("message");
        QTest::newRow("no current password") << ""
                                             << "abcd"
                                             << "abcd"
                                             << "oldPassword"
                                             << "Obligatoire";
        QTest::newRow("current of blanks") << "   "
                                           << "abcd"
                                           << "abcd"
                                           << "oldPassword"
                                           << "Obligatoire";
        QTest::newRow("new of three") << "vieux"
                                      << "abc"
                                      << "abc"
                                      << "newPassword"
                                      << "Minimum 4 caractères";
        // Five characters as typed but two once trimmed, so the minimum of four is counted without
        // the outer blanks.
        QTest::newRow("four only with blanks") << "vieux"
                                               << " ab  "
                                               << " ab  "
                                               << "newPassword"
                                               << "Minimum 4 caractères";
        // Five spaces trim to nothing, and the missing value is reported rather than the short
        // length: emptiness is checked first.
        QTest::newRow("new of blanks") << "vieux"
                                       << "     "
                                       << "     "
                                       << "newPassword"
                                       << "Obligatoire";
        // An empty confirmation also differs from "abcd", but it must be reported as missing, not
        // as a mismatch.
        QTest::newRow("no confirmation") << "vieux"
                                         << "abcd"
                                         << ""
                                         << "confirmPassword"
                                         << "Obligatoire";
        QTest::newRow("confirmation differs") << "vieux"
                                              << "abcd"
                                              << "abce"
                                              << "confirmPassword"
                                              << "Les mots de passe ne correspondent pas";
    }
    void passwordValidation() {
        QFETCH(QString, oldPw);
        QFETCH(QString, newPw);
        QFETCH(QString, confirmPw);
        QFETCH(QString, key);
        QFETCH(QString, message);
        Server server;
        openWindow(&server);
        auto* page = openPage(new ChangerMotDePassePage);
        ScreenKit::fill(page, {{"oldPassword", oldPw}, {"newPassword", newPw}, {"confirmPassword", confirmPw}});
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, key), message);
        QCOMPARE(server.requests().size(), 0);
    }

    void passwordChanged() {
        Server server;
        server.setJsonText("change_password.php", R"({"status":"success","message":"ok"})");
        Params::userId = 12;
        openWindow(&server);
        // Kept so that the end of the test can check that the page closed onto the very screen it
        // was opened from.
        QWidget* below = nav()->current();
        auto* page = openPage(new ChangerMotDePassePage);
        QPointer<QWidget> alive(page);
        // The expected digest is that of "vieux" without its blanks, so an outer space typed by
        // accident does not make the current password wrong.
        type(page, "oldPassword", " vieux ");
        type(page, "newPassword", "neuf+1");
        type(page, "confirmPassword", "neuf+1 "); // the same password once trimmed
        press(page, "saveButton");
        // The page closes itself on success. From here on `page` dangles, and only the QPointer,
        // the navigator and the recorded data may be used.
        QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
        QCOMPARE(server.last("change_password.php").fields, (Pairs{{"user_id", "12"},
                                                                   {"mairie_id", "3"},
                                                                   {"old_password", TextUtils::sha256Hex("vieux")},
                                                                   {"new_password", TextUtils::sha256Hex("neuf+1")}}));
        QCOMPARE(Notices::last().text, QString("Mot de passe modifié avec succès"));
        QCOMPARE(Notices::last().color, Theme::success);
        QCOMPARE(nav()->current(), below);
        verifyNoSecretLogged({"vieux", "neuf+1", TextUtils::sha256Hex("vieux"), TextUtils::sha256Hex("neuf+1")});
    }

    // Two kinds of failure are told apart. A refusal the server expressed is shown in the warning
    // colour with its message or "Erreur serveur"; an answer that cannot be used gives "Erreur de
    // connexion" in the error colour.
    void passwordRefusals_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        // The shared faults that count as refusals. A failing fault added to the table is expected
        // to read as a connection error unless it is listed here.
        const QMap<QString, QString> refusals{{"status_error_no_message", "Erreur serveur"},
                                              {"http500_json", "Erreur serveur"}};
        // The odd successes change the password: they are no refusal.
        for (const FaultCase& c : faultCases()) {
            if (!c.expectsFailure()) continue;
            const bool refusal = refusals.contains(c.name);
            QTest::newRow(qPrintable("fault " + c.name))
                << c.name << 0 << QByteArray() << (refusal ? refusals.value(c.name) : "Erreur de connexion")
                << (refusal ? Theme::warning : Theme::error);
        }
        // The server's message is shown as it came, with no prefix, even though the HTTP status is
        // an error.
        QTest::newRow("403 with message")
            << "" << 403 << QByteArray(R"({"status":"error","message":"Ancien mot de passe incorrect"})")
            << "Ancien mot de passe incorrect" << Theme::warning;
        QTest::newRow("refused without message")
            << "" << 200 << QByteArray(R"({"status":"error"})") << "Erreur serveur" << Theme::warning;
    }
    void passwordRefusals() {
        QFETCH(QString, fault);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        // Short enough for the delayed answer of the time-out case, long enough for a loaded machine.
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        Server server;
        openWindow(&server);
        answerOrFault(server, "change_password.php", fault, body, status);
        auto* page = openPage(new ChangerMotDePassePage);
        ScreenKit::fill(page, {{"oldPassword", "vieux"}, {"newPassword", "neuf1"}, {"confirmPassword", "neuf1"}});
        press(page, "saveButton");
        // The page must have left its loading state too, so that the checks below see it settled.
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isLoading(), 5000);
        QCOMPARE(Notices::last().text, shown);
        QCOMPARE(Notices::last().color, colour);
        // The page stays open with the new password still typed, so the user can try again without
        // starting over.
        QCOMPARE(nav()->current(), page);
        QCOMPARE(page->findChild<QLineEdit*>("newPassword")->text(), QString("neuf1"));
    }
};

// Q_OBJECT stands in a .cpp file here, so the generated .moc file has to be included after the
// class or its meta-object code would be undefined.
VELTARO_TEST_MAIN(TestAccountScreens)
#include "test_account_screens.moc"
