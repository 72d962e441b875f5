// The birth correction and consultation screens against a fake server: the load by id_sql (else
// id_naissance), the readings, the load gate over the shared fault table, the update's 38 keys and its
// outcomes, the documents' requests, the read-only layout.
#include "faults.h"
#include "screen_test_base.h"
#include "stored_act_world.h"
#include "test_registry.h"

#include "machinery/screen_factory.h"
#include "screens/naissance/impr_naissance.h"
#include "screens/naissance/mod_naissance.h"
#include "screens/registres/form_page.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QJsonArray>
#include <QJsonObject>
#include <QLabel>
#include <QTest>
#include <QToolButton>

namespace {

const QString kSync = QStringLiteral("sync_naissance.php");

// A complete act as the server returns it, with values picked for the conversions they force: "f"
// for the sex, numbers where the form holds text, 1 and "0" for the two death flags, a zero date,
// a trailing blank in the birthplace, and a null mention. A change here shifts the expectations of
// the load, update and document cases together.
QJsonObject record() {
    return {{"id_naissance", 12},
            {"identifiant_acte", "0012/2024"},
            {"type_acte", "Jugement"},
            {"date_acte", "2024-03-05"},
            {"num_registre", 45},
            {"centre_etat_civil", "Ancien centre"},
            {"nom_prenoms", "KABORÉ Awa"},
            {"sexe", "f"},
            {"heure_naissance", "10:30"},
            {"jour_naissance", 5},
            {"mois_naissance", "Mars"},
            {"annee_naissance", 2024},
            {"lieu_naissance", "Koudougou "},
            {"pere_nom_prenoms", "KABORÉ Issa"},
            {"pere_date_naissance", "1980-01-01"},
            {"pere_lieu_naissance", "Pô"},
            {"pere_profession", "Cultivateur"},
            {"pere_domicile", "Sabou"},
            {"pere_decede", 1},
            {"mere_nom_prenoms", "SAWADOGO Ida"},
            {"mere_date_naissance", "35 ans"},
            {"mere_lieu_naissance", "Réo"},
            {"mere_profession", "Ménagère"},
            {"mere_domicile", "Sabou"},
            {"mere_decedee", "0"},
            {"declarant_nom_prenoms", "KABORÉ Issa"},
            {"declarant_lien_parente", "Père"},
            {"declarant_profession", "Cultivateur"},
            {"declarant_domicile", "Sabou"},
            {"jugement_num", "J-1"},
            {"jugement_date", "0000-00-00"},
            {"jugement_tribunal", "TGI de Koudougou"},
            {"officier_nom", "ANCIEN Officier"},
            {"officier_qualite", "Officier de l'Etat Civil"},
            {"mention_mariage", "Marié le 1er mai 2050"},
            {"autres_mentions", QJsonValue::Null}};
}

// The list line a screen is opened with. Its id differs from id_sql, so using the wrong one shows,
// and its mention_mariage contradicts the record's, so the printed text reveals which source won.
QJsonObject row() {
    return {{"id", 99},
            {"id_sql", 12},
            {"mention_divorce", "Divorcé en 2060"},
            {"autres_mentions", "Autre de la ligne"},
            {"mention_mariage", "de la ligne"}};
}

QJsonObject answer(const QJsonObject& data = record()) {
    return {{"status", "success"}, {"data", data}};
}

// Local database and fake server for one case. The centre and the signatory stored here differ
// from those of the record, which lets the cases check that a value missing from the current lists
// survives loading and saving. The mairie_id 7 is the one the requests must carry.
struct BirthCorrectionWorld : StoredActWorld {
    BirthCorrectionWorld() {
        Database* d = db();
        d->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Koudougou"}, {"commune", "Koudougou"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", "Maire"}, {"mairie_id", 7}});
        // The cases look at the fields posted to these two addresses, not at the document
        // returned, so the content of the reply does not matter.
        server.setJson(QStringLiteral("apercu_naissance_pdf.php"), QJsonObject{{"status", "x"}});
        server.setJson(QStringLiteral("modele1.php"), QJsonObject{{"status", "x"}});
    }
    // The page asks for its act while opening, so the answer for kSync has to be set before this
    // call.
    template <typename Page> Page* open(const QString& name, const QJsonObject& data = row()) {
        return openLoaded<Page>(name, {{"naissanceData", data}});
    }
};

bool buttonOn(QWidget* page, const char* name) {
    return ScreenKit::button(page, name)->isEnabled();
}

} // namespace

// Each case builds its own world, sets the reply to the load, opens a page and then works its
// widgets through the ScreenKit helpers. Load and update share the kSync address, so a case that
// saves swaps the reply after the page has loaded and clears the recorded requests before pressing
// the button.
class TestBirthCorrection : public ScreenTestBase, ScreenKit {
    Q_OBJECT

private slots:
    // Runs before every data row, so that Notices::last() cannot return a message left by the
    // previous one.
    void init() { Notices::clearHistory(); }

    void correctionLoadsTheActByItsId_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("asked");
        QTest::newRow("id_sql") << QJsonObject{{"id", 99}, {"id_sql", 12}, {"id_naissance", 13}} << "12";
        QTest::newRow("id_naissance") << QJsonObject{{"id", 99}, {"id_naissance", "13"}} << "13";
        // With nothing but "id", the request goes out with an empty id_naissance: 99 must not be
        // used as a fallback, as it could designate another act.
        QTest::newRow("never the register number") << QJsonObject{{"id", 99}} << "";
    }
    void correctionLoadsTheActByItsId() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, asked);
        BirthCorrectionWorld w;
        // The same record answers whatever id was asked. That is why idSql() is "12" below even in
        // the row that asked for "13": once loaded, the page takes its id from the record's
        // id_naissance, and the update will target that one.
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage", row);
        const RecordedRequest get = w.server.last(kSync);
        QCOMPARE(get.method, QString("GET"));
        // Comparing the whole list fixes the order of the parameters and rules out extra ones.
        QCOMPARE(get.query, (QList<QPair<QString, QString>>{{"action", "get"}, {"id_naissance", asked}}));
        QCOMPARE(page->idSql(), QString("12"));
    }

    void correctionShowsTheReadings() {
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        QCOMPARE(title(page), QString("MODIFICATION D'UNE NAISSANCE"));
        // No wait is needed: openLoaded returns once the load has settled.
        QVERIFY(page->isLoaded());
        QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
        QCOMPARE(textOf(page, "date_acte"), QString("05/03/2024"));
        QVERIFY(!edit(page, "date_acte")->isReadOnly()); // a date field: typed or picked
        QCOMPARE(textOf(page, "num_registre"), QString("45"));
        QCOMPARE(textOf(page, "jour_naissance"), QString("5"));
        QCOMPARE(textOf(page, "annee_naissance"), QString("2024"));
        // Unlike date_acte, which turns from 2024-03-05 into 05/03/2024, this field may also hold
        // an age such as the mother's "35 ans", so its text is left alone.
        QCOMPARE(textOf(page, "pere_date_naissance"), QString("1980-01-01")); // as stored
        // The record holds "0000-00-00", which reads as no date and not as a date to display.
        QCOMPARE(textOf(page, "jugement_date"), QString(""));
        QCOMPARE(choice(page, "sexe")->value(), QString("Féminin"));
        QCOMPARE(choice(page, "centre_etat_civil")->value(), QString("Ancien centre")); // kept and shown
        // The list offers the stored signatories only. The officer of the act is not among them,
        // yet stays the selected value, so saving an old act does not change who signed it.
        QCOMPARE(choice(page, "officier_nom")->items(), QStringList{"ZONGO Ali"});
        QCOMPARE(choice(page, "officier_nom")->value(), QString("ANCIEN Officier"));
        // The flags arrive in different types, the number 1 and the string "0"; the second must
        // read as false although it is a non-empty string.
        QVERIFY(page->findChild<QCheckBox*>("pere_decede")->isChecked());
        QVERIFY(!page->findChild<QCheckBox*>("mere_decedee")->isChecked());
        QCOMPARE(page->findChild<FormKit::FieldBox*>("heure_naissanceBox")->label()->text(),
                 QString("Heure de Naissance"));
        QCOMPARE(page->findChild<FormKit::FieldBox*>("pere_date_naissanceBox")->label()->text(),
                 QString("Date / Âge du Père"));
        QVERIFY(!page->findChild<QWidget*>("date_impressionBox"));
        QStringList sections;
        // Two tests are needed: isHidden() catches a title hidden by itself, isVisibleTo() a title
        // inside a hidden block. The first two characters, such as "1.", are enough to check
        // numbering and order.
        for (QLabel* l : page->findChildren<QLabel*>("sectionTitle"))
            if (!l->isHidden() && l->parentWidget()->isVisibleTo(page)) sections << l->text().left(2);
        QCOMPARE(sections, (QStringList{"1.", "2.", "3.", "4.", "5.", "6."}));
        // A declaration hides the judgment, whose fields are still sent.
        choice(page, "type_acte")->choose("Déclaration");
        QVERIFY(!page->findChild<QWidget*>("jugement_numBox")->isVisibleTo(page));
        // Index 32 counts from zero in the update's field list, action being 0 and is_archive 37.
        // Adding or moving a field before jugement_num breaks this line as well as the full list
        // checked in the update case.
        QCOMPARE(page->updateFields().at(32), qMakePair(QString("jugement_num"), QString("J-1")));
    }

    // addFaultRows() brings the "fault" column along with the common rows; the rows added here are
    // specific to the shape of this record and have to follow it.
    void failedLoadsKeepSavingAndDocumentsOff_data() {
        addFaultRows();
        QTest::newRow("status error") << "status_error_no_message";
        QTest::newRow("list member") << "list_member";
        QTest::newRow("no id_naissance") << "no_id";
        QTest::newRow("data not an object") << "data_list";
    }
    void failedLoadsKeepSavingAndDocumentsOff() {
        QFETCH(QString, fault);
        // Both screens meet the same fault, each time in a fresh world, because they share the
        // gate but differ in wording and in what a missing id means.
        for (bool correction : {true, false}) {
            BirthCorrectionWorld w;
            QJsonObject data = record();
            // An array where a single value is expected refuses the whole load: a partly filled
            // form could otherwise be saved over the act.
            if (fault == "list_member") {
                data.insert("num_registre", QJsonArray{1});
                w.server.setJson(kSync, answer(data));
            } else if (fault == "no_id") {
                data.remove("id_naissance");
                w.server.setJson(kSync, answer(data));
            } else if (fault == "data_list") {
                // The status says success but data is a list, so the status alone cannot decide
                // that the load succeeded.
                w.server.setJson(kSync, QJsonObject{{"status", "success"}, {"data", QJsonArray{}}});
            } else {
                // Whatever is not built above is left to the shared helper, including
                // "status_error_no_message".
                applyFault(w.server, kSync, fault, false);
            }
            FormKit::FormPage* page =
                correction ? static_cast<FormKit::FormPage*>(w.open<ModNaissancePage>("ModNaissancePage"))
                           : static_cast<FormKit::FormPage*>(w.open<ImprNaissancePage>("ImprNaissancePage"));
            if (fault == "no_id" && !correction) {
                // The consultation prints an act without its id; nothing is written over.
                QVERIFY(page->isLoaded());
                continue;
            }
            auto* line = page->findChild<QLabel*>("loadError");
            // isVisibleTo(page) asks whether the line would show with its page, whether or not the
            // page itself is on screen.
            QVERIFY2(line->isVisibleTo(page), qPrintable(fault));
            // The reason in parentheses varies with the fault, so only the fixed start and end of
            // the message are compared.
            QVERIFY(line->text().startsWith("❌ Erreur : chargement impossible ("));
            QVERIFY(line->text().endsWith(correction ? "). Enregistrement et documents désactivés."
                                                     : "). Documents désactivés."));
            QVERIFY(!page->isLoaded());
            QVERIFY(!buttonOn(page, "copieButton"));
            QVERIFY(!buttonOn(page, "extraitButton"));
            if (correction) QVERIFY(!buttonOn(page, "saveButton"));
            const int before = w.server.requests().size();
            // The handler is called directly because a disabled button would swallow the click:
            // saving has to be refused in the handler too, not only by the button's state.
            if (correction) static_cast<ModNaissancePage*>(page)->_sauvegarderModification();
            // A request could leave after the call returns, so the event loop runs for a moment
            // before the count is compared with the one taken before.
            QTest::qWait(50);
            QCOMPARE(w.server.requests().size(), before);
        }
    }

    void updateSendsTheCorrectedActTrimmed() {
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        // The load is over, so the reply for the address can now become the one for the update.
        w.server.setJson(kSync, QJsonObject{{"status", "success"}});
        // The blanks are deliberate: edited fields are trimmed when sent, so " J-2 " becomes "J-2"
        // and a profession made of two spaces becomes an empty string.
        fill(page, {{"nom_prenoms", " KABORÉ Awa Marie "},
                    {"jour_naissance", " 6 "},
                    {"pere_profession", "  "},
                    {"jugement_num", " J-2 "}});
        // Without this the GET of the load would satisfy the wait below before the POST had left.
        w.server.clearRequests();
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kSync));
        const RecordedRequest update = w.server.last(kSync);
        QCOMPARE(update.method, QString("POST"));
        // Names, values and order are all compared. The date goes out as displayed, 05/03/2024,
        // the sex as its label and the check boxes as "true" or "false". date_naissance_texte
        // joins the day, month and year as they stand in the form: the day typed as " 6 " gives "
        // 6  Mars 2024", with its blanks, while jour_naissance itself is trimmed to "6".
        const QList<QPair<QString, QString>> expected{{"action", "update"},
                                                      {"id_sql", "12"},
                                                      {"mairie_id", "7"},
                                                      {"type_acte", "Jugement"},
                                                      {"identifiant_acte", "0012/2024"},
                                                      {"date_acte", "05/03/2024"},
                                                      {"num_registre", "45"},
                                                      {"centre_etat_civil", "Ancien centre"},
                                                      {"nom_prenoms", "KABORÉ Awa Marie"},
                                                      {"sexe", "Féminin"},
                                                      {"jour_naissance", "6"},
                                                      {"mois_naissance", "Mars"},
                                                      {"annee_naissance", "2024"},
                                                      {"date_naissance_texte", " 6  Mars 2024"},
                                                      {"heure_naissance", "10:30"},
                                                      // untouched: as loaded, its blank kept
                                                      {"lieu_naissance", "Koudougou "},
                                                      {"pere_nom_prenoms", "KABORÉ Issa"},
                                                      {"pere_date_naissance", "1980-01-01"},
                                                      {"pere_lieu_naissance", "Pô"},
                                                      {"pere_profession", ""},
                                                      {"pere_domicile", "Sabou"},
                                                      {"pere_decede", "true"},
                                                      {"mere_nom_prenoms", "SAWADOGO Ida"},
                                                      {"mere_date_naissance", "35 ans"},
                                                      {"mere_lieu_naissance", "Réo"},
                                                      {"mere_profession", "Ménagère"},
                                                      {"mere_domicile", "Sabou"},
                                                      {"mere_decedee", "false"},
                                                      {"declarant_nom_prenoms", "KABORÉ Issa"},
                                                      {"declarant_lien_parente", "Père"},
                                                      {"declarant_profession", "Cultivateur"},
                                                      {"declarant_domicile", "Sabou"},
                                                      {"jugement_num", "J-2"},
                                                      {"jugement_date", ""},
                                                      {"jugement_tribunal", "TGI de Koudougou"},
                                                      {"officier_nom", "ANCIEN Officier"},
                                                      {"officier_qualite", "Officier de l'Etat Civil"},
                                                      {"is_archive", "false"}};
        QCOMPARE(update.fields, expected);
        // The request has been received at this point but its reply may not have been handled,
        // hence a wait; the checks that follow rely on it.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("✅ Acte mis à jour avec succès"), 20000);
        QCOMPARE(Notices::last().color, Theme::success);
        QCOMPARE(button(page, "saveButton")->text(), QString("MODIFIÉ"));
        QVERIFY(page->correctionSent());
    }

    void updateOutcomesAndOneAtATime() {
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        FakeAnswer slow = FakeServer::json(QJsonObject{{"status", "success"}});
        // The delay keeps the first update running long enough for the second press and the button
        // check to happen during it.
        slow.delayMs = 400;
        w.server.setAnswer(kSync, slow);
        w.server.clearRequests();
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kSync));
        press(page, "saveButton");               // while the first runs: nothing
        QVERIFY(!buttonOn(page, "copieButton")); // no document while the update runs
        // Waiting for both conditions matters: the correction must be recorded as sent and the
        // page free again, or the next press would be ignored like the second one.
        QTRY_VERIFY_WITH_TIMEOUT(page->correctionSent() && !page->isSaving(), 20000);
        // The load was cleared from the record beforehand, so this count covers updates alone: two
        // presses, one request.
        QCOMPARE(w.server.count(kSync), 1);
        // A later refusal says so in red and keeps "MODIFIÉ"; a failure too.
        w.server.setJson(kSync, QJsonObject{{"status", "error"}, {"message", "Acte verrouillé"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Acte verrouillé"), 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(button(page, "saveButton")->text(), QString("MODIFIÉ"));
        // A refusal without a message falls back to the word "Erreur", which the notice prefixes
        // as usual, giving "Erreur : Erreur". The text differs from the previous notice, so the
        // wait cannot succeed on the old one.
        w.server.setJson(kSync, QJsonObject{{"status", "error"}});
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("❌ Erreur : Erreur"), 20000);
        // The back arrow hands the list its reload.
        QCOMPARE(page->property("screenResult"), QVariant(true));
    }

    // One row for each field that must be filled, so a failure names the field concerned.
    void blankRequiredFieldsBlockSaveAndDocuments_data() {
        QTest::addColumn<QString>("key");
        for (const char* key :
             {"identifiant_acte", "nom_prenoms", "jour_naissance", "annee_naissance", "lieu_naissance"})
            QTest::newRow(key) << key;
    }
    void blankRequiredFieldsBlockSaveAndDocuments() {
        QFETCH(QString, key);
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        // Spaces rather than an empty text: the required check has to trim before it decides.
        type(page, key, "   ");
        w.server.clearRequests();
        // The documents are held back by the same check as the save, so the three buttons are
        // pressed in turn and none may send anything.
        for (const char* b : {"saveButton", "copieButton", "extraitButton"})
            press(page, b);
        QTest::qWait(50);
        QVERIFY(w.server.requests().isEmpty());
        QCOMPARE(errorUnder(page, key), QString("Requis"));
        // The message belongs to the blank field alone; another field of the form stays without
        // one.
        QCOMPARE(errorUnder(page, "pere_nom_prenoms"), QString());
    }

    void correctionDateCheck_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::addColumn<QString>("message"); // "" = no alert
        QTest::newRow("32") << "32"
                            << "Mars"
                            << "2024"
                            << "Le jour doit être compris entre 1 et 31.";
        QTest::newRow("0") << "0"
                           << "Mars"
                           << "2024"
                           << "Le jour doit être compris entre 1 et 31.";
        QTest::newRow("30 février") << "30"
                                    << "Février"
                                    << "2023"
                                    << "Février : max 29 jours";
        // February is capped at 29 whatever the year: 2023 is not a leap year and the day still
        // passes, while 30 is refused.
        QTest::newRow("29 février") << "29"
                                    << "Février"
                                    << "2023"
                                    << "";
        // The length of the other months is not checked beyond the general limit of 31, so 31
        // April raises no alert.
        QTest::newRow("31 avril") << "31"
                                  << "Avril"
                                  << "2024"
                                  << "";
        // The day is as wrong as in the first row, but without a year the date is incomplete and
        // the check stays silent.
        QTest::newRow("no year") << "32"
                                 << "Mars"
                                 << ""
                                 << "";
    }
    void correctionDateCheck() {
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        QFETCH(QString, message);
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        // Month and year are set before the day, so that the date is complete when the day field
        // loses the focus.
        choice(page, "mois_naissance")->setValue(month);
        type(page, "annee_naissance", year);
        type(page, "jour_naissance", day);
        QString shown;
        // Queued before the event, since the alert opens while the event is handled. If no alert
        // opens the callback does not run, shown stays empty and matches the empty message of the
        // quiet rows.
        Dialogs::answerNext([&shown](QDialog* d) {
            shown = d->findChild<QLabel*>("alerteMessage")->text();
            clickButton(d, "OK");
        });
        // Sending the event by hand triggers the check without depending on which window the
        // platform has made active.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(edit(page, "jour_naissance"), &out);
        QCOMPARE(shown, message);
        if (!message.isEmpty()) QCOMPARE(Dialogs::shownTitles().last(), QString("Erreur Date"));
        // In the quiet rows the queued answer is still pending, and it would be taken by a dialog
        // of a later row. The titles are read first because this call resets them too.
        Dialogs::clearTestState();
        QCOMPARE(textOf(page, "jour_naissance"), day); // kept as typed
    }

    void correctionDocumentsPostTheFormAsTyped() {
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ModNaissancePage>("ModNaissancePage");
        // As it stands, its names re-cased.
        edit(page, "nom_prenoms")->setText("kaboré awa corrigée ");
        // The callback runs while the preview is open: it waits for the request to arrive, then
        // closes the dialog so that press() can return.
        Dialogs::answerNext([&w](QDialog* d) {
            QVERIFY(w.server.waitForRequest("apercu_naissance_pdf.php"));
            d->reject();
        });
        press(page, "copieButton");
        const RecordedRequest copy = w.server.last("apercu_naissance_pdf.php");
        QCOMPARE(copy.fields.size(), 44);
        // "kaboré awa corrigée " gives "KABORÉ Awa Corrigée": first word in capitals, the
        // following ones capitalised, last blank dropped. The form takes the same text, so the
        // screen and the document agree.
        QCOMPARE(copy.field("nom_prenoms"), QString("KABORÉ Awa Corrigée"));
        QCOMPARE(textOf(page, "nom_prenoms"), QString("KABORÉ Awa Corrigée"));
        QCOMPARE(copy.field("id_naissance_sql"), QString("12"));
        QCOMPARE(copy.field("pere_decede"), QString("true"));
        Dialogs::answerNext([&w](QDialog* d) {
            QVERIFY(w.server.waitForRequest("modele1.php"));
            d->reject();
        });
        press(page, "extraitButton");
        QTRY_VERIFY_WITH_TIMEOUT(!w.server.last("modele1.php").isNull(), 20000);
        const RecordedRequest extract = w.server.last("modele1.php");
        QCOMPARE(extract.fields.size(), 36);
        // The extract carries only the part before the slash: "0012/2024" is sent as "0012".
        QCOMPARE(extract.field("identifiant_acte"), QString("0012"));
        QCOMPARE(Dialogs::shownTitles().last(), QString("Extrait A4"));
    }

    void consultationIsReadOnlyAndPrintsTheMentions() {
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ImprNaissancePage>("ImprNaissancePage");
        QCOMPARE(title(page), QString("CONSULTATION ET IMPRESSION"));
        QVERIFY(page->isLoaded());
        // The choices of the correction screen become plain read-only fields here, which is why
        // the value is read with textOf() and not with choice().
        QVERIFY(!page->findChild<FormKit::ChoiceBox*>("sexe"));
        QCOMPARE(textOf(page, "sexe"), QString("Féminin")); // the text it holds
        QCOMPARE(textOf(page, "centre_etat_civil"), QString("Ancien centre"));
        // Walking all the line edits also covers a field added later; the failure message gives
        // its name.
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        // The death flag is a label shown or hidden instead of a check box: visible for the
        // father, whose flag is 1, hidden for the mother, whose flag is "0".
        QVERIFY(page->findChild<QLabel*>("pere_decede")->isVisibleTo(page));
        QCOMPARE(page->findChild<QLabel*>("pere_decede")->text(), QString("Décédé(e)"));
        QVERIFY(!page->findChild<QLabel*>("mere_decedee")->isVisibleTo(page));
        QVERIFY(!page->findChild<QCheckBox*>("declarant_pere"));
        QVERIFY(page->findChild<QWidget*>("bottomBar")->isVisibleTo(page));
        QVERIFY(button(page, "copieButton")->minimumWidth() >= 140);

        Dialogs::answerNext([&w](QDialog* d) {
            QVERIFY(w.server.waitForRequest("apercu_naissance_pdf.php"));
            d->reject();
        });
        press(page, "copieButton");
        const RecordedRequest copy = w.server.last("apercu_naissance_pdf.php");
        // Four fields more than the 44 posted for the same document by the correction screen, and
        // flags written "OUI" and "NON" where that one sends "true".
        QCOMPARE(copy.fields.size(), 48);
        QCOMPARE(copy.field("pere_decede"), QString("OUI"));
        QCOMPARE(copy.field("mere_decedee"), QString("NON"));
        // Each mention from the record, else from the row.
        QCOMPARE(copy.field("mention_mariage"), QString("Marié le 1er mai 2050"));
        // The record has no mention_divorce, so the row supplies it. A null counts as missing too,
        // hence the row's autres_mentions below, and mention_deces, found in neither, is sent
        // empty.
        QCOMPARE(copy.field("mention_divorce"), QString("Divorcé en 2060"));
        QCOMPARE(copy.field("mention_deces"), QString(""));
        QCOMPARE(copy.field("autres_mentions"), QString("Autre de la ligne"));
        QCOMPARE(copy.field("mairie_id"), QString("7"));
    }

    void consultationShowsTheJudgmentOnlyForJugement_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("shown");
        QTest::newRow("Jugement") << "Jugement" << true;
        // The comparison is case-sensitive: a type in lower case does not open the judgment
        // section.
        QTest::newRow("jugement") << "jugement" << false;
        QTest::newRow("absent") << "" << false;
    }
    void consultationShowsTheJudgmentOnlyForJugement() {
        QFETCH(QString, type);
        QFETCH(bool, shown);
        BirthCorrectionWorld w;
        QJsonObject data = record();
        // The empty type stands for a record without the key, not for one holding an empty string.
        if (type.isEmpty())
            data.remove("type_acte");
        else
            data.insert("type_acte", type);
        w.server.setJson(kSync, answer(data));
        auto* page = w.open<ImprNaissancePage>("ImprNaissancePage");
        QCOMPARE(page->findChild<QWidget*>("jugement_numBox")->isVisibleTo(page), shown);
        // Without a type the act is displayed as a declaration, which agrees with the judgment
        // being hidden.
        if (type.isEmpty()) QCOMPARE(textOf(page, "type_acte"), QString("Déclaration"));
    }

    // The two widths sit on either side of the limit: 699 stacks the fields and 700 already keeps
    // them side by side.
    void rowsStackBelow700_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void rowsStackBelow700() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        BirthCorrectionWorld w;
        w.server.setJson(kSync, answer());
        auto* page = w.open<ImprNaissancePage>("ImprNaissancePage");
        // The stack is resized rather than the page, which receives its width from the container.
        // The new size may arrive later, hence the wait.
        w.stack.resize(width, 700);
        QTRY_COMPARE_WITH_TIMEOUT(page->isNarrow(), stacked, 20000);
        // The row is reached as the parent of one of its boxes. The cast gives null if the box
        // sits in another kind of container, which the next check reports before the pointer is
        // used.
        auto* rowOf = qobject_cast<FormKit::ResponsiveRow*>(page->findChild<QWidget*>("type_acteBox")->parentWidget());
        QVERIFY(rowOf);
        // The page's own flag is not enough: the row has to have followed it, or the fields would
        // keep their former arrangement.
        QCOMPARE(rowOf->isNarrow(), stacked);
    }
};

VELTARO_TEST_MAIN(TestBirthCorrection)
#include "test_birth_correction.moc"
