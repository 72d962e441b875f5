// An administrator against the trial server: creates an agent and a centre, edits the town hall's record and
// logo, adds a signatory and changes the extract layout; a new birth act then offers that signatory and its
// extract takes that layout.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/admin/centre.h"
#include "screens/admin/config_mairie.h"
#include "screens/admin/format_extraits.h"
#include "screens/admin/gestion_signataires.h"
#include "screens/admin/gestion_utilisateurs.h"
#include "screens/menu/menu_overlay.h"
#include "screens/menu/menu_principal.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "services/extrait_template.h"
#include "test_registry.h"
#include "widgets/controls.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

// Fills the open form dialog and presses ENREGISTRER.
Dialogs::Answer fillForm(QHash<QString, QString> texts, QHash<QString, QString> choices) {
    // Captures both maps by value, because the answer runs later, when the dialog opens, and the
    // caller's temporaries are gone by then.
    return [=](QDialog* d) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            d->findChild<QLineEdit*>(it.key())->setText(it.value());
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            d->findChild<FormKit::ChoiceBox*>(it.key())->choose(it.value());
        // The save button is found by its label among all the dialog's buttons.
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>())
            if (b->text() == u"ENREGISTRER") b->click();
        // A form that refused the input stays open; rejecting it hands control back, and the
        // caller's check on the rows then fails.
        if (d->isVisible()) d->reject();
    };
}

// Only JSON strings can match: toString() gives an empty text for a number, so an "id" of 12 isn't
// found by "12".
bool hasRow(const QList<QJsonObject>& rows, const char* key, const QString& value) {
    for (const QJsonObject& r : rows)
        if (r.value(QLatin1String(key)).toString() == value) return true;
    return false;
}

} // namespace

// Acts through the screens as a user would, then checks the result from outside: by asking the
// server and by reading the local database. Each test begins and ends its own world, but the steps
// within a test build on one another.
class TestAdminRoad : public ScreenTestBase {
    Q_OBJECT

    TrialRoadWorld m_world;

    Navigator* nav() { return m_world.nav(); }
    // waitFor() runs an event loop until the coroutine ends, so the tests can be written as plain
    // sequential code.
    Database* db() { return QCoro::waitFor(DatabaseHelper::instance().database()); }

    // Opens a settings entry of the drawer and returns the screen it pushed.
    template <typename Screen> Screen* openFromDrawer(const char* entry) {
        // Works only from the main menu, which is why each visit to a screen ends with
        // backToMenu().
        auto* menu = qobject_cast<MenuPrincipal*>(nav()->current());
        // qFatal() is used because QVERIFY returns without a value, which a function returning a
        // pointer can't do.
        if (!menu) qFatal("not on the menu");
        menu->findChild<QAbstractButton*>(QStringLiteral("drawerButton"))->click();
        auto* button = menu->drawer()->findChild<QPushButton*>(QString::fromLatin1(entry));
        if (!button || !button->isEnabled()) qFatal("no drawer entry %s", entry);
        button->click();
        // Two waits follow one another: the first for the screen to be on top, the second for its
        // loading to end, so callers can read its rows and fields at once.
        if (!QTest::qWaitFor([this] { return qobject_cast<Screen*>(nav()->current()); }, 20000))
            qFatal("%s did not open", entry);
        auto* screen = qobject_cast<Screen*>(nav()->current());
        if (!QTest::qWaitFor([screen] { return !screen->isLoading(); }, 15000)) qFatal("%s still loading", entry);
        return screen;
    }

    // Also waits for the menu's sync and statistics, so their requests don't run into the next
    // step.
    void backToMenu(QWidget* screen) {
        screen->findChild<QAbstractButton*>(QStringLiteral("backButton"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<MenuPrincipal*>(nav()->current()), 20000);
        auto* menu = qobject_cast<MenuPrincipal*>(nav()->current());
        QTRY_VERIFY_WITH_TIMEOUT(!menu->isSyncing() && !menu->isLoadingStats(), 20000);
    }

    // Reads the server directly, without going through a screen. An answer without JSON becomes a
    // null value, whose toObject() and toArray() are empty, so callers can chain on it.
    QJsonValue serverJson(const QString& script) {
        const auto v = QCoro::waitFor(Api::get(Api::url(script), 10000)).json();
        return v ? *v : QJsonValue();
    }

    // Logs out and in again; true once the menu's loads have ended.
    bool signInAgain() {
        // The sign-in is tried only when the sign-out worked. Waiting for the menu and then for
        // the network matters because a login also exchanges data with the server, and callers
        // check that data at once.
        if (!m_world.signOut() || !m_world.signIn("admin", "Secret 1")) return false;
        auto* menu = qobject_cast<MenuPrincipal*>(nav()->current());
        return menu && QTest::qWaitFor([menu] { return !menu->isSyncing() && !menu->isLoadingStats(); }, 20000) &&
               waitForNetworkIdle();
    }
    // Fetches the list anew at each call, so it shows the server's present state.
    bool serverHasSignatory(const QString& nom) {
        for (const QJsonValue& v : serverJson("get_signataires.php?mairie_id=1").toArray())
            if (v.toObject().value("nom").toString() == nom) return true;
        return false;
    }
    // Returns all matching rows and not just one, so that a duplicate shows in the count.
    QList<Row> localSignatory(const QString& nom) {
        return db()->select("SELECT * FROM signataires WHERE nom = ?", {nom});
    }
    // The settings are read from the row with id 1; value(0) avoids an out-of-range access when
    // the query finds nothing.
    double localTopMargin() {
        return db()
            ->select("SELECT marge_haut FROM extrait_config WHERE id = 1")
            .value(0)
            .value("marge_haut")
            .toDouble();
    }

private Q_SLOTS:
    // Runs before each test. The notices are cleared last, so those of the sign-in aren't taken
    // for the test's own.
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        Notices::clearHistory();
    }
    // Qt Test calls this after a failed test too, so the next one can begin its own world.
    void cleanup() { m_world.end(); }

    // Each block opens a screen, changes something, checks the notice and the stored result, and
    // goes back to the menu. The order counts: the birth act at the end needs the signatory and
    // the layout saved before it.
    void administratorMaintainsTheTownHall() {
        // An agent.
        auto* users = openFromDrawer<GestionUtilisateursPage>("drawerGestionUtilisateurs");
        // The existing agent shows that the list is really filled before one is added.
        QVERIFY(hasRow(users->rows(), "identifiant", "agent"));
        Dialogs::answerNext(fillForm({{"nom", "TRAORÉ Ali"},
                                      {"identifiant", "ali"},
                                      {"code_user", "AL1"},
                                      {"password", "Ali 2024"},
                                      {"confirm_password", "Ali 2024"}},
                                     {{"role", "Super-Utilisateur"}}));
        // The form's answer was queued above, so the click opens a dialog that fills and closes
        // itself.
        users->findChild<QAbstractButton*>("addButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(hasRow(users->rows(), "identifiant", "ali"), 10000);
        QCOMPARE(Notices::history().first().text, QString("Opération réussie"));
        // Logs in through a bare request, so the administrator's session on screen goes on. The
        // password travels as the hex of its SHA-256, so success means that the form stored it in
        // the form that login expects.
        const HttpResult login = QCoro::waitFor(Api::postForm(
            Api::url("login.php"),
            {{"identifiant", "ali"}, {"password", TextUtils::sha256Hex("Ali 2024")}, {"mairie_id", "1"}}, 10000));
        QCOMPARE(login.jsonObject().value_or(QJsonObject()).value("status").toString(), QString("success"));
        backToMenu(users);

        // A centre: on the server at once, in the local table at the next login only.
        Notices::clearHistory();
        auto* centres = openFromDrawer<CentrePage>("drawerCentres");
        // Known starting point: 3 centres, so the creation must bring the list to 4.
        QCOMPARE(centres->rows().size(), 3);
        Dialogs::answerNext(
            fillForm({{"nom_centre", "CSPS de Tanghin"}, {"code_centre", "ZIN-C09"}, {"localisation", "Tanghin"}},
                     {{"type_centre", "CSPS"}}));
        centres->findChild<QAbstractButton*>("addButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(centres->rows().size(), 4, 10000);
        QCOMPARE(Notices::history().first().text, QString("Centre créé avec succès"));
        QVERIFY(db()->select("SELECT id FROM centres WHERE code_centre = 'ZIN-C09'").isEmpty());
        backToMenu(centres);

        // The town hall's record and logo.
        Notices::clearHistory();
        // Kept from before the change, to be compared with the local copy after the save.
        const QString logoData =
            db()->select("SELECT logo_data FROM mairie_config").value(0).value("logo_data").toString();
        QVERIFY(!logoData.isEmpty());
        auto* mairie = openFromDrawer<ConfigMairePage>("drawerConfigMairie");
        QVERIFY(mairie->isLoaded());
        QCOMPARE(mairie->findChild<QLineEdit*>("code_registre")->text(), QString("ZIN-2024"));
        // The logo arrives after the page has loaded, so its state is polled instead of read once.
        QTRY_COMPARE_WITH_TIMEOUT(mairie->findChild<QLabel*>("logoFrame")->property("logoState").toString(),
                                  QString("url"), 10000);
        const QString logoFile = m_world.env->home() + "/nouveau_logo.png";
        {
            // The inner scope closes the file, which writes out its buffer, before the page reads
            // it.
            QFile f(logoFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(pngBytes(Qt::red, 64));
        }
        // Queued before the button is pressed, as the file dialog asks for its answer right away.
        Dialogs::answerNextFile(logoFile);
        mairie->findChild<QPushButton*>("pickLogoButton")->click();
        mairie->findChild<QLineEdit*>("code_registre")->setText("ZIN-2025");
        mairie->findChild<QLineEdit*>("contact_moov")->setText("61111111");
        mairie->findChild<QPushButton*>("saveButton")->click();
        // The save counts as finished at its first notice; the clearing above makes that exactly
        // 1.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(Notices::last().text, QString("✅ Synchronisation réussie"));
        const QJsonObject infos = serverJson("get_mairie_infos.php?mairie_id=1").toObject();
        QCOMPARE(infos.value("code_registre").toString(), QString("ZIN-2025"));
        QCOMPARE(infos.value("contact_moov").toString(), QString("61111111"));
        // The path stored by the server is turned into an address and fetched, which proves that
        // the image itself was uploaded and not only its name.
        const HttpResult served =
            QCoro::waitFor(Api::get(AdminRules::logoAddress(infos.value("logo_path").toString())));
        // An answer that isn't an image gives a null QImage and an invalid colour, which isn't
        // equal to red.
        QCOMPARE(QImage::fromData(served.body).pixelColor(10, 10), QColor(Qt::red));
        const Row local = db()->select("SELECT * FROM mairie_config WHERE mairie_id = 1").value(0);
        QCOMPARE(local.value("code_registre").toString(), QString("ZIN-2025"));
        // The new path must come from the server's record: the local file name chosen above is not
        // what is stored.
        QCOMPARE(local.value("logo_path").toString(), infos.value("logo_path").toString());
        // Saving a new logo leaves the embedded image of the local record as it was.
        QCOMPARE(local.value("logo_data").toString(), logoData);
        backToMenu(mairie);

        // A signatory, pushed to the server.
        Notices::clearHistory();
        auto* signataires = openFromDrawer<GestionSignatairesPage>("drawerGestionSignataires");
        // Starts at 2, so the new signatory makes 3, the number checked again after the download.
        QCOMPARE(signataires->rows().size(), 2);
        signataires->findChild<QLineEdit*>("nom")->setText("ZONGO Pauline");
        signataires->findChild<QLineEdit*>("fonction")->setText("Officier de l'Etat Civil Délégué");
        signataires->findChild<QRadioButton*>("sexeF")->click();
        signataires->findChild<QPushButton*>("saveButton")->click();
        // This text speaks of both the local save and the push, so the server can be read straight
        // after it.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 15000);
        QCOMPARE(Notices::last().text, QString("✅ Opération réussie et synchronisée"));
        bool onServer = false;
        for (const QJsonValue& v : serverJson("get_signataires.php?mairie_id=1").toArray())
            onServer = onServer || v.toObject().value("nom").toString() == u"ZONGO Pauline";
        QVERIFY(onServer);
        // A download finds nothing more to add.
        signataires->findChild<QAbstractButton*>("downloadButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!signataires->isLoading(), 10000);
        // Still 3: the row that was just pushed comes back from the server and is recognised, not
        // added twice.
        QCOMPARE(signataires->rows().size(), 3);
        backToMenu(signataires);

        // The extract layout.
        Notices::clearHistory();
        auto* format = openFromDrawer<FormatExtraitsPage>("drawerFormatExtraits");
        // The page starts in step with the server, and from another model than the one chosen
        // next, so the checks below can't pass on the initial values.
        QVERIFY(format->isSynced());
        QCOMPARE(format->state().modele, QString("Modèle 1"));
        format->findChild<FormKit::ChoiceBox*>("modele_selectionne")->choose("Modèle 3");
        format->findChild<FormKit::ChoiceBox*>("format_extrait")->choose("A5");
        // Typed with a decimal comma: "25,5" must reach the server as the number 25.5 and the
        // extract settings as the text "25.5".
        format->findChild<QLineEdit*>("marge_haut")->setText("25,5");
        format->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 10000);
        QCOMPARE(Notices::last().text, QString("✅ Configuration enregistrée"));
        // Polled because the flag may be written after the notice; once it is 1 the server holds
        // the settings read below.
        QTRY_COMPARE_WITH_TIMEOUT(
            db()->select("SELECT is_synced FROM extrait_config WHERE id = 1").value(0).value("is_synced").toInt(), 1,
            10000);
        const QJsonObject settings = serverJson("get_extrait_config.php?mairie_id=1").toObject();
        QCOMPARE(settings.value("modele_selectionne").toString(), QString("Modèle 3"));
        QCOMPARE(settings.value("format_extrait").toString(), QString("A5"));
        QCOMPARE(settings.value("marge_haut").toDouble(), 25.5);
        backToMenu(format);

        // A new birth act offers the signatory, and its extract takes the layout.
        auto* menu = qobject_cast<MenuPrincipal*>(nav()->current());
        // Sends a real mouse press and release to the card, unlike the click() calls above.
        QTest::mouseClick(menu->findChild<QPushButton*>("cardNaissance"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(qobject_cast<NouvelleNaissancePage*>(nav()->current()), 5000);
        auto* birth = qobject_cast<NouvelleNaissancePage*>(nav()->current());
        QTRY_VERIFY_WITH_TIMEOUT(!birth->isLoading(), 10000);
        // The officer list is filled while the page loads, so it is read only after that wait.
        QVERIFY(birth->form()->choice("officier_nom")->items().contains("ZONGO Pauline"));
        const ExtraitTemplate chosen = QCoro::waitFor(ExtraitTemplates::choisirModele(ExtraitTemplates::naissance));
        // The script name combines both choices: "Modèle 3" and "A5" give modele3_A5.php.
        QCOMPARE(chosen.script, QString("modele3_A5.php"));
        QCOMPARE(ExtraitTemplates::settingText(chosen.settings, "marge_haut", QString()), QString("25.5"));
        // The chosen model is also kept in the shared parameters.
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 3"));
    }

    // The server refuses signatories and extract settings for a while: what is saved "on this workstation" is
    // still there after a logout and a login, and reaches the server once it takes it.
    void refusedSavesSurviveALoginAndReachTheServerLater() {
        // Stands between the application and the trial server: it answers the scripts it was given
        // itself and forwards the others, so readings still show what the trial server holds.
        Server front; // before the trial server, to make it refuse
        front.forwardTo(m_world.server->port());
        // Has to come before any screen is opened, so that the pushes go through the front server.
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(front.address())));
        const QByteArray refusal = R"({"status":"error","message":"Service indisponible"})";
        // Only the two pushes are refused. Login and readings still work, so the test can log in
        // again during the refusal.
        front.setJsonText("sync_signataires.php", refusal, 500);
        front.setJsonText("sync_extrait_config.php", refusal, 500);

        auto* signataires = openFromDrawer<GestionSignatairesPage>("drawerGestionSignataires");
        signataires->findChild<QLineEdit*>("nom")->setText("ZONGO Ali");
        signataires->findChild<QLineEdit*>("fonction")->setText("Maire");
        signataires->findChild<QPushButton*>("saveButton")->click();
        // Only the start is compared, as the rest of the notice gives the reason for the failure.
        QTRY_VERIFY_WITH_TIMEOUT(Notices::last().text.startsWith("⚠️ Enregistré sur ce poste"), 20000);
        backToMenu(signataires);
        auto* format = openFromDrawer<FormatExtraitsPage>("drawerFormatExtraits");
        format->findChild<QLineEdit*>("marge_haut")->setText("30");
        format->findChild<QPushButton*>("saveButton")->click();
        // Waits for the request itself, which shows that the push was tried and not merely saved.
        QTRY_COMPARE_WITH_TIMEOUT(front.count("sync_extrait_config.php"), 1, 20000);
        // The refusal must have been received before leaving, since a screen with a push under way
        // may ask before it closes.
        QVERIFY(waitForNetworkIdle());
        backToMenu(format);

        // Logged out and in while the server still refuses: both are still here, and not on the server.
        QVERIFY(signInAgain());
        QCOMPARE(localSignatory("ZONGO Ali").size(), 1);
        QCOMPARE(localTopMargin(), 30.0);
        QVERIFY(!serverHasSignatory("ZONGO Ali"));
        // The server keeps its margin of 20 while the workstation has 30, so the two sides really
        // differ at this point.
        QCOMPARE(serverJson("get_extrait_config.php?mairie_id=1").toObject().value("marge_haut").toDouble(), 20.0);
        format = openFromDrawer<FormatExtraitsPage>("drawerFormatExtraits");
        // Typed as "30", the margin is shown again with one decimal.
        QCOMPARE(format->findChild<QLineEdit*>("marge_haut")->text(), QString("30.0"));
        QVERIFY(!format->isSynced());
        backToMenu(format);

        // The server takes them again: the next login brings both there.
        front.clearAnswer("sync_signataires.php");
        front.clearAnswer("sync_extrait_config.php");
        // No screen is opened and nothing is saved again: the login alone must send what was left.
        QVERIFY(signInAgain());
        QVERIFY(serverHasSignatory("ZONGO Ali"));
        QCOMPARE(serverJson("get_extrait_config.php?mairie_id=1").toObject().value("marge_haut").toDouble(), 30.0);
        // The flag must be set as well, or the row would be pushed again at the next login.
        QCOMPARE(localSignatory("ZONGO Ali").value(0).value("is_synced").toInt(), 1);
        QCOMPARE(localTopMargin(), 30.0);
        // From then on the server's copy is the workstation's: no second row, nothing left to push.
        front.clearRequests();
        QVERIFY(signInAgain());
        QCOMPARE(localSignatory("ZONGO Ali").size(), 1);
        // Counts can't be negative, so a sum of 0 means that neither script was called.
        QCOMPARE(front.count("sync_signataires.php") + front.count("sync_extrait_config.php"), 0);
    }
};

VELTARO_TEST_MAIN(TestAdminRoad)
#include "test_admin_road.moc"
