// The extract settings screen: where its values come from, how they fill the form, how the save reads the
// numbers, and the 13-key push (after a save and on connectivity events while the screen is open).
#include "admin_layout.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "screens/admin/format_extraits.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The model, the top margin and the stamp's position differ both from localSettings and from the
// form's defaults (for instance 25.5 against 30.0 and 20.0), so a test can tell which source
// filled the form. The town hall 7 is the one the screen asks for.
QJsonObject serverSettings() {
    return QJsonObject{{"status", "success"},
                       {"message", "Configuration trouvée"},
                       {"mairie_id", 7},
                       {"format_extrait", "A4"},
                       {"afficher_sexe", 1},
                       {"modele_selectionne", "Modèle 3"},
                       {"marge_haut", 25.5},
                       {"marge_bas", 18},
                       {"marge_gauche", 12},
                       {"marge_droite", 12},
                       {"taille_titre", 18},
                       {"taille_corps", 11},
                       {"afficher_logo", 0},
                       {"afficher_timbre", 1},
                       {"alignement_timbre", "Centré"},
                       {"updated_at", "2024-01-01 10:00:00"}};
}

// The id is fixed at 1, the row storedRow reads. Tests pass 7 for the workstation's own town hall
// and 3 for another one, whose row must not be used. synced sets what the page reports when it
// falls back on this row.
Row localSettings(int mairieId, int synced = 0) {
    return Row{{"id", 1},
               {"mairie_id", mairieId},
               {"format_extrait", "A4"},
               {"afficher_sexe", 0},
               {"modele_selectionne", "Modèle 2"},
               {"marge_haut", 30.0},
               {"marge_bas", 20.0},
               {"marge_gauche", 15.0},
               {"marge_droite", 15.0},
               {"taille_titre", 16.0},
               {"taille_corps", 12.0},
               {"afficher_logo", 1},
               {"afficher_timbre", 0},
               {"alignement_timbre", "Gauche"},
               {"is_synced", synced}};
}

// Follows the order of extractNumberKeys: top, bottom, left and right margins, then title and body
// sizes. Each key must be the object name of a line edit on the page, as the result of findChild
// is used unchecked.
QStringList numberTexts(QWidget* page) {
    QStringList texts;
    for (const QString& key : AdminRules::extractNumberKeys())
        texts << page->findChild<QLineEdit*>(key)->text();
    return texts;
}

// Opening starts the load, so a test sets its server answers and local rows first. Returns null if
// the page is still loading after 20 seconds; callers check this with QVERIFY before using the
// page.
FormatExtraitsPage* openIdle(AdminWorld& w) {
    auto* page = w.open<FormatExtraitsPage>();
    if (!QTest::qWaitFor([&] { return !page->isLoading(); }, 20000)) return nullptr;
    return page;
}

// With no such row, value(0) gives an empty Row, whose fields read as 0 or as empty text instead
// of failing on an index.
Row storedRow(AdminWorld& w) {
    return w.db()->select("SELECT * FROM extrait_config WHERE id = 1").value(0);
}

} // namespace

// Each test builds its own AdminWorld, with a fake server that answers by script name and a local
// database. The usual path is to prepare both, open the page, act on its widgets by object name,
// then compare the page, the stored row and the requests received.
class TestFormatExtraits : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    // ---------------------------------------------------------------- load

    void serverSettingsReplaceRowOne() {
        AdminWorld w;
        // An older local row is present from the start, so the test shows it being overwritten and
        // not merely a first row being written.
        w.db()->insertOrReplace("extrait_config", localSettings(7, 1));
        QJsonObject answer = serverSettings();
        answer.insert("couleur", "vert"); // a member the table has no column for is dropped
        w.server.setJson("get_extrait_config.php", answer);
        auto* page = openIdle(w);
        QVERIFY(page);
        QCOMPARE(w.server.last("get_extrait_config.php").queryValue("mairie_id"), QString("7"));
        // Whole numbers from the server are shown with one decimal, 18 becoming "18.0", while 25.5
        // stays as it is.
        QCOMPARE(numberTexts(page), (QStringList{"25.5", "18.0", "12.0", "12.0", "18.0", "11.0"}));
        const AdminRules::ExtractForm s = page->state();
        QCOMPARE(s.format, QString("A4"));
        // The switch travels as 1 or 0, but the form holds it as the words "Oui" and "Non".
        QCOMPARE(s.sexe, QString("Oui"));
        QCOMPARE(s.modele, QString("Modèle 3"));
        QCOMPARE(s.logo, false);
        QCOMPARE(s.timbre, true);
        QCOMPARE(s.alignement, QString("Centré"));
        QVERIFY(page->isSynced());
        // The indicator on the screen has to agree with the page's own state.
        QCOMPARE(page->findChild<QLabel*>("syncIndicator")->property("synced").toBool(), true);
        const Row row = storedRow(w);
        QCOMPARE(row.value("modele_selectionne").toString(), QString("Modèle 3"));
        QCOMPARE(row.value("marge_haut").toDouble(), 25.5);
        // The server's copy: nothing left to push.
        QCOMPARE(row.value("is_synced").toInt(), 1);
        // Still a single row: the download replaced row 1 and did not add one beside it.
        QCOMPARE(w.db()->select("SELECT id FROM extrait_config").size(), 1);
    }

    void offlineLoadPaths_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("rowTownHall"); // 0: no local row
        QTest::addColumn<bool>("fromRow");
        // The three rows with town hall 7 fail in different ways and must all end on the local
        // row.
        QTest::newRow("refused, local row") << "status_error_no_message" << 7 << true;
        QTest::newRow("http 500, local row") << "http500_json" << 7 << true;
        QTest::newRow("timeout, local row") << "timeout" << 7 << true;
        QTest::newRow("unreachable, no row") << "unreachable" << 0 << false;
        // The row belongs to town hall 3 while the workstation's is 7, so the form must show its
        // defaults as if there were no row.
        QTest::newRow("row of another town hall") << "not_json" << 3 << false;
    }
    void offlineLoadPaths() {
        QFETCH(QString, fault);
        QFETCH(int, rowTownHall);
        QFETCH(bool, fromRow);
        AdminWorld w;
        // Town hall 0 inserts nothing and leaves the table without a row.
        if (rowTownHall) w.db()->insertOrReplace("extrait_config", localSettings(rowTownHall, 1));
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, "get_extrait_config.php", fault);
        w.shortTimeoutsOnTimeoutRow();
        auto* page = openIdle(w);
        QVERIFY(page);
        const AdminRules::ExtractForm s = page->state();
        if (fromRow) {
            // These are the values of localSettings: 30.0 for the top margin where the defaults
            // have 20.0.
            QCOMPARE(numberTexts(page), (QStringList{"30.0", "20.0", "15.0", "15.0", "16.0", "12.0"}));
            QCOMPARE(s.format, QString("A4"));
            QCOMPARE(s.modele, QString("Modèle 2"));
            QCOMPARE(s.timbre, false);
            QCOMPARE(s.alignement, QString("Gauche"));
            QVERIFY(page->isSynced()); // the row's is_synced
        } else {
            // The form's defaults, with both the logo and the stamp on. They count as not synced,
            // since they come from neither the server nor a stored row.
            QCOMPARE(numberTexts(page), (QStringList{"20.0", "20.0", "15.0", "15.0", "16.0", "12.0"}));
            QCOMPARE(s.format, QString("A5"));
            QCOMPARE(s.sexe, QString("Non"));
            QCOMPARE(s.modele, QString("Modèle 1"));
            QVERIFY(s.logo && s.timbre);
            QCOMPARE(s.alignement, QString("Droite"));
            QVERIFY(!page->isSynced());
        }
        // A failed load is silent: the fallback is used without telling the user.
        QVERIFY(Notices::history().isEmpty());
    }

    // ---------------------------------------------------------------- form filling

    void formFilling_data() {
        QTest::addColumn<Row>("row");
        QTest::addColumn<QString>("sexe");
        QTest::addColumn<bool>("logo");
        QTest::addColumn<QString>("modele");
        QTest::addColumn<QString>("marge"); // marge_haut as shown
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("alignement");
        // The rows give the same fields in the different types a QVariant may hold. A double that
        // is whole keeps one decimal, 20.0 giving "20.0".
        QTest::newRow("numbers")
            << Row{{"afficher_sexe", 1}, {"afficher_logo", 1},     {"modele_selectionne", "Modèle 4"},
                   {"marge_haut", 20.0}, {"format_extrait", "A4"}, {"alignement_timbre", "Gauche"}}
            << "Oui" << true << "Modèle 4"
            << "20.0"
            << "A4"
            << "Gauche";
        // Both "1" and "true" switch a field on, and a number that is already text is shown
        // unchanged. The model, format and position missing here take their defaults.
        QTest::newRow("texts of switches")
            << Row{{"afficher_sexe", "1"}, {"afficher_logo", "true"}, {"marge_haut", "21"}} << "Oui" << true
            << "Modèle 1"
            << "21"
            << "A5"
            << "Droite";
        // A whole number of integer type gets no decimal: 19 is shown as "19", unlike the double
        // 20.0 above.
        QTest::newRow("booleans") << Row{{"afficher_sexe", true}, {"afficher_logo", false}, {"marge_haut", qint64(19)}}
                                  << "Oui" << false << "Modèle 1"
                                  << "19"
                                  << "A5"
                                  << "Droite";
        // The text "0" means off, although it is not an empty text. A double with two decimals is
        // not rounded: 12.25 stays "12.25".
        QTest::newRow("off") << Row{{"afficher_sexe", 0}, {"afficher_logo", "0"}, {"marge_haut", 12.25}} << "Non"
                             << false << "Modèle 1"
                             << "12.25"
                             << "A5"
                             << "Droite";
        // "Modèle 9" is not among the known models and falls back to "Modèle 1". Null fields are
        // treated as missing ones. A row without afficher_logo gives the logo off, whereas the
        // form opened without any row has it on.
        QTest::newRow("unknown model, nulls") << Row{{"modele_selectionne", "Modèle 9"},
                                                     {"afficher_sexe", QVariant()},
                                                     {"marge_haut", QVariant()},
                                                     {"format_extrait", QVariant()}}
                                              << "Non" << false << "Modèle 1"
                                              << "20.0"
                                              << "A5"
                                              << "Droite";
        // Unlike the model, the format and the stamp's position accept a value outside the usual
        // choices, so "A3" and "Haut" must come through untouched.
        QTest::newRow("outside values kept")
            << Row{{"format_extrait", "A3"}, {"alignement_timbre", "Haut"}} << "Non" << false << "Modèle 1"
            << "20.0"
            << "A3"
            << "Haut";
    }
    void formFilling() {
        QFETCH(Row, row);
        QFETCH(QString, sexe);
        QFETCH(bool, logo);
        QFETCH(QString, modele);
        QFETCH(QString, marge);
        QFETCH(QString, format);
        QFETCH(QString, alignement);
        // The conversion is called directly, without a page or a server.
        const AdminRules::ExtractForm f = AdminRules::extractFormFromRow(row);
        QCOMPARE(f.sexe, sexe);
        QCOMPARE(f.logo, logo);
        QCOMPARE(f.modele, modele);
        QCOMPARE(f.numbers.value(0), marge);
        // Numbers missing from the row are filled in too, so there are six whatever the row holds;
        // code that reads them by position relies on this.
        QCOMPARE(f.numbers.size(), 6);
        QCOMPARE(f.format, format);
        QCOMPARE(f.alignement, alignement);
    }

    // A value the choice boxes do not normally offer must survive a load and a save that does not
    // touch it. Falling back to a default here would silently change the town hall's settings.
    void outsideValuesAreShownAndSavedBack() {
        AdminWorld w;
        QJsonObject answer = serverSettings();
        answer.insert("format_extrait", "A3");
        answer.insert("alignement_timbre", "Haut");
        w.server.setJson("get_extrait_config.php", answer);
        w.server.setJson("sync_extrait_config.php", QJsonObject{{"status", "success"}});
        auto* page = openIdle(w);
        QVERIFY(page);
        QCOMPARE(page->findChild<FormKit::ChoiceBox*>("format_extrait")->currentText(), QString("A3"));
        QCOMPARE(page->findChild<FormKit::ChoiceBox*>("alignement_timbre")->currentText(), QString("Haut"));
        page->findChild<QPushButton*>("saveButton")->click();
        // The push comes after the local save, so once it has arrived the stored row can be read
        // without a further wait.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_extrait_config.php"), 1, 20000);
        QCOMPARE(storedRow(w).value("format_extrait").toString(), QString("A3"));
        QCOMPARE(w.server.last("sync_extrait_config.php").field("alignement_timbre"), QString("Haut"));
    }

    // ---------------------------------------------------------------- save

    void saveParsesNumbers_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("stored"); // -1: refused
        // A comma is read as the decimal sign: "12,5" is stored as 12.5.
        QTest::newRow("decimal comma") << "12,5" << 12.5;
        QTest::newRow("blanks around") << "  20 " << 20.0;
        QTest::newRow("decimal point") << "7.25" << 7.25;
        QTest::newRow("a word") << "vingt" << -1.0;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("two commas") << "1,2,3" << -1.0;
        // -2 stands for a refusal because the number is negative, -1 for one because the text is
        // no number. The two differ in the wording of the notice.
        QTest::newRow("negative") << "-5" << -2.0;
        QTest::newRow("negative with a comma") << " -0,5 " << -2.0;
        // The lowest value accepted: the limit is 0 itself, so zero is stored and not refused.
        QTest::newRow("zero") << "0" << 0.0;
    }
    void saveParsesNumbers() {
        QFETCH(QString, typed);
        QFETCH(double, stored);
        AdminWorld w;
        w.db()->insertOrReplace("extrait_config", localSettings(7, 1));
        // The server's refusal makes the form start from the local row, with 30.0 and "Modèle 2".
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.setJson("sync_extrait_config.php", QJsonObject{{"status", "success"}});
        auto* page = openIdle(w);
        QVERIFY(page);
        // Two valid changes go with the typed number, so that a refusal can be seen to drop the
        // whole save and not only the wrong field.
        page->findChild<FormKit::ChoiceBox*>("modele_selectionne")->choose("Modèle 4");
        page->findChild<FormKit::ChoiceBox*>("format_extrait")->choose("A5");
        page->findChild<QLineEdit*>("marge_haut")->setText(typed);
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        if (stored < 0) {
            QCOMPARE(Notices::last().color, Theme::error);
            // The notice quotes the text without its outer blanks: " -0,5 " appears as « -0,5 »,
            // with the word "négative".
            QCOMPARE(lastNoticeText(), QString("❌ Erreur : Valeur %1 pour « Haut » : « %2 »")
                                           .arg(stored == -1.0 ? "non numérique" : "négative", typed.trimmed()));
            QCOMPARE(fieldError(page, "marge_haut"), QString("Saisissez un nombre supérieur ou égal à 0"));
            // Only the field at fault is marked.
            QCOMPARE(fieldError(page, "marge_bas"), QString());
            // Nothing was written: the top margin and the model are still those of the local row.
            QCOMPARE(storedRow(w).value("marge_haut").toDouble(), 30.0);
            QCOMPARE(storedRow(w).value("modele_selectionne").toString(), QString("Modèle 2"));
            // Params still holds "Modèle 1" although the row loaded has "Modèle 2": neither
            // loading nor a refused save changes it.
            QCOMPARE(Params::modeleSelectionne, QString("Modèle 1"));
            // Leaves a push started by mistake the time to reach the server before the count is
            // read.
            QTest::qWait(50);
            QCOMPARE(w.server.count("sync_extrait_config.php"), 0);
            return;
        }
        QCOMPARE(lastNoticeText(), QString("✅ Configuration enregistrée"));
        QCOMPARE(fieldError(page, "marge_haut"), QString());
        const Row row = storedRow(w);
        QCOMPARE(row.value("marge_haut").toDouble(), stored);
        QCOMPARE(row.value("modele_selectionne").toString(), QString("Modèle 4"));
        // The saved row carries the workstation's town hall, without which a later load would not
        // take it for its own.
        QCOMPARE(row.value("mairie_id").toInt(), 7);
        // A successful save also updates Params, the settings held in memory, with the model and
        // the format just chosen.
        QCOMPARE(Params::modeleSelectionne, QString("Modèle 4"));
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_extrait_config.php"), 1, 20000);
    }

    // Both rows send the same body, "success"; only the HTTP status differs, so it alone decides
    // whether the row counts as synced.
    void pushSendsThirteenKeys_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("synced");
        QTest::newRow("accepted") << 200 << true;
        QTest::newRow("refused") << 500 << false;
    }
    void pushSendsThirteenKeys() {
        QFETCH(int, status);
        QFETCH(bool, synced);
        AdminWorld w;
        // With no answer to use and no local row the form holds its defaults, so every expected
        // value below is a default except the three changed here.
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.setJsonText("sync_extrait_config.php", R"({"status":"success"})", status);
        auto* page = openIdle(w);
        QVERIFY(page);
        QVERIFY(!page->isSynced());
        page->findChild<FormKit::ChoiceBox*>("afficher_sexe")->choose("Oui");
        page->findChild<QLineEdit*>("marge_bas")->setText("12,5");
        page->findChild<QCheckBox*>("afficher_logo")->click(); // off
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_extrait_config.php"), 1, 20000);
        // The whole set is compared, so a key added or lost fails the test. The typed "12,5"
        // leaves as "12.5", whole numbers keep one decimal, and switches go as "1" or "0". The
        // row's id and is_synced are not sent.
        QCOMPARE(w.server.last("sync_extrait_config.php").fields, (Fields{{"mairie_id", "7"},
                                                                          {"format_extrait", "A5"},
                                                                          {"afficher_sexe", "1"},
                                                                          {"modele_selectionne", "Modèle 1"},
                                                                          {"marge_haut", "20.0"},
                                                                          {"marge_bas", "12.5"},
                                                                          {"marge_gauche", "15.0"},
                                                                          {"marge_droite", "15.0"},
                                                                          {"taille_titre", "16.0"},
                                                                          {"taille_corps", "12.0"},
                                                                          {"afficher_logo", "0"},
                                                                          {"afficher_timbre", "1"},
                                                                          {"alignement_timbre", "Droite"}}));
        // The push changes the flag after its request was counted, hence the wait. A refusal must
        // leave 0, so that the row still shows as not sent.
        QTRY_COMPARE_WITH_TIMEOUT(storedRow(w).value("is_synced").toInt(), synced ? 1 : 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(page->isSynced(), synced, 20000);
    }

    void pushFindsNoRowOfThisTownHall() {
        AdminWorld w;
        // The row is unsynced but belongs to town hall 3; sending it would put another town hall's
        // settings under this one.
        w.db()->insertOrReplace("extrait_config", localSettings(3));
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.setJson("sync_extrait_config.php", QJsonObject{{"status", "success"}});
        auto* page = openIdle(w);
        QVERIFY(page);
        // Waits for the push to end, so the count read next is final and needs no delay.
        QCoro::waitFor(page->_synchroniserVersServeur());
        QCOMPARE(w.server.count("sync_extrait_config.php"), 0);
    }

    void stampPositionHiddenWhileStampIsOff() {
        AdminWorld w;
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.setJson("sync_extrait_config.php", QJsonObject{{"status", "success"}});
        auto* page = openIdle(w);
        QVERIFY(page);
        // The box that holds the stamp's position is two parents above its choice box. A change in
        // the nesting of these widgets has to be followed here.
        QWidget* box = page->findChild<FormKit::ChoiceBox*>("alignement_timbre")->parentWidget()->parentWidget();
        QVERIFY(box->isVisible());
        // Chosen before the stamp is switched off, to show that hiding the field does not lose its
        // value: "Gauche" is still stored after the save.
        page->findChild<FormKit::ChoiceBox*>("alignement_timbre")->choose("Gauche");
        page->findChild<QCheckBox*>("afficher_timbre")->click();
        QVERIFY(!box->isVisible());
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_extrait_config.php"), 1, 20000);
        QCOMPARE(storedRow(w).value("afficher_timbre").toInt(), 0);
        QCOMPARE(storedRow(w).value("alignement_timbre").toString(), QString("Gauche"));
    }

    // ---------------------------------------------------------------- connectivity and preview

    void connectivityPushesWhileTheScreenIsOpen() {
        AdminWorld w;
        // Synced already, so that opening pushes nothing: a change of connectivity pushes it all the same.
        w.db()->insertOrReplace("extrait_config", localSettings(7, 1));
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        w.server.setJson("sync_extrait_config.php", QJsonObject{{"status", "success"}});
        auto* page = openIdle(w);
        QVERIFY(page);
        // Losing the connection must push nothing; only its return does.
        ConnectivityEvents::instance()->simulate(false);
        QTest::qWait(50);
        QCOMPARE(w.server.count("sync_extrait_config.php"), 0);
        ConnectivityEvents::instance()->simulate(true);
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_extrait_config.php"), 1, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSynced(), 20000);
        // QPointer turns null when the page is destroyed. The wait below makes sure of that, so
        // the next event is sent when no screen is left.
        QPointer<QWidget> watch(page);
        w.nav.pop(page);
        QTRY_VERIFY_WITH_TIMEOUT(!watch, 20000);
        ConnectivityEvents::instance()->simulate(true);
        QTest::qWait(100);
        // Still the single push made while the screen was open: a closed screen no longer reacts.
        QCOMPARE(w.server.count("sync_extrait_config.php"), 1);
    }

    void previewFollowsTheModel() {
        QCOMPARE(AdminRules::_getImagePath("Modèle 1"), QString("assets/modeles/modele1.png"));
        // Each model on offer needs an image that loads; QPixmap is null when the file is missing
        // or unreadable.
        for (const QString& model : AdminRules::extractModels())
            QVERIFY2(!QPixmap(AdminRules::previewResource(model)).isNull(), qPrintable(model));
        AdminWorld w;
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        auto* page = openIdle(w);
        QVERIFY(page);
        auto* preview = page->findChild<QLabel*>("previewImage");
        // The label keeps the path of the image it shows in this property, which tells two
        // previews apart without comparing pixels.
        QCOMPARE(preview->property("previewOf").toString(), QString("assets/modeles/modele1.png"));
        page->findChild<FormKit::ChoiceBox*>("modele_selectionne")->choose("Modèle 3");
        QCOMPARE(preview->property("previewOf").toString(), QString("assets/modeles/modele3.png"));
        QVERIFY(!preview->pixmap().isNull());
    }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        QTest::addColumn<bool>("narrowForm");
        QTest::addColumn<int>("previewHeight");
        // 949 and 950 fix the exact width at which the preview moves beside the form. The change
        // of the narrow form is only placed between 499 and 599, and that of the preview's height
        // between 599 and 949.
        QTest::newRow("499") << 499 << false << true << 400;
        QTest::newRow("599") << 599 << false << false << 400;
        QTest::newRow("949") << 949 << false << false << 600;
        QTest::newRow("950") << 950 << true << false << 600;
    }
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        QFETCH(bool, narrowForm);
        QFETCH(int, previewHeight);
        AdminWorld w;
        w.server.setJsonText("get_extrait_config.php", R"({"status":"error"})");
        auto* page = openIdle(w);
        QVERIFY(page);
        AdminLayout::resizeTo(w, page, width);
        // A check that fails inside a called function ends only that function, so the test has to
        // stop here itself.
        RETURN_IF_FAILED();
        const auto pos = [page](const char* name) { return AdminLayout::posIn(page, name); };
        // The preview counts as beside the form only when it starts more than 100 pixels to the
        // right of the top margin's field.
        QCOMPARE(pos("previewImage").x() > pos("marge_haut").x() + 100, sideBySide);
        // Fields on one row may differ by a few pixels in height, so a new row is assumed only
        // beyond 20.
        QTRY_COMPARE_WITH_TIMEOUT(pos("modele_selectionne").y() > pos("afficher_sexe").y() + 20, narrowForm, 20000);
        QCOMPARE(pos("marge_bas").y(), pos("marge_haut").y()); // margins always two to a row
        QCOMPARE(page->findChild<QLabel*>("previewImage")->height(), previewHeight);
    }
};

VELTARO_TEST_MAIN(TestFormatExtraits)
#include "test_format_extraits.moc"
