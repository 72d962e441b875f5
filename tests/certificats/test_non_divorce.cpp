// The certificate of non-divorce and its correction: two steps, the block the band shows or hides, the spouse
// read back by the correction, against a fake server.
#include "certificate_rows.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_divorce.h"
#include "screens/certificats/mod_non_divorce.h"
#include "services/french_dates.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// The spouse as get_conjoint.php returns it. Its birth keys carry the marriage: the correction
// shows date_naissance "2010-06-12" in its date_mariage field as "12/06/2010".
const QJsonObject kSpouse{{"status", "success"},
                          {"data", QJsonObject{{"nom_conjoint", "SANOU Mariam"},
                                               {"profession", "Couturière"},
                                               {"domicile", "Pô"},
                                               {"date_naissance", "2010-06-12"},
                                               {"lieu_naissance", "Ziniaré"}}}};

} // namespace

// Each test builds its own fake server and sets the answers a screen will need before the action
// that asks for them, then drives the real page through its named widgets and reads back what the
// server recorded. Slots ending in _data feed the rows of the slot of the same name, as Qt Test
// pairs them.
class TestNonDivorce : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server) { openForTownHall42(server, {{"ZONGO Marc", "Maire"}}); }
    // The values typed here are those the first test expects in the step 1 request, so changing
    // the shared helper means changing that list too.
    static void fillStep1(QWidget* page) { CertificateRows::fillNonDivorceStep1(page); }
    // The creation screen against `server`, which answers step 1 with act 27.
    CertificatNonDivorcePage* openCreation(Server& server) {
        // Act 27 is the id every later step has to carry. A test that wants step 1 refused sets
        // its own answer for this script after calling openCreation, since this line would
        // otherwise put the good answer back.
        server.setJson("save_non_divorceE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        openWindow(server);
        auto* page = new CertificatNonDivorcePage;
        nav()->open(page);
        return waitLoaded(page);
    }
    // False covers a hidden widget as well as a name that matches no child, so a check that
    // something is not visible passes in both cases. A renamed widget must be renamed in the tests
    // too.
    static bool visible(QWidget* page, const char* name) {
        auto* w = page->findChild<QWidget*>(name);
        return w && w->isVisible();
    }

private Q_SLOTS:
    // Walks the whole creation with the marriage block left hidden: refused empty, step 1 sent,
    // back, step 1 sent again under the same id, step 2, then the preview.
    void stepOneTwiceThenStepTwoWithTheBlockHidden() {
        Server server;
        server.setJson("save_non_divorceE2.php", QJsonObject{{"status", "success"}});
        auto* page = openCreation(server);
        QCOMPARE(title(page), QString("Certificat de Non-Divorce"));
        QCOMPARE(page->step(), 0);
        QVERIFY(!visible(page, "previousButton"));
        QCOMPARE(button(page, "saveButton")->text(), QString("SUIVANT"));
        // The issue date is expected in two shapes: turned to SQL form in the step 1 request, and
        // as dd/MM/yyyy in the preview.
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        // Every field is required, with "*".
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "nom_complet"), QString("*"));
        // The mark under the field and the zero count go together: validation stopped the press
        // before a request was made.
        QCOMPARE(server.count("save_non_divorceE1.php"), 0);
        fillStep1(page);
        press(page, "saveButton");
        // The id "0" stands for an act the server does not hold yet. The birth date goes out in
        // SQL form, "1985-03-05", while the preview further down sends the same date as
        // "5/3/1985".
        CertificateRows::checkSent(server, "save_non_divorceE1.php", "multipart/form-data",
                                   Pairs{{"id_acte", "0"},
                                         {"mairie_id", "42"},
                                         {"numero_identifiant", "8/2025"},
                                         {"date_delivrance", FrenchDates::_formatFRtoSQL(today)},
                                         {"civilite", "Monsieur"},
                                         {"nom_complet", "OUÉDRAOGO Ali"},
                                         {"date_naissance", "1985-03-05"},
                                         {"lieu_naissance", "Ziniaré"},
                                         {"profession", "Maçon"},
                                         {"domicile", "Secteur 4"},
                                         {"temoin1_nom", "KONÉ Adama"},
                                         {"temoin2_nom", "ZONGO Rasmata"}});
        // A failed check inside a helper only leaves that helper, so the test has to stop itself
        // here or it would go on from a broken state.
        RETURN_IF_FAILED();
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QVERIFY(Notices::history().isEmpty()); // step 1 says nothing
        QCOMPARE(page->findChild<QLabel*>("bandTitle")->text(), QString("Mariage & Conjoint"));
        QVERIFY(visible(page, "blockHint"));
        QVERIFY(!visible(page, "block"));
        QCOMPARE(page->findChild<QLabel*>("stepCircle0")->text(), QString("✓"));
        // PRÉCÉDENT sends nothing; SUIVANT sends step 1 again, with the held id.
        press(page, "previousButton");
        QCOMPARE(page->step(), 0);
        press(page, "saveButton");
        // The count of 2 matters: the first request is already recorded, and waiting for one would
        // return at once and read the old id "0" below. With 27 sent back, the server can update
        // the act it holds instead of adding another.
        QVERIFY(server.waitForRequest("save_non_divorceE1.php", 2));
        QCOMPARE(server.last("save_non_divorceE1.php").field("id_acte"), QString("27"));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        // Reaching step 2 is not enough for the preview, which stays off until that step is saved
        // too.
        QVERIFY(!button(page, "previewButton")->isEnabled());
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));

        // Hidden, the block is not validated and its texts are still sent.
        press(page, "saveButton");
        // The officer lies outside the marriage block, so it is required even while the block is
        // hidden.
        QCOMPARE(errorUnder(page, "officier_signataire"), QString("*"));
        QCOMPARE(server.count("save_non_divorceE2.php"), 0);
        // The place is typed into the hidden block with blanks around it, to show that it is still
        // sent, and trimmed.
        fill(page, {{"lieu_mariage", " typed before "},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_non_divorceE2.php"));
        // The whole field list is compared, so an added or dropped field fails as well as a wrong
        // value. The two signing fields change name on the way: officier_signataire is sent as
        // nom_officier and qualite_signataire as qualite_officier.
        QCOMPARE(server.last("save_non_divorceE2.php").fields,
                 (Pairs{{"id_acte", "27"},
                        {"mairie_id", "42"},
                        {"nom_conjoint", ""},
                        {"profession_conjoint", ""},
                        {"domicile_conjoint", ""},
                        {"date_mariage", ""},
                        {"lieu_mariage", "typed before"},
                        {"nom_officier", "ZONGO Marc"},
                        {"qualite_officier", "Officier de l'Etat Civil"}}));
        CertificateRows::checkSaved(page);
        RETURN_IF_FAILED();

        server.setAnswer("apercu_non_divorce_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        // The closing is arranged before the press because the preview dialog opens from it; the
        // request is then read with no further wait.
        closePreviewWhenLoaded();
        press(page, "previewButton");
        const RecordedRequest preview = server.last("apercu_non_divorce_pdf.php");
        QCOMPARE(preview.field("date_naissance"), QString("5/3/1985")); // as stored: trimmed
        QCOMPARE(preview.field("date_delivrance"), today);
        QCOMPARE(preview.field("mairie_id"), QString("42"));
        QVERIFY(!preview.fieldKeys().contains("departement"));
        QVERIFY(!preview.fieldKeys().contains("profession_conjoint"));
    }

    // The hint in place of the hidden marriage block keeps 40 px above and below its text; the creation screen
    // centres it, the correction screen leaves it at the left.
    void blockHintKeepsItsSpace_data() {
        QTest::addColumn<bool>("correction");
        QTest::newRow("creation") << false;
        QTest::newRow("correction") << true;
    }
    // Measures the drawn hint in pixels rather than asking its layout for margins, so it covers
    // what is really painted on both screens.
    void blockHintKeepsItsSpace() {
        QFETCH(bool, correction);
        Server server;
        server.setJson("get_conjoint.php", kSpouse);
        QLabel* hint = nullptr;
        if (correction) {
            openWindow(server);
            auto* page = new ModNonDivorcePage(CertificateRows::divorceRow());
            nav()->open(page);
            waitLoaded(page);
            press(page, "nextButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            // The correction reaches step 2 with the block open, as the spouse was read, so the
            // toggle hides it to bring the hint out. The creation starts with the block hidden and
            // needs no toggle.
            QTRY_VERIFY_WITH_TIMEOUT(visible(page, "block"), 20000);
            press(page, "blockToggle");
            hint = page->findChild<QLabel*>("blockHint");
        } else {
            auto* page = openCreation(server);
            fillStep1(page);
            press(page, "saveButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            hint = page->findChild<QLabel*>("blockHint");
        }
        QVERIFY(hint);
        // A height above 80 leaves room for two 40 px margins plus some text; waiting for it keeps
        // the grab from catching the label before its layout is done.
        QTRY_VERIFY(hint->isVisible() && hint->height() > 80);
        // RGB32 gives every pixel an opaque 32-bit value, so pixels can be compared directly with
        // the corner one.
        const QImage image = hint->grab().toImage().convertToFormat(QImage::Format_RGB32);
        // The text's ink: every pixel unlike the label's background.
        const QRgb background = image.pixel(0, 0);
        // The bounds start inside out, so the first inked pixel sets all four. If nothing is
        // drawn, bottom stays at -1, which the check after the loops catches before the margins
        // are judged.
        int top = image.height(), bottom = -1, left = image.width(), right = -1;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != background) {
                    top = qMin(top, y);
                    bottom = qMax(bottom, y);
                    left = qMin(left, x);
                    right = qMax(right, x);
                }
        QVERIFY2(bottom >= 0, "no text drawn");
        QVERIFY2(top >= 40, qPrintable(QString::number(top)));
        // The blank rows under the text: with a height of 100 and the last ink on row 59, 100 - 1
        // - 59 = 40, which just passes.
        QVERIFY2(image.height() - 1 - bottom >= 40, qPrintable(QString::number(image.height() - 1 - bottom)));
        const int spaceRight = image.width() - 1 - right;
        // At the left means under 10 px before the text and over 100 after it. Centred means both
        // sides within 4 px of each other; the left side must also pass 50, or a text filling the
        // whole width would count as centred.
        if (correction)
            QVERIFY2(left < 10 && spaceRight > 100, qPrintable(QString("%1 %2").arg(left).arg(spaceRight)));
        else
            QVERIFY2(qAbs(left - spaceRight) <= 4 && left > 50, qPrintable(QString("%1 %2").arg(left).arg(spaceRight)));
    }

    // The counterpart of the hidden block: once shown, its fields are required like the others.
    void theBlockShownIsValidated() {
        Server server;
        server.setJson("save_non_divorceE2.php", QJsonObject{{"status", "success"}});
        auto* page = openCreation(server);
        fillStep1(page);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        press(page, "blockToggle");
        QVERIFY(visible(page, "block"));
        QVERIFY(!visible(page, "blockHint"));
        // The spouse's home is left out on purpose, as the one thing that holds the save back. The
        // marriage date is a year alone, which is accepted and sent as typed.
        fill(page, {{"date_mariage", "2010"},
                    {"lieu_mariage", "Pô"},
                    {"nom_conjoint", "SANOU Mariam"},
                    {"profession_conjoint", "Couturière"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "domicile_conjoint"), QString("*"));
        // Lets the event loop run, so that a request sent in spite of the error would reach the
        // server before the count is read.
        QTest::qWait(50);
        QCOMPARE(server.count("save_non_divorceE2.php"), 0);
        type(page, "domicile_conjoint", "Pô");
        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_non_divorceE2.php"));
        QCOMPARE(server.last("save_non_divorceE2.php").field("date_mariage"), QString("2010"));
    }

    void refusedStepsKeepTheirStep_data() { addStepRefusalRows(); }
    // The step column says which of the two saves is refused, and the page has to stay on that
    // step with the row's notice.
    void refusedStepsKeepTheirStep() {
        QFETCH(int, step);
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        const QString script = step == 0 ? "save_non_divorceE1.php" : "save_non_divorceE2.php";
        auto* page = openCreation(server);
        fillStep1(page);
        // Step 1 must first succeed with the ordinary answer. The officer and the quality are then
        // filled so that the refusal comes from the server and not from validation; the hidden
        // block asks for nothing.
        if (step == 1) {
            press(page, "saveButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            choice(page, "officier_signataire")->choose("ZONGO Marc");
            choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
        }
        // Set only now, because openCreation installs the good step 1 answer and an earlier fault
        // on that script would be replaced.
        answerSaveWith(server, script, fault);
        checkStepRefused(page, step, notice);
        RETURN_IF_FAILED();
        // A null QString compares equal to an empty one, so this only asks that the page holds no
        // id.
        if (fault == "no_id") QCOMPARE(page->idActe(), QString());
    }

    // ---------------------------------------------------------------- correction

    void correctionReadsTheSpouseAtEveryPassageThenUpdates() {
        Server server;
        server.setJson("get_conjoint.php", kSpouse);
        server.setJson("update_non_divorce.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = new ModNonDivorcePage(CertificateRows::divorceRow());
        // push returns a task that ends when the screen closes, with the screen's result; the last
        // lines use it to see the update close the page.
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        QCOMPARE(title(page), QString("MODIFIER : OUÉDRAOGO Ali"));
        // The two dates of the row are treated differently: the birth date is shown as it stands,
        // the issue date is shown as dd/MM/yyyy.
        QCOMPARE(textOf(page, "date_naissance"), QString("1985-03-12")); // as stored
        QCOMPARE(textOf(page, "date_delivrance"), QString("05/03/2024"));
        press(page, "nextButton");
        CertificateRows::checkSent(server, "get_conjoint.php", "application/x-www-form-urlencoded",
                                   Pairs{{"id_acte", "27"}});
        RETURN_IF_FAILED();
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QVERIFY(visible(page, "block"));
        QCOMPARE(textOf(page, "nom_conjoint"), QString("SANOU Mariam"));
        QCOMPARE(textOf(page, "date_mariage"), QString("12/06/2010"));
        QCOMPARE(textOf(page, "profession_conjoint"), QString("Couturière"));
        // Typed marriage texts give way to the server's at the next passage.
        type(page, "nom_conjoint", "AUTRE Nom");
        press(page, "previousButton");
        press(page, "nextButton");
        QVERIFY(server.waitForRequest("get_conjoint.php", 2));
        // The server records the request before the page has its answer, so the field needs a wait
        // of its own after the second request.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(page, "nom_conjoint"), QString("SANOU Mariam"), 20000);
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_non_divorce.php"));
        const RecordedRequest update = server.last("update_non_divorce.php");
        QVERIFY(update.contentType.startsWith("multipart/form-data"));
        // One update carries the fields of both steps, and the list comparison checks their order
        // as well as their names.
        QCOMPARE(update.fieldKeys(),
                 (QStringList{"id_acte", "mairie_id", "numero_identifiant", "date_delivrance", "civilite",
                              "nom_complet", "date_naissance", "lieu_naissance", "profession", "domicile",
                              "nom_conjoint", "profession_conjoint", "domicile_conjoint", "date_mariage",
                              "lieu_mariage", "temoin1_nom", "temoin2_nom", "nom_officier", "qualite_officier"}));
        // The update sends the dates as the fields show them, with no turn to SQL form, unlike the
        // creation's step 1.
        QCOMPARE(update.field("date_delivrance"), QString("05/03/2024"));
        QCOMPARE(update.field("date_naissance"), QString("1985-03-12"));
        QCOMPARE(update.field("date_mariage"), QString("12/06/2010"));
        QCOMPARE(update.field("nom_officier"), QString("ZONGO Marc"));
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
        QCOMPARE(QCoro::waitFor(closed), QVariant(true));
        QCOMPARE(Notices::last().text, QString("✅ Mis à jour réussie"));
    }

    // A spouse read that failed, or answered success without the spouse, keeps the agent on step 1 with the red
    // line, the update and the document out of reach (an update would send the spouse empty); SUIVANT reads again.
    void spouseReadOutcomes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        QTest::newRow("success without a spouse") << "none"
                                                  << "❌ Erreur : réponse du serveur sans conjoint";
        QTest::newRow("success, null spouse") << "null"
                                              << "❌ Erreur : réponse du serveur sans conjoint";
        CertificateRows::addStepReadFailureRows();
    }
    // Checks the failed read first, then a second attempt that succeeds on the same page.
    void spouseReadOutcomes() {
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        Server server;
        // The names known here are the answers built by hand; any other value of the column is
        // passed on as a fault name.
        if (answer == "none")
            server.setJson("get_conjoint.php", QJsonObject{{"status", "success"}});
        else if (answer == "null")
            server.setJson("get_conjoint.php", QJsonObject{{"status", "success"}, {"data", QJsonValue::Null}});
        else if (answer == "message")
            server.setJson("get_conjoint.php", QJsonObject{{"status", "error"}, {"message", "Acte inconnu"}});
        else
            applyFault(server, "get_conjoint.php", answer);
        // The update would succeed if it were sent, so the zero count at the end shows that the
        // screen never asked for it.
        server.setJson("update_non_divorce.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = new ModNonDivorcePage(CertificateRows::divorceRow());
        nav()->open(page);
        waitLoaded(page);
        press(page, "nextButton");
        // The notice and the end of loading are waited for separately, so the state below is read
        // once the page has settled.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(page->step(), 0);
        QVERIFY(!page->isBlockShown());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QVERIFY(!button(page, "updateButton")->isVisible());
        QVERIFY(!button(page, "previewButton")->isVisible());
        // The second attempt needs a server that answers, so this row ends here.
        if (answer == "unreachable") return;
        // SUIVANT tries again; the spouse read, the line goes.
        server.setJson("get_conjoint.php", kSpouse);
        press(page, "nextButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
        QCOMPARE(textOf(page, "nom_conjoint"), QString("SANOU Mariam"));
        QCOMPARE(server.count("update_non_divorce.php"), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included at the end of
// the same file.
VELTARO_TEST_MAIN(TestNonDivorce)
#include "test_non_divorce.moc"
