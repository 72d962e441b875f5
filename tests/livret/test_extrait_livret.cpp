// The family-booklet extract against a fake server: the three steps sent as the agent leaves them, the lists of
// wives and children, the buttons after the final save, the preview, refused steps and the screen's routing.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/extrait_livret_famille.h"
#include "screens/divers/liste_actes_divers.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {
// The three scripts stand in step order: refusedStepsStay() picks one by its step index, 0 for E1
// up to 2 for E3.
const QString kE1 = QStringLiteral("save_extrait_livretE1.php");
const QString kE2 = QStringLiteral("save_extrait_livretE2.php");
const QString kE3 = QStringLiteral("save_extrait_livretE3.php");
const QString kPreview = QStringLiteral("apercu_livret_pdf.php");
} // namespace

// Each test makes its own fake server, sets the answers it needs before opening the screen, then
// drives the buttons and compares the recorded requests field by field. A step moves on when its
// answer has come back, so tests wait for page->step() before touching the next step; indexes
// count from 0.
class TestExtraitLivret : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    void openWindow(Server& server) { openForTownHall42(server, {{"ZONGO Marc", "Maire"}}); }
    // Returns once the screen has loaded, so that what the tests type is not mixed up with what
    // the screen fills in itself.
    ExtraitLivretFamillePage* openPage() {
        auto* page = new ExtraitLivretFamillePage;
        nav()->open(page);
        return waitLoaded(page);
    }
    static void fillStep1(QWidget* page) { CertificateRows::fillLivretStep1(page); }
    // The add button of the step on screen (in its heading line).
    static void addRow(QWidget* page, int step) { tap(stepPage(page, step)->findChild<QPushButton*>("addRowButton")); }
    // Through step 1 (id 57) and step 2 with no wife.
    void reachStep3(Server& server, ExtraitLivretFamillePage* page) {
        // The caller must have set successful answers for E1 and E2 beforehand, otherwise the
        // waits below run out. Step 2 is sent without any card, which shows on the way that wives
        // are optional.
        fillStep1(page);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 2, 20000);
        QCOMPARE(server.count(kE2), 1);
    }

private Q_SLOTS:
    void threeStepsThenThePreview() {
        Server server;
        // The id comes as a number here and as a string in childrenAreSentInCardOrder(); the
        // screen has to take both.
        server.setJson(kE1, QJsonObject{{"status", "success"}, {"id_acte", 57}});
        server.setJson(kE2, QJsonObject{{"status", "success"}});
        server.setJson(kE3, QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openPage();
        QCOMPARE(title(page), QString("Extrait du Livret de Famille"));
        QCOMPARE(textOf(page, "date_delivrance"), QDate::currentDate().toString("dd/MM/yyyy"));
        // Digits only, no labels.
        QCOMPARE(page->findChild<QLabel*>("stepCircle2")->text(), QString("3"));
        // Object names count from 0 as the steps do: stepCircle2 is the third circle and shows 3,
        // and stepLabel0 would be the first step's label.
        QVERIFY(!page->findChild<QLabel*>("stepLabel0"));
        QVERIFY(!visible(page, "previousButton"));
        QVERIFY(!visible(page, "previewButton"));

        // "Obligatoire" under the starred fields only; Civilité may stay empty.
        type(page, "date_delivrance", "");
        // The delivery date is filled in by the screen with today's date, so it had to be emptied
        // first to be reported missing with the others.
        press(page, "saveButton");
        for (const char* key : {"numero_identifiant", "date_delivrance", "numero_livret", "nom_complet",
                                "date_naissance", "officier_signataire", "qualite_signataire"})
            QCOMPARE(errorUnder(page, key), QString("Obligatoire"));
        QCOMPARE(errorUnder(page, "civilite"), QString());
        QCOMPARE(errorUnder(page, "date_livret"), QString());
        // The refusal is local: with a required field empty, nothing reaches the server.
        QCOMPARE(server.count(kE1), 0);

        fillStep1(page);
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kE1));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        const RecordedRequest e1 = server.last(kE1);
        QVERIFY(e1.contentType.startsWith("application/x-www-form-urlencoded"));
        // Names, order and values are all compared. A new record goes out with id 0. Dates travel
        // as typed, with the spaces around 05/03/2025 kept and 3/4/75 not expanded, and fields
        // left empty are sent as empty strings rather than dropped.
        QCOMPARE(e1.fields, (Pairs{{"id_acte", "0"},
                                   {"mairie_id", "42"},
                                   {"numero_identifiant", "LF-3/2025"},
                                   {"date_delivrance", " 05/03/2025 "},
                                   {"numero_livret", "778"},
                                   {"date_livret", "3/4/75"},
                                   {"lieu_livret", ""},
                                   {"civilite", ""},
                                   {"nom_complet", "OUÉDRAOGO Paul"},
                                   {"date_naissance", "1950"},
                                   {"lieu_naissance", "Tiébélé"},
                                   {"profession", ""},
                                   {"domicile", ""},
                                   {"nom_officier", "ZONGO Marc"},
                                   {"qualite_officier", "Officier de l'Etat Civil"}}));
        QVERIFY(Notices::history().isEmpty()); // a passed step says nothing
        QCOMPARE(stepPage(page, 1)->findChild<QLabel*>("rowsHeading")->text(), QString("I - LES ÉPOUSES"));
        QCOMPARE(rows(page, "epouses")->rowCount(), 0);
        QVERIFY(visible(page, "previousButton"));

        // Back sends nothing; step 1 again carries the server's id.
        press(page, "previousButton");
        QCOMPARE(page->step(), 0);
        QCOMPARE(server.count(kE1), 1);
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kE1, 2));
        // The id 57 given by the first answer must come back here; a second 0 would ask the server
        // for another record instead of correcting the first.
        QCOMPARE(server.last(kE1).field("id_acte"), QString("57"));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);

        // Three wives, the first removed: the others move up, renumbered, values kept.
        for (int i = 0; i < 3; ++i)
            addRow(page, 1);
        QCOMPARE(rows(page, "epouses")->rowCount(), 3);
        const QStringList names{"A", " SAWADOGO Awa ", "KABORÉ \"Mamou\""};
        // The values are chosen for what happens to them later: the spaces around the second name
        // must stay in the field but go when sent, and the quotes in the third must be escaped in
        // the JSON.
        for (int i = 0; i < 3; ++i)
            type(card(page, "epouses", i), "nom_complet", names.at(i));
        type(card(page, "epouses", 1), "date_naissance", "1975");
        type(card(page, "epouses", 1), "acte_mariage", " M-12 ");
        // Queued before the tap because the question is raised by the tap itself; the card to
        // remove has a name typed in it, so it does not go silently.
        Dialogs::answerNextWithButton("QUITTER"); // a filled card goes once asked
        tap(card(page, "epouses", 0)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(rows(page, "epouses")->rowCount(), 2);
        // Labels follow the position and values follow the card: what was wife 2 is now labelled 1
        // and still holds its own name, spaces included.
        QCOMPARE(labelOf(card(page, "epouses", 0), "nom_complet"), QString("Nom Épouse 1"));
        QCOMPARE(labelOf(card(page, "epouses", 1), "nom_complet"), QString("Nom Épouse 2"));
        QCOMPARE(textOf(card(page, "epouses", 0), "nom_complet"), QString(" SAWADOGO Awa "));
        QCOMPARE(textOf(card(page, "epouses", 1), "nom_complet"), QString("KABORÉ \"Mamou\""));
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kE2));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 2, 20000);
        // The names go re-cased: a word opened by a quote keeps it and loses its capital.
        const QString wives =
            R"([{"nom_complet":"SAWADOGO Awa","date_naissance":"1975","lieu_naissance":"","acte_mariage":"M-12","date_mariage":""},)"
            // (an ordinary literal: moc cannot read an escaped quote inside a raw string)
            "{\"nom_complet\":\"KABORÉ \\\"mamou\\\"\",\"date_naissance\":\"\",\"lieu_naissance\":\"\","
            "\"acte_mariage\":\"\",\"date_mariage\":\"\"}]";
        // The wives travel as one JSON text inside a form field, in card order. Here the values
        // are trimmed, unlike the dates of step 1: " M-12 " becomes "M-12". A key with nothing
        // typed stays in the object with an empty string. The field is called conjoints although
        // the cards are listed under epouses.
        QCOMPARE(server.last(kE2).fields, (Pairs{{"id_acte", "57"}, {"conjoints", wives}}));
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        QVERIFY(!visible(page, "previewButton"));

        // No child: an empty array.
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kE3));
        // Unlike step 2, the final step sends the town hall's id again beside the record's id.
        QCOMPARE(server.last(kE3).fields, (Pairs{{"id_acte", "57"}, {"mairie_id", "42"}, {"enfants", "[]"}}));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Livret enregistré avec succès"), 20000);
        QCOMPARE(Notices::last().color, Theme::success);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        // Once the last step is saved the button changes its text and goes off, so the booklet
        // cannot be sent twice; this is also the moment the preview button appears.
        QVERIFY(!button(page, "saveButton")->isEnabled());
        QVERIFY(visible(page, "previewButton"));

        // The preview: no validation, the head as typed, the lists trimmed.
        type(stepPage(page, 0), "date_naissance", "");
        // The answer and the closing of the preview are both prepared before the button is
        // pressed, as the preview opens on its own once the document has come.
        server.setAnswer(kPreview, FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QVERIFY(server.waitForRequest(kPreview));
        const RecordedRequest preview = server.last(kPreview);
        // The preview has its own field names, different from those of the save steps, so the
        // whole ordered list is pinned: a field lost, renamed or moved shows up here.
        QCOMPARE(
            preview.fieldKeys(),
            (QStringList{
                "mairie_nom", "region",      "province",        "departement",         "commune",       "code_registre",
                "mairie_id",  "identifiant", "date_delivrance", "num_livret",          "date_livret",   "lieu_livret",
                "chef_nom",   "chef_nais",   "chef_lieu",       "chef_prof",           "chef_domicile", "conjointes",
                "enfants",    "signataire",  "qualite",         "fonction_signataire", "logo_base64"}));
        QCOMPARE(preview.field("identifiant"), QString("LF-3/2025")); // as stored: trimmed
        // The birth date was emptied after step 1 had been saved with 1950. The empty value sent
        // here shows that the preview reads the fields as they stand, even a required one, and not
        // what was saved.
        QCOMPARE(preview.field("chef_nais"), QString());
        // The same JSON text as in step 2, trimmed and re-cased alike, but under the name
        // conjointes.
        QCOMPARE(preview.field("conjointes"), wives);
        QCOMPARE(preview.field("enfants"), QString("[]"));
        // Not typed on the screen: it comes from the signatory the window was opened with, ZONGO
        // Marc, whose function is Maire.
        QCOMPARE(preview.field("fonction_signataire"), QString("Maire"));
        QCOMPARE(preview.field("mairie_nom"), QString("Mairie de Koudougou"));

        // Back after the final save: still ENREGISTRÉ and off; APERÇU only on the last step.
        press(page, "previousButton");
        QCOMPARE(page->step(), 1);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        QVERIFY(!button(page, "saveButton")->isEnabled());
        QVERIFY(!visible(page, "previewButton"));
        // Pressed although it is off: the short wait gives a stray request time to arrive, so that
        // the count of 1 below means something.
        press(page, "saveButton");
        QTest::qWait(50);
        QCOMPARE(server.count(kE2), 1);
    }

    void childrenAreSentInCardOrder() {
        Server server;
        // The id as a string this time; the following steps must work just as they do with a
        // number.
        server.setJson(kE1, QJsonObject{{"status", "success"}, {"id_acte", "57"}});
        server.setJson(kE2, QJsonObject{{"status", "success"}});
        server.setJson(kE3, QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openPage();
        reachStep3(server, page);
        // With no wife the field is still sent, as an empty array.
        QCOMPARE(server.last(kE2).field("conjoints"), QString("[]"));
        addRow(page, 2);
        addRow(page, 2);
        // The card at index 1 is labelled 2, since labels count from 1.
        QCOMPARE(labelOf(card(page, "enfants", 1), "nom_complet"), QString("Nom Enfant 2"));
        QCOMPARE(labelOf(card(page, "enfants", 1), "date_acte_naissance"), QString("Fait le (ou Année)"));
        type(card(page, "enfants", 0), "nom_complet", "OUÉDRAOGO Ali");
        type(card(page, "enfants", 0), "acte_naissance", " N-7 ");
        type(card(page, "enfants", 0), "date_acte_naissance", "2001");
        type(card(page, "enfants", 1), "nom_complet", "OUÉDRAOGO Awa");
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kE3));
        // The first card typed comes first in the array. Its act number loses the spaces around
        // it, the act date passes as a bare year, and the second child keeps every key although
        // only the name was typed.
        QCOMPARE(server.last(kE3).field("enfants"),
                 QString(R"([{"nom_complet":"OUÉDRAOGO Ali","date_naissance":"","lieu_naissance":"",)"
                         R"("acte_naissance":"N-7","date_acte_naissance":"2001"},)"
                         R"({"nom_complet":"OUÉDRAOGO Awa","date_naissance":"","lieu_naissance":"",)"
                         R"("acte_naissance":"","date_acte_naissance":""}])"));
    }

    // A refused or failed step stays, says why in red and may be sent again; a first step 1 that failed
    // leaves no id, so the next one sends "0" again.
    void refusedStepsStay_data() {
        // Each row gives the step that is refused, the kind of fault and the notice expected. The
        // shared rows come first, followed by the two cases added for this screen.
        addStepRefusalRows();
        QTest::newRow("step 1 refused with status 500, read all the same") << 0 << "refused_500"
                                                                           << "❌ Erreur : Numéro déjà utilisé";
        // With no message from the server the notice falls back on a general text, so the agent is
        // never shown an empty reason.
        QTest::newRow("step 3 refused, no message") << 2 << "status_error_no_message"
                                                    << "❌ Erreur : Erreur serveur";
    }
    void refusedStepsStay() {
        QFETCH(int, step);
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        const QString script = QList<QString>{kE1, kE2, kE3}.at(step);
        // Good answers for the steps to be passed on the way. E3 needs none, being the last step:
        // it is reached only in order to be refused.
        server.setJson(kE1, QJsonObject{{"status", "success"}, {"id_acte", 57}});
        server.setJson(kE2, QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openPage();
        fillStep1(page);
        // Passes the steps before the one under test: none for step 0, two for step 2. Each is
        // awaited, or the next press could fall on the step before.
        for (int s = 0; s < step; ++s) {
            press(page, "saveButton");
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), s + 1, 20000);
        }
        // Put in place after the earlier steps are through, just before the press that must fail.
        // For steps 0 and 1 it takes the place of the success set above.
        answerSaveWith(server, script, fault);
        checkStepRefused(page, step, notice);
        RETURN_IF_FAILED();
        // Step 1 alone is where the id is obtained, so a refusal there must leave it empty. The
        // retry is the second request to E1 and must again ask for a new record, then move on as
        // usual.
        if (step == 0) {
            QCOMPARE(page->idActe(), QString());
            server.setJson(kE1, QJsonObject{{"status", "success"}, {"id_acte", 57}});
            press(page, "saveButton");
            QVERIFY(server.waitForRequest(kE1, 2));
            QCOMPARE(server.last(kE1).field("id_acte"), QString("0"));
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        }
    }

    // Without any signatory in the local table the first step cannot be passed.
    void noSignatoryNoStep1() {
        Server server;
        // Opened directly and not through openWindow(), which would put ZONGO Marc among the
        // signatories and so give the list a choice.
        open(server.address(), 42);
        auto* page = openPage();
        QCOMPARE(choice(page, "officier_signataire")->items(), QStringList());
        fillStep1(page);
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "officier_signataire"), QString("Obligatoire"));
        // Gives a request sent by mistake time to show before the count is read.
        QTest::qWait(50);
        QCOMPARE(server.count(kE1), 0);
    }

    // The menu's entry opens this screen; the list opens the correction for "LIVRET_FAMILLE" only.
    void routing() {
        // Looked up by name, as the menu does, so renaming the screen in the factory without its
        // entry fails here.
        QVERIFY(ScreenFactory::has(QStringLiteral("ExtraitLivretFamillePage")));
        QCOMPARE(ListeActesDiversPage::correctionScreenFor(QStringLiteral("LIVRET_FAMILLE")),
                 std::optional<QString>(QStringLiteral("ModExtraitLivretPage")));
        // The match is case-sensitive: the same type in small letters has no correction screen,
        // and the result is empty rather than a default screen.
        QCOMPARE(ListeActesDiversPage::correctionScreenFor(QStringLiteral("livret_famille")), std::nullopt);
    }
};

VELTARO_TEST_MAIN(TestExtraitLivret)
#include "test_extrait_livret.moc"
