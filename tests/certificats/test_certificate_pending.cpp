// The one-form certificate screens while a request is in flight: the save, the correction's update and deletion,
// the registry search before a save. The form is frozen until the outcome is shown, and what was sent (and
// searched) is what the outcome applies to.
#include "certificate_rows.h"
#include "held_checks.h"
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_inscription.h"
#include "screens/certificats/certificat_residence.h"
#include "screens/certificats/mod_celibat.h"
#include "screens/certificats/mod_residence.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// The rows of the corrections, signed by a local signatory so that they validate.
QJsonObject signedRow(QJsonObject row) {
    // The row arrives by value, so the signatory is written to a copy and replaces one already
    // present. The name has to be the signatory that the tests below pass to openForTownHall42, or
    // the correction would hold a signatory the town hall does not know.
    row["officier_signataire"] = "SOME Ida";
    return row;
}

} // namespace

// The tests here share one order: script the answers, open the town hall, show and fill the page,
// hold a script, press, wait until the request is held, act on the screen, then release. Holding
// must come before the press; otherwise the answer could arrive before the checks run and the
// frozen state would never be seen.
class TestCertificatePending : public WorldTestBase<CertificateWorld> {
    Q_OBJECT

    static void fillNonInscription(QWidget* page) {
        // The form has one pair of event fields whatever the mode. In NAISSANCE mode they leave as
        // date_naissance and lieu_naissance, so "1990" and "Bobo" typed here are what the later
        // tests look for under those two names. The bare year is sent unchanged.
        fill(page, {{"numero_identifiant", "9/2025"},
                    {"sexe", "Masculin"},
                    {"nom_complet", "KABORÉ Ali"},
                    {"date_evenement", "1990"},
                    {"lieu_evenement", "Bobo"},
                    {"nom_pere", "KABORÉ Issa"},
                    {"nom_mere", "KONÉ Awa"},
                    {"temoin1_nom", "SANOU Ali"},
                    {"temoin2_nom", "ZONGO Paul"},
                    {"officier_signataire", "SOME Ida"},
                    {"qualite_signataire", "Officier de l'Etat Civil"}});
    }
    // Hands the page back under its own type once loaded, so a test can call members such as
    // setMode or step straight from the result. Filling before the load has ended could let the
    // screen's own initial values overwrite the test's.
    template <typename Page> Page* show(Page* page) {
        nav()->open(page);
        return waitLoaded(page);
    }
    // The unsaved mark belongs to the screen that Pending finds for a page, so the checks of
    // Pending::unsaved go through this instead of passing the page.
    static QWidget* screenOf(QWidget* page) { return Pending::screenOf(page); }

private Q_SLOTS:
    // Each request of the one-form screens held, every other control tried, then the answer released.
    void heldRequestFreezesTheScreenUntilItsOutcome_data() {
        QTest::addColumn<QString>("request"); // save, update, deletion, search
        QTest::addColumn<QString>("answer");  // success, refusal, failure
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        // The refusal texts embed the server's own message, while the failure texts stand for a
        // body that is not JSON. A deletion succeeds in the warning colour, not the success one.
        // The search has the save's success text because a search that answers success leads
        // straight on to the save, and that outcome is the one announced.
        const struct {
            const char* request;
            const char* success;
            QColor successColour;
            const char* refusal;
            const char* failure;
        } requests[] = {
            {"save", "✅ Enregistré avec succès", Theme::success, "❌ Erreur : Refus du serveur",
             "❌ Erreur : Réponse invalide du serveur"},
            {"update", "✅ Résidence mise à jour", Theme::success, "❌ Erreur : Refus du serveur",
             "❌ Erreur : Réponse invalide du serveur"},
            {"deletion", "✅ Acte supprimé avec succès", Theme::warning, "❌ Erreur suppression : Refus du serveur",
             "❌ Erreur suppression : Réponse invalide du serveur"},
            {"search", "✅ Enregistré avec succès", Theme::success,
             "❌ Erreur : recherche dans les registres impossible (Refus du serveur)",
             "❌ Erreur : recherche dans les registres impossible (Réponse invalide du serveur)"},
        };
        // Four requests times three answers give twelve rows, named like "save, refusal". Refusal
        // and failure differ in text but share the error colour.
        for (const auto& r : requests) {
            QTest::addRow("%s, success", r.request) << r.request << "success" << r.success << r.successColour;
            QTest::addRow("%s, refusal", r.request) << r.request << "refusal" << r.refusal << Theme::error;
            QTest::addRow("%s, failure", r.request) << r.request << "failure" << r.failure << Theme::error;
        }
    }
    // The request column picks the script to hold, the page to open and the button to press; the
    // answer column picks what is released. The checks then run in three stages: the frozen
    // screen, the notice with the body that was sent, and the state the form is left in.
    void heldRequestFreezesTheScreenUntilItsOutcome() {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        Server server;
        // The 31 returned here is the number the page must report from idActe() after the search
        // row's save.
        const QJsonObject success{{"status", "success"}, {"id_acte", 31}};
        const QString script = request == "save"       ? "save_certificat_residence.php"
                               : request == "update"   ? "update_residence.php"
                               : request == "deletion" ? "delete_acte_divers.php"
                                                       : "radar_naissance.php";
        // In the search row the held script answers with a bare success and no id_acte; the number
        // comes from save_non_inscription.php, the second request of that chain. Scripting that
        // second answer in the other rows does no harm, as they do not call it.
        server.setJson(script, request == "search" ? QJsonObject{{"status", "success"}} : success);
        server.setJson("save_non_inscription.php", success);
        openForTownHall42(server, {{"SOME Ida", "Maire"}});
        Params::userRole = "Utilisateur";

        // A stored deletion destroys the page while the test still holds it. QPointer turns null
        // at that moment, which is what the later isNull() wait observes; a plain pointer would
        // dangle.
        QPointer<Certificate::CertificateFrame> page;
        // The residence form and both correction rows hold "KABORÉ Awa". The non-registration form
        // is filled with "KABORÉ Ali", so the search branch replaces nameSent to match.
        const QString nameKey = "nom_complet";
        QString nameSent = "KABORÉ Awa";
        if (request == "save") {
            page = show(new CertificatResidencePage);
            CertificateRows::fillResidence(page);
        } else if (request == "update") {
            page = show(new ModResidencePage(signedRow(CertificateRows::residenceRow())));
        } else if (request == "deletion") {
            page = show(new ModCelibatPage(signedRow(CertificateRows::celibatRow())));
            // The confirmation comes up during the press, so its answer has to be arranged
            // beforehand. The null pointer means the wording is not collected here.
            answerDeletion(nullptr, true);
        } else {
            page = show(new CertificatNonInscriptionPage);
            fillNonInscription(page);
            nameSent = "KABORÉ Ali";
        }
        // Filled-in new certificates count as unsaved work from the start. The two corrections do
        // not, because their values were put there by the screen from the stored row.
        QVERIFY(Pending::unsaved(screenOf(page)) == (request == "save" || request == "search"));
        server.hold(script);
        press(page, request == "update" ? "updateButton" : request == "deletion" ? "deleteButton" : "saveButton");
        QVERIFY(server.waitForHeld(script));
        QVERIFY(page->isSaving());
        // One request means that the press sent the held one and nothing beside it. In the search
        // row this also shows that the save waits for the search's answer instead of leaving
        // alongside it.
        QCOMPARE(server.requests().size(), 1);

        HeldChecks::tryEveryControl(server, page);
        // A failed QVERIFY inside a helper returns from that helper alone, so the test has to stop
        // itself here or it would go on with a screen already known to be wrong.
        RETURN_IF_FAILED();
        if (request != "search") {
            // Leaving asks while the outcome is pending; waiting keeps the screen.
            QString question;
            answerQuestion(&question, "ATTENDRE");
            QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
            QCOMPARE(question, QString("Le serveur n'a pas encore répondu. Si vous quittez cet écran, le résultat "
                                       "s'affichera à son arrivée."));
            answerQuestion(&question, "ATTENDRE");
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window.get()));
            page->setFocus();
            QTest::keyClick(page, Qt::Key_Escape);
            // Two answers were queued, one for the click on backButton and one for Escape. Zero
            // left proves that the key raised the question too; had it been ignored, one answer
            // would remain and could be taken by a later dialog.
            QCOMPARE(Dialogs::pendingAnswers(), 0);
            QCOMPARE(nav()->current(), page.data());
        }
        QCOMPARE(textOf(page, nameKey).trimmed(), nameSent);
        if (request == "search") {
            // The mode travels with the request: it cannot be switched under it.
            auto* page2 = qobject_cast<CertificatNonInscriptionPage*>(page.data());
            // setMode is called directly, so the refusal has to come from the page itself and not
            // merely from a disabled button. The cast is needed because page is held as the common
            // frame type, which is shared by the other screens of this test.
            page2->setMode("DECES");
            QCOMPARE(page2->_typeNonInscription(), QString("NAISSANCE"));
            QCOMPARE(textOf(page, "date_evenement"), QString("1990"));
        }

        // Without a second argument the scripted answer goes out. With one, the given response
        // takes its place: the refusal body produces "Refus du serveur" in the notice, and the
        // body that is not JSON produces "Réponse invalide du serveur".
        if (answer == "success")
            QVERIFY(server.release(script));
        else
            QVERIFY(server.release(script, answer == "refusal" ? FakeServer::json(HeldChecks::kRefusal)
                                                               : HeldChecks::kNotJson));
        // The history is empty until the outcome arrives, so the polled expression yields an empty
        // string instead of asking for a last notice that does not exist. The size check that
        // follows proves a single notice, so a successful search is not announced separately from
        // its save.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().isEmpty() ? QString() : Notices::last().text, notice, 20000);
        QCOMPARE(Notices::last().color, colour);
        QCOMPARE(Notices::history().size(), 1);

        // What was sent is what was on screen at the press.
        const RecordedRequest sent = server.last(script);
        // A deletion sends the act's number and no other field; 15 is the id of the celibacy row
        // it was opened with. The other requests carry the holder's name under different keys:
        // nom_prenoms for the search, nom_complet_titulaire for the residence save and update.
        if (request == "deletion")
            QCOMPARE(sent.fields, (Pairs{{"id_acte", "15"}}));
        else if (request == "search")
            QCOMPARE(sent.field("nom_prenoms"), nameSent);
        else
            QCOMPARE(sent.field("nom_complet_titulaire"), nameSent);
        const bool stored = answer == "success";
        if (request == "search") {
            // A refused or unreadable search ends the chain, so the save script must not have been
            // called at all. A successful one leads to exactly one save.
            QCOMPARE(server.count("save_non_inscription.php"), stored ? 1 : 0);
            if (stored) {
                const RecordedRequest save = server.last("save_non_inscription.php");
                QCOMPARE(save.field("nom_complet"), nameSent);
                QCOMPARE(save.field("type_acte"), QString("NON_INS_NAISSANCE"));
                QCOMPARE(save.field("date_naissance"), QString("1990"));
            }
        }
        // After a stored deletion the screen closes, so there is no form left to inspect. The
        // return is required: the lines below dereference page, which is null by then.
        if (request == "deletion" && stored) {
            QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 20000);
            return;
        }
        // The notice can be seen while the page still counts as saving, so the end of that state
        // is waited for separately. Reading the controls earlier could find them still frozen.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(textOf(page, nameKey).trimmed(), nameSent);
        // A success is final on a new certificate; anything else gives the form back.
        const bool finalState = stored && request != "update";
        // A residence save answered with success gives finalState true, while the same save
        // refused gives false. An update is false either way, since a correction can be corrected
        // again. A stored deletion has already returned, so a deletion reaching this line was
        // refused or failed and also gives false.
        QCOMPARE(page->isSaved(), finalState);
        // Saved, a certificate changes only through its correction.
        QCOMPARE(HeldChecks::formEditable(page, nameKey), !finalState);
        const char* mainButton = request == "update"     ? "updateButton"
                                 : request == "deletion" ? "deleteButton"
                                                         : "saveButton";
        QCOMPARE(button(page, mainButton)->isEnabled(), !finalState);
        // A new certificate can be previewed once it is stored and not before. A correction
        // already has a stored act behind it, so its preview is on whatever the answer was.
        if (request == "save" || request == "search") QCOMPARE(button(page, "previewButton")->isEnabled(), stored);
        if (request == "update") QVERIFY(button(page, "previewButton")->isEnabled());
        // Typed work that was stored no longer asks before leaving; a refused one still does.
        if (request != "deletion") QCOMPARE(Pending::unsaved(screenOf(page)), request != "update" && !stored);
        // Once the act is stored its mode is fixed, so the other mode's button stays off. After a
        // refusal the button works again and the page still has no act number.
        if (request == "search") {
            QCOMPARE(button(page, "modeDECES")->isEnabled(), !stored);
            QCOMPARE(page->idActe(), stored ? QString("31") : QString());
        }
    }

    // The residence saved while the agent left: the outcome still shows, and the screen goes once it has.
    void leftDuringTheSaveStillShowsItsOutcome() {
        Server server;
        server.setJson("save_certificat_residence.php", QJsonObject{{"status", "success"}, {"id_acte", 31}});
        openForTownHall42(server, {{"SOME Ida", "Maire"}});
        QPointer<CertificatResidencePage> page = show(new CertificatResidencePage);
        CertificateRows::fillResidence(page);
        // Holding the save keeps the outcome open while the agent leaves, which is the situation
        // under test.
        server.hold("save_certificat_residence.php");
        press(page, "saveButton");
        QVERIFY(server.waitForHeld("save_certificat_residence.php"));
        QString question;
        // The answer is queued before the click because the question is raised by the click
        // itself.
        answerQuestion(&question, "QUITTER");
        QTest::mouseClick(page->findChild<QWidget*>("backButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() != page.data(), 20000);
        // The page has left the navigation but must still exist, since it is the one waiting for
        // the answer. Pending::left tells this state apart from a page still on screen.
        QVERIFY(page);
        QVERIFY(Pending::left(page));
        QVERIFY(server.release("save_certificat_residence.php"));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().isEmpty() ? QString() : Notices::last().text,
                                  QString("✅ Enregistré avec succès"), 20000);
        // The page goes away after its outcome has been shown, not on leaving. The count then
        // confirms that leaving neither repeated nor dropped the save.
        QTRY_VERIFY_WITH_TIMEOUT(page.isNull(), 20000);
        QCOMPARE(server.count("save_certificat_residence.php"), 1);
    }

    // The registry search ran for one name; the name edited while it ran (even by code) is not the one issued:
    // the save sends what was searched.
    void nonRegistrationSavesWhatWasSearched() {
        Server server;
        server.setJson("radar_naissance.php", QJsonObject{{"status", "success"}});
        server.setJson("save_non_inscription.php", QJsonObject{{"status", "success"}, {"id_acte", 8}});
        openForTownHall42(server, {{"SOME Ida", "Maire"}});
        Params::userRole = "Utilisateur";
        auto* page = show(new CertificatNonInscriptionPage);
        fillNonInscription(page);
        // Holding the search and not the save leaves a gap between the two requests. The edits
        // below fall into it, and the save follows by itself once the search is released.
        server.hold("radar_naissance.php");
        press(page, "saveButton");
        QVERIFY(server.waitForHeld("radar_naissance.php"));
        // These changes are made by code, which does not depend on a field being enabled. They
        // stand for a change that slips past the frozen form, so the save may not read its values
        // from the widgets again.
        type(page, "nom_complet", "SAWADOGO Issa");
        type(page, "nom_pere", "SAWADOGO Paul");
        page->setMode("DECES");
        QVERIFY(server.release("radar_naissance.php"));
        QVERIFY(server.waitForRequest("save_non_inscription.php"));
        const RecordedRequest radar = server.last("radar_naissance.php");
        const RecordedRequest save = server.last("save_non_inscription.php");
        // The search was sent at the press with "KABORÉ Ali". The save left after the edits, so
        // "SAWADOGO Issa" here would mean a certificate issued for a name that was not searched.
        // The father's name and the mode are checked for the same reason.
        QCOMPARE(radar.field("nom_prenoms"), QString("KABORÉ Ali"));
        QCOMPARE(save.field("nom_complet"), QString("KABORÉ Ali"));
        QCOMPARE(save.field("nom_pere"), QString("KABORÉ Issa"));
        QCOMPARE(save.field("type_acte"), QString("NON_INS_NAISSANCE"));
        QCOMPARE(save.field("date_naissance"), QString("1990"));
        QCOMPARE(save.field("lieu_naissance"), QString("Bobo"));
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(page->_typeNonInscription(), QString("NAISSANCE"));
    }

    // The mode switched while the save runs: the save stores the mode and the event it was validated with.
    void modeSwitchDuringTheSaveChangesNothing() {
        Server server;
        server.setJson("radar_naissance.php", QJsonObject{{"status", "success"}});
        server.setJson("save_non_inscription.php", QJsonObject{{"status", "success"}, {"id_acte", 8}});
        openForTownHall42(server, {{"SOME Ida", "Maire"}});
        Params::userRole = "Utilisateur";
        auto* page = show(new CertificatNonInscriptionPage);
        fillNonInscription(page);
        // The search is left unheld, so it is answered at once; reaching the held save means the
        // search has passed and the body has been built.
        server.hold("save_non_inscription.php");
        press(page, "saveButton");
        QVERIFY(server.waitForHeld("save_non_inscription.php"));
        QVERIFY(!button(page, "modeDECES")->isEnabled());
        // In Qt, click() on a disabled button does nothing, so this tries the agent's way. The
        // setMode call after it tries the way around the button, and both must leave NAISSANCE and
        // "1990" in place.
        button(page, "modeDECES")->click();
        page->setMode("DECES");
        QCOMPARE(page->_typeNonInscription(), QString("NAISSANCE"));
        QCOMPARE(textOf(page, "date_evenement"), QString("1990"));
        QVERIFY(!button(page, "previewButton")->isEnabled());
        QVERIFY(server.release("save_non_inscription.php"));
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        const RecordedRequest save = server.last("save_non_inscription.php");
        QCOMPARE(save.field("type_acte"), QString("NON_INS_NAISSANCE"));
        QCOMPARE(save.field("date_naissance"), QString("1990"));
        QCOMPARE(save.field("lieu_naissance"), QString("Bobo"));
        QCOMPARE(page->_typeNonInscription(), QString("NAISSANCE"));
        QCOMPARE(textOf(page, "date_evenement"), QString("1990"));
    }

    // The agent's edits mark the work unsaved (texts, picks, ticks); values set by the screen itself do not.
    void typedWorkIsMarkedUnsavedUntilStored() {
        Server server;
        server.setJson("update_residence.php", QJsonObject{{"status", "success"}});
        openForTownHall42(server, {{"SOME Ida", "Maire"}});
        auto* page = show(new ModResidencePage(signedRow(CertificateRows::residenceRow())));
        QVERIFY(!Pending::unsaved(screenOf(page)));
        // A real keystroke is sent so that the change counts as the agent's. It lands at the end
        // of the stored "Commerçante", which is why the update is expected to carry
        // "Commerçantes".
        QTest::keyClicks(edit(page, "profession"), "s");
        QVERIFY(Pending::unsaved(screenOf(page)));
        press(page, "updateButton");
        // One notice in the history means the update's outcome is known; before that the unsaved
        // mark could still be on.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QVERIFY(!Pending::unsaved(screenOf(page)));
        QCOMPARE(server.last("update_residence.php").field("profession_titulaire"), QString("Commerçantes"));
        // The mark has just been cleared by the stored update, so this shows that a new edit sets
        // it again, this time through a pick instead of typing.
        choice(page, "civilite")->choose("Madame");
        QVERIFY(Pending::unsaved(screenOf(page)));

        auto* entry = show(new CertificatNonInscriptionPage);
        QVERIFY(!Pending::unsaved(screenOf(entry)));
        // The box is clicked with the mouse and not set by code, because values set by code on the
        // screen's behalf are not meant to mark work as unsaved.
        QTest::mouseClick(entry->findChild<QCheckBox*>("pere_decede"), Qt::LeftButton);
        QVERIFY(Pending::unsaved(screenOf(entry)));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the generated .moc has to be included after it
// for its meta-object code to be built.
VELTARO_TEST_MAIN(TestCertificatePending)
#include "test_certificate_pending.moc"
