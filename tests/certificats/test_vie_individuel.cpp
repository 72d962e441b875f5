// The individual life certificate and its correction, driven through their screens against a fake server.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_vie_individuel.h"
#include "screens/certificats/mod_vie_individuel.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// Carries only a PDF signature and a few letters, under the PDF content type. The tests that use
// it check the request sent for the preview, not the pages of the document.
FakeAnswer viePdf() {
    return FakeAnswer{200, "%PDF-1.4 vie", "application/pdf"};
}

// The row a correction is opened from, with its dates year first. The zero date of issue must show
// as an empty field, and "1950-03-12" as "12/03/1950". Several tests compare against the
// identifier 57, the name and these dates, so a change here reaches them too.
QJsonObject individuelRow() {
    return {{"id_acte", "57"},
            {"type_acte", "VIE_INDIVIDUEL"},
            {"numero_identifiant", "V-3/2025"},
            {"date_delivrance", "0000-00-00"},
            {"civilite", "Monsieur"},
            {"nom_complet", "OUÉDRAOGO Ali"},
            {"date_naissance", "1950-03-12"},
            {"lieu_naissance", "Koudougou"},
            {"profession", "Retraité"},
            {"domicile", "Secteur 1"},
            {"type_piece", "Passeport"},
            {"piece_num", "P-9"},
            {"piece_date", "2020-02-01"},
            {"officier_signataire", "ZONGO Marc"},
            {"qualite_signataire", "Officier de l'Etat Civil"}};
}

} // namespace

// Each test scripts the server's answers, opens the window, then opens a page, in that order: the
// creation page asks for its next identifier as soon as it opens, so an answer set later would
// miss that request. The page is then driven through its buttons, and the checks read the requests
// the server recorded, the last notice and the state of the buttons.
class TestVieIndividuel : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server, bool withMairie = true) {
        // The second text of each pair is the officer's function, which the correction's preview
        // sends as "fonction_signataire". Passing false leaves out the town-hall row, so that the
        // previews must fall back on the Params values.
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}, {"SOME Ida", "Adjointe"}}, withMairie);
    }
    // Returns only once loading has ended, so the prediction is already settled for the caller. A
    // test that wants to see the loading state must open the page itself.
    CertificatVieIndividuelPage* openCreation() {
        auto* page = new CertificatVieIndividuelPage;
        nav()->open(page);
        return waitLoaded(page);
    }
    ModVieIndividuelPage* openCorrection() {
        auto* page = new ModVieIndividuelPage(individuelRow());
        nav()->open(page);
        return waitLoaded(page);
    }
    // The call is qualified because this method hides the helper of the same name. The spaces
    // around "P-9" are deliberate input, like those around the birth date that the save test
    // expects back.
    static void fill(QWidget* page) {
        ScreenKit::fill(page,
                        CertificateHolders::individuel() + Pairs{{"type_piece", "Passeport"},
                                                                 {"piece_num", " P-9 "},
                                                                 {"officier_signataire", "ZONGO Marc"},
                                                                 {"qualite_signataire", "Officier de l'Etat Civil"}});
    }

private Q_SLOTS:
    void screensAreRegistered() {
        // The screens are looked up by text, which the compiler cannot check against the class
        // names; a renamed or lost registration shows up here.
        QVERIFY(ScreenFactory::has("CertificatVieIndividuelPage"));
        QVERIFY(ScreenFactory::has("ModVieIndividuelPage"));
    }

    // The prediction only enables the preview and names it; the first save always sends "0" and keeps the
    // identifier the server answers.
    void nextIdOutcomes_data() {
        // The first column holds labels that the test turns into server answers, not the answers
        // themselves. An empty prediction stands for a preview that stays disabled until the save.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("predicted");
        QTest::newRow("57") << "57"
                            << "57";
        QTest::newRow("absent") << "absent"
                                << "";
        QTest::newRow("\"null\"") << "null text"
                                  << "";
        QTest::newRow("status 500") << "500"
                                    << "";
        QTest::newRow("no answer") << "no answer"
                                   << "";
    }
    void nextIdOutcomes() {
        QFETCH(QString, answer);
        QFETCH(QString, predicted);
        Server server;
        // The error 500 still carries a usable 57, so an empty prediction there proves that the
        // status counts and not just the body. The text "null" is tried apart from a missing key
        // because it is a non-empty string that must not pass for an identifier. The last branch
        // takes any other label as no answer at all.
        if (answer == "57")
            server.setJson("get_next_acte_id.php", QJsonObject{{"status", "success"}, {"next_id", 57}});
        else if (answer == "absent")
            server.setJson("get_next_acte_id.php", QJsonObject{{"status", "success"}});
        else if (answer == "null text")
            server.setJson("get_next_acte_id.php", QJsonObject{{"next_id", "null"}});
        else if (answer == "500")
            server.setJson("get_next_acte_id.php", QJsonObject{{"next_id", 57}}, 500);
        else
            server.setAnswer("get_next_acte_id.php", FakeAnswer{.noAnswer = true});
        // 60 differs from the predicted 57 on purpose: the previews below can then show which of
        // the two identifiers was sent.
        server.setJson("save_certificat_vie_individuel.php", QJsonObject{{"status", "success"}, {"id_acte", 60}});
        server.setAnswer("apercu_vie_individuel_pdf.php", viePdf());
        openWindow(server);
        auto* page = openCreation();
        QVERIFY(server.count("get_next_acte_id.php") >= 1); // a dropped GET may be sent again by the network layer
        QVERIFY(server.last("get_next_acte_id.php").query.isEmpty());
        QCOMPARE(page->predictedId(), predicted);
        // A prediction is kept apart from the act's own identifier, which stays empty until a save
        // succeeds.
        QCOMPARE(page->idActe(), QString());
        QCOMPARE(button(page, "previewButton")->isEnabled(), !predicted.isEmpty());
        fill(page);
        if (!predicted.isEmpty()) {
            // Set up before the press, because the preview opens from it and has to be closed for
            // the test to go on. Each further preview needs its own call.
            closePreviewWhenLoaded();
            press(page, "previewButton");
            QCOMPARE(server.last("apercu_vie_individuel_pdf.php").field("id_acte"), predicted);
        }

        press(page, "saveButton");
        QVERIFY(server.waitForRequest("save_certificat_vie_individuel.php"));
        const RecordedRequest save = server.last("save_certificat_vie_individuel.php");
        QCOMPARE(save.field("id_acte"), QString("0"));
        QCOMPARE(save.field("date_naissance"), QString(" 12/03/1950 ")); // untrimmed
        QCOMPARE(save.field("nom_complet"), QString("OUÉDRAOGO Ali"));
        CertificateRows::checkSaved(page);
        // Without this stop, a failed save would go on to the identifier checks and hide the first
        // cause behind later failures.
        RETURN_IF_FAILED();
        // The answered 60 now takes the place of the predicted 57 in the preview. In the four
        // cases without a prediction, the save is also what makes the preview possible.
        QCOMPARE(page->idActe(), QString("60"));
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(server.last("apercu_vie_individuel_pdf.php").field("id_acte"), QString("60"));
    }

    // The form shows only once the prediction has been answered.
    void formWaitsForThePrediction() {
        Server server;
        // The 600 ms delay leaves time to catch the page while it is still loading; with an
        // immediate answer the check could come too late.
        server.setAnswer("get_next_acte_id.php", FakeAnswer{200, R"({"next_id":8})", "application/json", 600});
        openWindow(server);
        // Opened by hand, since openCreation() would wait for the very state this test needs to
        // see before it ends.
        auto* page = new CertificatVieIndividuelPage;
        nav()->open(page);
        QVERIFY(server.waitForRequest("get_next_acte_id.php"));
        QVERIFY(page->isLoading());
        waitLoaded(page);
        // The answer has no "status" key, and its number 8 is still taken and kept as text.
        QCOMPARE(page->predictedId(), QString("8"));
    }

    // A success without id_acte is saved all the same; the preview keeps the prediction.
    void successWithoutIdKeepsThePrediction() {
        Server server;
        server.setJson("get_next_acte_id.php", QJsonObject{{"next_id", 57}});
        // The success carries no identifier, so 57 from the prediction is the only one the preview
        // can send.
        server.setJson("save_certificat_vie_individuel.php", QJsonObject{{"status", "success"}});
        server.setAnswer("apercu_vie_individuel_pdf.php", viePdf());
        openWindow(server, false);
        // Set before the preview is asked for, since its request carries this name twice, as the
        // town hall and as the commune.
        Params::nomMairieEntete = "Commune de Pô";
        auto* page = openCreation();
        fill(page);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(button(page, "saveButton")->text(), QString("ENREGISTRÉ"), 20000);
        // The button stays disabled after a success, so the same page cannot issue the certificate
        // a second time.
        QVERIFY(!button(page, "saveButton")->isEnabled());
        closePreviewWhenLoaded();
        press(page, "previewButton");
        const RecordedRequest preview = server.last("apercu_vie_individuel_pdf.php");
        // The count catches a field added or dropped without naming them all; the correction's
        // preview compares its full list instead.
        QCOMPARE(preview.fieldKeys().size(), 21);
        QCOMPARE(preview.field("id_acte"), QString("57"));
        // Without a town-hall row the commune is the town hall's name.
        QCOMPARE(preview.field("mairie_nom"), QString("Commune de Pô"));
        QCOMPARE(preview.field("commune"), QString("Commune de Pô"));
        QCOMPARE(preview.field("region"), QString(""));
        QCOMPARE(preview.field("date_naissance"), QString(" 12/03/1950 "));
        QVERIFY(!preview.fieldKeys().contains("civilite"));
    }

    // ---------------------------------------------------------------- correction

    void correctionFillsUpdatesAndStaysOpen() {
        Server server;
        server.setJson("update_vie_individuel.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openCorrection();
        QCOMPARE(title(page), QString("MODIFIER : OUÉDRAOGO Ali"));
        QCOMPARE(textOf(page, "id_acte"), QString("57"));
        // Unlike the residence, the birth date is converted at load.
        QCOMPARE(textOf(page, "date_naissance"), QString("12/03/1950"));
        // The row's "0000-00-00" means that there is no date, and must not reach the form as text.
        QCOMPARE(textOf(page, "date_delivrance"), QString(""));
        QCOMPARE(textOf(page, "piece_date"), QString("01/02/2020"));
        // The spaces are trimmed by the correction: the request below carries "12/03/1950",
        // whereas the creation page sends the same input with its spaces.
        type(page, "date_naissance", " 12/03/1950 ");
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_vie_individuel.php"));
        const RecordedRequest update = server.last("update_vie_individuel.php");
        QVERIFY(update.contentType.startsWith("multipart/form-data"));
        // Lists compare in order, so moving a field in the request fails this check as surely as
        // losing one.
        QCOMPARE(update.fieldKeys(),
                 (QStringList{"id_acte", "mairie_id", "numero_identifiant", "date_delivrance", "civilite",
                              "nom_complet", "date_naissance", "lieu_naissance", "type_piece", "piece_num",
                              "piece_date", "profession", "domicile", "officier_signataire", "qualite_signataire"}));
        QCOMPARE(update.field("id_acte"), QString("57"));
        QCOMPARE(update.field("date_naissance"), QString("12/03/1950"));
        QCOMPARE(update.field("piece_date"), QString("01/02/2020"));
        // An empty date is still sent under its key, as the list above shows, and is not turned
        // back into the zero date.
        QCOMPARE(update.field("date_delivrance"), QString(""));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        // Checked after the success notice, since leaving the page would be a consequence of that
        // success. A deletion, by contrast, closes it.
        QCOMPARE(nav()->current(), page);
    }

    void correctionFailureInDarkRed_data() {
        // "message" is a label handled in the test, which needs its own text in the answer; any
        // other label goes to applyFault() and must be one it knows. The refusal shows the
        // server's words, the unreadable body a fixed sentence.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << "message"
                                 << "❌ Erreur : Acte verrouillé";
        QTest::newRow("not json") << "not_json"
                                  << "❌ Erreur : Réponse invalide du serveur";
    }
    void correctionFailureInDarkRed() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        if (fault == "message")
            server.setJson("update_vie_individuel.php",
                           QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        else
            applyFault(server, "update_vie_individuel.php", fault);
        openWindow(server);
        auto* page = openCorrection();
        press(page, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        // A failed update has its own colour here; a failed deletion on the same page uses
        // Theme::error.
        QCOMPARE(Notices::last().color, Theme::darkRed);
        // The button must be usable again, or the user could not retry without reopening the page.
        QVERIFY(button(page, "updateButton")->isEnabled());
    }

    // The correction's document opens with the officer's sentence; a missing town-hall row falls back to the
    // letterhead values.
    void correctionPreview() {
        Server server;
        server.setAnswer("apercu_vie_individuel_pdf.php", viePdf());
        openWindow(server, false);
        // Each value feeds one or more fields of the request: this name gives both "mairie_nom"
        // and "commune". No value is set for the department, which is expected to go out empty.
        Params::nomMairieEntete = "Commune de Pô";
        Params::regionMairie = "Centre-Sud";
        Params::provinceMairie = "Nahouri";
        Params::codeRegistre = "PO-01";
        auto* page = openCorrection();
        closePreviewWhenLoaded();
        press(page, "previewButton");
        const RecordedRequest preview = server.last("apercu_vie_individuel_pdf.php");
        // The order counts here too. This request differs from the update: the certificate's
        // number travels as "identifiant", there is no "id_acte", and the opening sentence is sent
        // ready-made.
        QCOMPARE(preview.fieldKeys(), (QStringList{"mairie_id",
                                                   "mairie_nom",
                                                   "region",
                                                   "province",
                                                   "departement",
                                                   "commune",
                                                   "code_registre",
                                                   "phrase_intro",
                                                   "identifiant",
                                                   "date_delivrance",
                                                   "nom_complet",
                                                   "date_naissance",
                                                   "lieu_naissance",
                                                   "profession",
                                                   "domicile",
                                                   "type_piece",
                                                   "piece_num",
                                                   "piece_date",
                                                   "officier_signataire",
                                                   "qualite_signataire",
                                                   "fonction_signataire",
                                                   "logo_base64"}));
        // The sentence joins fixed words with the officer, the capacity and the commune's whole
        // value. That value already starts with "Commune de", hence the repeated word.
        QCOMPARE(
            preview.field("phrase_intro"),
            QString("Nous, ZONGO Marc, Officier de l'Etat Civil de la commune de Commune de Pô, certifions que :"));
        QCOMPARE(preview.field("region"), QString("Centre-Sud"));
        QCOMPARE(preview.field("province"), QString("Nahouri"));
        QCOMPARE(preview.field("code_registre"), QString("PO-01"));
        QCOMPARE(preview.field("departement"), QString(""));
        QCOMPARE(preview.field("commune"), QString("Commune de Pô"));
        // The function is not in the row: it is found through the officer's name among the
        // signatories given when the window was opened.
        QCOMPARE(preview.field("fonction_signataire"), QString("Maire"));

        // Nothing chosen: nothing between the pieces of the sentence.
        choice(page, "officier_signataire")->setValue("");
        choice(page, "qualite_signataire")->setValue("");
        closePreviewWhenLoaded();
        press(page, "previewButton");
        // The fixed pieces stay when both values are empty: "Nous, ", then ", ", then " de la
        // commune", which leaves a lone comma and two spaces.
        QCOMPARE(server.last("apercu_vie_individuel_pdf.php").field("phrase_intro"),
                 QString("Nous, ,  de la commune de Commune de Pô, certifions que :"));
    }

    void deletion_data() {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("notice");
        // No answer is scripted for the cancelled case because no request may be sent.
        QTest::newRow("cancelled") << false << ""
                                   << "";
        QTest::newRow("deleted") << true << "success"
                                 << "✅ Acte supprimé";
        QTest::newRow("refused") << true << "refused"
                                 << "Erreur : Acte introuvable";
        QTest::newRow("not json") << true << "not_json"
                                  << "Erreur : Réponse invalide du serveur";
    }
    void deletion() {
        QFETCH(bool, confirm);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        Server server;
        // An empty label matches no branch and leaves the server without a prepared answer for the
        // deletion.
        if (answer == "success")
            server.setJson("delete_acte_divers.php", QJsonObject{{"status", "success"}});
        else if (answer == "refused")
            server.setJson("delete_acte_divers.php", QJsonObject{{"status", "error"}, {"message", "Acte introuvable"}});
        else if (!answer.isEmpty())
            applyFault(server, "delete_acte_divers.php", answer);
        openWindow(server);
        auto* page = openCorrection();
        // A QPointer turns null when the page is destroyed, so the end of the test can ask whether
        // it is gone without touching a dangling pointer.
        QPointer<QWidget> alive(page);
        QString question;
        // Both the reply and the place for the question's text are set before the press. The text
        // then serves as the signal that the question was shown.
        answerDeletion(&question, confirm);
        press(page, "deleteButton");
        QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 20000);
        QCOMPARE(question, QString("Voulez-vous supprimer définitivement le certificat de OUÉDRAOGO Ali ?"));
        if (!confirm) {
            // Gives a request sent by mistake time to arrive; counting at once could find 0 too
            // early.
            QTest::qWait(50);
            QCOMPARE(server.count("delete_acte_divers.php"), 0);
            return;
        }
        QVERIFY(server.waitForRequest("delete_acte_divers.php"));
        // The whole list of fields is compared, so the deletion may send the identifier and
        // nothing else.
        QCOMPARE(server.last("delete_acte_divers.php").fields, (Pairs{{"id_acte", "57"}}));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        if (answer == "success") {
            QCOMPARE(Notices::last().color, Theme::warning);
            // The page may outlive the notice for a moment, so its destruction is waited for. The
            // other branch can still use the page because a failure keeps it open.
            QTRY_VERIFY_WITH_TIMEOUT(!alive, 20000);
        } else {
            QCOMPARE(Notices::last().color, Theme::error);
            QCOMPARE(nav()->current(), page);
            QVERIFY(button(page, "deleteButton")->isEnabled());
        }
    }

    // "SUPPRIMER" and the document wait while an update runs.
    void noDeletionWhileUpdating() {
        Server server;
        // The 800 ms delay keeps the update pending while the three buttons are checked; too short
        // a delay would let them be enabled again first.
        server.setAnswer("update_vie_individuel.php",
                         FakeAnswer{200, R"({"status":"success"})", "application/json", 800});
        openWindow(server);
        auto* page = openCorrection();
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_vie_individuel.php"));
        QVERIFY(!button(page, "deleteButton")->isEnabled());
        QVERIFY(!button(page, "updateButton")->isEnabled());
        QVERIFY(!button(page, "previewButton")->isEnabled());
        // The end of the update is awaited through this button; the preview must be back at the
        // same moment, as it is checked without a wait.
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "deleteButton")->isEnabled(), 20000);
        QVERIFY(button(page, "previewButton")->isEnabled());
    }
};

VELTARO_TEST_MAIN(TestVieIndividuel)
#include "test_vie_individuel.moc"
