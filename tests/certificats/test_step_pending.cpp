// The step screens while a step is sent or read: the steps' fields are frozen and "PRÉCÉDENT" stays usable;
// the outcome applies to the step and the act it was sent for, whichever step the agent went back to.
#include "certificate_rows.h"
#include "held_checks.h"
#include "machinery/pending.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/certificat_non_divorce.h"
#include "screens/certificats/certificat_vie_collectif.h"
#include "screens/certificats/extrait_livret_famille.h"
#include "screens/certificats/mod_extrait_livret.h"
#include "screens/certificats/mod_non_divorce.h"
#include "test_registry.h"
#include "widgets/theme.h"

#include <QApplication>
#include <QTest>

namespace {

const QJsonObject kOk{{"status", "success"}};

} // namespace

class TestStepPending : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    template <typename Page> Page* show(Page* page) {
        nav()->open(page);
        return waitLoaded(page);
    }
    static void chooseOfficer(QWidget* page) {
        choice(page, "officier_signataire")->choose("ZONGO Marc");
        choice(page, "qualite_signataire")->choose("Officier de l'Etat Civil");
    }
    // A non-divorce certificate on its step 2, step 1 accepted with id 27.
    CertificatNonDivorcePage* nonDivorceOnStep2(Server& server) {
        auto* page = show(new CertificatNonDivorcePage);
        CertificateRows::fillNonDivorceStep1(page);
        press(page, "saveButton");
        if (!QTest::qWaitFor([page] { return page->step() == 1; }, 20000)) qFatal("step 1 not accepted");
        chooseOfficer(page);
        Q_UNUSED(server);
        return page;
    }
    // The window, and the screen of the row on its last step ready to be saved; the last step's script in
    // `script`, its success notice in `notice`.
    Certificate::CertificateFrame* onLastStep(Server& server, const QString& screen, QString* script, QString* notice) {
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}, {"KABORÉ Issa", "Adjoint"}});
        server.setJson("save_non_divorceE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        server.setJson("save_non_divorceE2.php", kOk);
        server.setJson("save_vie_collectifE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        server.setJson("save_vie_collectifE2.php", kOk);
        server.setJson("save_extrait_livretE1.php", QJsonObject{{"status", "success"}, {"id_acte", 57}});
        server.setJson("save_extrait_livretE2.php", kOk);
        server.setJson("save_extrait_livretE3.php", kOk);
        server.setJson("get_details_livret.php", CertificateRows::livretDetails());
        Certificate::CertificateFrame* page = nullptr;
        if (screen == "non-divorce") {
            page = nonDivorceOnStep2(server);
            *script = "save_non_divorceE2.php";
            *notice = "✅ Enregistré avec succès";
            return page;
        }
        if (screen == "collective life") {
            page = show(new CertificatVieCollectifPage);
            CertificateRows::fillCollectiveHead(page);
            *script = "save_vie_collectifE2.php";
            *notice = "✅ Enregistré avec succès";
        } else if (screen == "booklet extract") {
            page = show(new ExtraitLivretFamillePage);
            CertificateRows::fillLivretStep1(page);
            *script = "save_extrait_livretE3.php";
            *notice = "✅ Livret enregistré avec succès";
        } else {
            page = show(new ModExtraitLivretPage(CertificateRows::livretRow()));
            if (!QTest::qWaitFor([page] { return static_cast<ModExtraitLivretPage*>(page)->isLoadComplete(); }, 20000))
                qFatal("booklet not loaded");
            *script = "save_extrait_livretE3.php";
            *notice = "✅ Modifications enregistrées";
        }
        const int last = screen == "collective life" ? 1 : 2;
        while (page->step() < last) {
            const int from = page->step();
            press(page, "saveButton");
            if (!QTest::qWaitFor([page, from] { return page->step() == from + 1; }, 20000)) qFatal("step refused");
        }
        if (screen == "collective life") {
            CertificateRows::fillCollectiveChild(page, 0, "ZONGO Ali", "2001", "M");
            chooseOfficer(page);
        }
        return page;
    }

private Q_SLOTS:
    void init() override {
        WorldTestBase::init();
        Params::userRole = "Utilisateur";
    }

    // Each request of the step screens held: the steps' fields and every button but "PRÉCÉDENT" are off; then
    // the answer released.
    void heldStepFreezesAllButPrecedent_data() {
        QTest::addColumn<QString>("request"); // step 1 save, last step save, step read
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("step");        // the step shown after the outcome
        QTest::addColumn<QString>("notice");  // "" = none
        QTest::addColumn<QString>("logLine"); // "" = none
        for (const char* answer : {"success", "refusal", "failure"}) {
            const QString a = answer;
            const QString red =
                a == "refusal" ? "❌ Erreur : Refus du serveur" : "❌ Erreur : Réponse invalide du serveur";
            const QString log = a == "failure" ? "Réponse invalide du serveur" : "";
            QTest::addRow("step 1 save, %s", answer)
                << "step 1 save" << a << (a == "success" ? 1 : 0) << (a == "success" ? "" : red) << log;
            // "PRÉCÉDENT" pressed while the last step is sent: the agent stays where they went.
            QTest::addRow("last step save, %s", answer)
                << "last step save" << a << 0 << (a == "success" ? "✅ Enregistré avec succès" : red) << log;
            QTest::addRow("step read, %s", answer)
                << "step read" << a << (a == "success" ? 1 : 0) << (a == "success" ? "" : red) << "";
        }
    }
    void heldStepFreezesAllButPrecedent() {
        QFETCH(QString, request);
        QFETCH(QString, answer);
        QFETCH(int, step);
        QFETCH(QString, notice);
        QFETCH(QString, logLine);
        Server server;
        server.setJson("save_non_divorceE1.php", QJsonObject{{"status", "success"}, {"id_acte", 27}});
        server.setJson("save_non_divorceE2.php", kOk);
        server.setJson("get_conjoint.php", QJsonObject{{"status", "success"},
                                                       {"data", QJsonObject{{"nom_conjoint", "SANOU Mariam"},
                                                                            {"profession", "Couturière"},
                                                                            {"domicile", "Pô"},
                                                                            {"date_naissance", "2010-06-12"},
                                                                            {"lieu_naissance", "Ziniaré"}}}});
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        Certificate::CertificateFrame* page = nullptr;
        QString script;
        if (request == "step read") {
            page = show(new ModNonDivorcePage(CertificateRows::divorceRow()));
            script = "get_conjoint.php";
        } else if (request == "step 1 save") {
            page = show(new CertificatNonDivorcePage);
            CertificateRows::fillNonDivorceStep1(page);
            script = "save_non_divorceE1.php";
        } else {
            page = nonDivorceOnStep2(server);
            script = "save_non_divorceE2.php";
        }
        const int sentBefore = server.count(script);
        server.hold(script);
        press(page, request == "step read" ? "nextButton" : "saveButton");
        QVERIFY(server.waitForHeld(script));
        QVERIFY(page->isSaving());
        log().clear();
        if (request == "step read") {
            // The read stands in for the whole body, buttons included.
            QVERIFY(page->isLoading());
            HeldChecks::tryEveryControl(server, page);
        } else if (request == "last step save") {
            HeldChecks::tryEveryControl(server, page, {"previousButton", "blockToggle"});
            RETURN_IF_FAILED();
            press(page, "previousButton");
            QCOMPARE(page->step(), 0);
            HeldChecks::tryEveryControl(server, page);
        } else {
            HeldChecks::tryEveryControl(server, page);
        }
        RETURN_IF_FAILED();
        QCOMPARE(server.count(script), sentBefore + 1);

        if (answer == "success")
            QVERIFY(server.release(script));
        else
            QVERIFY(server.release(script, answer == "refusal" ? FakeServer::json(HeldChecks::kRefusal)
                                                               : HeldChecks::kNotJson));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(page->step(), step);
        if (notice.isEmpty()) {
            QVERIFY(Notices::history().isEmpty() || Notices::last().text != notice);
        } else {
            QCOMPARE(Notices::last().text, notice);
            QCOMPARE(Notices::last().color, notice.startsWith("✅") ? Theme::success : Theme::error);
        }
        // A failure of the request writes its error alone to the debug log.
        QCOMPARE(log().contains(logLine), !logLine.isEmpty());
        const bool saved = request == "last step save" && answer == "success";
        QCOMPARE(page->isSaved(), saved);
        // Saved, the certificate changes only through its correction.
        QCOMPARE(HeldChecks::formEditable(page, "nom_complet"), !saved);
        if (request == "step 1 save") QCOMPARE(page->idActe(), answer == "success" ? QString("27") : QString());
        if (request == "step read" && answer == "success")
            QCOMPARE(textOf(page, "nom_conjoint"), QString("SANOU Mariam"));
        if (request != "step read") {
            QCOMPARE(button(page, "saveButton")->text(), saved       ? QString("ENREGISTRÉ")
                                                         : step == 1 ? QString("ENREGISTRER")
                                                                     : QString("SUIVANT"));
            QCOMPARE(button(page, "saveButton")->isEnabled(), !saved);
        }
    }

    // "PRÉCÉDENT" pressed while the last step is being saved: once the server took it, the screen is saved with
    // its notice, the agent stays on the step they chose, and nothing is posted again.
    void lastStepSavedAfterPrecedent_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("non-divorce") << "non-divorce";
        QTest::newRow("collective life") << "collective life";
        QTest::newRow("booklet extract") << "booklet extract";
        QTest::newRow("booklet correction") << "booklet correction";
    }
    void lastStepSavedAfterPrecedent() {
        QFETCH(QString, screen);
        Server server;
        QString script, notice;
        Certificate::CertificateFrame* page = onLastStep(server, screen, &script, &notice);
        RETURN_IF_FAILED();
        const int last = page->step();
        QVERIFY(Pending::unsaved(Pending::screenOf(page)) || screen == "booklet correction");
        server.hold(script);
        press(page, "saveButton");
        QVERIFY(server.waitForHeld(script));
        press(page, "previousButton");
        QCOMPARE(page->step(), last - 1);
        QVERIFY(!button(page, "saveButton")->isEnabled());
        QVERIFY(server.release(script));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().isEmpty() ? QString() : Notices::last().text, notice, 20000);
        QVERIFY(page->isSaved());
        QCOMPARE(page->step(), last - 1);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        QVERIFY(!button(page, "saveButton")->isEnabled());
        QVERIFY(!Pending::unsaved(Pending::screenOf(page)));
        press(page, "saveButton");
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(script), 1);
        // Back on the last step: saved, its document offered.
        page->goToStep(last);
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        QVERIFY(button(page, "previewButton")->isEnabled());
    }

    // A step 1 "success" names an act only with a whole number above 0: anything else is a failure said in red,
    // the screen stays on step 1 unsaved, and the next try posts step 1 again as a new act.
    void stepOneNeedsAUsableActId_data() {
        QTest::addColumn<QJsonValue>("id");
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("blanks") << QJsonValue("  ");
        QTest::newRow("zero") << QJsonValue(0);
        QTest::newRow("negative") << QJsonValue(-4);
        QTest::newRow("true") << QJsonValue(true);
        QTest::newRow("fraction") << QJsonValue(2.5);
        QTest::newRow("list") << QJsonValue(QJsonArray{27});
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    }
    void stepOneNeedsAUsableActId() {
        QFETCH(QJsonValue, id);
        Server server;
        QJsonObject answer{{"status", "success"}};
        if (!id.isUndefined()) answer.insert("id_acte", id);
        server.setJson("save_vie_collectifE1.php", answer);
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        auto* page = show(new CertificatVieCollectifPage);
        CertificateRows::fillCollectiveHead(page);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(Notices::last().text, QString("❌ Erreur : réponse du serveur sans identifiant d'acte"));
        QCOMPARE(Notices::last().color, Theme::error);
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QCOMPARE(page->step(), 0);
        QVERIFY(!page->isSaved());
        QCOMPARE(page->idActe(), QString());
        server.setJson("save_vie_collectifE1.php", QJsonObject{{"status", "success"}, {"id_acte", "41"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QCOMPARE(server.last("save_vie_collectifE1.php").field("id_acte"), QString("0"));
        QCOMPARE(page->idActe(), QString("41"));
        QCOMPARE(server.count("save_vie_collectifE2.php"), 0);
    }

    // A save leaves the focus where it was: a click on the main button takes none, and no field of the next
    // step or card is given it with its text selected.
    void saveLeavesTheFocusWhereItWas_data() {
        QTest::addColumn<QString>("screen");
        QTest::newRow("booklet extract") << "booklet extract";
        QTest::newRow("booklet correction") << "booklet correction";
    }
    void saveLeavesTheFocusWhereItWas() {
        QFETCH(QString, screen);
        Server server;
        QString script, notice;
        Certificate::CertificateFrame* page = onLastStep(server, screen, &script, &notice);
        RETURN_IF_FAILED();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        // The agent was typing in the last field of the last child.
        if (rows(page, "enfants")->rowCount() == 0) tap(stepPage(page, 2)->findChild<QPushButton*>("addRowButton"));
        QCOMPARE(rows(page, "enfants")->rowCount() > 0, true);
        QWidget* lastCard = rows(page, "enfants")->card(rows(page, "enfants")->rowCount() - 1);
        QLineEdit* where = lastCard->findChildren<QLineEdit*>().last();
        where->setText("2001");
        where->setFocus();
        where->setCursorPosition(0);
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), where, 20000);
        QTest::mouseClick(button(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(Notices::last().text, notice);
        QCOMPARE(QApplication::focusWidget(), where);
        QVERIFY(!where->hasSelectedText());
    }
};

VELTARO_TEST_MAIN(TestStepPending)
#include "test_step_pending.moc"
