// The collective life certificate and its correction against a fake server: the two steps with the list of
// children, the children read back at every passage of the correction, and the step indicator's variants.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_vie_collectif.h"
#include "screens/certificats/mod_vie_collectif.h"
#include "screens/certificats/row_list.h"
#include "services/french_dates.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

using namespace Certificate;

namespace {

// A stored row as the correction receives it, with ISO dates. The two dates are treated
// differently: date_delivrance is shown as 05/11/2024, while date_naissance stays 1985-03-04. The
// officer's two fields come back in the update under other keys, nom_officier and
// qualite_officier.
QJsonObject collectiveRow() {
    return {{"id_acte", 27},
            {"type_acte", "VIE_COLLECTIF"},
            {"numero_identifiant", "VC-4/2025"},
            {"date_delivrance", "2024-11-05"},
            {"civilite", "Madame"},
            {"nom_complet", "ZONGO Mariam"},
            {"date_naissance", "1985-03-04"},
            {"lieu_naissance", "Pô"},
            {"profession", "Ménagère"},
            {"domicile", "Secteur 2"},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

// One child under the server's keys. The screen renames them: nom_complet becomes nom,
// date_naissance nais, lieu_naissance lieu and numero_acte_etat_civil acte, so a key changed here
// no longer matches what the correction reads.
QJsonObject child(const char* nom, const char* date, const char* sexe, const char* acte) {
    return {{"nom_complet", nom},
            {"date_naissance", date},
            {"lieu_naissance", "Pô"},
            {"sexe", sexe},
            {"numero_acte_etat_civil", acte}};
}

// The act numbers tell the children apart after a removal: with the first gone, N-2 and N-3 must
// be left. The first child is an F because an empty row starts on M, so reading F proves that the
// answer was used.
const QJsonObject kThreeChildren{
    {"status", "success"},
    {"data", QJsonArray{child("ZONGO Awa", "2012-01-09", "F", "N-1"), child("ZONGO Ali", "2014-05-02", "M", "N-2"),
                        child("ZONGO Issa", "2016-08-30", "M", "N-3")}}};

// A missing widget stops the whole run through qFatal. The QTest check macros leave with a bare
// return, which a function that returns a value can't hold.
QString styleOf(QWidget* page, const QString& name) {
    auto* w = page->findChild<QWidget*>(name);
    if (!w) qFatal("no %s", qPrintable(name));
    return w->styleSheet();
}

} // namespace

// Each slot that talks to a server builds its own FakeServer and sets the answers before the press
// that needs them. Helpers that return a value stop the run on failure; void helpers use QTest
// checks, which leave only the helper, so the slot must follow them with RETURN_IF_FAILED().
class TestVieCollectif : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(FakeServer& server) {
        // The same 42 goes to the session and to the town hall row, and the saves are then
        // expected to carry it as mairie_id. The signatory's "Maire" is what the preview sends as
        // fonction_signataire, apart from the quality chosen on the page.
        open(server.address(), 42);
        addTownHallRow(42);
        addSignatory("ZONGO Marc", "Maire");
    }
    // The list is looked up again at each call, and card() goes by current position: once the
    // first card is removed, index 0 is the child that was second.
    static RowList* children(QWidget* page) {
        auto* list = page->findChild<RowList*>("enfants");
        if (!list) qFatal("no list of children");
        return list;
    }
    // The key is the line edit's object name inside its card, such as "nom", "nais" or "acte". The
    // search stays within one card because the names repeat from card to card. An unknown key
    // gives null, which the callers don't test.
    static QLineEdit* childField(QWidget* page, int card, const char* key) {
        return children(page)->card(card)->findChild<QLineEdit*>(key);
    }
    static void fillChild(QWidget* page, int card, const QString& nom, const QString& nais, const QString& sexe) {
        CertificateRows::fillCollectiveChild(page, card, nom, nais, sexe);
    }
    // Cards count from 0 and labels from 1: card 2 reads "Nom Enfant 3".
    static QString childLabel(QWidget* page, int card) {
        return children(page)->card(card)->findChild<FormKit::FieldBox*>("nomBox")->label()->text();
    }
    // Fills step 1 with values it accepts. The date of birth goes out as 1980-03-05 and is
    // previewed as 5/3/1980.
    static void fillHead(QWidget* page) { CertificateRows::fillCollectiveHead(page); }
    // The first child's card removed: `left` cards stay, numbered again from 1. The caller ends on
    // RETURN_IF_FAILED().
    static void removeFirstChild(QWidget* page, int left) {
        // A card that holds a text goes once the question is answered.
        bool holdsText = false;
        // Only line edits count, and spaces alone count as empty. An untouched card is therefore
        // removed without a question, even though its sex is already set to M.
        for (QLineEdit* e : children(page)->card(0)->findChildren<QLineEdit*>())
            holdsText = holdsText || !e->text().trimmed().isEmpty();
        // The answer is prepared before the tap, since the tap is what raises the question.
        if (holdsText) Dialogs::answerNextWithButton("QUITTER");
        tap(children(page)->card(0)->findChild<QPushButton*>("removeRowButton"));
        // Polled, because the card may go only after the question is answered. With no card left
        // there is no label to read, hence the test on `left` below.
        QTRY_COMPARE(children(page)->rowCount(), left);
        if (left > 0) QCOMPARE(childLabel(page, 0), QString("Nom Enfant 1"));
    }
    // Step 2 needs both choices before it is sent. The name must be the signatory added by
    // openWindow().
    static void chooseOfficer(QWidget* page) {
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
    }
    CertificatVieCollectifPage* openCreation(FakeServer& server) {
        // The window and its rows come first: the page is opened through nav() and offers the
        // signatory among its choices.
        openWindow(server);
        auto* page = new CertificatVieCollectifPage;
        nav()->open(page);
        return waitLoaded(page);
    }
    // Opens the creation on its second step, step 1 accepted with id 27.
    CertificatVieCollectifPage* openOnChildren(FakeServer& server) {
        // This answer stays in place after the helper returns, so a caller that goes back and
        // presses SUIVANT gets 27 again. Step 2 then sends that id.
        server.setJson("save_vie_collectifE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        auto* page = openCreation(server);
        fillHead(page);
        press(page, "saveButton");
        if (!QTest::qWaitFor([page] { return page->step() == 1; }, 20000)) qFatal("step 1 not passed");
        return page;
    }

private Q_SLOTS:
    // ---------------------------------------------------------------- creation

    void stepOneTwiceThenTheChildren() {
        // One creation from start to end, where each part relies on the state left by the one
        // before: refused empty, step 1 sent twice, step 2 refused then saved, previewed, and
        // locked. The request counts and the notice history cover the whole run, so a press added
        // in the middle shifts the later checks.
        FakeServer server;
        server.setJson("save_vie_collectifE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        server.setJson("save_vie_collectifE2.php", QJsonObject{{"status", "success"}});
        auto* page = openCreation(server);
        QCOMPARE(title(page), QString("Certificat de Vie Collectif"));
        QCOMPARE(page->findChild<QLabel*>("bandTitle")->text(), QString("Chef de Famille"));
        // Adding a child and going back have no meaning on step 1, so both buttons are hidden
        // there, not merely disabled.
        QVERIFY(!button(page, "addRowButton")->isVisible());
        QVERIFY(!button(page, "previousButton")->isVisible());
        QCOMPARE(button(page, "saveButton")->text(), QString("SUIVANT"));
        QCOMPARE(children(page)->rowCount(), 1); // one empty child from the start

        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "nom_complet"), QString("*"));
        QCOMPARE(errorUnder(page, "civilite"), QString("*"));
        // The marks alone would not prove the refusal: the count shows that nothing left the page.
        QCOMPARE(server.count("save_vie_collectifE1.php"), 0);
        fillHead(page);
        // Typed day first: 05/01/2025 is 5 January and must leave as 2025-01-05, not as 1 May.
        type(page, "date_delivrance", "05/01/2025");
        press(page, "saveButton");
        // An id_acte of "0" stands for an act that has no id yet. The same script gets "27" on the
        // second passage below.
        CertificateRows::checkSent(server, "save_vie_collectifE1.php", "multipart/form-data",
                                   Pairs{{"id_acte", "0"},
                                         {"mairie_id", "42"},
                                         {"numero_identifiant", "VC-4/2025"},
                                         {"date_delivrance", "2025-01-05"},
                                         {"civilite", "Madame"},
                                         {"nom_complet", "ZONGO Mariam"},
                                         {"date_naissance", "1980-03-05"},
                                         {"lieu_naissance", "Pô"},
                                         {"profession", "Ménagère"},
                                         {"domicile", "Secteur 2"}});
        RETURN_IF_FAILED();
        // The step changes only once the server has accepted, so it is polled. Going back further
        // down needs no answer and is checked at once.
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QVERIFY(Notices::history().isEmpty()); // step 1 says nothing
        QCOMPARE(page->findChild<QLabel*>("bandTitle")->text(), QString("Liste des Enfants"));
        QVERIFY(button(page, "addRowButton")->isVisible());

        // PRÉCÉDENT sends nothing; SUIVANT sends step 1 again under the held id.
        press(page, "previousButton");
        QCOMPARE(page->step(), 0);
        press(page, "saveButton");
        // Waiting for the second request matters: read too early, last() would give the first one,
        // whose id is still "0".
        QVERIFY(server.waitForRequest("save_vie_collectifE1.php", 2));
        QCOMPARE(server.last("save_vie_collectifE1.php").field("id_acte"), QString("27"));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        // The preview stays disabled until step 2 is saved, even though step 1 has already been
        // accepted.
        QVERIFY(!button(page, "previewButton")->isEnabled());

        // The empty first child is validated with the step, like the drop-downs.
        press(page, "saveButton");
        // The error is looked up inside the card, as every child has a field named "nom"; the
        // officer's belongs to the page.
        QCOMPARE(fieldError(children(page)->card(0), "nom"), QString("*"));
        QCOMPARE(errorUnder(page, "officier_signataire"), QString("*"));
        QCOMPARE(server.count("save_vie_collectifE2.php"), 0);

        // Three children, the first removed: the others move up and take its number.
        press(page, "addRowButton");
        // Two presses on top of the child present from the start make three.
        press(page, "addRowButton");
        QCOMPARE(children(page)->rowCount(), 3);
        QCOMPARE(childLabel(page, 2), QString("Nom Enfant 3"));
        // Three forms of date: the first child's never leaves, since its card is removed. "
        // 3/7/2015 " is trimmed and sent as 2015-07-03, and a year alone, "2015", is accepted and
        // sent unchanged.
        fillChild(page, 0, "ZONGO Awa", "1/1/2010", "F");
        fillChild(page, 1, " ZONGO Ali ", " 3/7/2015 ", "M");
        fillChild(page, 2, "ZONGO \"Petit\" Issa", "2015", "F");
        removeFirstChild(page, 2);
        RETURN_IF_FAILED();
        // Moving up leaves the typed text as it was, spaces included. Trimming shows only in what
        // is sent.
        QCOMPARE(childField(page, 0, "nom")->text(), QString(" ZONGO Ali "));
        chooseOfficer(page);
        press(page, "saveButton");
        // The names go re-cased: a word opened by a quote keeps it and loses its capital.
        CertificateRows::checkSent(
            server, "save_vie_collectifE2.php", "application/x-www-form-urlencoded",
            Pairs{{"id_acte", "27"},
                  {"mairie_id", "42"},
                  {"nom_officier", "ZONGO Marc"},
                  {"qualite_officier", "Officier de l'Etat Civil"},
                  {"enfants", "[{\"nom\":\"ZONGO Ali\",\"nais\":\"2015-07-03\",\"lieu\":\"Pô\","
                              "\"sexe\":\"M\",\"acte\":\"N-2\"},{\"nom\":\"ZONGO \\\"petit\\\" Issa\","
                              "\"nais\":\"2015\",\"lieu\":\"Pô\",\"sexe\":\"F\",\"acte\":\"N-3\"}]"}});
        RETURN_IF_FAILED();
        CertificateRows::checkSaved(page);
        RETURN_IF_FAILED();
        // One notice for the whole run: both passages of step 1 were silent, and only the final
        // save speaks.
        QCOMPARE(Notices::history().size(), 1);

        // The preview sends the fields as they stand, the document's names for the children.
        server.setAnswer("apercu_vie_collectif_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        // Prepared before the press, so that the preview is closed when it opens and the test can
        // go on.
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QVERIFY(server.waitForRequest("apercu_vie_collectif_pdf.php"));
        const RecordedRequest preview = server.last("apercu_vie_collectif_pdf.php");
        QVERIFY(preview.contentType.startsWith("application/x-www-form-urlencoded"));
        // List equality also compares the order, so this fixes the sequence of the 19 fields as
        // well as their names.
        QCOMPARE(preview.fieldKeys(),
                 (QStringList{"mairie_id", "mairie_nom", "region", "province", "departement", "commune",
                              "code_registre", "identifiant", "date_delivrance", "chef_nom", "chef_nais", "chef_lieu",
                              "chef_prof", "chef_domicile", "enfants", "officier_signataire", "qualite_signataire",
                              "fonction_signataire", "logo_base64"}));
        // The preview takes the date as displayed, where step 1 sent 2025-01-05 for the same
        // field.
        QCOMPARE(preview.field("date_delivrance"), QString("05/01/2025"));
        // As stored: the typed texts trimmed as the steps sent them.
        QCOMPARE(preview.field("chef_nais"), QString("5/3/1980"));
        QCOMPARE(preview.field("identifiant"), QString("VC-4/2025"));
        // Nobody types this on the page: it comes from the signatory's row, found by the chosen
        // name.
        QCOMPARE(preview.field("fonction_signataire"), QString("Maire"));
        // The same two children as in the save, under longer keys and with the date as typed:
        // 3/7/2015 here, 2015-07-03 there. Names are trimmed and re-cased in both, and the inner
        // quotes must be escaped for the JSON to stay readable.
        QCOMPARE(preview.field("enfants"),
                 QString("[{\"nom_complet\":\"ZONGO Ali\",\"date_naissance\":\"3/7/2015\",\"lieu_naissance\":\"Pô\","
                         "\"sexe\":\"M\",\"acte\":\"N-2\"},{\"nom_complet\":\"ZONGO \\\"petit\\\" Issa\","
                         "\"date_naissance\":\"2015\",\"lieu_naissance\":\"Pô\",\"sexe\":\"F\",\"acte\":\"N-3\"}]"));
        // Saved is final, on both steps.
        press(page, "previousButton");
        // On step 1 this button read SUIVANT before the save. Now it can neither send step 1 again
        // nor lead on.
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        QVERIFY(!button(page, "saveButton")->isEnabled());
    }

    // The only child may go too: step 2 then sends an empty list.
    void noChildSendsAnEmptyList() {
        FakeServer server;
        server.setJson("save_vie_collectifE2.php", QJsonObject{{"status", "success"}});
        auto* page = openOnChildren(server);
        // The card was never filled, so it goes without a question and leaves no row at all.
        removeFirstChild(page, 0);
        RETURN_IF_FAILED();
        chooseOfficer(page);
        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_vie_collectifE2.php"));
        // The field is still sent, as the text of an empty JSON array, rather than left out.
        QCOMPARE(server.last("save_vie_collectifE2.php").field("enfants"), QString("[]"));
    }

    void refusedStepsKeepTheirStep_data() { addStepRefusalRows(); }
    void refusedStepsKeepTheirStep() {
        // Each row names the step under test, the fault played by that step's script and the
        // notice expected from it.
        QFETCH(int, step);
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        FakeServer server;
        const QString script = step == 0 ? "save_vie_collectifE1.php" : "save_vie_collectifE2.php";
        CertificatVieCollectifPage* page = nullptr;
        if (step == 1) {
            page = openOnChildren(server);
            // The child and the officer are filled so that validation passes. Otherwise nothing
            // would be sent and the fault would never be met. A year alone is enough for the date.
            fillChild(page, 0, "ZONGO Awa", "2012", "F");
            chooseOfficer(page);
        } else {
            page = openCreation(server);
            fillHead(page);
        }
        // The fault goes on the script of the tested step only. For step 2, step 1 has already
        // been accepted by openOnChildren().
        answerSaveWith(server, script, fault);
        checkStepRefused(page, step, notice);
        RETURN_IF_FAILED();
        // The held id is then empty text, not the "0" that a first save sends.
        if (fault == "no_id") QCOMPARE(page->idActe(), QString());
        // After a refusal the typed child is kept and the button offers the save again, while the
        // preview stays closed because nothing was stored.
        if (step == 1) {
            QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
            QVERIFY(!button(page, "previewButton")->isEnabled());
            QCOMPARE(childField(page, 0, "nom")->text(), QString("ZONGO Awa"));
        }
    }

    // ---------------------------------------------------------------- the step indicator

    // The circles and lines at each step: the creation's and the correction's look, and the numbered look without
    // labels that a three-step screen may take.
    void stepIndicator() {
        FakeServer server;
        auto* page = openOnChildren(server);
        // name() gives lower-case "#ff9800", and the checks below look for it as plain text, so
        // the style sheets must write colours the same way.
        const QString orange = QColor(0xFF, 0x98, 0x00).name();
        const QString grey = QColor(0xE0, 0xE0, 0xE0).name();
        // On step 2 the passed circle shows a tick and the current one its number. Both are
        // orange, so only the text tells them apart.
        QCOMPARE(page->findChild<QLabel*>("stepCircle0")->text(), QString("✓"));
        QCOMPARE(page->findChild<QLabel*>("stepCircle1")->text(), QString("2"));
        QVERIFY(styleOf(page, "stepCircle0").contains(orange));
        QVERIFY(styleOf(page, "stepCircle1").contains(orange));
        QVERIFY(styleOf(page, "stepLine1").contains(orange));
        // Labels follow the current step only: black for it, grey for the others, even a passed
        // one. This is the word "grey", not the hex colour above.
        QVERIFY(styleOf(page, "stepLabel1").contains("black"));
        QVERIFY(styleOf(page, "stepLabel0").contains("grey"));
        QCOMPARE(page->findChild<QWidget*>("stepLine1")->width(), 80);
        QCOMPARE(page->findChild<QLabel*>("stepLabel0")->text(), QString("Chef"));
        // Going back undoes the tick as well as the colours: circle 0 is "1" again, and circle 1
        // and its line turn grey.
        press(page, "previousButton");
        QCOMPARE(page->findChild<QLabel*>("stepCircle0")->text(), QString("1"));
        QVERIFY(styleOf(page, "stepCircle1").contains(grey));
        QVERIFY(styleOf(page, "stepLine1").contains(grey));
        QVERIFY(styleOf(page, "stepLabel0").contains("black"));

        // Three steps, numbers only, in green and without labels.
        Config c;
        // The frame is built from a Config alone, without server or navigation, so these checks
        // read its widgets without showing it.
        c.objectName = "ThreeSteps";
        c.look = Look::Steps;
        c.stepper = StepperLook::Numbers;
        c.stepColour = Theme::primary;
        c.stepLineLength = 40;
        c.steps = {Step{}, Step{}, Step{}};
        CertificateFrame frame(c);
        // The middle of steps 0 to 2 gives one of each state: 0 passed, 1 current, 2 still to
        // come.
        frame.goToStep(1);
        // With numbers only, a passed step keeps its "1" where the creation shows a tick.
        QCOMPARE(frame.findChild<QLabel*>("stepCircle0")->text(), QString("1"));
        QVERIFY(frame.findChild<QLabel*>("stepCircle1")->styleSheet().contains(Theme::primary.name()));
        QVERIFY(frame.findChild<QLabel*>("stepCircle2")->styleSheet().contains(grey));
        QVERIFY(frame.findChild<QWidget*>("stepLine1")->styleSheet().contains(Theme::primary.name()));
        QVERIFY(frame.findChild<QWidget*>("stepLine2")->styleSheet().contains(grey));
        // The labels are not created at all, rather than created and hidden, so the search finds
        // nothing.
        QVERIFY(!frame.findChild<QLabel*>("stepLabel0"));
        QCOMPARE(frame.findChild<QWidget*>("stepLine2")->width(), 40);
    }

    // ---------------------------------------------------------------- correction

    void correctionReadsTheChildrenThenUpdates() {
        FakeServer server;
        server.setJson("get_enfants.php", kThreeChildren);
        server.setJson("update_vie_collectif.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = new ModVieCollectifPage(collectiveRow());
        // push() gives a task that ends when the page closes. It is kept to read the result at the
        // end; the other correction tests use open() and need no result.
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        QCOMPARE(title(page), QString("MODIFIER : ZONGO Mariam"));
        QCOMPARE(page->findChild<QLabel*>("bandTitle")->text(), QString("Informations du Demandeur"));
        QCOMPARE(page->findChild<QLabel*>("stepLabel0")->text(), QString("Identité"));
        QCOMPARE(page->findChild<QWidget*>("stepLine1")->width(), 100);
        QCOMPARE(textOf(page, "date_delivrance"), QString("05/11/2024"));
        QCOMPARE(textOf(page, "date_naissance"), QString("1985-03-04")); // as stored
        QCOMPARE(page->idActe(), QString("27"));
        // The id has its own field on the page, present but kept out of the agent's sight.
        QVERIFY(!page->findChild<QLineEdit*>("id_acte")->isVisible());

        // Going on only reads the children. Nothing of step 1 is saved here: the head and the
        // children leave together in the single update.
        press(page, "nextButton");
        CertificateRows::checkSent(server, "get_enfants.php", "application/x-www-form-urlencoded",
                                   Pairs{{"id_acte", "27"}});
        RETURN_IF_FAILED();
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QCOMPARE(children(page)->rowCount(), 3);
        // The server's 2012-01-09 is shown day first, unlike the applicant's date of birth, which
        // stays as stored.
        QCOMPARE(childField(page, 0, "nais")->text(), QString("09/01/2012"));
        // The sex is read through rows(), which gives the card's values by key, because it is not
        // a line edit.
        QCOMPARE(children(page)->rows().at(0).value("sexe"), QString("F"));
        QCOMPARE(childField(page, 2, "acte")->text(), QString("N-3"));

        // An edit given up: the next passage reads the server's children again.
        childField(page, 1, "nom")->setText("AUTRE Nom");
        press(page, "previousButton");
        press(page, "nextButton");
        // The second read must have gone out before the field is compared, and the field is then
        // polled, as the old text stays until the answer is applied.
        QVERIFY(server.waitForRequest("get_enfants.php", 2));
        QTRY_COMPARE_WITH_TIMEOUT(childField(page, 1, "nom")->text(), QString("ZONGO Ali"), 20000);
        // Still three and not six: the rows read replace the ones on the page, they are not added
        // to them.
        QCOMPARE(children(page)->rowCount(), 3);

        // The first child removed on correction; the others renumbered.
        removeFirstChild(page, 2);
        RETURN_IF_FAILED();
        // After the removal, card 1 is ZONGO Issa. The spaces must be gone in the update, where
        // the date is 3/7/2016.
        childField(page, 1, "nais")->setText(" 3/7/2016 ");
        press(page, "updateButton");
        // The correction sends dates as the page shows them, 05/11/2024 and 02/05/2014, where the
        // creation's steps turn them into ISO. Sharing one conversion between the two would change
        // what this script receives.
        CertificateRows::checkSent(
            server, "update_vie_collectif.php", "multipart/form-data",
            Pairs{{"id_acte", "27"},
                  {"mairie_id", "42"},
                  {"numero_identifiant", "VC-4/2025"},
                  {"date_delivrance", "05/11/2024"},
                  {"civilite", "Madame"},
                  {"nom_complet", "ZONGO Mariam"},
                  {"date_naissance", "1985-03-04"},
                  {"lieu_naissance", "Pô"},
                  {"profession", "Ménagère"},
                  {"domicile", "Secteur 2"},
                  {"enfants", "[{\"nom\":\"ZONGO Ali\",\"nais\":\"02/05/2014\",\"lieu\":\"Pô\",\"sexe\":\"M\","
                              "\"acte\":\"N-2\"},{\"nom\":\"ZONGO Issa\",\"nais\":\"3/7/2016\",\"lieu\":\"Pô\","
                              "\"sexe\":\"M\",\"acte\":\"N-3\"}]"},
                  {"nom_officier", "ZONGO Marc"},
                  {"qualite_officier", "Officier de l'Etat Civil"}});
        RETURN_IF_FAILED();
        // An accepted update closes the page by itself and hands back true to whoever pushed it.
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
        QCOMPARE(QCoro::waitFor(closed), QVariant(true));
        QCOMPARE(Notices::last().text, QString("✅ Certificat mis à jour"));
    }

    // What the children read gives: a read that failed, or answered success without the list, keeps the agent on
    // step 1 with the red line, and SUIVANT reads again; an act without children (an empty list) opens one empty
    // row, which may be removed.
    void childrenReadOutcomes_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice"); // "" = passes to step 2
        QTest::newRow("success without data") << "no_data"
                                              << "❌ Erreur : réponse du serveur sans liste des enfants";
        QTest::newRow("success, empty list") << "empty"
                                             << "";
        // An object under "data" is told apart from a missing "data": the two rows expect
        // different messages.
        QTest::newRow("data not a list") << "object"
                                         << "❌ Erreur : liste des enfants illisible";
        CertificateRows::addStepReadFailureRows();
    }
    void childrenReadOutcomes() {
        // The answers named in this chain are set by hand; any other name is passed on to
        // applyFault() as a fault.
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        FakeServer server;
        if (answer == "no_data")
            server.setJson("get_enfants.php", QJsonObject{{"status", "success"}});
        else if (answer == "empty")
            server.setJson("get_enfants.php", QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
        else if (answer == "message")
            server.setJson("get_enfants.php", QJsonObject{{"status", "error"}, {"message", "Acte inconnu"}});
        else if (answer == "object")
            server.setJson("get_enfants.php", QJsonObject{{"status", "success"}, {"data", QJsonObject{}}});
        else
            applyFault(server, "get_enfants.php", answer);
        // Used only by the empty-list row, the one case here that gets as far as an update.
        server.setJson("update_vie_collectif.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = new ModVieCollectifPage(collectiveRow());
        nav()->open(page);
        waitLoaded(page);
        press(page, "nextButton");
        if (!notice.isEmpty()) {
            QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
            // The notice may come before loading ends, so the end is awaited before the step and
            // buttons are checked.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
            QCOMPARE(page->step(), 0);
            QVERIFY(!button(page, "updateButton")->isVisible());
            QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
            // The retry below needs a server that can be reached, so this row ends here.
            if (answer == "unreachable") return;
            // SUIVANT tries again.
            server.setJson("get_enfants.php", kThreeChildren);
            press(page, "nextButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            QCOMPARE(children(page)->rowCount(), 3);
            QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        // An empty list still gives one row to fill, with M already chosen.
        QCOMPARE(children(page)->rowCount(), 1);
        QCOMPARE(children(page)->rows().at(0).value("sexe"), QString("M"));
        // The empty row must be filled, or removed: an act stored without children stays without.
        press(page, "updateButton");
        // The correction marks a missing value with "Requis", where the creation shows "*".
        QCOMPARE(fieldError(children(page)->card(0), "nom"), QString("Requis"));
        QCOMPARE(server.count("update_vie_collectif.php"), 0);
        // The row holds no typed text, so it goes without a question even after the failed
        // validation.
        removeFirstChild(page, 0);
        RETURN_IF_FAILED();
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_vie_collectif.php"));
        QCOMPARE(server.last("update_vie_collectif.php").field("enfants"), QString("[]"));
    }

    // Step 1 is validated before anything is read: a stored "0000-00-00" leaves the date of issue empty.
    void stepOneIsValidatedBeforeTheRead() {
        FakeServer server;
        server.setJson("get_enfants.php", kThreeChildren);
        openWindow(server);
        QJsonObject row = collectiveRow();
        // A zero date is not a day that can be shown, so the field opens empty and the required
        // check then stops step 1.
        row["date_delivrance"] = "0000-00-00";
        auto* page = new ModVieCollectifPage(row);
        nav()->open(page);
        waitLoaded(page);
        QCOMPARE(textOf(page, "date_delivrance"), QString());
        press(page, "nextButton");
        QCOMPARE(errorUnder(page, "date_delivrance"), QString("Requis"));
        // A short wait gives a request sent by mistake the time to arrive. A count taken at once
        // could be 0 for the wrong reason.
        QTest::qWait(50);
        QCOMPARE(server.count("get_enfants.php"), 0);
        QCOMPARE(page->step(), 0);
    }

    void refusedUpdateStaysOnTheChildren_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        // The server's own message is shown when there is one, otherwise a fixed text takes its
        // place, and an answer that is not JSON has a third.
        QTest::newRow("refused") << "message"
                                 << "❌ Erreur : Acte verrouillé";
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur : Erreur lors de la mise à jour";
        QTest::newRow("not json") << "not_json"
                                  << "❌ Erreur : Réponse invalide du serveur";
    }
    void refusedUpdateStaysOnTheChildren() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        FakeServer server;
        server.setJson("get_enfants.php", kThreeChildren);
        if (fault == "message")
            server.setJson("update_vie_collectif.php",
                           QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        else
            applyFault(server, "update_vie_collectif.php", fault);
        openWindow(server);
        auto* page = new ModVieCollectifPage(collectiveRow());
        nav()->open(page);
        waitLoaded(page);
        press(page, "nextButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        // Nothing needs filling first: the stored row and the children read already pass
        // validation, so the refusal can only come from the server.
        press(page, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(page->step(), 1);
        // The button comes back once the refusal is handled, so the agent can send again from the
        // same page.
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "updateButton")->isEnabled(), 20000);
        // The cast is needed because QCOMPARE wants both sides of the same type.
        QCOMPARE(nav()->current(), static_cast<QWidget*>(page));
    }

    // A stored officer no longer among the signatories is shown and kept; the preview sends it.
    void correctionPreviewOnTheChildren() {
        FakeServer server;
        server.setJson("get_enfants.php", kThreeChildren);
        server.setAnswer("apercu_vie_collectif_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        openWindow(server);
        QJsonObject row = collectiveRow();
        // openWindow() adds only ZONGO Marc, so this stored name matches no signatory.
        row["officier_signataire"] = "ANCIEN Officier";
        auto* page = new ModVieCollectifPage(row);
        nav()->open(page);
        waitLoaded(page);
        // Hidden on step 1, where the children have not been read yet.
        QVERIFY(!button(page, "previewButton")->isVisible());
        press(page, "nextButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QVERIFY(server.waitForRequest("apercu_vie_collectif_pdf.php"));
        const RecordedRequest preview = server.last("apercu_vie_collectif_pdf.php");
        QCOMPARE(preview.fieldKeys().size(), 19);
        QCOMPARE(preview.field("officier_signataire"), QString("ANCIEN Officier"));
        // The function is found through the signatory's name. With no match it goes out empty, but
        // the field is still sent, which keeps the count at 19.
        QCOMPARE(preview.field("fonction_signataire"), QString());
        QCOMPARE(preview.field("identifiant"), QString("VC-4/2025"));
        // The stored form goes out untouched, while the child's date just below has been turned
        // from 2012-01-09 into 09/01/2012.
        QCOMPARE(preview.field("chef_nais"), QString("1985-03-04"));
        QVERIFY(
            preview.field("enfants").startsWith("[{\"nom_complet\":\"ZONGO Awa\",\"date_naissance\":\"09/01/2012\""));
    }

    // The list of miscellaneous acts opens the correction by its type code.
    void routedByTypeCode() {
        // The code is the same text as type_acte in the stored row. Only the factory is asked, so
        // neither a server nor a window is opened.
        QCOMPARE(ScreenFactory::screenForType("VIE_COLLECTIF"), QString("ModVieCollectifPage"));
        QVERIFY(ScreenFactory::has("CertificatVieCollectifPage"));
    }
};

// The moc include that follows is required because the Q_OBJECT class is defined in a .cpp file;
// without it the class's meta-object code would be missing at link time.
VELTARO_TEST_MAIN(TestVieCollectif)
#include "test_vie_collectif.moc"
