// The certificate of non-registration and its correction, driven through their screens against a fake server:
// the mode, the registry search by outcome and role, the save, and the correction's mode and ticks.
#include "certificate_rows.h"
#include "faults.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_inscription.h"
#include "screens/certificats/mod_non_inscription.h"
#include "screens/divers/liste_actes_divers.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QFrame>
#include <QJsonArray>
#include <QTest>

namespace {

// The first record is complete. The second has only a name and a place, to show how the dialog
// draws missing members: no date line, and empty values after "Mairie :" and "N°".
const QJsonArray kTwoRecords{QJsonObject{{"nom_prenoms", "TRAORÉ Moussa"},
                                         {"jour_naissance", "3"},
                                         {"mois_naissance", "Mai"},
                                         {"annee_naissance", "1990"},
                                         {"lieu_naissance", "Bobo"},
                                         {"nom_mairie", "Mairie de Bobo"},
                                         {"commune", "Bobo-Dioulasso"},
                                         {"identifiant_acte", "44/1990"}},
                             QJsonObject{{"nom_prenoms", "TRAORÉ Moussa"}, {"lieu_naissance", "Pô"}}};

// A row as the list hands it to the correction. It holds both a birth and a death, so only the
// type decides which date and place the screen shows and sends.
QJsonObject inscriptionRow(const QJsonValue& typeActe) {
    QJsonObject row{{"id_acte", 31},
                    {"numero_identifiant", "9/2025"},
                    {"date_delivrance", "2025-02-02"},
                    {"nom_complet", "TRAORÉ Moussa"},
                    {"date_naissance", "1990-05-03"},
                    {"lieu_naissance", "Bobo"},
                    {"date_deces", "2020-01-09"},
                    {"lieu_deces", "Pô"},
                    {"nom_pere", "TRAORÉ Issa"},
                    {"domicile_pere", "Bobo"},
                    {"nom_mere", "KONÉ Awa"},
                    {"domicile_mere", "Bobo"},
                    {"temoin1_nom", "SANOU Ali"},
                    {"temoin2_nom", "ZONGO Paul"},
                    {"sexe", "Masculin"},
                    {"officier_signataire", "ZONGO Marc"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}};
    // Undefined leaves the key out altogether, which is how a test builds a row with no type.
    if (!typeActe.isUndefined()) row.insert("type_acte", typeActe);
    return row;
}

} // namespace

using Certificate::CertificateFrame;

// The save on this screen is a chain: validation, then a search of the registers for the names,
// then perhaps a dialog, then the save itself. The tests fix the server's answer and the user's
// role, arm the reply to the dialog they expect, press, and then count which scripts were called.
class TestNonInscription : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    void openWindow(Server& server) { openForTownHall42(server, {{"ZONGO Marc", "Maire"}}); }
    // Call openWindow first. Tests that depend on the role set it between the two calls, so it is
    // in place when the page is built.
    CertificatNonInscriptionPage* openCreation() {
        auto* page = new CertificatNonInscriptionPage;
        nav()->open(page);
        return waitLoaded(page);
    }
    // Hides ScreenKit::fill inside this class, hence the qualified call. Most values are wrapped
    // in blanks so that the tests can tell what is trimmed on sending from what goes out as typed.
    static void fill(QWidget* page) {
        ScreenKit::fill(page, {{"numero_identifiant", " 9/2025 "},
                               {"nom_complet", " TRAORÉ Moussa "},
                               {"date_evenement", " 1990 "},
                               {"lieu_evenement", " Bobo "},
                               {"nom_pere", " TRAORÉ Issa "},
                               {"nom_mere", "KONÉ Awa"},
                               {"temoin1_nom", "SANOU Ali"},
                               {"temoin2_nom", "ZONGO Paul"},
                               {"sexe", "Masculin"},
                               {"officier_signataire", "ZONGO Marc"},
                               {"qualite_signataire", "Officier de l'Etat Civil"}});
    }
    // Field boxes are named after their key with "Box" added. The key must belong to the page, as
    // the box found is used without a test.
    static QString labelOf(QWidget* page, const QString& key) {
        return page->findChild<FormKit::FieldBox*>(key + "Box")->label()->text();
    }
    // Answers the next radar dialog: its title, intro and card lines land in `seen`.
    static void answerRadar(QStringList* seen, const QString& button) {
        // Has to be armed before the press that opens the dialog. The button's text is copied into
        // the callback but the list is held by pointer, so it must live until the dialog has been
        // answered.
        Dialogs::answerNext([seen, button](QDialog* d) {
            // A null list answers the dialog without recording it.
            if (seen) {
                *seen << d->findChild<QLabel*>("doublonTitle")->text() << d->findChild<QLabel*>("doublonGlyph")->text()
                      << d->findChild<QLabel*>("doublonIntro")->text();
                // The order of what is recorded is relied on by the tests: title, glyph and intro
                // first, then the lines of each card, then one word for the override button.
                for (QFrame* card : d->findChildren<QFrame*>("doublonCard"))
                    for (QLabel* l : card->findChildren<QLabel*>())
                        *seen << l->text();
                // Only whoever may override a match is offered to.
                *seen << (d->findChild<QPushButton*>("doublonSaveAnyway") ? "override" : "locked");
            }
            // The click comes last, once every widget of the dialog has been read.
            clickButton(d, button);
        });
    }

private Q_SLOTS:
    // Fills the page as a birth, switches it to a death, saves and previews it, checking at each
    // stage what is kept, cleared or locked.
    void modeSwitchKeepsAllButTheEventThenTheSaveLocksIt() {
        Server server;
        // "success" is the search's way of saying that it found nothing, so even an ordinary user
        // goes on to the save with no dialog.
        server.setJson("radar_deces.php", QJsonObject{{"status", "success"}});
        server.setJson("save_non_inscription.php", QJsonObject{{"status", "success"}, {"id_acte", 61}});
        openWindow(server);
        Params::userRole = "Utilisateur";
        auto* page = openCreation();
        QCOMPARE(title(page), QString("NON-INSCRIPTION"));
        QCOMPARE(page->_typeNonInscription(), QString("NAISSANCE"));
        QCOMPARE(labelOf(page, "date_evenement"), QString("Né(e) le"));
        fill(page);
        // Ticked before the switch, to see that it survives it.
        page->findChild<QCheckBox*>("pere_decede")->setChecked(true);
        press(page, "modeDECES");
        QCOMPARE(page->_typeNonInscription(), QString("DECES"));
        QCOMPARE(labelOf(page, "date_evenement"), QString("Décédé(e) le"));
        QCOMPARE(labelOf(page, "lieu_evenement"), QString("Lieu du décès"));
        // The date and place typed for the birth, " 1990 " and " Bobo ", would be wrong for a
        // death, so the switch empties them. The name keeps its blanks, which shows that fields
        // hold the raw text and that trimming is done on sending.
        QCOMPARE(textOf(page, "date_evenement"), QString(""));
        QCOMPARE(textOf(page, "lieu_evenement"), QString(""));
        QCOMPARE(textOf(page, "nom_complet"), QString(" TRAORÉ Moussa "));
        QVERIFY(page->findChild<QCheckBox*>("pere_decede")->isChecked());
        QCOMPARE(choice(page, "officier_signataire")->value(), QString("ZONGO Marc"));
        // The event's date is required, and sent as typed.
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "date_evenement"), QString("Requis"));
        // Validation comes before the search: a page with a missing field does not even ask the
        // registers.
        QCOMPARE(server.count("radar_deces.php"), 0);
        type(page, "date_evenement", " 09/01/2020 ");
        type(page, "lieu_evenement", " Pô ");
        // APERÇU waits for the save.
        QVERIFY(!button(page, "previewButton")->isEnabled());
        press(page, "saveButton");
        // The save follows the search, so once it has arrived the search request is recorded too
        // and can be read without a wait.
        QVERIFY(server.waitForRequest("save_non_inscription.php"));
        const RecordedRequest radar = server.last("radar_deces.php");
        QVERIFY(radar.contentType.startsWith("application/x-www-form-urlencoded"));
        // Only the three names are searched, trimmed, with no date or place. Comparing the full
        // list also catches any field added to the search.
        QCOMPARE(radar.fields,
                 (Pairs{{"nom_prenoms", "TRAORÉ Moussa"}, {"nom_pere", "TRAORÉ Issa"}, {"nom_mere", "KONÉ Awa"}}));
        const RecordedRequest save = server.last("save_non_inscription.php");
        QVERIFY(save.contentType.startsWith("multipart/form-data"));
        QCOMPARE(save.field("id_acte"), QString("0"));
        QCOMPARE(save.field("type_acte"), QString("NON_INS_DECES"));
        // The date keeps its blanks while the place typed as " Pô " is sent as "Pô".
        QCOMPARE(save.field("date_deces"), QString(" 09/01/2020 "));
        QCOMPARE(save.field("lieu_deces"), QString("Pô"));
        QCOMPARE(save.field("pere_decede"), QString("1"));
        QCOMPARE(save.field("mere_decedee"), QString("0"));
        // A death is sent under date_deces alone; the birth key must be absent, not merely empty.
        QVERIFY(!save.fieldKeys().contains("date_naissance"));
        CertificateRows::checkSaved(page);
        RETURN_IF_FAILED();
        QCOMPARE(page->idActe(), QString("61"));
        // Locked once saved.
        press(page, "modeNAISSANCE");
        // The press is ignored once the act is saved: were the mode to change, the page would no
        // longer match the act stored as NON_INS_DECES, and the event's date would be cleared.
        QCOMPARE(page->_typeNonInscription(), QString("DECES"));
        QCOMPARE(textOf(page, "date_evenement"), QString(" 09/01/2020 "));

        server.setAnswer("apercu_non_inscription_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu Attestation"));
        const RecordedRequest preview = server.last("apercu_non_inscription_pdf.php");
        // The preview names the mode "DECES" in type_non_inscription, where the save wrote
        // "NON_INS_DECES" in type_acte.
        QCOMPARE(preview.field("type_non_inscription"), QString("DECES"));
        QCOMPARE(preview.field("date_deces"), QString(" 09/01/2020 "));
        // The opening sentence is put together by the screen from the signing officer and the
        // quality chosen on the page, and from the commune.
        QCOMPARE(preview.field("phrase_intro"),
                 QString("Nous, ZONGO Marc, Officier de l'Etat Civil de la commune de Koudougou, certifions après "
                         "consultation de nos registres de l'État Civil, que :"));
        // The post is not typed on the page: it comes with the official given to openWindow as
        // ZONGO Marc, "Maire".
        QCOMPARE(preview.field("fonction_signataire"), QString("Maire"));
    }

    // The registry search by what it answers and who asks.
    void radarByOutcomeAndRole_data() {
        // An empty answer_with means that no reply is armed, and an empty notice means that the
        // screen must have said nothing at all.
        QTest::addColumn<QString>("answer"); // found, none, failed
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("answer_with"); // "" = no dialog expected
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QString>("notice"); // "" = none
        // Nothing found: the save goes through whatever the role, so the lowest one is used.
        QTest::newRow("no match") << "none"
                                  << "Utilisateur"
                                  << "" << true << "✅ Enregistré avec succès";
        QTest::newRow("found, administrator overrides") << "found"
                                                        << "Administrateur"
                                                        << "CONFIRMER QUAND MÊME" << true << "✅ Enregistré avec succès";
        QTest::newRow("found, administrator closes") << "found"
                                                     << "Administrateur"
                                                     << "FERMER" << false << "";
        // Only "Administrateur" may override a match. The super-user sees the same dialog without
        // that button and can just close it.
        QTest::newRow("found, super-user cannot") << "found"
                                                  << "Super-Utilisateur"
                                                  << "FERMER" << false << "";
        // A search that failed is not a match: the administrator gets a plain question instead of
        // the list of records, with the same button to go on.
        QTest::newRow("search failed, administrator confirms")
            << "failed"
            << "Administrateur"
            << "CONFIRMER QUAND MÊME" << true << "✅ Enregistré avec succès";
        QTest::newRow("search failed, administrator cancels") << "failed"
                                                              << "Administrateur"
                                                              << "ANNULER" << false << "";
        // The roles that cannot override get no question for a failed search, only the notice with
        // its reason.
        QTest::newRow("search failed, super-user stopped")
            << "failed"
            << "Super-Utilisateur"
            << "" << false << "❌ Erreur : recherche dans les registres impossible (Réponse invalide du serveur)";
        // A server that failed the search is no "no match", whatever it answered.
        QTest::newRow("search answered 500, agent stopped")
            << "error500"
            << "Utilisateur"
            << "" << false << "❌ Erreur : recherche dans les registres impossible (SQLSTATE HY000)";
        // The same body as the row before it, under HTTP 200 instead of 500: the server's own
        // message is the reason given in both.
        QTest::newRow("search answered an error, agent stopped")
            << "error"
            << "Utilisateur"
            << "" << false << "❌ Erreur : recherche dans les registres impossible (SQLSTATE HY000)";
    }
    // Runs one creation in birth mode per row, so the script searched is radar_naissance.php.
    void radarByOutcomeAndRole() {
        QFETCH(QString, answer);
        QFETCH(QString, role);
        QFETCH(QString, answer_with);
        QFETCH(bool, saved);
        QFETCH(QString, notice);
        Server server;
        // "failed" has no branch of its own and falls to the last one, a body that is not JSON.
        // "error" and "error500" share a body and differ only by the HTTP status.
        if (answer == "found")
            server.setJson("radar_naissance.php", QJsonObject{{"status", "found"}, {"records", kTwoRecords}});
        else if (answer == "none")
            server.setJson("radar_naissance.php", QJsonObject{{"status", "success"}, {"message", "Aucun acte trouvé"}});
        else if (answer == "error500" || answer == "error")
            server.setJson("radar_naissance.php", QJsonObject{{"status", "error"}, {"message", "SQLSTATE HY000"}},
                           answer == "error" ? 200 : 500);
        else
            applyFault(server, "radar_naissance.php", "not_json");
        // The save would succeed if it were asked for, so when it does not happen the cause lies
        // in the search or in the user's reply.
        server.setJson("save_non_inscription.php", QJsonObject{{"status", "success"}, {"id_acte", 5}});
        openWindow(server);
        Params::userRole = role;
        auto* page = openCreation();
        fill(page);
        QStringList seen;
        QString question;
        // The two dialogs are different, so each has its own helper: the list of matches for
        // "found", the yes or no question for a failed search. Both are armed before the press.
        if (answer == "found") answerRadar(&seen, answer_with);
        if (answer == "failed" && !answer_with.isEmpty()) answerQuestion(&question, answer_with);
        press(page, "saveButton");
        QVERIFY(server.waitForRequest("radar_naissance.php"));
        if (saved) {
            QVERIFY(server.waitForRequest("save_non_inscription.php"));
            QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        } else {
            // A save that must not happen has nothing to wait for: the page has to finish first,
            // then the event loop runs a little so that a stray request would be counted.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
            QTest::qWait(50);
            QCOMPARE(server.count("save_non_inscription.php"), 0);
            QVERIFY(button(page, "saveButton")->isEnabled());
        }
        if (!notice.isEmpty()) QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, notice, 20000);
        // Closing or cancelling is the user's own choice, so no notice follows it.
        if (notice.isEmpty()) QVERIFY(Notices::history().isEmpty());
        if (answer == "failed" && !answer_with.isEmpty())
            QCOMPARE(question, QString("Recherche dans les registres impossible : Réponse invalide du serveur. "
                                       "Voulez-vous tout de même émettre ce certificat de non-inscription ?"));
        if (answer == "found") {
            // With both cards the list holds 11 entries: 3 for the head, 4 for the full record, 3
            // for the one without a date, and the override word.
            QCOMPARE(seen.mid(0, 3), (QStringList{"Radar : 2 acte(s) trouvé(s)", "📡",
                                                  "Des actes de naissance similaires existent dans la base :"}));
            // The second record has no day, month or year: no date line, even with a place.
            QCOMPARE(seen.last(), role == "Administrateur" ? QString("override") : QString("locked"));
            // The last word is taken off so that everything from the fourth entry on is card text
            // alone.
            seen.removeLast();
            QCOMPARE(seen.mid(3),
                     (QStringList{"TRAORÉ Moussa", "3 Mai 1990 — Bobo", "Mairie : Mairie de Bobo (Bobo-Dioulasso)",
                                  "N° 44/1990", "TRAORÉ Moussa", "Mairie :  ()", "N° "}));
        }
    }

    // A search means "no match" only when the server says it made it (200, a JSON object, status "success"):
    // any other answer is a search that could not be made. An "Utilisateur" is stopped with the reason; an
    // administrator is asked, and cancelling saves nothing. The same on the correction whose name changed.
    void aSearchNotMadeSavesNothing_data() {
        // The body and the HTTP status are kept apart, because a good body under a bad status has
        // to fail as well.
        QTest::addColumn<bool>("correction");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("reason");
        // Seven answers that are not a search made. The reason is the server's message when there
        // is one, and otherwise a text that fits the case, such as "Erreur HTTP 500" for a
        // "success" sent under that status.
        const struct {
            const char* name;
            QByteArray body;
            int status;
            QString reason;
        } answers[] = {
            {"fail", R"({"status":"fail","message":"Base indisponible"})", 200, "Base indisponible"},
            {"Error", R"({"status":"Error","message":"SQLSTATE HY000"})", 200, "SQLSTATE HY000"},
            {"a message alone", R"({"message":"Aucun acte"})", 200, "Aucun acte"},
            {"empty object", "{}", 200, "Erreur serveur"},
            {"found without a record", R"({"status":"found","records":[]})", 200, "réponse « found » sans acte"},
            {"success under 500", R"({"status":"success"})", 500, "Erreur HTTP 500"},
            {"not json", "<b>Warning</b>", 200, "Réponse invalide du serveur"},
        };
        // 2 screens, 2 roles and 7 answers make 28 rows, each named after its three parts so that
        // a failure can be found at once.
        for (const bool correction : {false, true})
            for (const char* role : {"Utilisateur", "Administrateur"})
                for (const auto& a : answers)
                    QTest::addRow("%s, %s, %s", correction ? "correction" : "creation", role, a.name)
                        << correction << QString(role) << a.body << a.status << a.reason;
    }
    // One body serves both screens, since the rule is the same; only the script, the page and the
    // button pressed differ.
    void aSearchNotMadeSavesNothing() {
        QFETCH(bool, correction);
        QFETCH(QString, role);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, reason);
        const QString saveScript = correction ? "update_non_inscription.php" : "save_non_inscription.php";
        Server server;
        server.setJsonText("radar_naissance.php", body, status);
        server.setJson(saveScript, QJsonObject{{"status", "success"}, {"id_acte", 5}});
        openWindow(server);
        Params::userRole = role;
        // Held by the base type, which gives both pages the isSaving and isSaved read below.
        CertificateFrame* page = nullptr;
        if (correction) {
            page = new ModNonInscriptionPage(inscriptionRow("NON_INS_NAISSANCE"));
            nav()->open(page);
            waitLoaded(page);
            // Without a changed name the correction would skip the search and update straight
            // away, and the test would wait for a request that does not come.
            type(page, "nom_complet", "AUTRE Personne");
        } else {
            page = openCreation();
            fill(page);
        }
        const char* pressed = correction ? "updateButton" : "saveButton";
        QString question;
        // Only the administrator is asked; the other role is stopped without a dialog.
        if (role == "Administrateur") answerQuestion(&question, "ANNULER");
        press(page, pressed);
        QVERIFY(server.waitForRequest("radar_naissance.php"));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        // Once the page has finished and no request is under way, a count of zero is final.
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(saveScript), 0);
        QCOMPARE(server.last("radar_naissance.php").field("nom_prenoms"),
                 correction ? QString("AUTRE Personne") : QString("TRAORÉ Moussa"));
        // The reason reaches each role by a different way: inside the question for the
        // administrator, who cancels and sees no notice, and in a single red notice for the user.
        if (role == "Administrateur") {
            QCOMPARE(question, "Recherche dans les registres impossible : " + reason +
                                   ". Voulez-vous tout de même émettre ce certificat de non-inscription ?");
            QVERIFY(Notices::history().isEmpty());
        } else {
            QCOMPARE(Notices::last().text, "❌ Erreur : recherche dans les registres impossible (" + reason + ")");
            QCOMPARE(Notices::history().size(), 1);
        }
        QVERIFY(!page->isSaved());
        // The button works again, so the agent can try once more without reopening the screen.
        QVERIFY(button(page, pressed)->isEnabled());
    }

    // The correction searches the registers, with the creation's dialog and role rule, whenever the person's or a
    // parent's name differs from what the server holds; any other change goes straight to the update.
    void correctionSearchesWhenANameChanges_data() {
        // An empty answer stands for a row in which no search is expected, and so no dialog.
        QTest::addColumn<QString>("field"); // "" = nothing changed
        QTest::addColumn<QString>("role");
        QTest::addColumn<QString>("answer"); // the radar dialog's button
        QTest::addColumn<bool>("updated");
        QTest::newRow("nothing changed") << ""
                                         << "Utilisateur"
                                         << "" << true;
        // A parent's home is not part of what is searched, so changing it must not trigger a
        // search.
        QTest::newRow("a parent's home") << "domicile_pere"
                                         << "Utilisateur"
                                         << "" << true;
        QTest::newRow("the person, user stopped") << "nom_complet"
                                                  << "Utilisateur"
                                                  << "FERMER" << false;
        // A super-user is stopped by a match in the same way as an ordinary user.
        QTest::newRow("the father, user stopped") << "nom_pere"
                                                  << "Super-Utilisateur"
                                                  << "FERMER" << false;
        QTest::newRow("the mother, administrator closes") << "nom_mere"
                                                          << "Administrateur"
                                                          << "FERMER" << false;
        QTest::newRow("the person, administrator overrides") << "nom_complet"
                                                             << "Administrateur"
                                                             << "CONFIRMER QUAND MÊME" << true;
    }
    // Changes at most one field of a stored birth act and checks whether the registers are
    // searched before the update.
    void correctionSearchesWhenANameChanges() {
        QFETCH(QString, field);
        QFETCH(QString, role);
        QFETCH(QString, answer);
        QFETCH(bool, updated);
        Server server;
        // The server would always report matches. A row that expects no search therefore cannot
        // pass by luck: a search would raise the count checked below.
        server.setJson("radar_naissance.php", QJsonObject{{"status", "found"}, {"records", kTwoRecords}});
        server.setJson("update_non_inscription.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        Params::userRole = role;
        auto* page = new ModNonInscriptionPage(inscriptionRow("NON_INS_NAISSANCE"));
        nav()->open(page);
        waitLoaded(page);
        if (!field.isEmpty()) type(page, field, "SAWADOGO Ali");
        QStringList seen;
        if (!answer.isEmpty()) answerRadar(&seen, answer);
        press(page, "updateButton");
        if (updated) {
            QVERIFY(server.waitForRequest("update_non_inscription.php"));
            QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
            if (!field.isEmpty())
                QCOMPARE(server.last("update_non_inscription.php").field(field), QString("SAWADOGO Ali"));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QVERIFY(waitForNetworkIdle());
        // Both counts are exact, so neither a second update nor a needless search goes unnoticed.
        QCOMPARE(server.count("update_non_inscription.php"), updated ? 1 : 0);
        QCOMPARE(server.count("radar_naissance.php"), answer.isEmpty() ? 0 : 1);
        if (answer.isEmpty()) return;
        QCOMPARE(seen.mid(0, 3), (QStringList{"Radar : 2 acte(s) trouvé(s)", "📡",
                                              "Des actes de naissance similaires existent dans la base :"}));
        QCOMPARE(seen.last(), role == "Administrateur" ? QString("override") : QString("locked"));
        const RecordedRequest radar = server.last("radar_naissance.php");
        // All three names are searched whichever one changed: with the father altered, the request
        // holds "SAWADOGO Ali" for him and the stored names for the other two.
        QCOMPARE(radar.fields, (Pairs{{"nom_prenoms", field == "nom_complet" ? "SAWADOGO Ali" : "TRAORÉ Moussa"},
                                      {"nom_pere", field == "nom_pere" ? "SAWADOGO Ali" : "TRAORÉ Issa"},
                                      {"nom_mere", field == "nom_mere" ? "SAWADOGO Ali" : "KONÉ Awa"}}));
        // No reply is armed for this second press, because the names just updated have become
        // those compared with and no dialog should open.
        if (updated) {
            // What the server now holds is searched no more: the same name updated again goes straight on.
            press(page, "updateButton");
            QVERIFY(server.waitForRequest("update_non_inscription.php", 2));
            QCOMPARE(server.count("radar_naissance.php"), 1);
        }
    }

    // Refusals by the save itself, after a search that found nothing.
    void saveRefusalsAndFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused") << "message"
                                 << "❌ Numéro déjà utilisé";
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "❌ Erreur";
        QTest::newRow("not json") << "not_json"
                                  << "❌ Erreur : Réponse invalide du serveur";
    }
    // A refused save has to leave the page as it was before: not saved, its button on and its mode
    // free.
    void saveRefusalsAndFailures() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        // The search must pass, or the page would stop there and never reach the fault set on the
        // save.
        server.setJson("radar_naissance.php", QJsonObject{{"status", "success"}});
        answerSaveWith(server, "save_non_inscription.php", fault);
        openWindow(server);
        auto* page = openCreation();
        fill(page);
        checkSaveRefused(page, notice);
        RETURN_IF_FAILED();
        QVERIFY(!page->isSaved());
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "saveButton")->isEnabled(), 20000);
        // The mode may still change.
        press(page, "modeDECES");
        // The mode is locked by a successful save only, so after a refusal it still follows the
        // press.
        QCOMPARE(page->_typeNonInscription(), QString("DECES"));
    }

    // ---------------------------------------------------------------- correction

    // The list of miscellaneous acts opens these corrections by their exact type codes.
    void correctionRoutes_data() {
        QTest::addColumn<QString>("typeActe");
        QTest::addColumn<QString>("screen"); // "" = none
        QTest::newRow("non-remarriage") << "NON_REMARIAGE"
                                        << "ModNonRemariagePage";
        QTest::newRow("non-divorce") << "NON_DIVORCE"
                                     << "ModNonDivorcePage";
        QTest::newRow("older non-registration") << "NON_INSCRIPTION"
                                                << "ModNonInscriptionPage";
        QTest::newRow("non-registration of a birth") << "NON_INS_NAISSANCE"
                                                     << "ModNonInscriptionPage";
        QTest::newRow("non-registration of a death") << "NON_INS_DECES"
                                                     << "ModNonInscriptionPage";
        // The codes are compared exactly: another case or a trailing blank opens no screen.
        QTest::newRow("lower case") << "non_divorce"
                                    << "";
        QTest::newRow("trailing blank") << "NON_DIVORCE "
                                        << "";
    }
    void correctionRoutes() {
        QFETCH(QString, typeActe);
        QFETCH(QString, screen);
        Server server;
        openWindow(server);
        // An unknown type gives no value at all, turned here into the empty string the table uses
        // for "none".
        QCOMPARE(ListeActesDiversPage::correctionScreenFor(typeActe).value_or(QString()), screen);
        if (screen.isEmpty()) return;
        ScreenArgs args;
        args.insert(QStringLiteral("acteData"), inscriptionRow(typeActe));
        // This page is never opened in the window, so the test owns it and frees it itself.
        std::unique_ptr<QWidget> page(ScreenFactory::create(screen, args));
        QCOMPARE(page->objectName(), screen);
    }

    // The values are kept as JSON so that each row can choose the kind the server sends: the
    // number 1, the text "1" or "0", or no member at all.
    void correctionModeAndTicksFromTheRow_data() {
        QTest::addColumn<QJsonValue>("typeActe");
        QTest::addColumn<QJsonValue>("pere");
        QTest::addColumn<bool>("ticked");
        QTest::addColumn<QString>("dateLabel");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("typeSent");
        QTest::newRow("death, tick from 1") << QJsonValue("NON_INS_DECES") << QJsonValue(1) << true << "Décédé(e) le"
                                            << "09/01/2020"
                                            << "NON_INS_DECES";
        QTest::newRow("birth, tick from \"1\"")
            << QJsonValue("NON_INS_NAISSANCE") << QJsonValue("1") << true << "Né(e) le"
            << "03/05/1990"
            << "NON_INS_NAISSANCE";
        // The older code says neither birth nor death. It is read as a birth, and the update sends
        // it back under the birth code, as it does for a row with no type.
        QTest::newRow("older code sent back as birth, \"0\"")
            << QJsonValue("NON_INSCRIPTION") << QJsonValue("0") << false << "Né(e) le"
            << "03/05/1990"
            << "NON_INS_NAISSANCE";
        QTest::newRow("no type, no tick")
            << QJsonValue(QJsonValue::Undefined) << QJsonValue(QJsonValue::Undefined) << false << "Né(e) le"
            << "03/05/1990"
            << "NON_INS_NAISSANCE";
    }
    // Opens the correction on a row, changes nothing and updates: what the screen shows and what
    // it sends must both follow from the row.
    void correctionModeAndTicksFromTheRow() {
        QFETCH(QJsonValue, typeActe);
        QFETCH(QJsonValue, pere);
        QFETCH(bool, ticked);
        QFETCH(QString, dateLabel);
        QFETCH(QString, date);
        QFETCH(QString, typeSent);
        Server server;
        server.setJson("update_non_inscription.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        QJsonObject row = inscriptionRow(typeActe);
        // The tick's key is added only when the table gives one, so the undefined case tests a row
        // that really lacks it.
        if (!pere.isUndefined()) row.insert("pere_decede", pere);
        auto* page = new ModNonInscriptionPage(row);
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        QCOMPARE(title(page), QString("MODIFIER : TRAORÉ Moussa"));
        QCOMPARE(labelOf(page, "date_evenement"), dateLabel);
        // In a death the date comes from date_deces, "2020-01-09" shown as "09/01/2020"; in the
        // other cases it comes from date_naissance.
        QCOMPARE(textOf(page, "date_evenement"), date);
        QCOMPARE(textOf(page, "date_delivrance"), QString("02/02/2025"));
        QCOMPARE(page->findChild<QCheckBox*>("pere_decede")->isChecked(), ticked);
        press(page, "updateButton");
        QVERIFY(server.waitForRequest("update_non_inscription.php"));
        const RecordedRequest update = server.last("update_non_inscription.php");
        QCOMPARE(update.field("id_acte"), QString("31"));
        QCOMPARE(update.field("type_acte"), typeSent);
        QCOMPARE(update.field("pere_decede"), ticked ? QString("1") : QString("0"));
        // The date goes back under the key of its mode, in the form shown on the screen.
        QCOMPARE(update.field(typeSent == "NON_INS_DECES" ? "date_deces" : "date_naissance"), date);
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Mis à jour réussie"), 20000);
        // The screen stays open.
        QTest::qWait(50);
        // A short run of the event loop gives the screen time to close if it were going to. The
        // correction of a non-divorce closes after its update; this one does not.
        QVERIFY(!closed.isReady());
    }

    // Goes through three actions on one open page: an update the server refuses, a preview with no
    // signing officer, and the deletion that closes the screen.
    void correctionRefusalPreviewAndDeletion() {
        Server server;
        server.setJson("update_non_inscription.php", QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        server.setAnswer("apercu_non_inscription_pdf.php", FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        server.setJson("delete_acte_divers.php", QJsonObject{{"status", "success"}});
        openWindow(server);
        QJsonObject row = inscriptionRow("NON_INS_DECES");
        // The row has no officer, so the choice starts without one; the test picks one for the
        // update.
        row.remove("officier_signataire");
        auto* page = new ModNonInscriptionPage(row);
        QCoro::Task<QVariant> closed = nav()->push(page);
        waitLoaded(page);
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        press(page, "updateButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Acte verrouillé"), 20000);
        // After a refusal the update is offered again and the page stays open, which the rest of
        // the test needs.
        QTRY_VERIFY_WITH_TIMEOUT(button(page, "updateButton")->isEnabled(), 20000);

        // Cleared again to see the preview without an officer: the sentence keeps its shape with
        // an empty name, "Nous, , Officier...", as the quality still comes from the row.
        choice(page, "officier_signataire")->setValue("");
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QCOMPARE(Dialogs::shownTitles().last(), QString("Aperçu PDF"));
        const RecordedRequest preview = server.last("apercu_non_inscription_pdf.php");
        // The correction's preview must not carry these two keys at all; looking at the key list
        // tells an absent field from an empty one.
        QVERIFY(!preview.fieldKeys().contains("mairie_id"));
        QVERIFY(!preview.fieldKeys().contains("logo_base64"));
        QVERIFY(preview.field("phrase_intro").startsWith("Nous, , Officier de l'Etat Civil de la commune de"));
        QCOMPARE(preview.field("type_non_inscription"), QString("DECES"));
        QCOMPARE(preview.field("date_deces"), QString("09/01/2020"));

        QString question;
        // The reply to the confirmation is armed before the press, and the text of the question is
        // kept for the check below.
        answerDeletion(&question, true);
        press(page, "deleteButton");
        // The deletion ends the task returned by push, and its value true is the screen's result.
        QTRY_VERIFY_WITH_TIMEOUT(closed.isReady(), 20000);
        QCOMPARE(question, QString("Voulez-vous supprimer définitivement l'acte de TRAORÉ Moussa ?"));
        QCOMPARE(Notices::last().text, QString("✅ Acte supprimé"));
        // A deletion that succeeded is announced in the warning colour.
        QCOMPARE(Notices::last().color, Theme::warning);
        QCOMPARE(QCoro::waitFor(closed), QVariant(true));
    }
};

// As the class is defined in this .cpp, the include below brings in the moc code its Q_OBJECT
// needs to link.
VELTARO_TEST_MAIN(TestNonInscription)
#include "test_non_inscription.moc"
