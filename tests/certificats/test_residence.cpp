// The certificate of residence and its correction, driven through their screens against a fake server.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_residence.h"
#include "screens/certificats/mod_residence.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// A stub answer: the PDF content type and a body that begins with the PDF signature. The tests
// using it check the dialog title and the fields posted, not a rendered page.
FakeAnswer residencePdf() {
    return FakeAnswer{200, "%PDF-1.4 residence", "application/pdf"};
}

} // namespace

// Each test that opens a screen builds its own Server, so answers and request counts start afresh.
// openWindow comes before openCreation or openCorrection, because those put their page into nav().
// The creation tests come first, then those of the correction, which is built from a stored row.
class TestResidence : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server) { openForTownHall42(server, {{"ZONGO Marc", "Maire"}, {"SOME Ida", "Adjointe"}}); }
    // The tests read fields and press buttons directly on the result, so the page is handed back
    // through waitLoaded. It is given to nav() on opening, and no test deletes it.
    CertificatResidencePage* openCreation() {
        auto* page = new CertificatResidencePage;
        nav()->open(page);
        return waitLoaded(page);
    }
    // The default row is the stored act the correction tests expect to see: id 31, identifier
    // R-12/2025, signed by an officer who is not among those given to openWindow.
    ModResidencePage* openCorrection(const QJsonObject& row = CertificateRows::residenceRow()) {
        auto* page = new ModResidencePage(row);
        nav()->open(page);
        return waitLoaded(page);
    }

private Q_SLOTS:
    // The factory finds screens by a string key, so a renamed or dropped registration would still
    // compile. This asks for the two keys without creating a page.
    void screensAreRegistered() {
        QVERIFY(ScreenFactory::has("CertificatResidencePage"));
        QVERIFY(ScreenFactory::has("ModResidencePage"));
    }

    // A "success" counts as saved with or without id_acte: the server holds the act either way.
    void saveThenPreview_data() {
        // Column answer is the server's reply to the save, and heldId is what idActe() must return
        // afterwards: the JSON number 31 becomes the text "31", and a reply without the key leaves
        // an empty string.
        QTest::addColumn<QJsonObject>("answer");
        QTest::addColumn<QString>("heldId");
        QTest::newRow("with id_acte") << QJsonObject{{"status", "success"}, {"id_acte", 31}} << "31";
        QTest::newRow("without id_acte") << QJsonObject{{"status", "success"}} << "";
    }
    void saveThenPreview() {
        QFETCH(QJsonObject, answer);
        QFETCH(QString, heldId);
        Server server;
        server.setJson("save_certificat_residence.php", answer);
        server.setAnswer("apercu_residence_pdf.php", residencePdf());
        openWindow(server);
        auto* page = openCreation();
        QCOMPARE(title(page), QString("CERTIFICAT DE RÉSIDENCE"));
        // List comparison is sensitive to order, so this fixes the order of the choices as well as
        // their wording.
        QCOMPARE(choice(page, "civilite")->items(), (QStringList{"Monsieur", "Madame", "Mademoiselle"}));
        QCOMPARE(choice(page, "type_piece")->items(),
                 (QStringList{"Acte de naissance", "CNIB", "Passeport", "Permis", "Carte AES"}));
        // Nothing is stored yet, so there is no document to preview. The button is pressed further
        // down, once the save has succeeded.
        QVERIFY(!button(page, "previewButton")->isEnabled());
        CertificateRows::fillResidence(page);
        const QString today = QDate::currentDate().toString("dd/MM/yyyy");

        press(page, "saveButton");
        // A new act is posted with id_acte "0". The three optional dates are left blank and still
        // travel as empty values, so the server receives the same set of fields whether or not
        // they are filled.
        CertificateRows::checkSent(server, "save_certificat_residence.php", "multipart/form-data",
                                   Pairs{{"id_acte", "0"},
                                         {"mairie_id", "42"},
                                         {"identifiant_complet", "R-12/2025"},
                                         {"date_delivrance", today},
                                         {"civilite_titulaire", "Mademoiselle"},
                                         {"nom_complet_titulaire", "KABORÉ Awa"},
                                         {"date_naissance", "1985"},
                                         {"lieu_naissance", "Ouagadougou"},
                                         {"domicile_titulaire", "Secteur 4"},
                                         {"date_residence", ""},
                                         {"profession_titulaire", "Commerçante"},
                                         {"type_piece", "Carte AES"},
                                         {"num_piece", "B123"},
                                         {"date_etablissement_piece", ""},
                                         {"quittance_num", "Q-77"},
                                         {"quittance_date", ""},
                                         {"nom_officier", "SOME Ida"},
                                         {"qualite_officier", "Officier de l'Etat Civil Délégué"}});
        // A failed check inside a helper returns from that helper alone. This macro ends the test
        // as well, so that later steps do not run on a state already known to be wrong.
        RETURN_IF_FAILED();
        CertificateRows::checkSaved(page);
        RETURN_IF_FAILED();
        QCOMPARE(page->idActe(), heldId);
        CertificateRows::checkSavedOnce(server, page, "save_certificat_residence.php");
        RETURN_IF_FAILED();

        // Set up before the press: the lines after it read the dialog title and the recorded
        // request without waiting, so the preview must have been opened by the time press returns.
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu PDF"));
        const RecordedRequest preview = server.last("apercu_residence_pdf.php");
        QVERIFY(preview.contentType.startsWith("application/x-www-form-urlencoded"));
        // The preview has its own field names: what the save calls identifiant_complet and
        // num_piece goes out here as identifiant and piece_num. The exact count catches a field
        // added or lost.
        QCOMPARE(preview.fieldKeys().size(), 24);
        QCOMPARE(preview.fieldKeys().first(), QString("id_acte"));
        // In the row without id_acte this expects an empty value, not the "0" of a new save. The
        // check on the first key above shows the field is really sent, so empty here does not mean
        // absent.
        QCOMPARE(preview.field("id_acte"), heldId);
        QCOMPARE(preview.field("identifiant"), QString("R-12/2025")); // as stored: trimmed
        QCOMPARE(preview.field("piece_num"), QString("B123"));
        // This is the title paired with SOME Ida in openWindow, not the quality chosen in the
        // form, which the save sent as "Officier de l'Etat Civil Délégué".
        QCOMPARE(preview.field("fonction_signataire"), QString("Adjointe"));
        QVERIFY(!preview.fieldKeys().contains("civilite"));
        QVERIFY(!preview.fieldKeys().contains("logo_base64"));
    }

    void refusedOrFailedSaveKeepsTheForm_data() {
        // Column fault names the kind of bad answer for answerSaveWith, and notice is the whole
        // text shown. A message from the server is put after "❌ Erreur : "; without one, or with a
        // body that is not JSON, the screen supplies its own wording.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with message") << "message"
                                              << "❌ Erreur : Numéro déjà utilisé";
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur : Erreur serveur";
        QTest::newRow("not json") << "not_json"
                                  << "❌ Erreur : Réponse invalide du serveur";
    }
    void refusedOrFailedSaveKeepsTheForm() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        openWindow(server);
        // The bad answer has to be in place before the save is pressed, which happens after the
        // form is filled.
        answerSaveWith(server, "save_certificat_residence.php", fault);
        auto* page = openCreation();
        CertificateRows::fillResidence(page);
        checkSaveRefused(page, notice);
        RETURN_IF_FAILED();
        // After a refusal the agent can try again at once, while the preview stays off because no
        // act was stored.
        QVERIFY(button(page, "saveButton")->isEnabled());
        QVERIFY(!button(page, "previewButton")->isEnabled());
        // The typing stays, the name re-cased as it was sent.
        QCOMPARE(textOf(page, "nom_complet"), QString("KABORÉ Awa"));
    }

    void requiredAndOptionalFields() {
        Server server;
        openWindow(server);
        auto* page = openCreation();
        press(page, "saveButton");
        // Gives a request sent by mistake the time to arrive. Without the pause, the count of 0
        // below could pass simply because it was read too early.
        QTest::qWait(50);
        QCOMPARE(server.count("save_certificat_residence.php"), 0);
        for (const char* key :
             {"numero_identifiant", "nom_complet", "date_naissance", "lieu_naissance", "profession", "domicile",
              "piece_num", "quittance_num", "civilite", "type_piece", "officier_signataire", "qualite_signataire"})
            QCOMPARE(errorUnder(page, key), QString("Requis"));
        // These three may stay blank: they are the same dates that the save test expects to be
        // posted as empty strings.
        for (const char* key : {"date_residence", "piece_date", "quittance_date"})
            QCOMPARE(errorUnder(page, key), QString());
    }

    // ---------------------------------------------------------------- correction

    void correctionFillsUpdatesAndStaysOpen() {
        Server server;
        server.setJson("update_residence.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        auto* page = openCorrection();
        QCOMPARE(title(page), QString("MODIFIER : KABORÉ Awa"));
        QCOMPARE(textOf(page, "id_acte"), QString("31"));
        // The identifier is shown but cannot be typed over, since the update posts it back as
        // id_acte to say which act to change.
        QVERIFY(edit(page, "id_acte")->isReadOnly());
        QCOMPARE(textOf(page, "date_delivrance"), QString("05/03/2024"));
        // The birth date and the residence date are shown as stored.
        QCOMPARE(textOf(page, "date_naissance"), QString("1985-03-12"));
        // Neither date is rewritten as dd/MM/yyyy, for display or on sending: 2010-01-09 is
        // expected again, unchanged, in the update below.
        QCOMPARE(textOf(page, "date_residence"), QString("2010-01-09"));
        QCOMPARE(textOf(page, "piece_date"), QString(""));
        QCOMPARE(textOf(page, "quittance_date"), QString("02/01/2025"));
        QCOMPARE(choice(page, "civilite")->value(), QString("Mademoiselle"));

        // The stored officer is no local signatory any more: shown as such and kept.
        QCOMPARE(choice(page, "officier_signataire")->value(), QString("ANCIEN Officier"));
        // The capitals after "Née" are typed on purpose: the update must send "Née Sankara", while
        // the leading KABORÉ keeps its capitals.
        type(page, "nom_complet", "KABORÉ Awa Née SANKARA");
        press(page, "updateButton");
        // The request is waited for before it is read, as it may not have reached the server when
        // press returns.
        QVERIFY(server.waitForRequest("update_residence.php"));
        QCOMPARE(server.last("update_residence.php").fields, (Pairs{{"id_acte", "31"},
                                                                    {"mairie_id", "42"},
                                                                    {"identifiant_complet", "R-12/2025"},
                                                                    {"date_delivrance", "05/03/2024"},
                                                                    {"civilite_titulaire", "Mademoiselle"},
                                                                    {"nom_complet_titulaire", "KABORÉ Awa Née Sankara"},
                                                                    {"date_naissance", "1985-03-12"},
                                                                    {"lieu_naissance", "Ouagadougou"},
                                                                    {"type_piece", "CNIB"},
                                                                    {"num_piece", "B123"},
                                                                    {"date_etablissement_piece", ""},
                                                                    {"profession_titulaire", "Commerçante"},
                                                                    {"domicile_titulaire", "Secteur 4"},
                                                                    {"date_residence", "2010-01-09"},
                                                                    {"quittance_num", "Q-77"},
                                                                    {"quittance_date", "02/01/2025"},
                                                                    {"nom_officier", "ANCIEN Officier"},
                                                                    {"qualite_officier", "Officier de l'Etat Civil"}}));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Résidence mise à jour"), 20000);
        // The title follows the name as it was sent, re-cased, and not as it was typed: SANKARA
        // has become Sankara.
        QCOMPARE(title(page), QString("MODIFIER : KABORÉ Awa Née Sankara"));
        QCOMPARE(nav()->current(), page);
        QVERIFY(button(page, "updateButton")->isEnabled());
        QVERIFY(!page->findChild<QPushButton*>("deleteButton")); // no deletion here
    }

    void correctionRefusalIsShown() {
        Server server;
        server.setJson("update_residence.php", QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        openWindow(server);
        auto* page = openCorrection();
        // No field is edited first: an untouched correction still posts its update, otherwise the
        // refusal would not come back.
        press(page, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Acte verrouillé"), 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(nav()->current(), page);
    }

    // The correction's document: no system identifier, no civilité, ending with id and the logo; the stored
    // officer is sent although the drop-down shows none.
    void correctionPreview() {
        Server server;
        server.setAnswer("apercu_residence_pdf.php", residencePdf());
        openWindow(server);
        auto* page = openCorrection();
        closePreviewWhenLoaded();
        // No update comes before this press: the act already exists, so its preview is available
        // on opening, unlike on the creation screen.
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu PDF - Résidence"));
        const RecordedRequest preview = server.last("apercu_residence_pdf.php");
        const QStringList keys = preview.fieldKeys();
        QCOMPARE(keys.size(), 25);
        QCOMPARE(keys.first(), QString("mairie_id"));
        // With 25 keys, mid(23) takes indexes 23 and 24, the last two, so this fixes both their
        // names and their order.
        QCOMPARE(keys.mid(23), (QStringList{"id", "logo_base64"}));
        QVERIFY(!keys.contains("id_acte"));
        QVERIFY(!keys.contains("civilite"));
        // Here id carries the act's full identifier, the same value as identifiant, and not the 31
        // shown in the id_acte field.
        QCOMPARE(preview.field("id"), QString("R-12/2025"));
        QCOMPARE(preview.field("identifiant"), QString("R-12/2025"));
        QCOMPARE(preview.field("officier_signataire"), QString("ANCIEN Officier"));
        // The key list above shows that the logo field is present, so this means it is sent empty,
        // whereas the creation preview leaves it out.
        QCOMPARE(preview.field("logo_base64"), QString(""));
    }
};

// The class has Q_OBJECT inside a .cpp file, so its generated moc code must be included after the
// class definition for the test to link.
VELTARO_TEST_MAIN(TestResidence)
#include "test_residence.moc"
