// The names typed on the certificate screens reach the server re-cased whatever holds the focus: a mouse click
// on a bar button leaves the focus in the field being typed, so no focus loss re-cases it; what is sent is
// re-cased all the same, the field then shows it, and it keeps the focus while it stays on screen.
#include "../faults/certificate_corrections.h"
#include "../faults/certificate_saves.h"
#include "../faults/certificate_step_saves.h"
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screens/certificats/mod_celibat.h"
#include "test_registry.h"

#include <QApplication>
#include <QJsonDocument>
#include <QLineEdit>
#include <QTest>

namespace {

// The usual answer to a save: success plus the id of the saved act. It is shared by the builders
// below, so a test needing another outcome for one script has to put its own answer in the Screen.
const QByteArray kSaved = R"({"status":"success","id_acte":61})";

// A screen made, filled on its first step, and the answers its requests get.
struct Screen {
    // A factory rather than a ready page: openActive calls it only once the window is active, then
    // hands the page to the navigator.
    std::function<Certificate::CertificateFrame*()> make;
    // Left empty for corrections, whose form is filled from the row they are made with; the tests
    // check for an empty function before calling it.
    std::function<void(QWidget*)> fillFirst;
    std::function<void(QWidget*)> fillSecond; // after the first step was left
    // On the step-by-step entry forms the save button is also what moves to the next step, hence
    // the default. Corrections replace it, because they move on without saving.
    const char* nextButton = "saveButton";    // leaves the first step
    QList<QPair<QString, QByteArray>> answers;
};

// Compact form keeps the answer on one line, without the indentation toJson() adds by default.
QByteArray jsonText(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// Turns an entry of the save table into a Screen, so these tests open and fill the form just as
// the table describes it.
Screen oneForm(const QString& entryName) {
    for (const CertificateSaveFaults::Entry& e : CertificateSaveFaults::entries())
        if (e.name == entryName) {
            // The entry is captured by copy: the Screen ends up in a static table and its fill
            // runs long after this loop, when a reference to the loop variable would no longer be
            // valid.
            Screen s{e.make, [e](QWidget* page) { CertificateSaveFaults::fill(page, e); }};
            for (const auto& [script, answer] : e.otherAnswers)
                s.answers << qMakePair(script, answer.toUtf8());
            // A register search answers with a bare success, since it saves nothing and has no act
            // id to return; other scripts get the saved answer.
            s.answers << qMakePair(e.script,
                                   e.script.startsWith("radar_") ? QByteArray(R"({"status":"success"})") : kSaved);
            return s;
        }
    // A name absent from the table stops the whole run with that name in the message, instead of
    // yielding an empty Screen that would fail later and less clearly. qFatal does not return, so
    // no value is needed after it.
    qFatal("no entry %s", qPrintable(entryName));
}

Screen correction(const QString& name) {
    for (const CertificateCorrectionFaults::Correction& c : CertificateCorrectionFaults::corrections())
        if (c.name == name) {
            // No fills: the corrected row supplies the values. The button name only matters on the
            // corrections that have steps; on a one-page correction nothing presses it.
            Screen s{c.make, {}, {}, "nextButton"};
            for (const auto& [script, answer] : c.otherAnswers)
                s.answers << qMakePair(script, jsonText(answer));
            s.answers << qMakePair(c.script, kSaved);
            return s;
        }
    qFatal("no correction %s", qPrintable(name));
}

Screen steps(const QString& name) {
    for (const CertificateStepFaults::StepSave& st : CertificateStepFaults::stepSaves())
        if (st.name == name) {
            // value() gives an empty function when the table holds fewer than two fills, and the
            // test then skips that fill. The next button keeps its default, as saving is what
            // leaves a step here.
            Screen s{st.make, st.fills.value(0), st.fills.value(1)};
            for (const auto& [script, answer] : st.otherAnswers)
                s.answers << qMakePair(script, jsonText(answer));
            // One table entry can go through several scripts, one per step for instance, so each
            // of them gets the saved answer.
            for (const QString& script : st.scripts)
                s.answers << qMakePair(script, kSaved);
            return s;
        }
    qFatal("no step save %s", qPrintable(name));
}

// The table is built on the first call, not at program start, so the fault tables it reads are not
// touched during static initialisation. Its keys are the screen names used in the data rows: a row
// naming an unknown key would get a default Screen with an empty make, and calling that throws.
const QHash<QString, Screen>& screens() {
    static const QHash<QString, Screen> all{
        {"CertificatCelibatPage", oneForm("save_certificat_celibat")},
        {"CertificatNonRemariagePage", oneForm("save_non_remariage")},
        {"CertificatNonInscriptionPage", oneForm("radar_naissance")},
        {"CertificatResidencePage", oneForm("save_certificat_residence")},
        {"CertificatVieIndividuelPage", oneForm("save_certificat_vie_individuel")},
        {"ModCelibatPage",
         {[] { return new ModCelibatPage(CertificateCorrectionFaults::withOfficer(CertificateRows::celibatRow())); },
          {},
          {},
          "",
          {{"update_celibat.php", kSaved}}}},
        {"ModResidencePage", correction("update_residence")},
        {"ModNonInscriptionPage", correction("update_non_inscription")},
        {"ModNonRemariagePage", correction("update_non_remariage")},
        {"ModVieIndividuelPage", correction("update_vie_individuel")},
        {"ModNonDivorcePage", correction("update_non_divorce")},
        {"ModVieCollectifPage", correction("update_vie_collectif")},
        {"CertificatNonDivorcePage", steps("save_non_divorceE1")},
        {"CertificatVieCollectifPage", steps("save_vie_collectifE1")},
        {"ExtraitLivretFamillePage", steps("save_extrait_livretE1")},
        {"ModExtraitLivretPage", steps("mod_extrait_livretE1")},
    };
    return all;
}

} // namespace

// Each test pairs a _data slot, which lists the cases, with a slot of the same name that runs once
// per case with its own Server and page. All three go through openActive, because they depend on
// real keyboard focus.
class TestCertificateNames : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    // The screen opened in the active window against `server`, its requests answered; null when the window
    // could not be made active.
    Certificate::CertificateFrame* openActive(const Screen& s, Server& server) {
        // The answers are in place before the page exists, so requests it sends while opening
        // already find theirs.
        for (const auto& [answered, json] : s.answers)
            server.setJsonText(answered, json);
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        // A widget reports hasFocus() only inside the active window, so without this the focus
        // checks of the tests could not pass.
        window->activateWindow();
        // The callers turn this null into a failure with QVERIFY(page), which stops the case
        // before any typing.
        if (!QTest::qWaitForWindowActive(window.get())) return nullptr;
        Certificate::CertificateFrame* page = s.make();
        nav()->open(page);
        return waitLoaded(page);
    }

private Q_SLOTS:
    void aNameIsSentReCasedWhateverHoldsTheFocus_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("step");     // the step the name is typed on
        QTest::addColumn<QString>("rows"); // the list whose first card holds the field; "" for the form
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("button"); // clicked with the mouse while the field holds the focus
        QTest::addColumn<QString>("script"); // the request that carries the name
        // QTest stores a const char* given to a row as a QString, which is why plain literals fit
        // the QString columns.
        const auto row = [](const char* screen, int step, const char* rows, const char* field, const char* button,
                            const char* script) {
            // The extra space appears only when a list is named: "ModVieCollectifPage, enfants
            // nom, updateButton" against "ModCelibatPage, nom_complet, updateButton".
            QTest::addRow("%s, %s%s%s, %s", screen, rows, *rows ? " " : "", field, button)
                << screen << step << rows << field << button << script;
        };
        row("CertificatCelibatPage", 0, "", "nom_complet", "saveButton", "save_certificat_celibat.php");
        row("CertificatCelibatPage", 0, "", "nom_complet", "previewButton", "apercu_celibat_pdf.php");
        row("CertificatCelibatPage", 0, "", "temoin1_nom", "saveButton", "save_certificat_celibat.php");
        row("CertificatNonRemariagePage", 0, "", "conjoint_nom", "saveButton", "save_non_remariage.php");
        // This row and the next click the same button but watch different requests: the holder's
        // name is checked in the register search, the father's name in the save.
        row("CertificatNonInscriptionPage", 0, "", "nom_complet", "saveButton", "radar_naissance.php");
        row("CertificatNonInscriptionPage", 0, "", "nom_pere", "saveButton", "save_non_inscription.php");
        row("CertificatResidencePage", 0, "", "nom_complet", "saveButton", "save_certificat_residence.php");
        row("CertificatVieIndividuelPage", 0, "", "nom_complet", "saveButton", "save_certificat_vie_individuel.php");
        row("ModCelibatPage", 0, "", "nom_complet", "updateButton", "update_celibat.php");
        row("ModCelibatPage", 0, "", "temoin2_nom", "previewButton", "apercu_celibat_pdf.php");
        row("ModResidencePage", 0, "", "nom_complet", "updateButton", "update_residence.php");
        row("ModResidencePage", 0, "", "nom_complet", "previewButton", "apercu_residence_pdf.php");
        row("ModNonInscriptionPage", 0, "", "nom_mere", "updateButton", "update_non_inscription.php");
        row("ModNonRemariagePage", 0, "", "temoin1_nom", "updateButton", "update_non_remariage.php");
        row("ModVieIndividuelPage", 0, "", "nom_complet", "updateButton", "update_vie_individuel.php");
        row("ModVieIndividuelPage", 0, "", "nom_complet", "previewButton", "apercu_vie_individuel_pdf.php");
        // On this screen and the next the field is on the second step, so the test first presses
        // the next button, then types.
        row("ModNonDivorcePage", 1, "", "nom_conjoint", "updateButton", "update_non_divorce.php");
        row("ModVieCollectifPage", 1, "enfants", "nom", "updateButton", "update_vie_collectif.php");
        row("CertificatNonDivorcePage", 0, "", "nom_complet", "saveButton", "save_non_divorceE1.php");
        row("CertificatNonDivorcePage", 0, "", "temoin2_nom", "saveButton", "save_non_divorceE1.php");
        row("CertificatVieCollectifPage", 0, "", "nom_complet", "saveButton", "save_vie_collectifE1.php");
        // Steps count from 0 and scripts from 1: a name typed on step 1 travels in the E2 script,
        // after E1 was sent to get there.
        row("CertificatVieCollectifPage", 1, "enfants", "nom", "saveButton", "save_vie_collectifE2.php");
        row("ExtraitLivretFamillePage", 0, "", "nom_complet", "saveButton", "save_extrait_livretE1.php");
        row("ModExtraitLivretPage", 0, "", "nom_complet", "saveButton", "save_extrait_livretE1.php");
        row("ModExtraitLivretPage", 1, "epouses", "nom_complet", "saveButton", "save_extrait_livretE2.php");
    }
    void aNameIsSentReCasedWhateverHoldsTheFocus() {
        QFETCH(QString, screen);
        QFETCH(int, step);
        QFETCH(QString, rows);
        QFETCH(QString, field);
        QFETCH(QString, button);
        QFETCH(QString, script);
        // value() returns a copy, and binding it to a const reference keeps that copy alive until
        // the end of the function.
        const Screen& s = screens().value(screen);
        Server server;
        // A preview expects a PDF, not JSON. For the rows that preview nothing, the answer goes to
        // a script name that no row waits for.
        server.setAnswer(script.startsWith("apercu_") ? script : QStringLiteral("apercu_none.php"),
                         FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        Params::userRole = "Administrateur";
        // A correction may close and be deleted on success; the QPointer then turns null, which
        // the end of the test relies on.
        QPointer<Certificate::CertificateFrame> page = openActive(s, server);
        QVERIFY(page);
        if (s.fillFirst) s.fillFirst(page);
        if (step == 1) {
            press(page, s.nextButton);
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            // The step index alone is not enough: the second step is filled only once the page is
            // neither saving nor loading.
            QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && !page->isLoading(), 20000);
            if (s.fillSecond) s.fillSecond(page);
        }
        // The search is narrowed to the card, the whole page or the step, because object names
        // repeat: on ModExtraitLivretPage, nom_complet exists both on the first step and in the
        // cards of "epouses", and a search from the page could return the wrong one.
        QWidget* within = !rows.isEmpty()                  ? card(page, qPrintable(rows), 0)
                          : page->config().steps.isEmpty() ? static_cast<QWidget*>(page.data())
                                                           : stepPage(page, step);
        QPointer<QLineEdit> name = within->findChild<QLineEdit*>(field);
        QVERIFY(name && name->isVisible());
        name->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(name->hasFocus());
        // Selecting everything makes the typing replace the filled or stored value instead of
        // adding to it.
        name->selectAll();
        // Lower case, a double space and a trailing space at once: these 12 characters must come
        // out as the 10 of "KABORE Awa".
        QTest::keyClicks(name, "kabore  awa ");
        // Forgets what opening the screen and leaving the first step sent, so the request found
        // below can only come after the typing.
        server.clearRequests();
        // Set up before the click, so it is already waiting when the preview appears.
        if (button == "previewButton") closePreviewWhenLoaded();

        // this-> is needed because the fetched QString named button hides the method.
        QTest::mouseClick(this->button(page, qPrintable(button)), Qt::LeftButton);
        QVERIFY(server.waitForRequest(script));
        const RecordedRequest sent = server.last(script);
        bool recased = false;
        // contains() rather than equality, since the name may be part of a longer value. No field
        // may carry the typed form and at least one must carry the re-cased one; a request without
        // fields therefore fails too.
        for (const auto& [key, value] : sent.fields) {
            QVERIFY2(!value.contains("kabore"), qPrintable(key + " = " + value));
            recased = recased || value.contains("KABORE Awa");
        }
        QVERIFY2(recased, qPrintable(sent.fieldKeys().join(", ")));
        // The answer must have been handled before the test can tell whether the page closed or
        // stayed.
        QVERIFY(waitForNetworkIdle());
        // A correction that closes on its success takes the field with it.
        if (!page || !name) return;
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QCOMPARE(name->text(), QString("KABORE Awa"));
        // After a save the field still on screen keeps the focus; a step left hides it. (The preview's window
        // hands the focus back through the window system.)
        if (button != "previewButton" && name->isVisible())
            QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(name.data()));
    }

    // A stored name nobody touched goes back byte for byte, to the update and to the document alike: the
    // re-casing of typed names leaves it as it came.
    void anUntouchedStoredNameGoesAsStored_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("button"); // sends the name, on the step that shows it
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("stored");
        // This local array hides the screens() function inside this slot only; the test slot below
        // still looks its Screen up there.
        const struct {
            const char* screen;
            const char* button;
            const char* script;
        } screens[] = {
            {"ModCelibatPage", "updateButton", "update_celibat.php"},
            {"ModResidencePage", "updateButton", "update_residence.php"},
            {"ModNonInscriptionPage", "updateButton", "update_non_inscription.php"},
            {"ModNonRemariagePage", "updateButton", "update_non_remariage.php"},
            {"ModVieIndividuelPage", "updateButton", "update_vie_individuel.php"},
            {"ModNonDivorcePage", "updateButton", "update_non_divorce.php"},
            {"ModVieCollectifPage", "updateButton", "update_vie_collectif.php"},
            {"ModExtraitLivretPage", "saveButton", "save_extrait_livretE1.php"},
        };
        // 8 screens by 7 names give 56 rows. The names hold what re-casing a typed name would
        // alter, such as the double space in "SAWADOGO  dit Yamba" or the outer spaces of " KABORÉ
        // Awa ".
        for (const auto& sc : screens)
            for (const char* stored : {"McKENZIE Paul", "SANOU épouse KONÉ Awa", "d'ALMEIDA Ali", "van der BERG Hans",
                                       "DIALLO Mariam dite MAMOU", "SAWADOGO  dit Yamba", " KABORÉ Awa "})
                QTest::addRow("%s, %s", sc.screen, stored)
                    << QString(sc.screen) << QString(sc.button) << QString(sc.script) << QString(stored);
    }
    void anUntouchedStoredNameGoesAsStored() {
        QFETCH(QString, screen);
        QFETCH(QString, button);
        QFETCH(QString, script);
        QFETCH(QString, stored);
        const Screen& s = screens().value(screen);
        Server server;
        server.setAnswer(QStringLiteral("apercu_none.php"), FakeAnswer{200, "%PDF-1.4", "application/pdf"});
        Params::userRole = "Utilisateur";
        QPointer<Certificate::CertificateFrame> page = openActive(s, server);
        QVERIFY(page);
        // The row's name as the server holds it.
        page->form().setValues({{"nom_complet", stored}});
        QLineEdit* name = page->findChild<QLineEdit*>("nom_complet");
        // On a stepped screen the field is looked up again within the first step, so that a field
        // of the same name elsewhere is not taken.
        if (!page->config().steps.isEmpty()) name = stepPage(page, 0)->findChild<QLineEdit*>("nom_complet");
        name->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(name->hasFocus());
        // Among these rows, the stepped screens with an update button have it on the second step,
        // so the name's field is left behind on the way. ModExtraitLivretPage saves from its first
        // step and skips this.
        if (button == "updateButton" && !page->config().steps.isEmpty()) {
            press(page, s.nextButton);
            QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
            QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving() && !page->isLoading(), 20000);
        }
        // Gaining the focus, and losing it when the step changed, must not have altered the text
        // even before anything is sent.
        QCOMPARE(name->text(), stored);
        QTest::mouseClick(this->button(page, qPrintable(button)), Qt::LeftButton);
        QVERIFY(server.waitForRequest(script));
        // Under its key (nom_complet, or nom_complet_titulaire on the residence certificate), as stored.
        const RecordedRequest sent = server.last(script);
        // The residence key is taken when the request has it; otherwise the common one is
        // compared.
        const QString key =
            sent.fieldKeys().contains("nom_complet_titulaire") ? "nom_complet_titulaire" : "nom_complet";
        QCOMPARE(sent.field(key), stored);
        // The registers are searched again only for a name that changed.
        QCOMPARE(server.count("radar_naissance.php"), 0);
        QVERIFY(waitForNetworkIdle());
        // name is a plain pointer to a child of the page, so it may be read only while the page
        // still exists.
        if (page) QCOMPARE(name->text(), stored);
    }

    // A correction asks before leaving only when a field differs from what the server holds: a name left alone,
    // typed back to its text or typed in another case that re-cases to it is no change.
    void leavingAsksOnlyForARealChange_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("asks");
        const QStringList screens{"ModCelibatPage",      "ModResidencePage",     "ModNonInscriptionPage",
                                  "ModNonRemariagePage", "ModVieIndividuelPage", "ModNonDivorcePage",
                                  "ModVieCollectifPage", "ModExtraitLivretPage"};
        // Only "changed" leaves a text that differs from the stored one once re-cased; with 8
        // screens this makes 32 rows.
        const QList<QPair<QString, bool>> ways{
            {"untouched", false}, {"typed then set back", false}, {"typed in lower case", false}, {"changed", true}};
        for (const QString& screen : screens)
            for (const auto& [way, asks] : ways)
                QTest::addRow("%s, %s", qPrintable(screen), qPrintable(way)) << screen << "nom_complet" << way << asks;
    }
    void leavingAsksOnlyForARealChange() {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        QFETCH(QString, way);
        QFETCH(bool, asks);
        const Screen& s = screens().value(screen);
        Server server;
        QPointer<Certificate::CertificateFrame> page = openActive(s, server);
        QVERIFY(page);
        QWidget* within = page->config().steps.isEmpty() ? static_cast<QWidget*>(page.data()) : stepPage(page, 0);
        QLineEdit* name = within->findChild<QLineEdit*>(field);
        QVERIFY(name && name->isVisible());
        const QString stored = name->text();
        // An empty name would make the lower-case way meaningless, as there would be nothing to
        // re-case.
        QVERIFY(!stored.isEmpty());
        name->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(name->hasFocus());
        // Puts the cursor at the end with nothing selected, so typing appends: "x" is then exactly
        // what Backspace removes, and " Rose" extends the name instead of replacing it.
        name->end(false);
        if (way == "typed then set back") {
            QTest::keyClicks(name, "x");
            // Shows that the single keystroke is noticed, so the later "no change" comes from the
            // text being back and not from the typing being ignored.
            QVERIFY(Pending::unsaved(page));
            QTest::keyClick(name, Qt::Key_Backspace);
        } else if (way == "typed in lower case") {
            // The stored name in lower case, its accents kept (typed as a paste would).
            name->selectAll();
            // insert() replaces the selection, so the field holds just the lower-case text.
            name->insert(stored.toLower());
            Q_EMIT name->textEdited(name->text());
        } else if (way == "changed") {
            QTest::keyClicks(name, " Rose");
        }
        // The focus leaves the field, as it does when the agent goes on.
        page->findChild<QWidget*>("backButton")->setFocus();
        // Read after the focus has left: by then the lower-case name must count as equal to the
        // stored one again.
        QCOMPARE(Pending::unsaved(page), asks);
        QString question;
        // Prepared before the click that raises the question; it picks QUITTER and keeps the text
        // for the last check. When no question is expected nothing would answer one, so the page
        // must leave by itself.
        if (asks) answerQuestion(&question, "QUITTER");
        page->findChild<QAbstractButton*>("backButton")->click();
        // Leaving counts whether the page was deleted or merely replaced as the current one.
        QTRY_VERIFY_WITH_TIMEOUT(!page || nav()->current() != page, 20000);
        // For the rows that ask, this requires a question text to have been captured.
        QCOMPARE(question.isEmpty(), !asks);
    }
};

VELTARO_TEST_MAIN(TestCertificateNames)
#include "test_certificate_names.moc"
