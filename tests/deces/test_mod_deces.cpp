// The death correction screen against a fake server: the act read by id_sql or id_deces into the form, the
// sections by type, a load that failed keeping update and documents off, the 42-key update and its outcomes,
// required fields, the declarant ticks, the documents on the extract's layout row, and the 700 px break of the
// correction and the consultation.
#include "canned.h"
#include "faults.h"
#include "new_act_checks.h"
#include "screen_test_base.h"
#include "stored_act_world.h"
#include "test_registry.h"

#include "machinery/screen_factory.h"
#include "screens/deces/mod_deces.h"
#include "services/death_documents.h"
#include "services/death_rules.h"
#include "widgets/theme.h"

#include <QCheckBox>
#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {

// The read of the act and its update share this address, so the tests tell them apart by request
// method or by running count: the load is request 1, the first update request 2.
const QString kModSync = QStringLiteral("sync_deces.php");
const QString kModCopy = QStringLiteral("apercu_deces_pdf.php");

// The stored act as the server gives it back: numbers, 1/0 ticks, yyyy-mm-dd dates.
QJsonObject storedDeath() {
    // Many values are picked to exercise a conversion checked after the load: the number 4 is
    // shown as "4", "F" as "Féminin", 2025-03-06 as 06/03/2025, and the ticks 1 and "0" as "true"
    // and "false". The jugement_date is already day first and must come through unchanged.
    return QJsonObject{{"id_deces", 41},
                       {"type_acte", "Déclaration"},
                       {"identifiant_acte", "0012/2025"},
                       {"date_acte", "2025-03-06"},
                       {"num_registre", 4},
                       {"centre_etat_civil", "Centre disparu"},
                       {"nom_prenoms", "SAWADOGO Aminata"},
                       {"sexe", "F"},
                       {"jour_deces", 3},
                       {"mois_deces", "Février"},
                       {"annee_deces", 2025},
                       {"lieu_deces", "Ziniaré"},
                       {"situation_matrimoniale", "Mariée"},
                       {"date_mariage", "0000-00-00"},
                       {"nom_epoux_se", "ZONGO Issa"},
                       {"nom_pere", "SAWADOGO Moussa"},
                       {"pere_decede", 1},
                       {"nom_mere", "OUÉDRAOGO Awa"},
                       {"mere_decedee", "0"},
                       {"jugement_date", "12/01/2025"},
                       {"officier_nom", "ILBOUDO Jean"},
                       {"officier_qualite", "Officier de l'Etat Civil"},
                       {"mention_rectification", "[1/2/2025] : Lire Aminata"}};
}

using NewActChecks::visibleSectionTitles;

// Each test builds its own world, so local tables and request counts start afresh. The base class
// gets the stored act and both addresses; the constructor then fills the local tables, which has
// to be done before a page is opened because the page reads them while loading.
struct CorrectionWorld : StoredActWorld {
    CorrectionWorld() : StoredActWorld(kModSync, storedDeath(), kModCopy) {
        rendersExtract("modele3_deces_A5.php");
        Database* d = db();
        // The identifier 7 ties the rows together: the signatory and both layout rows carry the
        // same mairie_id, and the update is expected to post it.
        d->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Mairie de Koudougou"}});
        // The only local signatory is not the act's officer, ILBOUDO Jean, and the only centre
        // below is not "Centre disparu". Adding either stored value to these tables would empty
        // the check that values outside the lists are kept.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", "Maire"}, {"mairie_id", 7}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        // Row 2 is the screen's layout row at load; row 5, the newest, the extract's.
        d->insertOrReplace("extrait_config", {{"id", 2}, {"mairie_id", 7}, {"marge_haut", 30.0}});
        // The margins differ on purpose, 30.0 in row 2 and 12.5 here, so that the margin posted
        // with a document tells which row it was built from.
        d->insertOrReplace("extrait_config", {{"id", 5},
                                              {"mairie_id", 7},
                                              {"format_extrait", "A5"},
                                              {"modele_selectionne", "Modèle 3"},
                                              {"marge_haut", 12.5}});
    }

    // The default row carries two different identifiers, id_sql 41 and id_deces 8, so the request
    // shows which one wins: the load must ask for 41.
    ModDecesPage* openPage(const QJsonObject& row = {{"id_sql", 41}, {"id_deces", 8}, {"id", "0012/2025"}}) {
        auto* page = qobject_cast<ModDecesPage*>(openScreen("ModDecesPage", row));
        // The callers use the page without a null check, so a screen that is not registered, or is
        // of another class, stops the run here with a clear message.
        if (!page) qFatal("ModDecesPage is not registered");
        return page;
    }
    // The correction or the consultation of a row, once loaded.
    FormKit::FormPage* openScreen(const QString& name, const QJsonObject& row = {{"id_sql", 41}, {"id", "0012/2025"}}) {
        // Returns the common base class, which lets the width test drive the correction and the
        // consultation through the same code. The row travels under "decesData", and the false
        // archive flag is the one the update test expects back as is_archive.
        return openLoaded<FormKit::FormPage>(name, {{"decesData", row}, {"isArchive", false}});
    }
};

} // namespace

// ScreenTestBase has to stay the first base, since moc needs the QObject side first under multiple
// inheritance. Qt Test runs each private slot as a test, and a slot whose name ends in _data
// supplies the rows for the slot of the same name.
class TestModDeces : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    void loadsTheStoredActIntoTheForm() {
        CorrectionWorld w;
        ModDecesPage* page = w.openPage();
        // The query has an id_deces parameter, but the value expected in it is the row's id_sql.
        const RecordedRequest get = w.server.last(kModSync);
        QCOMPARE(get.queryValue("action"), QString("get"));
        QCOMPARE(get.queryValue("id_deces"), QString("41"));
        QCOMPARE(title(page), QString("MODIFICATION D'UN DÉCÈS"));
        QVERIFY(page->isLoaded());
        QCOMPARE(page->idSql(), QString("41"));
        FormKit::Form* f = page->form();
        QCOMPARE(f->value("identifiant_acte"), QString("0012/2025"));
        QCOMPARE(f->value("date_acte"), QString("06/03/2025"));
        QCOMPARE(f->value("num_registre"), QString("4"));
        QCOMPARE(f->value("sexe"), QString("Féminin"));
        QCOMPARE(f->value("jour_deces"), QString("3"));
        // The server's zero date, 0000-00-00, stands for no date and must open as an empty field,
        // not as a date made of zeros.
        QCOMPARE(f->value("date_mariage"), QString());
        QCOMPARE(f->value("jugement_date"), QString("12/01/2025"));
        QCOMPARE(f->value("pere_decede"), QString("true"));
        QCOMPARE(f->value("mere_decedee"), QString("false"));
        // Values outside the local lists are shown and kept.
        QCOMPARE(choice(page, "centre_etat_civil")->currentText(), QString("Centre disparu"));
        QCOMPARE(f->value("officier_nom"), QString("ILBOUDO Jean"));
        QCOMPARE(choice(page, "officier_nom")->items(), QStringList{"ZONGO Ali"});
        // A married deceased shows the marriage row.
        QVERIFY(f->widget("date_mariage")->isVisible());
        // The judgment section is absent from the list because the stored type is "Déclaration";
        // the section test below covers the other types.
        QCOMPARE(visibleSectionTitles(page), (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. LE DÉFUNT",
                                                          "3. LES PARENTS DU DÉFUNT", "4. DÉCLARANT", "5. SIGNATURE"}));
        QVERIFY(f->widget("declarant_nom_prenoms")->isVisible());

        // Choosing another officer keeps the quality.
        choice(page, "officier_nom")->choose("ZONGO Ali");
        // The quality still has the stored text after the choice, although the local signatory
        // chosen has the function "Maire".
        QCOMPARE(f->value("officier_qualite"), QString("Officier de l'Etat Civil"));
        choice(page, "situation_matrimoniale")->choose("Veuve");
        // The marriage row follows the choice as it changes, not just at load: "Mariée" from the
        // stored act showed it and "Veuve" hides it again.
        QVERIFY(!f->widget("date_mariage")->isVisible());
    }

    void rowWithoutIdSqlIsReadByIdDeces() {
        CorrectionWorld w;
        ModDecesPage* page = w.openPage({{"id_deces", "8"}, {"id", "0012/2025"}});
        // Without id_sql the load falls back on id_deces, given here as text. The request asks for
        // 8 while the answer says 41, so the check that follows can tell the row's identifier from
        // the server's.
        QCOMPARE(w.server.last(kModSync).queryValue("id_deces"), QString("8"));
        // The identifier sent back is the one the server gave.
        QCOMPARE(page->idSql(), QString("41"));
    }

    void sectionsFollowTheType_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QStringList>("titles");
        // This flag is about the declarant's fields, not the section title: in the judgment rows
        // "5. DÉCLARANT" is still among the visible titles while the fields are hidden.
        QTest::addColumn<bool>("declarantShown");
        const QString refs = "1. RÉFÉRENCES DE L'ACTE", defunt = "2. LE DÉFUNT", parents = "3. LES PARENTS DU DÉFUNT";
        QTest::newRow("declaration") << "Déclaration"
                                     << QStringList{refs, defunt, parents, "4. DÉCLARANT", "5. SIGNATURE"} << true;
        QTest::newRow("judgment") << "Jugement"
                                  << QStringList{refs, defunt, parents, "4. JUGEMENT", "5. DÉCLARANT", "5. SIGNATURE"}
                                  << false;
        // The type is compared with its case: "jugement" does not bring up the judgment section,
        // yet the declarant's fields are hidden all the same.
        QTest::newRow("lower-case judgment")
            << "jugement" << QStringList{refs, defunt, parents, "5. DÉCLARANT", "5. SIGNATURE"} << false;
    }
    void sectionsFollowTheType() {
        QFETCH(QString, type);
        QFETCH(QStringList, titles);
        QFETCH(bool, declarantShown);
        CorrectionWorld w;
        QJsonObject act = storedDeath();
        act.insert("type_acte", type);
        // The answer has to be replaced before the page is opened, because the sections are laid
        // out from the type read during the load.
        w.server.setJsonText(kModSync, storedActAnswer(act));
        ModDecesPage* page = w.openPage();
        QCOMPARE(visibleSectionTitles(page), titles);
        QCOMPARE(page->form()->widget("declarant_nom_prenoms")->isVisible(), declarantShown);
        QCOMPARE(page->form()->widget("declarant_pere")->isVisible(), declarantShown);
    }

    // A failed or partial load says so in red and keeps the update and the documents off.
    void failedLoadKeepsSaveAndDocumentsOff_data() {
        // This call has to come first: it declares the "fault" column that the rows below fill,
        // and Qt Test accepts no row before a column exists.
        addFaultRows();
        QTest::newRow("refused") << "refused";
        QTest::newRow("data a list") << "data_list";
        QTest::newRow("member an object") << "member_object";
        QTest::newRow("no id_deces") << "no_id";
        QTest::newRow("row without any id") << "no_row_id";
    }
    void failedLoadKeepsSaveAndDocumentsOff() {
        QFETCH(QString, fault);
        CorrectionWorld w;
        // Set before the page is opened, since the load that must time out starts there.
        w.shortTimeoutsOnTimeoutRow();
        QJsonObject act = storedDeath();
        QJsonObject row{{"id_sql", 41}};
        // Each branch spoils one thing: the status, the shape of "data" (a list where an object is
        // expected), one member of the act, or its identifier. The commas keep the edit of the act
        // and the new answer in one statement, which the unbraced else chain requires. "no_row_id"
        // changes just the row and leaves the server's good answer in place; names not listed here
        // go to applyFault.
        if (fault == "refused")
            w.server.setJsonText(kModSync, R"({"status":"error","message":"Acte introuvable"})");
        else if (fault == "data_list")
            w.server.setJsonText(kModSync, R"({"status":"success","data":[]})");
        else if (fault == "member_object")
            act.insert("nom_pere", QJsonObject{{"x", 1}}), w.server.setJsonText(kModSync, storedActAnswer(act));
        else if (fault == "no_id")
            act.remove("id_deces"), w.server.setJsonText(kModSync, storedActAnswer(act));
        else if (fault == "no_row_id")
            row = QJsonObject{{"id", "0012/2025"}};
        else
            applyFault(w.server, kModSync, fault);
        ModDecesPage* page = w.openPage(row);
        QVERIFY(!page->isLoaded());
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line && line->isVisible());
        // Just the start and the end of the line are compared, because the reason between the
        // brackets changes with the fault.
        QVERIFY2(line->text().startsWith("❌ Erreur : chargement impossible ("), qPrintable(line->text()));
        QVERIFY(line->text().endsWith("Enregistrement et documents désactivés."));
        for (const char* name : {"saveButton", "copieButton", "extraitButton"}) {
            QPushButton* b = button(page, name);
            QVERIFY2(!b->isEnabled(), name);
            // QPushButton::click() does nothing on a disabled button, so these clicks back up the
            // enabled check: had a button stayed live, its request or dialog would show in the
            // checks below.
            b->click();
        }
        // Lets whatever the clicks may have queued run before the requests and dialogs are
        // counted.
        QCoreApplication::processEvents();
        QCOMPARE(w.server.count(kModCopy), 0);
        QVERIFY(Dialogs::shownTitles().isEmpty());
        // The load itself may have reached the server, depending on the fault, so the check is on
        // the method: a POST here would be an update sent from a form that never loaded.
        for (const RecordedRequest& r : w.server.requests(kModSync))
            QCOMPARE(r.method, QString("GET"));
        // With no identifier in the row there is nothing to ask for, so not even the read is sent.
        // The loop above then has no request to look at, which is why the count is checked
        // separately.
        if (fault == "no_row_id") QCOMPARE(w.server.count(kModSync), 0);
    }

    void updateSendsTheActAndSaysSo() {
        CorrectionWorld w;
        ModDecesPage* page = w.openPage();
        // The two typed values show different treatment: the spaces around the place are trimmed
        // before sending, while the leading space in the date of the act is posted as typed.
        type(page, "lieu_deces", "  Koudougou  ");
        type(page, "date_acte", " 06/03/2025");
        // The handler answers by method, so the update gets its success while a read of the same
        // address would still receive the stored act.
        w.server.setHandler(kModSync, [](const RecordedRequest& r) {
            return r.method == "POST" ? FakeServer::jsonText(R"({"status":"success","message":"ok"})")
                                      : FakeServer::jsonText(storedActAnswer(storedDeath()));
        });
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kModSync, 2));
        // The request reaching the server does not mean the page has handled the reply, so the
        // test waits for the label before it looks at the notice.
        QTRY_COMPARE_WITH_TIMEOUT(button(page, "saveButton")->text(), QString("MODIFIÉ"), 20000);
        QCOMPARE(lastNoticeText(), QString("✅ Acte mis à jour"));
        QCOMPARE(Notices::last().color, Theme::success);
        const RecordedRequest post = w.server.last(kModSync);
        // The whole list of keys is compared, so a key added or dropped on one side fails here
        // even if the values checked below are right.
        QCOMPARE(post.fieldKeys(), DeathRules::updateKeys());
        QCOMPARE(post.field("action"), QString("update"));
        QCOMPARE(post.field("id_sql"), QString("41"));
        QCOMPARE(post.field("mairie_id"), QString("7"));
        QCOMPARE(post.field("lieu_deces"), QString("Koudougou"));
        QCOMPARE(post.field("date_acte"), QString(" 06/03/2025"));
        QCOMPARE(post.field("pere_decede"), QString("true"));
        QCOMPARE(post.field("mere_decedee"), QString("false"));
        // A centre missing from the local list goes back as it was read; replacing it with a local
        // choice would alter an act the user did not touch there.
        QCOMPARE(post.field("centre_etat_civil"), QString("Centre disparu"));
        QCOMPARE(post.field("declarant_profession"), QString()); // never sent
        QCOMPARE(post.field("is_archive"), QString("false"));
        QVERIFY(page->correctionSent());

        // A second update is sent too; a refusal after it keeps "MODIFIÉ" and says why in red.
        w.server.setJsonText(kModSync, R"({"status":"error","message":"Verrou"})");
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kModSync, 3));
        // The wait is on the notice, not on the button: the label already reads "MODIFIÉ" from the
        // first update and would prove nothing about this reply.
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("❌ Erreur : Verrou"), 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(button(page, "saveButton")->text(), QString("MODIFIÉ"));
        // A refusal without a message falls back on the word "Erreur", which gives "❌ Erreur :
        // Erreur". That text differs from the previous notice, so the wait cannot be satisfied by
        // the old one.
        w.server.setJsonText(kModSync, R"({"status":"error"})");
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kModSync, 4));
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("❌ Erreur : Erreur"), 20000);
    }

    void updateFailureKeepsTheInput() {
        CorrectionWorld w;
        ModDecesPage* page = w.openPage();
        type(page, "lieu_deces", "Koudougou");
        // Stopped after the load, so that the form is filled and enabled and it is the update that
        // meets the dead connection.
        w.server.stop();
        press(page, "saveButton");
        QTRY_VERIFY_WITH_TIMEOUT(lastNoticeText().startsWith("❌ Erreur : "), 20000);
        // The end of saving is awaited separately from the notice, because the label checked below
        // is the one shown once the page is idle again.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isSaving(), 20000);
        QCOMPARE(textOf(page, "lieu_deces"), QString("Koudougou"));
        // With no earlier success the button returns to "ENREGISTRER", unlike the refusal after a
        // successful update, which leaves "MODIFIÉ".
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRER"));
    }

    void requiredFieldsBlockUpdateAndDocuments_data() {
        QTest::addColumn<QString>("key");
        for (const char* key : {"identifiant_acte", "nom_prenoms", "annee_deces", "lieu_deces"})
            QTest::newRow(key) << key;
    }
    void requiredFieldsBlockUpdateAndDocuments() {
        QFETCH(QString, key);
        CorrectionWorld w;
        ModDecesPage* page = w.openPage();
        // Three spaces count as empty: the required check looks at the trimmed text.
        type(page, key, "   ");
        press(page, "saveButton");
        press(page, "copieButton");
        press(page, "extraitButton");
        QCOMPARE(fieldError(page, key), QString("Requis"));
        // The one request is the load. None of the three presses got past the required field, and
        // no preview dialog was opened either.
        QCOMPARE(w.server.count(kModSync), 1);
        QVERIFY(Dialogs::shownTitles().isEmpty());
    }

    // Ticking a parent copies the loaded parent's name, profession and domicile and the link; the other tick
    // goes off. The declarant's profession and domicile open empty and are never sent.
    void declarantTicksCopyTheLoadedParent() {
        CorrectionWorld w;
        QJsonObject act = storedDeath();
        act.insert("profession_pere", "Cultivateur");
        act.insert("domicile_pere", "Secteur 1");
        act.insert("profession_mere", "Ménagère");
        act.insert("domicile_mere", "Secteur 2");
        act.insert("declarant_nom_prenoms", "KONÉ Ali");
        act.insert("declarant_lien_parente", "Oncle");
        // "Stocké" is a marker: it is in the server's answer but must show up neither in the
        // declarant's fields nor in the update.
        act.insert("declarant_profession", "Stocké");
        act.insert("declarant_domicile", "Stocké");
        w.server.setJsonText(kModSync, storedActAnswer(act));
        ModDecesPage* page = w.openPage();
        QCOMPARE(textOf(page, "declarant_nom_prenoms"), QString("KONÉ Ali"));
        QCOMPARE(textOf(page, "declarant_profession"), QString());
        QCOMPARE(textOf(page, "declarant_domicile"), QString());
        auto* lePere = page->findChild<QCheckBox*>("declarant_pere");
        auto* laMere = page->findChild<QCheckBox*>("declarant_mere");
        QVERIFY(lePere && laMere && lePere->isVisible());
        // Both ticks open clear, so the stored declarant, "KONÉ Ali", stays until the user ticks a
        // parent.
        QVERIFY(!lePere->isChecked() && !laMere->isChecked());
        lePere->click();
        QCOMPARE(textOf(page, "declarant_nom_prenoms"), QString("SAWADOGO Moussa"));
        QCOMPARE(textOf(page, "declarant_lien_parente"), QString("Père"));
        QCOMPARE(textOf(page, "declarant_profession"), QString("Cultivateur"));
        QCOMPARE(textOf(page, "declarant_domicile"), QString("Secteur 1"));
        // The father is still ticked at this point. Ticking the mother has to clear that tick and
        // overwrite all four fields, so nothing of the father remains beside her name.
        laMere->click();
        QVERIFY(!lePere->isChecked());
        QCOMPARE(textOf(page, "declarant_nom_prenoms"), QString("OUÉDRAOGO Awa"));
        QCOMPARE(textOf(page, "declarant_lien_parente"), QString("Mère"));
        QCOMPARE(textOf(page, "declarant_profession"), QString("Ménagère"));
        QCOMPARE(textOf(page, "declarant_domicile"), QString("Secteur 2"));
        // Builds the body without sending it, which lets the test check the keys and their
        // positions directly.
        const Fields body = page->updateFields();
        QCOMPARE(keysOf(body), DeathRules::updateKeys());
        QVERIFY(!keysOf(body).contains("declarant_profession") && !keysOf(body).contains("declarant_domicile"));
        // Positions 34 and 35 are fixed by the key order, so a key inserted earlier in the body
        // shifts them and fails here.
        QCOMPARE(body.at(34), qMakePair(QString("declarant_nom_prenoms"), QString("OUÉDRAOGO Awa")));
        QCOMPARE(body.at(35), qMakePair(QString("declarant_lien_parente"), QString("Mère")));
    }

    // Below 700 px both screens stack each row's fields.
    void rowsStackBelow700_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        for (const char* screen : {"ModDecesPage", "ImprDecesPage"}) {
            // The two widths sit on either side of the break: 699 stacks the fields, while 700
            // itself already counts as wide.
            QTest::addRow("%s 699", screen) << screen << 699 << true;
            QTest::addRow("%s 700", screen) << screen << 700 << false;
        }
    }
    void rowsStackBelow700() {
        QFETCH(QString, screen);
        QFETCH(int, width);
        QFETCH(bool, stacked);
        CorrectionWorld w;
        FormKit::FormPage* page = w.openScreen(screen);
        // The stack that holds the page is resized, not the page, so the new width reaches it
        // through the layout; hence the wait on the next line.
        w.stack.resize(width, 700);
        QTRY_COMPARE_WITH_TIMEOUT(page->isNarrow(), stacked, 20000);
        for (const char* key : {"type_acte", "lieu_deces", "date_naissance_mere"}) {
            // Each field sits in a box named after its key, for example "lieu_decesBox", whose
            // parent is the row that stacks. If a field were moved out of such a row the cast
            // would give null and the check below would name the key.
            auto* row =
                qobject_cast<FormKit::ResponsiveRow*>(page->findChild<QWidget*>(QString(key) + "Box")->parentWidget());
            QVERIFY2(row, key);
            QCOMPARE(row->isNarrow(), stacked);
        }
    }

    // The extract's settings row becomes the layout row of the copy asked after it.
    void copyAfterAnExtractUsesItsRow() {
        CorrectionWorld w;
        ModDecesPage* page = w.openPage();
        QCOMPARE(page->layoutRow()->value("id").toInt(), 2);
        // Before any extract the body carries the margin of row 2, written with one decimal. This
        // is the starting point for the 12.5 expected at the end.
        QCOMPARE(page->_buildPdfBody().at(47).second, QString("30.0"));
        // The closing is armed before the press so that it is ready when the preview appears, and
        // armed again below for the second preview.
        closePreviewWhenLoaded();
        press(page, "extraitButton");
        QVERIFY(w.server.waitForRequest("modele3_deces_A5.php"));
        QTRY_VERIFY_WITH_TIMEOUT(Dialogs::shownTitles().contains("Extrait A5"), 20000);
        closePreviewWhenLoaded();
        press(page, "copieButton");
        QVERIFY(w.server.waitForRequest(kModCopy));
        QTRY_VERIFY_WITH_TIMEOUT(Dialogs::shownTitles().contains("Copie Intégrale"), 20000);
        const RecordedRequest copy = w.server.last(kModCopy);
        QCOMPARE(copy.fieldKeys(), DeathDocuments::bodyKeys());
        // 12.5 comes from row 5. Had the extract not replaced the layout row, the copy would still
        // carry the 30.0 of row 2.
        QCOMPARE(copy.field("marge_haut"), QString("12.5"));
        QCOMPARE(copy.field("id_deces_sql"), QString("41"));
        QCOMPARE(copy.field("date_acte"), QString("06/03/2025"));
        QCOMPARE(copy.field("pere_decede"), QString("true"));
        // The extract and the copy go to different addresses but post the same set of keys.
        QCOMPARE(w.server.last("modele3_deces_A5.php").fieldKeys(), DeathDocuments::bodyKeys());
    }
};

// The class is declared in a .cpp file, so the moc output has to be included after it; without
// that include the Q_OBJECT members would not link.
VELTARO_TEST_MAIN(TestModDeces)
#include "test_mod_deces.moc"
