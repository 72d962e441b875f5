// The correction of a family-booklet extract against a fake server: the load (row, local data, then the wives
// and children), whose every failure keeps the steps and the preview off; the steps sent under the act's
// identifier; the officer chosen on step 3 reaching the server through step 1.
#include "certificate_rows.h"
#include "fault_checks.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/mod_extrait_livret.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QTest>

namespace {
const QString kModE1 = QStringLiteral("save_extrait_livretE1.php");
const QString kModE2 = QStringLiteral("save_extrait_livretE2.php");
const QString kModE3 = QStringLiteral("save_extrait_livretE3.php");
const QString kDetails = QStringLiteral("get_details_livret.php");
const QString kModPreview = QStringLiteral("apercu_livret_pdf.php");

const QJsonObject kOk{{"status", "success"}};
} // namespace

class TestModExtraitLivret : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    void openWindow(Server& server) {
        // Two officers are needed so that a test can change from one to the other. ZONGO Marc's
        // function, Maire, is also what the preview is expected to carry.
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}, {"KABORÉ Issa", "Adjoint"}});
    }
    // Gives each load and save script a good answer. It can be called again in the middle of a
    // test to replace refusals set earlier.
    void answerAll(Server& server) {
        server.setJson(kDetails, CertificateRows::livretDetails());
        // The correction reads no identifier back: a different one must change nothing.
        server.setJson(kModE1, QJsonObject{{"status", "success"}, {"id_acte", 99}});
        server.setJson(kModE2, kOk);
        server.setJson(kModE3, kOk);
    }
    // Returns once loading has ended, whether it succeeded or not, so a test that needs the data
    // checks isLoadComplete() itself.
    ModExtraitLivretPage* openPage(const QJsonObject& row = CertificateRows::livretRow()) {
        auto* page = new ModExtraitLivretPage(row);
        nav()->open(page);
        return waitLoaded(page);
    }
    // Steps 1 and 2 passed.
    static void reachStep3(Server& server, ModExtraitLivretPage* page) {
        // The loaded row must satisfy both steps without typing. A failed check returns from this
        // helper only. The last line makes sure that step 1 went out once, the starting point for
        // tests that count further sends.
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 2, 20000);
        QCOMPARE(server.count(kModE1), 1);
    }

private Q_SLOTS:
    void loadsThenSendsEachStepUnderTheActsIdentifier() {
        Server server;
        answerAll(server);
        openWindow(server);
        auto* page = openPage();
        QVERIFY(page->isLoadComplete());
        QCOMPARE(title(page), QString("Modifier l'Extrait de Livret"));
        QCOMPARE(page->findChild<QLabel*>("stepLabel1")->text(), QString("Épouses"));
        QCOMPARE(page->findChild<QLabel*>("bandTitle")->text(), QString("Chef de Famille"));
        // The identifier is held, never shown.
        QVERIFY(!visible(page, "id_acte"));
        QCOMPARE(page->idActe(), QString("31"));
        QCOMPARE(textOf(stepPage(page, 0), "date_delivrance"), QString("05/03/2025"));
        QCOMPARE(textOf(stepPage(page, 0), "date_livret"), QString("1975"));
        QCOMPARE(textOf(stepPage(page, 0), "date_naissance"), QString("7/3/1950")); // as written, no zero added
        QCOMPARE(labelOf(stepPage(page, 0), "date_naissance"), QString("Né le (Année) *"));
        QCOMPARE(choice(page, "civilite")->value(), QString("Monsieur"));
        // The details are asked for with the act's identifier and nothing else, as an ordinary
        // form post.
        const RecordedRequest read = server.last(kDetails);
        QVERIFY(read.contentType.startsWith("application/x-www-form-urlencoded"));
        QCOMPARE(read.fields, (Pairs{{"id_acte", "31"}}));
        QCOMPARE(rows(page, "epouses")->rowCount(), 2);
        QCOMPARE(rows(page, "enfants")->rowCount(), 2);
        QCOMPARE(textOf(card(page, "epouses", 0), "date_naissance"), QString("03/04/1975"));
        QCOMPARE(textOf(card(page, "epouses", 0), "lieu_naissance"), QString());
        QCOMPARE(textOf(card(page, "epouses", 0), "date_mariage"), QString());
        QCOMPARE(labelOf(card(page, "epouses", 0), "date_mariage"), QString("Mariée le"));
        QCOMPARE(textOf(card(page, "enfants", 0), "date_acte_naissance"), QString("20/06/2001"));

        // A required field emptied: "*" and nothing sent.
        type(page, "numero_livret", " ");
        // A single blank counts as empty, so the step is stopped. civilite holds a loaded value
        // and therefore gets no mark.
        press(page, "saveButton");
        QCOMPARE(errorUnder(page, "numero_livret"), QString("*"));
        QCOMPARE(errorUnder(page, "civilite"), QString());
        // A request sent by mistake would need a moment to arrive; counting at once could miss it.
        QTest::qWait(50);
        QCOMPARE(server.count(kModE1), 0);
        type(page, "numero_livret", "778");

        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE1));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        const RecordedRequest e1 = server.last(kModE1);
        // Order is compared too. The officer pair closes the list although its fields stand on
        // step 3.
        QCOMPARE(e1.fieldKeys(),
                 (QStringList{"id_acte", "mairie_id", "numero_identifiant", "date_delivrance", "numero_livret",
                              "date_livret", "lieu_livret", "civilite", "nom_complet", "date_naissance",
                              "lieu_naissance", "profession", "domicile", "nom_officier", "qualite_officier"}));
        QCOMPARE(e1.field("id_acte"), QString("31"));
        // The loaded date goes back in the form shown, without being turned into year-first order
        // or given zeros.
        QCOMPARE(e1.field("date_naissance"), QString("7/3/1950"));
        QCOMPARE(e1.field("nom_officier"), QString("ZONGO Marc"));
        // The fake server answered step 1 with 99; the page must still hold 31, or the later steps
        // would go to another act.
        QCOMPARE(page->idActe(), QString("31"));

        // The first wife removed, a third child added.
        Dialogs::answerNextWithButton("QUITTER"); // a filled card goes once asked
        // The answer to the question is prepared above, before the tap, because the question comes
        // up during it.
        tap(card(page, "epouses", 0)->findChild<QPushButton*>("removeRowButton"));
        QTRY_COMPARE(rows(page, "epouses")->rowCount(), 1);
        // The cards are numbered by position: KABORÉ Mamou was the second wife and becomes number
        // 1 once the first card goes.
        QCOMPARE(labelOf(card(page, "epouses", 0), "nom_complet"), QString("Nom Épouse 1"));
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE2));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 2, 20000);
        // Step 2 sends the whole list as it now stands. The removed wife is simply absent from it;
        // no separate deletion is sent. The fields left empty on the remaining card still go out
        // as "".
        QCOMPARE(server.last(kModE2).fields,
                 (Pairs{{"id_acte", "31"},
                        {"conjoints", R"([{"nom_complet":"KABORÉ Mamou","date_naissance":"1980","lieu_naissance":"",)"
                                      R"("acte_mariage":"","date_mariage":""}])"}}));
        press(page, "addRowButton");
        // Two children were loaded, so the new card has index 2.
        QCOMPARE(rows(page, "enfants")->rowCount(), 3);
        // The blanks typed around the name must be gone in what step 3 sends; the date 7/3/2010
        // must go out exactly as typed.
        type(card(page, "enfants", 2), "nom_complet", " OUÉDRAOGO Issa ");
        type(card(page, "enfants", 2), "date_naissance", "7/3/2010");
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE3));
        const RecordedRequest e3 = server.last(kModE3);
        QCOMPARE(e3.fieldKeys(), (QStringList{"id_acte", "mairie_id", "enfants"}));
        QCOMPARE(e3.field("id_acte"), QString("31"));
        // The loaded children keep their order and the new one comes last. Ali's dates, converted
        // when loaded, are sent in day-first form.
        QCOMPARE(e3.field("enfants"),
                 QString(R"([{"nom_complet":"OUÉDRAOGO Ali","date_naissance":"05/06/2001","lieu_naissance":"Pô",)"
                         R"("acte_naissance":"N-7","date_acte_naissance":"20/06/2001"},)"
                         R"({"nom_complet":"OUÉDRAOGO Awa","date_naissance":"2004","lieu_naissance":"",)"
                         R"("acte_naissance":"","date_acte_naissance":""},)"
                         R"({"nom_complet":"OUÉDRAOGO Issa","date_naissance":"7/3/2010","lieu_naissance":"",)"
                         R"("acte_naissance":"","date_acte_naissance":""}])"));
        // The officer did not change: step 1 is not sent again.
        QCOMPARE(server.count(kModE1), 1);
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Modifications enregistrées"), 20000);
        QCOMPARE(nav()->current(), page); // stays open
        // After a full save the button changes its text and is disabled, so the same values cannot
        // be sent twice by pressing it again.
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        QVERIFY(!button(page, "saveButton")->isEnabled());

        // The answer and the closer are both set up before the press, since the preview is
        // requested and shown as a result of it.
        server.setAnswer(kModPreview, FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QVERIFY(server.waitForRequest(kModPreview));
        const RecordedRequest preview = server.last(kModPreview);
        QCOMPARE(preview.fieldKeys(),
                 (QStringList{"mairie_nom",         "region",      "province",        "departement", "commune",
                              "code_registre",      "identifiant", "date_delivrance", "num_livret",  "date_livret",
                              "lieu_livret",        "chef_nom",    "chef_nais",       "chef_lieu",   "chef_prof",
                              "chef_domicile",      "conjointes",  "enfants",         "signataire",  "qualite",
                              "fonction_signataire"}));
        // The preview must print the list that step 3 saved, so the two texts are compared with
        // each other and not with a third copy.
        QCOMPARE(preview.field("enfants"), e3.field("enfants"));
        QCOMPARE(preview.field("fonction_signataire"), QString("Maire"));
    }

    // Step 1 passes only with one of the two civilités chosen, though the new extract leaves it optional: a
    // stored "" opens with none chosen, a stored value of another list is shown as it is; both stop the step.
    void stepOneNeedsACivilite_data() {
        // chosen does two jobs: it is the item picked after the refusal, and when empty it tells
        // the test to skip the refusal and press straight through.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("chosen"); // "" when the stored one passes
        QTest::newRow("none stored") << ""
                                     << "Madame";
        QTest::newRow("another list's") << "Mademoiselle"
                                        << "Monsieur";
        QTest::newRow("one of the items") << "Madame"
                                          << "";
    }
    void stepOneNeedsACivilite() {
        QFETCH(QString, stored);
        QFETCH(QString, chosen);
        Server server;
        answerAll(server);
        openWindow(server);
        QJsonObject row = CertificateRows::livretRow();
        row["civilite"] = stored;
        auto* page = openPage(row);
        FormKit::ChoiceBox* civilite = choice(page, "civilite");
        // Value and visible text are both compared: a stored value outside the list, such as
        // Mademoiselle, must be neither lost nor replaced by the first item.
        QCOMPARE(civilite->value(), stored);
        QCOMPARE(civilite->currentText(), stored);
        if (!chosen.isEmpty()) {
            press(page, "saveButton");
            QCOMPARE(errorUnder(page, "civilite"), QString("*"));
            // The count of 0 means something only once no request is still on its way.
            QVERIFY(waitForNetworkIdle());
            QCOMPARE(server.count(kModE1), 0);
            QCOMPARE(page->step(), 0);
            // Choosing an item removes the mark at once, without waiting for the next press.
            civilite->choose(chosen);
            QCOMPARE(errorUnder(page, "civilite"), QString());
        }
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE1));
        // With "Madame" stored, chosen is empty and the stored value itself is expected; in the
        // other rows the item picked replaces it.
        QCOMPARE(server.last(kModE1).field("civilite"), chosen.isEmpty() ? stored : chosen);
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
    }

    // The details have no time-out: an answer that comes late is read, and the correction goes on.
    void aLateDetailsAnswerIsRead() {
        Server server;
        answerAll(server);
        FakeAnswer late = FakeServer::json(CertificateRows::livretDetails());
        // One second is ten times the 0.1 s that a scaled 10 s limit would leave, so a limit on
        // this read could not pass unnoticed.
        late.delayMs = 1000;
        server.setAnswer(kDetails, late);
        openWindow(server);
        // A bound of 10 s on the read would now end it after 0.1 s, well before the answer.
        Api::setTimeoutScale(0.01);
        // The load starts here, so the late answer and the time scale must be in place before this
        // call.
        auto* page = openPage();
        QVERIFY(page->isLoadComplete());
        QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
        QVERIFY(Notices::history().isEmpty());
        QCOMPARE(rows(page, "epouses")->rowCount(), 2);
        QCOMPARE(rows(page, "enfants")->rowCount(), 2);
        QVERIFY(button(page, "saveButton")->isEnabled());
    }

    // The officer pair stands on step 3 but goes with step 1: a change there sends step 1 again first.
    void theOfficerReachesTheServerBeforeStep3_data() {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("step1Refused");
        QTest::newRow("no change: step 3 alone") << false << false;
        QTest::newRow("changed: step 1 then step 3") << true << false;
        QTest::newRow("changed, step 1 refused: no step 3") << true << true;
    }
    void theOfficerReachesTheServerBeforeStep3() {
        QFETCH(bool, change);
        QFETCH(bool, step1Refused);
        Server server;
        answerAll(server);
        openWindow(server);
        auto* page = openPage();
        // Step 1 is accepted on the way, with ZONGO Marc in it, so the server already holds that
        // officer when the change is made.
        reachStep3(server, page);
        if (change) {
            choice(page, "officier_signataire")->choose("KABORÉ Issa");
            choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil Délégué");
        }
        // Set only now: an earlier refusal would have kept the page from reaching step 3.
        if (step1Refused) server.setJson(kModE1, QJsonObject{{"status", "error"}, {"message", "Officier inconnu"}});
        // Forgets the requests of the load and of steps 1 and 2, so that what is counted and
        // ordered below belongs to this one press.
        server.clearRequests();
        press(page, "saveButton");
        if (step1Refused) {
            QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Officier inconnu"), 20000);
            // The button comes back once the press is over. Only then does a count of 0 for step 3
            // prove that it was held back and not merely late.
            QTRY_VERIFY_WITH_TIMEOUT(button(page, "saveButton")->isEnabled(), 20000);
            QCOMPARE(server.count(kModE3), 0);
            QVERIFY(!page->isSaved());
            QCOMPARE(page->step(), 2);
            return;
        }
        QVERIFY(server.waitForRequest(kModE3));
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QStringList order;
        for (const RecordedRequest& r : server.requests())
            order << r.script;
        // The whole sequence is compared, so an extra request, a swapped pair or a needless step 1
        // would fail here.
        QCOMPARE(order, (change ? QStringList{kModE1, kModE3} : QStringList{kModE3}));
        if (change) {
            const RecordedRequest e1 = server.last(kModE1);
            QCOMPARE(e1.field("id_acte"), QString("31"));
            QCOMPARE(e1.field("nom_officier"), QString("KABORÉ Issa"));
            QCOMPARE(e1.field("qualite_officier"), QString("Officier de l'Etat Civil Délégué"));
        }
    }

    // What the server holds of the officer is recorded as each step is accepted, not once the whole press went
    // through: after any mix of accepted and refused steps, then a final save, the officer that the server last
    // accepted is the one shown and printed.
    void theServerHoldsTheOfficerShownAndPrinted_data() {
        // Two answers for each step and two choices of officer make eight rows. The officer flag
        // plays a part only after a first press that failed, because a page already saved skips
        // the second press.
        QTest::addColumn<bool>("step1Accepted");
        QTest::addColumn<bool>("step3Accepted");
        QTest::addColumn<bool>("changedBack"); // the agent sets the first officer back before the final save
        for (const bool step1 : {true, false})
            for (const bool step3 : {true, false})
                for (const bool back : {false, true})
                    QTest::newRow(qPrintable(QStringLiteral("step 1 %1, step 3 %2, officer %3")
                                                 .arg(step1 ? "accepted" : "refused", step3 ? "accepted" : "refused",
                                                      back ? "changed back" : "changed")))
                        << step1 << step3 << back;
    }
    void theServerHoldsTheOfficerShownAndPrinted() {
        QFETCH(bool, step1Accepted);
        QFETCH(bool, step3Accepted);
        QFETCH(bool, changedBack);
        Server server;
        answerAll(server);
        openWindow(server);
        auto* page = openPage();
        reachStep3(server, page);
        // The officer the server holds: the one each accepted step 1 sent.
        QString held = server.last(kModE1).field("nom_officier");
        QCOMPARE(held, QString("ZONGO Marc"));
        // Follows one press to its end. held changes only if step 1 was sent during this press and
        // the server is set to accept it. Clearing the history first means that a notice found
        // afterwards belongs to this press, and isSaving() must also be false before the requests
        // are counted.
        const auto pressAndFollow = [&](bool step1Answered) {
            const int sentBefore = server.count(kModE1);
            Notices::clearHistory();
            press(page, "saveButton");
            QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isSaving(), 20000);
            if (step1Answered && server.count(kModE1) > sentBefore) held = server.last(kModE1).field("nom_officier");
        };

        choice(page, "officier_signataire")->choose("KABORÉ Issa");
        if (!step1Accepted) server.setJson(kModE1, QJsonObject{{"status", "error"}, {"message", "Officier inconnu"}});
        if (!step3Accepted) server.setJson(kModE3, QJsonObject{{"status", "error"}, {"message", "Liste refusée"}});
        pressAndFollow(step1Accepted);
        // A failed check inside the lambda returns only from the lambda, so the test has to be
        // stopped here.
        RETURN_IF_FAILED();
        // A refused step 1 must end the press, so step 3 is sent only when step 1 was accepted.
        QCOMPARE(server.count(kModE3), step1Accepted ? 1 : 0);
        QCOMPARE(page->isSaved(), step1Accepted && step3Accepted);
        if (!page->isSaved()) {
            QVERIFY(FaultChecks::isRed(Notices::last().color));
            // The telling case is step 1 accepted and step 3 refused. The server then holds KABORÉ
            // Issa, so going back to ZONGO Marc must send step 1 again. If the page recorded the
            // officer only after a complete save, it would see no change, skip step 1 and leave
            // the server with KABORÉ Issa.
            if (changedBack) choice(page, "officier_signataire")->choose("ZONGO Marc");
            // Replaces the refusals with good answers, so the second press can go through
            // whichever step failed before.
            answerAll(server);
            pressAndFollow(true);
            RETURN_IF_FAILED();
            QVERIFY(page->isSaved());
            QCOMPARE(Notices::last().text, QString("✅ Modifications enregistrées"));
        }
        const QString shown = choice(page, "officier_signataire")->value();
        // held comes from the requests and shown from the screen: they agree only if step 1 was
        // sent again whenever it was needed.
        QCOMPARE(held, shown);
        server.setAnswer(kModPreview, FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        closePreviewWhenLoaded();
        press(page, "previewButton");
        QVERIFY(server.waitForRequest(kModPreview));
        QCOMPARE(server.last(kModPreview).field("signataire"), shown);
    }

    // The wives and children are part of the load: whatever keeps them from being read keeps every step and the
    // preview off, says so in red, and never sends a list over the stored one.
    void aFailedLoadKeepsEverythingOff_data() {
        // fault names the way the load is broken, and cause is the part of the message that the
        // agent must be able to read.
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("cause");
        QTest::newRow("no answer") << "unreachable"
                                   << "Connexion refusée par le serveur";
        QTest::newRow("status code 500") << "http500_json"
                                         << "Erreur HTTP 500";
        QTest::newRow("refused") << "refused"
                                 << "Acte introuvable";
        QTest::newRow("children missing") << "no_children"
                                          << "liste « enfants » absente ou invalide";
        QTest::newRow("a value that is a list") << "bad_value"
                                                << "valeur illisible dans « conjointes » (nom_conjoint)";
        QTest::newRow("local database unreadable: no request") << "local"
                                                               << "base de données locale illisible";
    }
    void aFailedLoadKeepsEverythingOff() {
        QFETCH(QString, fault);
        QFETCH(QString, cause);
        Server server;
        answerAll(server);
        openWindow(server);
        // The cases that need a particular body are set up here; "unreachable" and "http500_json"
        // are left to applyFault below.
        if (fault == "refused")
            server.setJson(kDetails, QJsonObject{{"status", "error"}, {"message", "Acte introuvable"}});
        else if (fault == "no_children")
            server.setJson(kDetails, QJsonObject{{"status", "success"}, {"conjointes", QJsonArray{}}});
        else if (fault == "bad_value")
            server.setJson(kDetails,
                           QJsonObject{{"status", "success"},
                                       {"conjointes", QJsonArray{QJsonObject{{"nom_conjoint", QJsonArray{}}}}},
                                       {"enfants", QJsonArray{}}});
        else if (fault == "local")
            db()->exec("DROP TABLE signataires");
        // Lists the names already dealt with, so that only the general faults are passed on.
        if (fault != "refused" && fault != "no_children" && fault != "bad_value" && fault != "local")
            applyFault(server, kDetails, fault);
        // The fault must be in place before this call, because opening the page starts the load.
        auto* page = openPage();
        QVERIFY(!page->isLoadComplete());
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line->isVisible());
        QVERIFY2(line->text().contains(cause), qPrintable(line->text()));
        // The local case gives 0 because the load stops before asking for the details. The
        // unreachable case gives 0 because nothing arrives at the server. The others are asked
        // once and not tried again.
        QCOMPARE(server.count(kDetails), fault == "local" ? 0 : (fault == "unreachable" ? 0 : 1));
        // The head of family is still shown from the row.
        QCOMPARE(textOf(stepPage(page, 0), "nom_complet"), QString("OUÉDRAOGO Paul"));
        QCOMPARE(rows(page, "epouses")->rowCount(), 0);
        QVERIFY(!button(page, "saveButton")->isEnabled());
        // Calls the step change directly, past the disabled button: the method itself must refuse
        // to move on or send anything after a failed load.
        page->_suivant();
        QTest::qWait(50);
        QCOMPARE(page->step(), 0);
        QCOMPARE(server.count(kModE1), 0);
    }

    // A row without id_acte: the details and every step send it empty.
    void aRowWithoutIdentifier() {
        Server server;
        answerAll(server);
        // Both lists are empty so that step 2 can be expected to send exactly "[]".
        server.setJson(kDetails,
                       QJsonObject{{"status", "success"}, {"conjointes", QJsonArray{}}, {"enfants", QJsonArray{}}});
        openWindow(server);
        QJsonObject row = CertificateRows::livretRow();
        // The key is taken out altogether, which is not the same as a row holding an empty
        // identifier.
        row.remove("id_acte");
        auto* page = openPage(row);
        QVERIFY(page->isLoadComplete());
        // The field is still sent, with an empty value, instead of being left out or replaced by
        // 0.
        QCOMPARE(server.last(kDetails).fields, (Pairs{{"id_acte", ""}}));
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE1));
        QCOMPARE(server.last(kModE1).field("id_acte"), QString(""));
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        press(page, "saveButton");
        QVERIFY(server.waitForRequest(kModE2));
        // An empty identifier does not stop step 2 either, and the absence of wives goes out as an
        // empty list.
        QCOMPARE(server.last(kModE2).fields, (Pairs{{"id_acte", ""}, {"conjoints", "[]"}}));
    }
};

VELTARO_TEST_MAIN(TestModExtraitLivret)
#include "test_mod_extrait_livret.moc"
