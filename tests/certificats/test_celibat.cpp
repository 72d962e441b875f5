// The certificate of celibacy and its correction, driven through their screens against a fake server.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_celibat.h"
#include "screens/certificats/certificate_frame.h"
#include "screens/certificats/mod_celibat.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QAction>
#include <QCalendarWidget>
#include <QDir>
#include <QFocusEvent>
#include <QTest>

namespace {

// What the correction should post for the sample row when nothing is edited. It is compared with
// the recorded fields as a whole, so an added, dropped or altered field fails the test. Empty
// values such as piece_date and nom_mere are expected as empty fields, not left out.
const Pairs kUpdateOfRow{{"id_acte", "15"},
                         {"mairie_id", "42"},
                         {"numero_identifiant", "12/2025"},
                         {"date_delivrance", "05/03/2024"},
                         {"civilite", "Madame"},
                         {"nom_complet", "KABORÉ Awa"},
                         {"date_naissance", "1998"},
                         {"lieu_naissance", "Ouagadougou"},
                         {"type_piece", "Permis de conduire"},
                         {"piece_num", "B123"},
                         {"piece_date", ""},
                         {"profession", "Commerçante"},
                         {"domicile", "Koudougou"},
                         {"nom_pere", "KABORÉ Issa"},
                         {"nom_mere", ""},
                         {"temoin1_nom", "SAWADOGO Paul"},
                         {"temoin2_nom", "OUÉDRAOGO Ali"},
                         {"officier_signataire", "ANCIEN Officier"},
                         {"qualite_signataire", "Officier de l'Etat Civil"}};

// A successful answer carrying a PDF content type and a body that begins with the PDF signature.
// It is a short text and not a full document, so the tests that use it look at the request and the
// dialog title, never at rendered pages.
FakeAnswer pdf() {
    return FakeAnswer{200, "%PDF-1.4 certificat", "application/pdf"};
}

} // namespace

// Qt Test runs each private slot as a test and repeats it for every row of the slot with the same
// name plus _data. The tests share no server or page: each slot builds its own, so the order in
// which they run carries no data over.
class TestCelibat : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server, bool withMairie = true) {
        // Both officers matter to later checks: their names fill the officer list in this order,
        // and the second value of each pair comes back as fonction_signataire in the preview.
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}, {"SOME Ida", "Adjointe"}}, withMairie);
    }
    // Returns the page only after waitLoaded, so callers can read prefilled fields and choices at
    // once. Each test calls openWindow first, since the page is opened through the navigator.
    CertificatCelibatPage* openCreation() {
        auto* page = new CertificatCelibatPage;
        nav()->open(page);
        return waitLoaded(page);
    }

    // The celibacy form filled with blanks around the typed values.
    static void fillCelibat(QWidget* page) {
        // Typed texts carry a blank on each side so that a test can tell trimmed values from raw
        // ones; the drop-down values have none. nom_pere, nom_mere and piece_date are left out on
        // purpose of the form's optional state, and date_delivrance keeps what the page put there.
        fill(page, {{"numero_identifiant", " 12/2025 "},
                    {"nom_complet", " KABORÉ Awa "},
                    {"date_naissance", " 1998 "},
                    {"lieu_naissance", " Ouagadougou "},
                    {"profession", " Commerçante "},
                    {"domicile", " Koudougou "},
                    {"piece_num", " B123 "},
                    {"temoin1_nom", " SAWADOGO Paul "},
                    {"temoin2_nom", " OUÉDRAOGO Ali "},
                    {"civilite", "Madame"},
                    {"type_piece", "Permis de conduire"},
                    {"officier_signataire", "SOME Ida"},
                    {"qualite_signataire", "Officier de l'Etat Civil Délégué"}});
    }

private Q_SLOTS:
    // ---------------------------------------------------------------- layout

    void windowLayoutBreaksAbove900_data() {
        QTest::addColumn<bool>("correction");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("sideBySide");
        // Two screens times two widths give four rows, one on each side of the limit: 900 is still
        // stacked, 901 is the first width laid out side by side.
        for (bool correction : {false, true}) {
            const char* screen = correction ? "correction" : "creation";
            QTest::newRow(qPrintable(QString("%1 900").arg(screen))) << correction << 900 << false;
            QTest::newRow(qPrintable(QString("%1 901").arg(screen))) << correction << 901 << true;
        }
    }
    void windowLayoutBreaksAbove900() {
        QFETCH(bool, correction);
        QFETCH(int, width);
        QFETCH(bool, sideBySide);
        Server server;
        openWindow(server);
        // Held through the common base so both screens go through the same checks. These pages are
        // shown on their own and not handed to the navigator, so the pointer owns them and deletes
        // them at the end of the row.
        std::unique_ptr<Certificate::CertificateFrame> page;
        if (correction)
            page.reset(new ModCelibatPage(CertificateRows::celibatRow()));
        else
            page.reset(new CertificatCelibatPage);
        page->resize(width, 800);
        page->show();
        waitLoaded(page.get());
        // Gives the event loop time to apply the layout; the positions and widths read below
        // depend on it.
        QTest::qWait(20);
        QCOMPARE(page->isWide(), sideBySide);
        auto* birth = page->findChild<QWidget*>("date_naissanceBox");
        auto* place = page->findChild<QWidget*>("lieu_naissanceBox");
        // The cast yields null if the birth date box does not sit directly in a responsive row,
        // and the check on the next line then ends the test before the pointer is used.
        auto* row = qobject_cast<FormKit::ResponsiveRow*>(birth->parentWidget());
        QVERIFY(row);
        QCOMPARE(row->isNarrow(), !sideBySide);
        // Equal vertical positions mean the two boxes share a line. The comparison works both
        // ways: at 901 they must be level, at 900 they must not be.
        QCOMPARE(birth->y() == place->y(), sideBySide);
        if (!correction) {
            auto* card = page->findChild<QWidget*>("formCard");
            // Also tested in both directions: in the 901 window the card may be at most 800 wide,
            // while in the 900 window it must be wider than 800. The narrower window therefore has
            // the wider card.
            QCOMPARE(card->width() <= 800, sideBySide);
        }
    }

    void ownWidthRowSideBySideFrom480_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("479") << 479 << true;
        QTest::newRow("480") << 480 << false;
        QTest::newRow("back to 479") << 479 << true;
    }
    // Checks that the row follows its own width and not that of its parent: the host stays 1000
    // wide while the row is stacked at 479.
    void ownWidthRowSideBySideFrom480() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        QWidget host;
        host.resize(1000, 300);
        // The host becomes the parent and lives on the stack, so the row goes away with it at the
        // end of each data row.
        auto* row = new Certificate::OwnWidthRow({new QLineEdit, new QLineEdit}, &host);
        host.show();
        // Starting across the limit makes the last resize a real change of state: 479 is reached
        // from 600, where the row is side by side, and 480 from 300, where it is stacked.
        row->resize(width == 479 ? 600 : 300, 80); // from the other side first
        row->resize(width, 80);
        QCOMPARE(row->isNarrow(), stacked);
    }

    // ---------------------------------------------------------------- creation screen

    void saveSendsTrimmedKeysInOrderThenPreviewUntrimmed() {
        // Follows one new certificate from the blank form to the stored record and then to its
        // preview, checking the full content of both requests. Both answers are set up before the
        // window opens, so they are ready when the buttons are pressed.
        Server server;
        // The id is a JSON number here, while idActe() is later expected to give the text "77", so
        // the page has to convert it.
        server.setJson("save_certificat_celibat.php", QJsonObject{{"status", "success"}, {"id_acte", 77}});
        server.setAnswer("apercu_celibat_pdf.php", pdf());
        openWindow(server);
        auto* page = openCreation();
        QCOMPARE(title(page), QString("CERTIFICAT DE CÉLIBAT"));
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");
        QCOMPARE(textOf(page, "date_delivrance"), today);
        // The list holds only the names, in the order they were given to openWindow; the functions
        // "Maire" and "Adjointe" are not shown in it.
        QCOMPARE(choice(page, "officier_signataire")->items(), (QStringList{"ZONGO Marc", "SOME Ida"}));
        QCOMPARE(choice(page, "qualite_signataire")->value(), QString()); // nothing chosen in advance
        fillCelibat(page);
        // The quality is never derived from the officer.
        QCOMPARE(choice(page, "qualite_signataire")->value(), QString("Officier de l'Etat Civil Délégué"));

        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_certificat_celibat.php"));
        const RecordedRequest save = server.last("save_certificat_celibat.php");
        // Only the start is compared because a multipart content type goes on with a boundary that
        // differs between requests.
        QVERIFY(save.contentType.startsWith("multipart/form-data"));
        // A record not yet stored is sent with id_acte "0"; the real id comes back in the answer.
        // The three fields left unfilled are sent as empty texts, and the typed ones have lost
        // their outer blanks, " 12/2025 " becoming "12/2025".
        const Pairs expected{{"id_acte", "0"},
                             {"mairie_id", "42"},
                             {"numero_identifiant", "12/2025"},
                             {"date_delivrance", today},
                             {"civilite", "Madame"},
                             {"nom_complet", "KABORÉ Awa"},
                             {"date_naissance", "1998"},
                             {"lieu_naissance", "Ouagadougou"},
                             {"type_piece", "Permis de conduire"},
                             {"piece_num", "B123"},
                             {"piece_date", ""},
                             {"profession", "Commerçante"},
                             {"domicile", "Koudougou"},
                             {"nom_pere", ""},
                             {"nom_mere", ""},
                             {"temoin1_nom", "SAWADOGO Paul"},
                             {"temoin2_nom", "OUÉDRAOGO Ali"},
                             {"officier_signataire", "SOME Ida"},
                             {"qualite_signataire", "Officier de l'Etat Civil Délégué"}};
        QCOMPARE(save.fields, expected);
        // A failed check inside a helper only leaves the helper, so RETURN_IF_FAILED is needed
        // after it to stop this test as well.
        CertificateRows::checkSaved(page);
        RETURN_IF_FAILED();
        QCOMPARE(page->idActe(), QString("77"));
        CertificateRows::checkSavedOnce(server, page, "save_certificat_celibat.php");
        RETURN_IF_FAILED();

        // The preview after the save: the letterhead, what was stored (the typed texts trimmed as the save sent them),
        // no id and no civilité.
        closePreviewWhenLoaded();
        // The closing of the preview is arranged before the press, and the title and the request
        // are read right after it without any wait of their own.
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu PDF"));
        const RecordedRequest preview = server.last("apercu_celibat_pdf.php");
        QVERIFY(preview.contentType.startsWith("application/x-www-form-urlencoded"));
        // The preview uses its own keys: numero_identifiant of the save becomes identifiant here.
        // fonction_signataire is looked up from the chosen officer, SOME Ida giving "Adjointe",
        // while qualite_signataire is the separate choice made in the form.
        const Pairs expectedPreview{{"mairie_id", "42"},
                                    {"mairie_nom", "Mairie de Koudougou"},
                                    {"region", "Centre-Ouest"},
                                    {"province", "Boulkiemdé"},
                                    {"departement", "Koudougou"},
                                    {"commune", "Koudougou"},
                                    {"code_registre", "KDG"},
                                    {"identifiant", "12/2025"},
                                    {"date_delivrance", today},
                                    {"nom_complet", "KABORÉ Awa"},
                                    {"date_naissance", "1998"},
                                    {"lieu_naissance", "Ouagadougou"},
                                    {"profession", "Commerçante"},
                                    {"domicile", "Koudougou"},
                                    {"nom_pere", ""},
                                    {"nom_mere", ""},
                                    {"temoin1_nom", "SAWADOGO Paul"},
                                    {"temoin2_nom", "OUÉDRAOGO Ali"},
                                    {"officier_signataire", "SOME Ida"},
                                    {"qualite_signataire", "Officier de l'Etat Civil Délégué"},
                                    {"fonction_signataire", "Adjointe"},
                                    {"type_piece", "Permis de conduire"},
                                    {"piece_num", "B123"},
                                    {"piece_date", ""}};
        QCOMPARE(preview.fields, expectedPreview);
    }

    // Without a town hall row the letterhead is built from the values in Params. The test also
    // shows that a preview can be made before any save, but not before the form is valid.
    void previewBeforeSaveWithoutTownHallRow() {
        Server server;
        server.setAnswer("apercu_celibat_pdf.php", pdf());
        // Set before the window and the page are opened, so they are in place when the page loads.
        // The header name and the plain name differ so that the checks below can tell which one
        // goes to which field.
        Params::nomMairieEntete = "Commune de Pô";
        Params::regionMairie = "Centre-Sud";
        Params::provinceMairie = "Nahouri";
        Params::nomMairieInfo = "Pô";
        Params::codeRegistre = "PO-01";
        openWindow(server, false);
        auto* page = openCreation();
        // An empty form does not open the preview.
        press(page, "previewButton");
        QVERIFY(Dialogs::shownTitles().isEmpty());
        QCOMPARE(errorUnder(page, "nom_complet"), QString("Requis"));

        fillCelibat(page);
        closePreviewWhenLoaded();
        press(page, "previewButton");
        const RecordedRequest preview = server.last("apercu_celibat_pdf.php");
        // last() may have nothing to return if the preview was never requested; this stops the
        // test with a clear failure before the fields are compared.
        QVERIFY(!preview.isNull());
        // The first seven keys are the letterhead and must come in this order, ahead of the
        // certificate's own fields.
        QCOMPARE(preview.fieldKeys().mid(0, 7), (QStringList{"mairie_id", "mairie_nom", "region", "province",
                                                             "departement", "commune", "code_registre"}));
        // mairie_nom comes from the header name and commune from the plain one. The department has
        // no value set among the parameters above, so it is sent empty, though its key is still
        // present.
        QCOMPARE(preview.field("mairie_nom"), QString("Commune de Pô"));
        QCOMPARE(preview.field("region"), QString("Centre-Sud"));
        QCOMPARE(preview.field("province"), QString("Nahouri"));
        QCOMPARE(preview.field("departement"), QString(""));
        QCOMPARE(preview.field("commune"), QString("Pô"));
        QCOMPARE(preview.field("code_registre"), QString("PO-01"));
        QVERIFY(!preview.fieldKeys().contains("id_acte"));
        QVERIFY(!preview.fieldKeys().contains("civilite"));
        // Previewing must not store the certificate as a side effect.
        QCOMPARE(server.count("save_certificat_celibat.php"), 0);
    }

    void requiredFieldsJudgeTrimmedText_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("dropDown");
        // Nine typed fields and four drop-downs give thirteen rows, each breaking a single field
        // of an otherwise complete form.
        for (const char* key : {"numero_identifiant", "nom_complet", "date_naissance", "lieu_naissance", "profession",
                                "domicile", "piece_num", "temoin1_nom", "temoin2_nom"})
            QTest::newRow(key) << key << false;
        for (const char* key : {"civilite", "type_piece", "officier_signataire", "qualite_signataire"})
            QTest::newRow(key) << key << true;
    }
    // Starts from a complete form so that the one field spoiled below is the only reason for the
    // refusal. Text fields get three blanks rather than nothing: a check on the raw text would
    // accept them, a check on the trimmed text does not.
    void requiredFieldsJudgeTrimmedText() {
        QFETCH(QString, key);
        QFETCH(bool, dropDown);
        Server server;
        server.setJson("save_certificat_celibat.php", QJsonObject{{"status", "success"}, {"id_acte", 1}});
        openWindow(server);
        auto* page = openCreation();
        fillCelibat(page);
        if (dropDown)
            choice(page, key)->setValue("");
        else
            type(page, key, "   ");
        press(page, "saveButton");
        // Leaves time for a request to reach the server; without this pause a count of zero could
        // just mean that it had not arrived yet.
        QTest::qWait(50);
        QCOMPARE(server.count("save_certificat_celibat.php"), 0);
        QCOMPARE(errorUnder(page, key), QString("Requis"));
        // fillCelibat leaves the father's name empty, so this shows that an empty optional field
        // is accepted even while another field is being refused.
        QCOMPARE(errorUnder(page, "nom_pere"), QString()); // optional
    }

    void refusedOrFailedSaveKeepsTheForm_data() {
        // The first column names the way the server fails, the second the exact notice expected. A
        // refusal that carries a message shows that message; one without falls back to "Erreur
        // inconnue".
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with message") << "message"
                                              << "❌ Erreur : Numéro déjà utilisé";
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur : Erreur inconnue";
        QTest::newRow("not json") << "not_json"
                                  << "❌ Erreur : Réponse invalide du serveur";
        QTest::newRow("unreachable") << "unreachable"
                                     << "❌ Erreur : Connexion refusée par le serveur";
    }
    // After a save that fails in any of these ways the user must be able to try again: button
    // active with its usual label, page not marked as saved, typed values still there.
    void refusedOrFailedSaveKeepsTheForm() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        openWindow(server);
        answerSaveWith(server, "save_certificat_celibat.php", fault);
        auto* page = openCreation();
        fillCelibat(page);
        checkSaveRefused(page, notice);
        RETURN_IF_FAILED();
        // The limit is an upper bound, as the macro goes on as soon as the condition holds. The
        // notice can appear before the button is active again, hence the wait.
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "saveButton")->isEnabled(), 20000);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        QVERIFY(!page->isSaved());
        // The typing stays, the name re-cased as it was sent.
        QCOMPARE(textOf(page, "nom_complet"), QString("KABORÉ Awa"));
        // No id may be kept after a failure; a successful save sets one, as with "77" in the
        // creation test.
        QCOMPARE(page->idActe(), QString());
    }

    void namesAreRecasedWhenLeft_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        // Shows the whole rule at once: outer blanks go, inner runs of blanks shrink to one, the
        // first word is put in capitals and the later ones get a capital initial, so "PAUL"
        // becomes "Paul". Accented letters are converted too.
        QTest::newRow("holder") << "nom_complet"
                                << " kaboré  jean PAUL "
                                << "KABORÉ Jean Paul";
        QTest::newRow("father") << "nom_pere"
                                << "kaboré issa"
                                << "KABORÉ Issa";
        QTest::newRow("witness") << "temoin2_nom"
                                 << "ouédraogo ali"
                                 << "OUÉDRAOGO Ali";
        QTest::newRow("blanks left as they are") << "nom_complet"
                                                 << "   "
                                                 << "   ";
        QTest::newRow("not a name field") << "lieu_naissance"
                                          << "ouagadougou"
                                          << "ouagadougou";
    }
    void namesAreRecasedWhenLeft() {
        QFETCH(QString, key);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Server server;
        openWindow(server);
        auto* page = openCreation();
        type(page, key, typed);
        // The event is built and sent straight to the field, so the test does not depend on the
        // window really having the keyboard focus. sendEvent returns after it is handled, which is
        // why the text can be read at once.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QApplication::sendEvent(page->findChild<QLineEdit*>(key), &out);
        QCOMPARE(textOf(page, key), shown);
    }

    void datePickerWritesTheDate() {
        Server server;
        openWindow(server);
        auto* page = openCreation();
        auto* calendar = page->findChild<QAction*>("piece_dateCalendar");
        QVERIFY(calendar);
        QVERIFY(!page->findChild<QLineEdit*>("piece_date")->isReadOnly()); // typed too
        // The reply must be registered before the action is triggered, since it is applied to the
        // next dialog that opens.
        Dialogs::answerNext([](QDialog* d) {
            auto* cal = d->findChild<QCalendarWidget*>("calendar");
            // With an empty field the calendar opens on today's date. The day picked below, 5
            // March 2024, must reach the field day first, as 05/03/2024.
            QCOMPARE(cal->selectedDate(), QDate::currentDate());
            QCOMPARE(cal->minimumDate(), QDate(1900, 1, 1));
            QCOMPARE(cal->maximumDate(), QDate(2100, 1, 1));
            cal->setSelectedDate(QDate(2024, 3, 5));
            d->accept();
        });
        calendar->trigger();
        // Lets pending events run before the field is read.
        QCoreApplication::processEvents();
        QCOMPARE(textOf(page, "piece_date"), QString("05/03/2024"));
        // Second opening, this time cancelled: the date already in the field must stay, neither
        // cleared nor replaced.
        Dialogs::answerNext([](QDialog* d) { d->reject(); });
        calendar->trigger();
        QCoreApplication::processEvents();
        QCOMPARE(textOf(page, "piece_date"), QString("05/03/2024"));
    }

    // ---------------------------------------------------------------- correction screen

    void correctionOpensWithTheRow() {
        // Checks that the stored row reaches the form unchanged, including values the lists do not
        // offer, so that opening an old record does not silently alter it.
        Server server;
        openWindow(server);
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        nav()->open(page);
        waitLoaded(page);
        QCOMPARE(textOf(page, "id_acte"), QString("15"));
        QVERIFY(page->findChild<QLineEdit*>("id_acte")->isReadOnly());
        QCOMPARE(page->findChild<FormKit::FieldBox*>("id_acteBox")->label()->text(), QString("ID Système (Protégé)"));
        QCOMPARE(textOf(page, "date_delivrance"), QString("05/03/2024"));
        QCOMPARE(textOf(page, "date_naissance"), QString("1998"));
        QCOMPARE(textOf(page, "piece_date"), QString(""));
        QCOMPARE(textOf(page, "nom_mere"), QString(""));
        // Stored values outside the entries are shown as they are.
        QCOMPARE(choice(page, "type_piece")->value(), QString("Permis de conduire"));
        // The value and the displayed text are checked separately, because a drop-down could hold
        // a value that is not among its entries and still show nothing.
        QCOMPARE(choice(page, "type_piece")->currentText(), QString("Permis de conduire"));
        // This officer is not one of the two given to openWindow, yet the name stored in the
        // record stays selected.
        QCOMPARE(choice(page, "officier_signataire")->currentText(), QString("ANCIEN Officier"));
        QCOMPARE(title(page), QString("MODIFIER ACTE : KABORÉ Awa"));
        // Typing alone does not redraw the title; a choice does.
        type(page, "nom_complet", "KABORÉ Awa Marie");
        QCOMPARE(title(page), QString("MODIFIER ACTE : KABORÉ Awa"));
        choice(page, "civilite")->choose("Mademoiselle");
        QCOMPARE(title(page), QString("MODIFIER ACTE : KABORÉ Awa Marie"));
    }

    void correctionPreviewSendsStoredValuesWithoutValidation() {
        Server server;
        server.setAnswer("apercu_celibat_pdf.php", pdf());
        openWindow(server);
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        nav()->open(page);
        waitLoaded(page);
        type(page, "profession", ""); // would fail the validation
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu Modification"));
        const RecordedRequest preview = server.last("apercu_celibat_pdf.php");
        // The same number of fields as the creation preview: seven for the letterhead and
        // seventeen for the certificate. The emptied profession is still sent, as an empty field.
        QCOMPARE(preview.fields.size(), 24);
        QCOMPARE(preview.field("identifiant"), QString("12/2025"));
        QCOMPARE(preview.field("date_delivrance"), QString("05/03/2024"));
        QCOMPARE(preview.field("profession"), QString(""));
        QCOMPARE(preview.field("type_piece"), QString("Permis de conduire"));
        QCOMPARE(preview.field("officier_signataire"), QString("ANCIEN Officier"));
        // The stored officer is not in the current list, so no function can be found for that name
        // and the field goes out empty.
        QCOMPARE(preview.field("fonction_signataire"), QString(""));
    }

    void updateOutcomes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<bool>("closes");
        QTest::newRow("success") << "success"
                                 << "✅ Certificat mis à jour avec succès" << true;
        // The body says success but the HTTP code is 500: the code wins, and the correction stays
        // open with an error.
        QTest::newRow("code 500") << "http500_success"
                                  << "❌ Erreur : Erreur HTTP 500" << false;
        // Without a message the update falls back to "Erreur serveur", not to the "Erreur
        // inconnue" used by the creation screen.
        QTest::newRow("refusal without message") << "status_error_no_message"
                                                 << "❌ Erreur : Erreur serveur" << false;
        QTest::newRow("refusal with message") << "message"
                                              << "❌ Erreur : Acte verrouillé" << false;
        QTest::newRow("time-out") << "timeout"
                                  << "❌ Erreur : Délai d'attente dépassé" << false;
    }
    void updateOutcomes() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(bool, closes);
        Server server;
        openWindow(server);
        const QString script = "update_celibat.php";
        if (outcome == "success")
            server.setJson(script, QJsonObject{{"status", "success"}});
        else if (outcome == "http500_success")
            server.setJson(script, QJsonObject{{"status", "success"}}, 500);
        else if (outcome == "message")
            server.setJson(script, QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        else
            applyFault(server, script, outcome);
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        // push is used rather than open because its task completes when the page closes and
        // carries the page's result, which lets the test check both whether it closed and with
        // what value.
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        // Becomes null if the page is deleted, so the failure cases can prove that it still exists
        // before touching it again.
        QPointer<ModCelibatPage> alive(page);
        // Only the delayed answer gets a short time-out (20 s become 1 s, under the fault's 3 s delay): on a
        // loaded machine the other answers would time out too.
        if (outcome == "timeout") Api::setTimeoutScale(0.05);
        press(page, "updateButton");
        QVERIFY(server.waitForRequest(script));
        // Checked for every outcome: the request is the same however the server answers.
        QCOMPARE(server.last(script).fields, kUpdateOfRow);
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        // The scale applies beyond this page, so it is put back once the notice has been seen.
        Api::setTimeoutScale(1.0);
        if (closes) {
            QCOMPARE(Notices::last().color, Theme::success);
            QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
            // The task is already finished here, so this only fetches the result. True tells the
            // screen that opened the correction that the record changed.
            QCOMPARE(QCoro::waitFor(closed), QVariant(true));
            return;
        }
        QCOMPARE(Notices::last().color, Theme::darkRed);
        QVERIFY(alive);
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "updateButton")->isEnabled(), 20000);
        QVERIFY(!closed.isReady());
        QCOMPARE(textOf(page, "nom_complet"), QString("KABORÉ Awa"));
    }

    // The update reads only the status: an odd success closes the correction as a success does.
    void updateFaultsAreShownInRed_data() { addFaultRows(); }
    // Runs the shared list of faults against the update. faultFails decides which of the two
    // endings is expected for a caller that reads only the status, so a fault that leaves the
    // status readable as a success takes the closing path.
    void updateFaultsAreShownInRed() {
        QFETCH(QString, fault);
        Server server;
        openWindow(server);
        applyFault(server, "update_celibat.php", fault);
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        if (fault == "timeout") Api::setTimeoutScale(0.05);
        press(page, "updateButton");
        if (!faultFails(fault, FaultReads::Status)) {
            QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
            QCOMPARE(QCoro::waitFor(closed), QVariant(true));
            QCOMPARE(Notices::last().text, QString("✅ Certificat mis à jour avec succès"));
            return;
        }
        // Only the prefix is compared because the rest of the message depends on the fault.
        QTRY_VERIFY_WITH_TIMEOUT(Notices::last().text.startsWith("❌ Erreur : "), 20000);
        Api::setTimeoutScale(1.0);
        QCOMPARE(Notices::last().color, Theme::darkRed);
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "updateButton")->isEnabled(), 20000);
        QVERIFY(!closed.isReady());
    }

    void updateWaitsForAStoredOfficerOnlyWhenItIsMissing() {
        Server server;
        server.setJson("update_celibat.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        QJsonObject row = CertificateRows::celibatRow();
        // Removes the officer from the stored row. This differs from a stored officer absent from
        // the list, which is accepted as it is by the update test with the unmodified row.
        row.remove("officier_signataire");
        auto* page = new ModCelibatPage(row);
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        press(page, "updateButton");
        QTest::qWait(50);
        // The update is validated, unlike the correction's preview: nothing is sent and the field
        // is marked. Once an officer is chosen, the second press goes through and the page closes.
        QCOMPARE(server.count("update_celibat.php"), 0);
        QCOMPARE(errorUnder(page, "officier_signataire"), QString("Requis"));
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_celibat.php"));
        QCOMPARE(server.last("update_celibat.php").field("officier_signataire"), QString("ZONGO Marc"));
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
    }

    void deletionOutcomes_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice"); // "" = none
        QTest::addColumn<bool>("closes");
        QTest::newRow("cancelled") << "cancel"
                                   << "" << false;
        QTest::newRow("success") << "success"
                                 << "✅ Acte supprimé avec succès" << true;
        QTest::newRow("refused with message") << "message"
                                              << "❌ Erreur suppression : Acte introuvable" << false;
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur suppression : Erreur lors de la suppression" << false;
        QTest::newRow("unreachable") << "unreachable"
                                     << "❌ Erreur suppression : Connexion refusée par le serveur" << false;
    }
    // Covers the question asked before deleting, the state of the buttons while it runs, and the
    // ending. No answer is set up for the cancelled case, as no request is expected there.
    void deletionOutcomes() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(bool, closes);
        Server server;
        openWindow(server);
        const QString script = "delete_acte_divers.php";
        if (outcome == "success") {
            FakeAnswer a = FakeServer::json(QJsonObject{{"status", "success"}});
            // The delay keeps the deletion running while the buttons are checked below; an
            // immediate answer could finish before the test looks at them.
            a.delayMs = 300;
            server.setAnswer(script, a);
        } else if (outcome == "message") {
            server.setJson(script, QJsonObject{{"status", "error"}, {"message", "Acte introuvable"}});
        } else if (outcome != "cancel") {
            applyFault(server, script, outcome);
        }
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        QString question;
        // Arranged before the press, as the question appears during it. The text asked is copied
        // into question, and the second argument says whether to confirm.
        answerDeletion(&question, outcome != "cancel");
        press(page, "deleteButton");
        QCOMPARE(question, QString("Voulez-vous vraiment supprimer définitivement l'acte de KABORÉ Awa ?"));
        if (outcome == "cancel") {
            // As elsewhere, the pause gives an unwanted request time to show up before the absence
            // of one is checked.
            QTest::qWait(50);
            QCOMPARE(server.count(script), 0);
            QVERIFY(Notices::history().isEmpty());
            QVERIFY(!closed.isReady());
            return;
        }
        if (outcome == "success") {
            // While the deletion runs, neither a second deletion, an update nor a document can start.
            QVERIFY(!button(page, "deleteButton")->isEnabled());
            QVERIFY(!button(page, "updateButton")->isEnabled());
            QVERIFY(!button(page, "previewButton")->isEnabled());
        }
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        // A deletion sends the id alone. The unreachable case is left out of this comparison.
        if (outcome != "unreachable") QCOMPARE(server.last(script).fields, (Pairs{{"id_acte", "15"}}));
        if (closes) {
            // A successful deletion is announced in the warning colour, not in the success colour
            // of an update; a failed one uses the error colour where a failed update uses dark
            // red.
            QCOMPARE(Notices::last().color, Theme::warning);
            QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
            QCOMPARE(QCoro::waitFor(closed), QVariant(true));
            return;
        }
        QCOMPARE(Notices::last().color, Theme::error);
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "deleteButton")->isEnabled(), 20000);
        QVERIFY(!closed.isReady());
    }

    void failedLoadIsLoggedAndKeepsACorrectionOff_data() {
        QTest::addColumn<bool>("correction");
        QTest::newRow("creation") << false;
        QTest::newRow("correction") << true;
    }
    // The same failure has different results: the creation screen stays usable with an empty
    // officer list, while the correction is blocked so that no record can be updated, deleted or
    // previewed from a form that was not filled.
    void failedLoadIsLoggedAndKeepsACorrectionOff() {
        QFETCH(bool, correction);
        Server server;
        // The setup is written out here instead of calling openWindow, because the obstacle to the
        // database has to be in place before the window is created.
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server.address())));
        // A folder where the database file should be: the local database cannot open.
        QVERIFY(QDir(env->data()).mkpath(DatabaseHelper::fileName()));
        window = std::make_unique<MyApp>();
        window->show();
        if (!correction) {
            auto* page = new CertificatCelibatPage;
            nav()->open(page);
            waitLoaded(page);
            QVERIFY(logged("Erreur Initialisation: "));
            // The creation screen opens with what was read.
            QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
            QVERIFY(button(page, "saveButton")->isEnabled());
            QVERIFY(choice(page, "officier_signataire")->items().isEmpty());
            return;
        }
        auto* page = new ModCelibatPage(CertificateRows::celibatRow());
        nav()->open(page);
        waitLoaded(page);
        QVERIFY(logged("Erreur chargement : "));
        QVERIFY(!page->isLoaded());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QVERIFY(Notices::last().text.startsWith("❌ Erreur : "));
        QVERIFY(!button(page, "updateButton")->isEnabled());
        QVERIFY(!button(page, "deleteButton")->isEnabled());
        QVERIFY(!button(page, "previewButton")->isEnabled());
        // The row was given to the constructor, but its values are not put into the fields when
        // loading fails.
        QCOMPARE(textOf(page, "nom_complet"), QString(""));
    }

    void creationScreenIsRegistered() {
        Server server;
        openWindow(server);
        // The factory is asked by name and returns a plain widget, so the cast below is what
        // proves that the right class was created. The pointer owns the page, as it is never given
        // to the navigator.
        std::unique_ptr<QWidget> page(ScreenFactory::create("CertificatCelibatPage"));
        QVERIFY(qobject_cast<CertificatCelibatPage*>(page.get()));
        QCOMPARE(page->objectName(), QString("CertificatCelibatPage"));
        // Lets the loading finish before the page is destroyed at the end of the test.
        waitLoaded(static_cast<CertificatCelibatPage*>(page.get()));
    }
};

// The moc output is included after this because the class with Q_OBJECT is defined in a source
// file and not in a header.
VELTARO_TEST_MAIN(TestCelibat)
#include "test_celibat.moc"
