/*
 * Checks how a typed server address becomes a stored address, an API URL and a download URL, and
 * how start-up chooses the extract settings. The address cases save through AppConfig and read the
 * result back, several of them again after resetForTests and loadConfig, which play the part of a
 * restart. The start-up cases save an address and a town hall, fill extrait_config, prepare a
 * FakeServer answer, then run _initialiserConfigExtrait and read Params and the table. The dialog
 * cases queue their answer with Dialogs::answerNext before opening the dialog, since the answer
 * has to be waiting when it appears.
 */
#include "fake_server.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/session/server_address_dialog.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/startup.h"
#include "test_env.h"
#include "test_registry.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"

#include <QCoro/QCoroTask>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QTest>
#include <memory>

class TestAppConfig : public WorldTestBase<ScreenWorld> {
    Q_OBJECT

    // A copy of the server's settings (synced): start-up asks the server before it falls back on it.
    void insertSettings(int id, int mairie, const QString& format, const QString& modele) {
        // The caller picks the id because it carries meaning in these tests: row 1 is where a good
        // server answer is stored, and among the other rows the higher id is the one start-up is
        // expected to use.
        db()->insertOrReplace("extrait_config", {{"id", id},
                                                 {"mairie_id", mairie},
                                                 {"format_extrait", format},
                                                 {"modele_selectionne", modele},
                                                 {"is_synced", 1}});
    }

private Q_SLOTS:
    // The letter rule: an address without any letter is reached over http, one with a letter over
    // https. With no address there is no base URL at all, rather than a URL without a host.
    void baseUrlScheme_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("none") << ""
                              << "";
        QTest::newRow("numeric") << "192.168.1.10"
                                 << "http://192.168.1.10/veltaro/api";
        QTest::newRow("numeric with port") << "10.0.0.2:8080"
                                           << "http://10.0.0.2:8080/veltaro/api";
        QTest::newRow("host name") << "mairie.bf"
                                   << "https://mairie.bf/veltaro/api";
        // The rule looks at the whole text and not at the host alone: the single letter in port
        // "80a" is enough to turn a numeric address to https.
        QTest::newRow("one letter") << "10.0.0.2:80a"
                                    << "https://10.0.0.2:80a/veltaro/api";
        // A final slash is not trimmed, so the URL holds two slashes before "veltaro".
        QTest::newRow("trailing slash kept") << "10.0.0.2/"
                                             << "http://10.0.0.2//veltaro/api";
    }
    void baseUrlScheme() {
        QFETCH(QString, address);
        QFETCH(QString, baseUrl);
        // The "none" row saves nothing, so it tests the state of a workstation where no address
        // was ever given, not the saving of an empty one.
        if (!address.isEmpty()) QVERIFY(QCoro::waitFor(AppConfig::saveIP(address)));
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
        // The installer sits beside the API on the same server: the scheme, host and port stay and
        // only the end of the path changes. An empty base URL must give an empty download URL, not
        // a bare path.
        QCOMPARE(AppConfig::downloadUrlWindows(),
                 baseUrl.isEmpty() ? QString()
                                   : QString(baseUrl).replace("/veltaro/api", "/veltaro/downloads/veltaro_setup.exe"));
    }

    // What is stripped before storing: outer blanks and the scheme. The port, a sub-path and a
    // final slash are part of the address and stay.
    void addressNormalisation_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::newRow("https and blanks") << "  https://mairie.bf:8443 "
                                          << "mairie.bf:8443";
        QTest::newRow("http") << "http://10.1.1.1:8080"
                              << "10.1.1.1:8080";
        QTest::newRow("inside") << "10.1.1.1http://"
                                << "10.1.1.1";
        QTest::newRow("path kept") << "host/sub/"
                                   << "host/sub/";
    }
    void addressNormalisation() {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(typed)));
        QCOMPARE(AppConfig::serverIp(), stored);
        // Without this reset the comparison after it would read the value still in memory and
        // prove nothing about what was written.
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::serverIp(), stored);
    }

    // "https://" typed is remembered apart from the address, which stays without scheme; typing the address
    // again without it returns to the letter rule.
    void typedSchemeKept_data() {
        QTest::addColumn<QStringList>("typedInTurn");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("baseUrl");
        // Both halves matter here: the stored address loses its scheme, yet the base URL keeps
        // https although the letter rule alone would give http for a numeric address.
        QTest::newRow("https before a numeric address") << QStringList{" https://127.0.0.1:8443"} << "127.0.0.1:8443"
                                                        << "https://127.0.0.1:8443/veltaro/api";
        QTest::newRow("https before a host name") << QStringList{"https://mairie.bf"} << "mairie.bf"
                                                  << "https://mairie.bf/veltaro/api";
        QTest::newRow("http before a numeric address") << QStringList{"http://10.0.0.3"} << "10.0.0.3"
                                                       << "http://10.0.0.3/veltaro/api";
        // The second save must clear the https remembered by the first, otherwise a server moved
        // back to plain http could no longer be reached.
        QTest::newRow("https, then typed without scheme") << QStringList{"https://10.0.0.4", "10.0.0.4"} << "10.0.0.4"
                                                          << "http://10.0.0.4/veltaro/api";
        QTest::newRow("https, then http") << QStringList{"https://10.0.0.4", "http://10.0.0.4"} << "10.0.0.4"
                                          << "http://10.0.0.4/veltaro/api";
    }
    void typedSchemeKept() {
        QFETCH(QStringList, typedInTurn);
        QFETCH(QString, stored);
        QFETCH(QString, baseUrl);
        // Saved one after the other without a reset between them, so the expected values are those
        // of the last entry and a remnant of the first would show.
        for (const QString& typed : typedInTurn)
            QVERIFY(QCoro::waitFor(AppConfig::saveIP(typed)));
        QCOMPARE(AppConfig::serverIp(), stored);
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
        // The remembered scheme has to survive a restart too: if it lived in memory alone, the
        // numeric https case would come back as http here.
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::serverIp(), stored);
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
        QCOMPARE(AppConfig::downloadUrlWindows(),
                 QString(baseUrl).replace("/veltaro/api", "/veltaro/downloads/veltaro_setup.exe"));
        // Reads the settings file directly, past AppConfig: "server_ip" must hold the address
        // without scheme, so the scheme has to be kept elsewhere.
        QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
        QCOMPARE(s.value("server_ip").toString(), stored);
    }

    // An empty store gives neutral values, id 0 and empty texts, and loading it is not an error.
    // The log names the missing server as "AUCUN".
    void emptyStoreAndSavedIdentity() {
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::serverIp(), QString());
        QCOMPARE(AppConfig::mairieId(), 0);
        QCOMPARE(AppConfig::nomMairie(), QString());
        QVERIFY(log().contains("VELTARO : Config chargée (Serveur: AUCUN)"));
        QVERIFY(log().contains("VELTARO : BaseURL actuel: "));
        QCoro::waitFor(AppConfig::saveConfig(7, "Mairie de Pô"));
        QCOMPARE(AppConfig::mairieId(), 7);
        // The identity is checked once in memory and once after this reload, with an accented name
        // to show that the file keeps non-ASCII text.
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::mairieId(), 7);
        QCOMPARE(AppConfig::nomMairie(), QString("Mairie de Pô"));
    }

    void unwritableStoreKeepsValues() {
        QVERIFY(QCoro::waitFor(AppConfig::saveIP("10.0.0.1")));
        // Both the file and its folder are closed to writing, because a writer that replaces a
        // file through a temporary one needs rights on the folder, not on the file. The folder
        // keeps its execute right so that its path can still be followed.
        QFile::setPermissions(AppConfig::preferencesPath(), QFile::ReadOwner);
        QFile::setPermissions(QFileInfo(AppConfig::preferencesPath()).absolutePath(),
                              QFile::ReadOwner | QFile::ExeOwner);
        // An administrator account passes over permission bits, so the save would succeed and the
        // case would fail for a reason that has nothing to do with AppConfig.
        if (QFileInfo(AppConfig::preferencesPath()).isWritable()) QSKIP("running as a user who writes anywhere");
        // A refused save must report false and also leave the address in memory as it was;
        // otherwise the session would use a server that the next start does not know.
        QVERIFY(!QCoro::waitFor(AppConfig::saveIP("10.0.0.2")));
        QCOMPARE(AppConfig::serverIp(), QString("10.0.0.1"));
    }

    // The start-up settings fetch and its fallbacks.
    void startupFromServer() {
        FakeServer server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        // The request carries the town hall id, so the identity has to be saved before start-up
        // runs.
        QCoro::waitFor(AppConfig::saveConfig(2, "Pô"));
        // The local copy says A4 and "Modèle 2" while the server says A5 and "Modèle 3": the
        // checks below cannot pass through the fallback.
        insertSettings(5, 2, "A4", "Modèle 2");
        // The answer is awkward on purpose: its own id is 44, a margin comes as text, and
        // "inconnu" is no column of the table. None of this may stop the settings from being
        // stored.
        server.setJsonText(
            "get_extrait_config.php",
            R"({"status":"success","message":"ok","id":44,"mairie_id":2,"format_extrait":"A5",)"
            R"("modele_selectionne":"Modèle 3","marge_haut":"12.5","afficher_logo":1,"updated_at":"x","inconnu":"z"})");
        QCoro::waitFor(Startup::_initialiserConfigExtrait());
        QCOMPARE(server.last("get_extrait_config.php").queryValue("mairie_id"), QString("2"));
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 3"));
        // The settings go under id 1 whatever id the server sends, here 44.
        const QList<Row> row1 = db()->select("SELECT * FROM extrait_config WHERE id = 1");
        QCOMPARE(row1.size(), 1);
        QCOMPARE(row1.first().value("modele_selectionne").toString(), QString("Modèle 3"));
        QCOMPARE(row1.first().value("marge_haut").toDouble(), 12.5);
        Api::resetNetwork();
    }

    void startupFallbacks_data() {
        QTest::addColumn<int>("httpStatus");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<bool>("ownRow");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("modele");
        // The refused answer carries the same settings as the good one, so code that used them
        // without looking at the status would select "Modèle 4" and fail the case.
        const QByteArray refused = R"({"status":"error","format_extrait":"A5","modele_selectionne":"Modèle 4"})";
        const QByteArray good = R"({"status":"success","format_extrait":"A5","modele_selectionne":"Modèle 4"})";
        QTest::newRow("refused, own row") << 200 << refused << true << "A5"
                                          << "Modèle 2";
        // The body says success but the HTTP status is 500: the status alone must be enough to
        // refuse the answer.
        QTest::newRow("http 500, own row") << 500 << good << true << "A5"
                                           << "Modèle 2";
        QTest::newRow("not json, other town hall only") << 200 << QByteArray("<html>") << false << "A4"
                                                        << "Modèle 9";
    }
    void startupFallbacks() {
        QFETCH(int, httpStatus);
        QFETCH(QByteArray, answer);
        QFETCH(bool, ownRow);
        QFETCH(QString, format);
        QFETCH(QString, modele);
        FakeServer server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        QCoro::waitFor(AppConfig::saveConfig(2, "Pô"));
        // Two other town halls' rows are present in each case. With no row of its own, town hall 2
        // gets the one with the higher id, 4, hence "Modèle 9".
        insertSettings(3, 8, "A4", "Modèle 8");
        insertSettings(4, 9, "A4", "Modèle 9");
        if (ownRow) {
            // Inserted before row 2 on purpose: the expected "Modèle 2" is that of the higher id,
            // 6, not of the latest insert, and it also wins over the other town halls' rows.
            insertSettings(6, 2, "A5", "Modèle 2");
            insertSettings(2, 2, "A4", "Modèle 1");
        }
        server.setJsonText("get_extrait_config.php", answer, httpStatus);
        QCoro::waitFor(Startup::_initialiserConfigExtrait());
        QCOMPARE(Params::formatExtrait, format);
        QCOMPARE(Params::modeleSelectionne, modele);
        // A failed fetch must not write row 1. The ids used above, 2, 3, 4 and 6, leave it free so
        // that such a write would show.
        QVERIFY(db()->select("SELECT * FROM extrait_config WHERE id = 1").isEmpty());
        Api::resetNetwork();
    }

    // No bad answer loses the stored settings or the selection they give.
    void startupFaultTable_data() { addFaultRows(); }
    void startupFaultTable() {
        QFETCH(QString, fault);
        // Only the delayed answer gets a short time-out (4 s become 200 ms), so each case meets its own fault.
        if (fault == "timeout") Api::setTimeoutScale(0.05);
        FakeServer server;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        QCoro::waitFor(AppConfig::saveConfig(2, "Pô"));
        // The stored copy sits at id 1, the row a good answer would overwrite, and its values
        // differ from the built-in A4 and "Modèle 1": a lost row or a return to the defaults both
        // show.
        insertSettings(1, 2, "A5", "Modèle 4");
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(server, "get_extrait_config.php", fault);
        QCoro::waitFor(Startup::_initialiserConfigExtrait());
        // Put back before the checks, because a failing QCOMPARE leaves the function at once and
        // the short time-outs would pass on to the next tests.
        Api::setTimeoutScale(1.0);
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 4"));
        // Still one row: the bad answer neither deleted the copy nor added a second one.
        QCOMPARE(db()->select("SELECT * FROM extrait_config").size(), 1);
        Api::resetNetwork();
    }

    void startupWithoutAddressSendsNothing() {
        QCoro::waitFor(Startup::_initialiserConfigExtrait());
        // With no server and no stored row, the built-in selection is what remains.
        QCOMPARE(Params::formatExtrait, QString("A4"));
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 1"));
        QVERIFY(QFile::exists(DatabaseHelper::instance().path()));
    }

    // The dialog shows the address as it is reached: saved again unchanged, it goes on being reached so.
    void addressSavedUnchanged_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("baseUrl");
        QTest::newRow("numeric over https") << "https://192.168.1.10:8443"
                                            << "https://192.168.1.10:8443"
                                            << "https://192.168.1.10:8443/veltaro/api";
        QTest::newRow("numeric") << "192.168.1.10:8080"
                                 << "192.168.1.10:8080"
                                 << "http://192.168.1.10:8080/veltaro/api";
        QTest::newRow("numeric typed with http") << "http://10.0.0.5"
                                                 << "10.0.0.5"
                                                 << "http://10.0.0.5/veltaro/api";
        QTest::newRow("host name") << "mairie.example.bf"
                                   << "https://mairie.example.bf"
                                   << "https://mairie.example.bf/veltaro/api";
    }
    void addressSavedUnchanged() {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, baseUrl);
        QWidget opener;
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(typed)));
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
        QString opened;
        // The text is read before the click, while the dialog is still open, and brought out by
        // reference for the comparison after _showIPDialog.
        Dialogs::answerNext([&opened](QDialog* d) {
            opened = d->findChild<QLineEdit*>("serverAddressField")->text();
            d->findChild<QPushButton*>("saveButton")->click();
        });
        _showIPDialog(&opener);
        QCOMPARE(opened, shown);
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
        QCOMPARE(Notices::last().text, "IP configurée : " + shown);
        // A restart reads the same.
        AppConfig::resetForTests();
        QCoro::waitFor(AppConfig::loadConfig());
        QCOMPARE(AppConfig::baseUrl(), baseUrl);
    }

    void addressDialog() {
        QWidget opener;
        opener.resize(600, 400);
        QVERIFY(QCoro::waitFor(AppConfig::saveIP("10.0.0.9")));
        // Shows the stored address; blanks do nothing; "Annuler" stores nothing.
        Dialogs::answerNext([](QDialog* d) {
            auto* field = d->findChild<QLineEdit*>("serverAddressField");
            QCOMPARE(field->text(), QString("10.0.0.9"));
            // Blanks are refused by leaving the dialog open, which is why the same answer can go
            // on to try another text and then cancel.
            field->setText("   ");
            d->findChild<QPushButton*>("saveButton")->click();
            QVERIFY(d->isVisible());
            // A valid address is typed before "Annuler": with the field left blank, a cancel that
            // wrongly saved would go unnoticed.
            field->setText("mairie.bf");
            d->findChild<QPushButton*>("cancelButton")->click();
        });
        _showIPDialog(&opener);
        QCOMPARE(AppConfig::serverIp(), QString("10.0.0.9"));

        Dialogs::answerNext([](QDialog* d) {
            d->findChild<QLineEdit*>("serverAddressField")->setText(" http://10.0.0.5:8080 ");
            d->findChild<QPushButton*>("saveButton")->click();
        });
        _showIPDialog(&opener);
        QCOMPARE(AppConfig::serverIp(), QString("10.0.0.5:8080"));
        // The notice repeats what was typed, without the outer blanks but with its scheme, while
        // the stored address has none.
        QCOMPARE(Notices::last().text, QString("IP configurée : http://10.0.0.5:8080"));
        QSettings s(AppConfig::preferencesPath(), QSettings::IniFormat);
        QCOMPARE(s.value("server_ip").toString(), QString("10.0.0.5:8080"));
    }
};

// The .moc file comes after the class because Q_OBJECT stands in a .cpp file and the generated
// code needs the full class definition.
VELTARO_TEST_MAIN(TestAppConfig)
#include "test_app_config.moc"
