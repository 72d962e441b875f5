// The certificate of non-remarriage and its correction, driven through their screens against a fake server.
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_remariage.h"
#include "screens/certificats/mod_non_inscription.h"
#include "screens/certificats/mod_non_remariage.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// A stored certificate as the corrections receive it. Its keys are not all those of the form: the
// spouse is conjoint_decede here and conjoint_nom on the screen. Dates come as year-month-day, or
// as a bare year for the death, and lieu_deces and the second witness's document are missing on
// purpose, to show how absent values are handled.
QJsonObject remariageRow() {
    return {{"id_acte", 12},
            {"type_acte", "NON_REMARIAGE"},
            {"numero_identifiant", "5/2025"},
            {"date_delivrance", "2025-03-05"},
            {"civilite", "Madame"},
            {"nom_complet", "KABORÉ Awa"},
            {"date_naissance", "1980-02-01"},
            {"lieu_naissance", "Pô"},
            {"profession", "Commerçante"},
            {"domicile", "Koudougou"},
            {"conjoint_decede", "ZONGO Paul"},
            {"date_deces", "2019"},
            {"temoin1_nom", "SAWADOGO Ali"},
            {"temoin1_piece_num", "B1"},
            {"temoin1_piece_date", "2020-02-01"},
            {"temoin2_nom", "SANOU Issa"},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

} // namespace

// Each test prepares the fake server's answers first, then opens the window and the page, presses
// a button and compares both the request the server recorded and the notice shown. Creation starts
// from an empty form, the corrections from remariageRow. Requests are checked by field count as
// well as by value, so adding or dropping a field on a screen means updating the numbers here.
class TestNonRemariage : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server) { openForTownHall42(server, {{"ZONGO Marc", "Maire"}}); }

private Q_SLOTS:
    void saveThenPreview() {
        Server server;
        // The id_acte in the answer is what makes the page count as saved with an identifier,
        // which the button checks below depend on.
        server.setJson("save_non_remariage.php", QJsonObject{{"status", "success"}, {"id_acte", 12}});
        server.setAnswer("apercu_non_remariage_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        openWindow(server);
        auto* page = new CertificatNonRemariagePage;
        nav()->open(page);
        waitLoaded(page);
        QCOMPARE(title(page), QString("NON-REMARIAGE"));
        // Inert until saved.
        QVERIFY(!button(page, "previewButton")->isEnabled());
        // Pressing the disabled button must do nothing, hence no dialog title recorded.
        press(page, "previewButton");
        QVERIFY(Dialogs::shownTitles().isEmpty());
        // The spaces around the number and the spouse's name are deliberate: the save must send
        // "5/2025" and "ZONGO Paul" without them.
        fill(page, {{"numero_identifiant", " 5/2025 "},
                    {"nom_complet", "KABORÉ Awa"},
                    {"date_naissance", "1980"},
                    {"lieu_naissance", "Pô"},
                    {"profession", "Commerçante"},
                    {"domicile", "Koudougou"},
                    {"conjoint_nom", " ZONGO Paul "},
                    {"temoin1_nom", "SAWADOGO Ali"},
                    {"temoin2_nom", "SANOU Issa"},
                    {"civilite", "Madame"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_non_remariage.php"));
        const RecordedRequest save = server.last("save_non_remariage.php");
        QVERIFY(save.contentType.startsWith("multipart/form-data"));
        // Twelve fields were filled, yet 21 are sent: the untouched ones travel too, as empty
        // strings, like lieu_deces and temoin2_piece_date below.
        QCOMPARE(save.fields.size(), 21);
        // A certificate not yet stored is sent with the identifier 0.
        QCOMPARE(save.field("id_acte"), QString("0"));
        QCOMPARE(save.field("conjoint_nom"), QString("ZONGO Paul"));
        QCOMPARE(save.field("lieu_deces"), QString(""));
        QCOMPARE(save.field("temoin2_piece_date"), QString(""));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Enregistré avec succès"), 20000);
        // Saved with an identifier: "MODIFIER", disabled for good; the preview opens.
        QCOMPARE(button(page, "saveButton")->text(), QString("MODIFIER"));
        QVERIFY(!button(page, "saveButton")->isEnabled());
        QVERIFY(button(page, "previewButton")->isEnabled());
        // Armed before the press, since the lines after it read the dialog's title and the
        // recorded request without waiting.
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu PDF"));
        const RecordedRequest preview = server.last("apercu_non_remariage_pdf.php");
        QCOMPARE(preview.fields.size(), 24);
        // What was stored: trimmed as the save sent it.
        QCOMPARE(preview.field("identifiant"), QString("5/2025"));
        QCOMPARE(preview.field("conjoint_nom"), QString("ZONGO Paul"));
        // The sentence is put together by the screen from the officer's name and quality typed
        // above, so the server receives it ready made.
        QCOMPARE(preview.field("phrase_intro"),
                 QString("Nous, ZONGO Marc, Officier de l'Etat Civil de la commune de Koudougou, certifions que :"));
        QCOMPARE(preview.field("logo_base64"), QString(""));
        // The witness's document number goes with the save but has no place in the preview.
        QVERIFY(!preview.fieldKeys().contains("temoin1_piece_num"));
    }

    void refusedSaveFallsBackOnErreurSql() {
        Server server;
        // The server answers with an error status and no message, so the notice has to supply its
        // own text, "Erreur SQL".
        applyFault(server, "save_non_remariage.php", "status_error_no_message");
        openWindow(server);
        auto* page = new CertificatNonRemariagePage;
        nav()->open(page);
        waitLoaded(page);
        // Any text satisfies the form, even "x" as a date of birth; what matters is that the
        // required fields are filled and the request leaves.
        for (const char* key : {"numero_identifiant", "nom_complet", "date_naissance", "lieu_naissance", "profession",
                                "domicile", "conjoint_nom", "temoin1_nom", "temoin2_nom"})
            type(page, key, "x");
        fill(page, {{"civilite", "Madame"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Erreur SQL"), 20000);
        // After a refusal the user can try again, while the preview stays closed because nothing
        // was stored.
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "saveButton")->isEnabled(), 20000);
        QVERIFY(!button(page, "previewButton")->isEnabled());
    }

    // ---------------------------------------------------------------- correction

    void correctionUpdatesWithoutTownHallAndStaysOpen() {
        Server server;
        server.setJson("update_non_remariage.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = new ModNonRemariagePage(remariageRow());
        // The task completes when the page closes, so keeping it lets the test tell whether the
        // update closed the page.
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        QCOMPARE(title(page), QString("MODIFIER : KABORÉ Awa"));
        QCOMPARE(textOf(page, "id_acte"), QString("12"));
        QCOMPARE(textOf(page, "conjoint_nom"), QString("ZONGO Paul"));
        QCOMPARE(textOf(page, "date_naissance"), QString("1980-02-01")); // as stored
        // The date of issue and the witness's date are turned round for display, 2025-03-05
        // becoming 05/03/2025, unlike the date of birth just above.
        QCOMPARE(textOf(page, "date_delivrance"), QString("05/03/2025"));
        QCOMPARE(textOf(page, "temoin1_piece_date"), QString("01/02/2020"));
        QCOMPARE(textOf(page, "lieu_deces"), QString(""));
        // The place of death stays optional, as at creation.
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_non_remariage.php"));
        const RecordedRequest update = server.last("update_non_remariage.php");
        QVERIFY(update.contentType.startsWith("multipart/form-data"));
        // An update is addressed by id_acte alone, which is also the first field sent.
        QVERIFY(!update.fieldKeys().contains("mairie_id"));
        QCOMPARE(update.fieldKeys().first(), QString("id_acte"));
        QCOMPARE(update.field("id_acte"), QString("12"));
        QCOMPARE(update.field("conjoint_nom"), QString("ZONGO Paul"));
        // The date leaves in the form shown on the screen, not in the form the row had.
        QCOMPARE(update.field("date_delivrance"), QString("05/03/2025"));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        // The notice is already up; this short wait gives a page that would close afterwards the
        // time to do so.
        QTest::qWait(50);
        QVERIFY(!closed.isReady());
        // A refusal says so in red.
        server.setJson("update_non_remariage.php", QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        press(page, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Acte verrouillé"), 20000);
    }

    // A deletion the server refuses, or whose answer cannot be read, follows the house rule in red on the
    // corrections of non-remarriage and of non-registration.
    void failedDeletionSaysErreur_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        // Two screens times two answers make four rows, named for example "non-remariage,
        // refused". A refusal shows the server's own message; an unreadable answer shows a fixed
        // one.
        for (const char* screen : {"non-remariage", "non-inscription"}) {
            QTest::addRow("%s, refused", screen) << screen << "refused"
                                                 << "❌ Erreur : Acte introuvable";
            QTest::addRow("%s, not json", screen) << screen << "not_json"
                                                  << "❌ Erreur : Réponse invalide du serveur";
        }
    }
    void failedDeletionSaysErreur() {
        QFETCH(QString, screen);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        Server server;
        if (answer == "refused")
            server.setJson("delete_acte_divers.php", QJsonObject{{"status", "error"}, {"message", "Acte introuvable"}});
        else
            applyFault(server, "delete_acte_divers.php", answer);
        // Whatever is not "refused" is passed on as the name of the fault, so the answer column
        // must hold a name that applyFault knows.
        openWindow(server);
        QJsonObject row = remariageRow();
        // Overwrites the type in the borrowed row, from which the non-registration correction
        // takes its mode; id_acte stays 12, so both screens share the check on the request.
        if (screen == "non-inscription") row.insert("type_acte", "NON_INS_NAISSANCE");
        // The two branches give unrelated pointer types; casting one to the common frame lets the
        // other convert to it.
        auto* page = screen == "non-remariage"
                         ? static_cast<Certificate::CertificateFrame*>(new ModNonRemariagePage(row))
                         : new ModNonInscriptionPage(row);
        nav()->open(page);
        waitLoaded(page);
        QString question;
        answerDeletion(&question, true);
        press(page, "deleteButton");
        QVERIFY(server.waitForRequest("delete_acte_divers.php"));
        QCOMPARE(server.last("delete_acte_divers.php").field("id_acte"), QString("12"));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        // A failed deletion must leave the correction open, with the record still in front of the
        // user.
        QCOMPARE(nav()->current(), static_cast<QWidget*>(page));
    }

    void correctionPreviewAndDeletion() {
        Server server;
        server.setAnswer("apercu_non_remariage_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        server.setJson("delete_acte_divers.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        QJsonObject row = remariageRow();
        // Without an officer in the row, the preview is tested with an empty name.
        row.remove("officier_signataire");
        auto* page = new ModNonRemariagePage(row);
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        closePreviewWhenLoaded();
        press(page, "previewButton");
        const RecordedRequest preview = server.last("apercu_non_remariage_pdf.php");
        // Two fields fewer than the 24 of the creation screen; mairie_id is not among those sent.
        QCOMPARE(preview.fields.size(), 22);
        QVERIFY(!preview.fieldKeys().contains("mairie_id"));
        // The missing name leaves its place empty between the two commas; the quality is still
        // taken from the row.
        QCOMPARE(preview.field("phrase_intro"),
                 QString("Nous, , Officier de l'Etat Civil de la commune de Koudougou, certifions que :"));
        // A date of death known only by its year goes through as it is, under the key
        // conjoint_date.
        QCOMPARE(preview.field("conjoint_date"), QString("2019"));
        QString question;
        answerDeletion(&question, true);
        press(page, "deleteButton");
        // The deletion is what completes the task, so waiting on it covers both the server's
        // answer and the closing.
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
        QCOMPARE(question, QString("Voulez-vous supprimer l'acte de KABORÉ Awa ?"));
        QVERIFY(Notices::history().isEmpty()); // closes without a notice
        // The page closes with true, which tells whoever pushed it that the record is gone. The
        // task is already complete here, so this only fetches its result.
        QCOMPARE(QCoro::waitFor(closed), QVariant(true));
    }
};

VELTARO_TEST_MAIN(TestNonRemariage)
#include "test_non_remariage.moc"
