// The new birth act screen's save against a fake server: the body sent, the failures shown, a second
// press while saving and the screen closed while its save is on its way.
#include "birth_world.h"
#include "faults.h"
#include "test_registry.h"
#include "waits.h"

#include "app/my_app.h"

#include <QCheckBox>
#include <QScrollArea>
#include <QtTest>

namespace {

// Every text field of the form filled with its own value, blanks around.
void fillTexts(QWidget* page, bool archive) {
    // Each key serves as widget name and as typed value, so two fields swapped on the way to the
    // body show up at once: date_acte holds " date_acte " and nothing else does.
    QStringList keys{"date_acte",
                     "num_registre",
                     "nom_prenoms",
                     "jour_naissance",
                     "annee_naissance",
                     "heure_naissance",
                     "lieu_naissance",
                     "pere_nom_prenoms",
                     "pere_date_naissance",
                     "pere_lieu_naissance",
                     "pere_profession",
                     "pere_domicile",
                     "mere_nom_prenoms",
                     "mere_date_naissance",
                     "mere_lieu_naissance",
                     "mere_profession",
                     "mere_domicile",
                     "declarant_nom_prenoms",
                     "declarant_lien_parente",
                     "declarant_profession",
                     "declarant_domicile",
                     "jugement_num",
                     "jugement_date",
                     "jugement_tribunal"};
    // The officer's name is typed on an archive act only; on a current act it comes from a
    // drop-down.
    if (archive) keys << "officier_nom_saisi";
    for (const QString& key : keys)
        ScreenKit::edit(page, key)->setText(" " + key + " ");
    // Set apart because it takes the form of a real act number; its blanks show where the number
    // is trimmed and where it is not.
    ScreenKit::edit(page, "identifiant_acte")->setText(" 0025/1995 ");
}

} // namespace

using namespace NewBirth;
using FormKit::ChoiceBox;

// Presses save and follows the two requests behind it, first the duplicate check and then the
// save, up to the notice shown. The server's answers are set before the press, and each wait
// watches the server's counts or the page's own state (saving, saved) rather than a fixed delay.
// Fixed delays serve only to show that nothing more is sent. The body is compared field by field
// and in order, so a change to the form's fields has to be carried over here.
class TestNouvelleNaissanceSave : public QObject, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    void saveBody_data() {
        QTest::addColumn<bool>("archive");
        QTest::newRow("declaration") << false;
        QTest::newRow("archive act") << true;
    }
    // Checks both requests of one save, which treat the same typed text differently: the save
    // keeps the blanks around most fields, the check sends none.
    void saveBody() {
        QFETCH(bool, archive);
        BirthWorld w;
        auto* page = w.openPage(archive);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        fillTexts(page, archive);
        choice(page, "sexe")->choose("Féminin");
        choice(page, "mois_naissance")->setValue("Mars");
        choice(page, "centre_etat_civil")->choose("Centre secondaire");
        // Only the father's box is ticked, so a mix-up of the two parents' flags would show:
        // pere_decede goes out as "true" and mere_decedee as "false".
        page->findChild<QCheckBox*>("pere_decede")->click();
        saveButton(page)->click();
        // The save leaves after the duplicate check has been answered, so its arrival means that
        // both requests can be examined.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count(kSave), 1, 20000);

        // The names typed go out re-cased.
        const QString officer = archive ? "OFFICIER_NOM_SAISI" : "ZONGO Ali";
        // An archive act sends an empty quality beside the typed name; a current act sends the
        // quality that goes with the chosen officer.
        const QString quality = archive ? "" : kDelegue;
        // The names of persons lose their blanks and go to capitals, while the other texts go out
        // as typed. The birth date's text joins day, month and year with one space, so "
        // jour_naissance ", "Mars" and " annee_naissance " give two spaces on each side of "Mars":
        // the typed blank and the joining one.
        const Fields expected{
            {"mairie_id", "7"},
            {"type_acte", "Déclaration"},
            {"identifiant_acte", " 0025/1995 "},
            {"date_acte", " date_acte "},
            {"num_registre", " num_registre "},
            {"centre_etat_civil", "Centre secondaire"},
            {"nom_prenoms", "NOM_PRENOMS"},
            {"sexe", "Féminin"},
            {"jour_naissance", " jour_naissance "},
            {"mois_naissance", "Mars"},
            {"annee_naissance", " annee_naissance "},
            {"date_naissance_texte", " jour_naissance  Mars  annee_naissance "},
            {"heure_naissance", " heure_naissance "},
            {"lieu_naissance", " lieu_naissance "},
            {"pere_nom_prenoms", "PERE_NOM_PRENOMS"},
            {"pere_date_naissance", " pere_date_naissance "},
            {"pere_lieu_naissance", " pere_lieu_naissance "},
            {"pere_profession", " pere_profession "},
            {"pere_domicile", " pere_domicile "},
            {"pere_decede", "true"},
            {"mere_nom_prenoms", "MERE_NOM_PRENOMS"},
            {"mere_date_naissance", " mere_date_naissance "},
            {"mere_lieu_naissance", " mere_lieu_naissance "},
            {"mere_profession", " mere_profession "},
            {"mere_domicile", " mere_domicile "},
            {"mere_decedee", "false"},
            {"declarant_nom_prenoms", "DECLARANT_NOM_PRENOMS"},
            {"declarant_lien_parente", " declarant_lien_parente "},
            {"declarant_profession", " declarant_profession "},
            {"declarant_domicile", " declarant_domicile "},
            {"jugement_num", " jugement_num "},
            {"jugement_date", " jugement_date "},
            {"jugement_tribunal", " jugement_tribunal "},
            {"officier_nom", officer},
            {"officier_qualite", quality},
            {"is_archive", archive ? "true" : "false"},
        };
        // The duplicate check gets a short body, enough to recognise the child, with every value
        // trimmed: " 0025/1995 " in the save is "0025/1995" here.
        const Fields check{{"mairie_id", "7"},
                           {"identifiant_acte", "0025/1995"},
                           {"nom_prenoms", "NOM_PRENOMS"},
                           {"sexe", "Féminin"},
                           {"jour_naissance", "jour_naissance"},
                           {"mois_naissance", "Mars"},
                           {"annee_naissance", "annee_naissance"},
                           {"pere_nom_prenoms", "PERE_NOM_PRENOMS"},
                           {"mere_nom_prenoms", "MERE_NOM_PRENOMS"}};
        checkSavedWith(w.server, kScripts, page, expected, check, "✅ Acte enregistré avec succès");
        RETURN_IF_FAILED();
        // The success notice must not leave the page in its saving state.
        QVERIFY(!page->isSaving());
    }

    void saveFailures_data() { addFaultRows(); }
    void saveFailures() {
        QFETCH(QString, fault);
        // One notice for each fault. An answer that cannot be read as a JSON object gives "Réponse
        // invalide du serveur"; a readable refusal without a usable message gives plain "Erreur";
        // an HTTP 500 gives its code unless its JSON body brings a message.
        const QHash<QString, QString> expected{
            {"unreachable", "❌ Erreur: Connexion refusée par le serveur"},
            // The save has no time-out: the late answer is taken.
            {"timeout", "✅ Acte enregistré avec succès"},
            {"http500_html", "❌ Erreur: Erreur HTTP 500"},
            {"empty_body", "❌ Erreur: Réponse invalide du serveur"},
            {"not_json", "❌ Erreur: Réponse invalide du serveur"},
            {"json_null", "❌ Erreur: Réponse invalide du serveur"},
            {"json_array", "❌ Erreur: Réponse invalide du serveur"},
            {"json_wrong_kinds", "❌ Erreur: Erreur"},
            {"status_error_no_message", "❌ Erreur: Erreur"},
            {"http500_json", "❌ Erreur: Erreur serveur"},
            // The save reads no id it needs: an odd success is the server's word that the act is stored.
            {"success_id_empty", "✅ Acte enregistré avec succès"},
            {"success_id_zero", "✅ Acte enregistré avec succès"},
            {"success_id_true", "✅ Acte enregistré avec succès"},
            {"success_id_list", "✅ Acte enregistré avec succès"},
            {"success_wrong_kinds", "✅ Acte enregistré avec succès"},
        };
        // A fault added to the shared rows without a notice here stops the test under its own
        // name, instead of being compared with an empty text.
        QVERIFY2(expected.contains(fault), qPrintable(fault));
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkSaveFault(w.server, kScripts, page, fault, expected.value(fault));
        RETURN_IF_FAILED();
        // The late answer is a success for this screen although it is listed among the faults; for
        // the others, only the status in the answer decides.
        const bool saved = fault == "timeout" || !faultFails(fault, FaultReads::Status);
        // The second press is tried where the first save failed, but not for "unreachable".
        if (!saved && fault != "unreachable") {
            // Not saved: the agent may press again.
            w.server.setJsonText(kSave, R"({"status":"success"})");
            saveButton(page)->click();
            QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        }
    }

    void refusalShowsServerMessage() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        checkRefusalAsPlainText(w.server, kScripts, page);
    }

    void secondPressSendsNothing() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Returns with the save still under way, held back by a slow duplicate check; the lines
        // below rely on that.
        checkSavingWithSlowCheck(w.server, kScripts, page);
        RETURN_IF_FAILED();
        // In view whatever the scrolling, and the pressed button visibly off until the save ends.
        QVERIFY(!page->findChild<QScrollArea*>("formScroll")->isAncestorOf(page->findChild<QWidget*>("savingBar")));
        QVERIFY(!saveButton(page)->isEnabled());
        // Clicking a disabled button does nothing, so this press must leave no trace in the counts
        // at the end.
        saveButton(page)->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        // The button comes back once the act is saved, so from here on it is the page, not the
        // button, that has to hold back a further press.
        QVERIFY(saveButton(page)->isEnabled());
        QTest::qWait(50);
        saveButton(page)->click();
        // Time for a request wrongly started by the third press to arrive before the counts are
        // read.
        QTest::qWait(100);
        // Three presses in all, yet one check, one save and one notice.
        QCOMPARE(w.server.count(kVerif), 1);
        QCOMPARE(w.server.count(kSave), 1);
        QCOMPARE(Notices::history().size(), 1);
    }

    void closedDuringSaveShowsNothing() {
        BirthWorld w;
        auto* page = w.openPage(false);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        FakeAnswer slow = FakeServer::jsonText(R"({"status":"success"})");
        // The delay keeps the answer back long enough for the screen to be closed between the
        // request's arrival and the reply.
        slow.delayMs = 300;
        w.server.setAnswer(kSave, slow);
        saveButton(page)->click();
        // Closed while the save's answer is on its way; then that answer reaches a screen that is gone.
        QVERIFY(w.server.waitForRequest(kSave));
        w.nav.pop(page);
        // Without waiting for the late answer, the empty notice history would prove nothing. The
        // page has been popped, so its pointer is not used from here on.
        QVERIFY(waitForNetworkIdle());
        // Closing the screen does not call the save back: the server received it once.
        QCOMPARE(w.server.count(kSave), 1);
        QVERIFY(Notices::history().isEmpty());
    }
};

VELTARO_TEST_MAIN(TestNouvelleNaissanceSave)
#include "test_nouvelle_naissance_save.moc"
