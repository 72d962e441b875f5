// The marriage correction against a fake server: the stored act in the tabs, what stays as stored, the load
// gate, the correction's body and its one save per opening, and its documents.
#include "faults.h"
#include "screen_test_base.h"
#include "stored_act_world.h"
#include "test_registry.h"
#include "waits.h"

#include "machinery/screen_factory.h"
#include "screens/mariage/mod_mariage.h"
#include "services/marriage_rules.h"
#include "widgets/document_preview.h"
#include "widgets/theme.h"

#include <QTabBar>
#include <QTest>

namespace {

// The script names serve twice: to set the fake server's answers and to look up or count the
// requests it recorded.
const QString kModGet = QStringLiteral("get_mariage.php");
const QString kUpdate = QStringLiteral("update_mariage.php");
const QString kModCopy = QStringLiteral("apercu_mariage_pdf.php");
// This text is both a function stored for a signatory and a quality expected on the form, so the
// two must stay identical.
const QString kModDelegue = QStringLiteral("Officier d'Etat Civil Délégué");

// The act the fake server returns on opening. Fields without a special value hold their own key,
// so a value shown or sent under the wrong name stands out in a comparison.
QJsonObject storedMarriage() {
    QJsonObject data;
    for (const QString& key : MarriageRules::updateKeys())
        data.insert(key, key);
    // The identifier and the day are JSON numbers while the year is text: the page must accept
    // both and show the day as "7".
    data.insert("id_mariage", 17);
    data.insert("jour_mariage", 7);
    data.insert("mois_mariage", "Août");
    data.insert("annee_mariage", "1998");
    data.insert("date_mariage", "1998-08-07");
    data.insert("regime_matrimonial", "Monogamie biens séparés");
    data.insert("heure_mariage", "10h30"); // a real hour: the update sends no other
    // The four birth dates cover the shapes a stored date may have: year first, the zero date and
    // day first. On the form "1970-05-17" becomes "17/05/1970", "0000-00-00" becomes empty and
    // "17/05/1960" stays as it is.
    data.insert("epoux_date_naissance", "1970-05-17");
    data.insert("epouse_date_naissance", "0000-00-00");
    data.insert("temoin_epoux_date_naiss", "17/05/1960");
    data.insert("temoin_epouse_date_naiss", "1962-01-02");
    data.insert("temoin_epoux_sexe", "F");
    // A value that is neither "M" nor "F", to show that the form keeps it and sends it back.
    data.insert("temoin_epouse_sexe", "X");
    data.insert("officier_nom", "ZONGO Ali");
    // Differs on purpose from the function stored for ZONGO Ali among the signatories, so a test
    // can tell the stored quality from one derived from the officer.
    data.insert("officier_qualite", "Officier d'Etat Civil");
    return data;
}

// Adds what a correction needs to the world of a stored act: an answer for the update script and
// local rows for the town hall and its officers. A test changes the act through the constructor,
// or an answer through server, before the request it concerns.
struct CorrectionWorld : StoredActWorld {
    explicit CorrectionWorld(const QJsonObject& data = storedMarriage()) : StoredActWorld(kModGet, data, kModCopy) {
        // Success is the default answer; the refusal tests replace it afterwards with another call
        // for the same script.
        server.setJsonText(kUpdate, R"({"status":"success","message":"ok"})");
        Database* d = db();
        d->insertOrReplace("mairie_config",
                           {{"mairie_id", 7}, {"nom_mairie", "Mairie de Koudougou"}, {"commune", "Koudougou"}});
        // The officer choice draws on these rows, so they have to be in place before a page opens.
        // The two functions differ because the quality proposed for an officer follows from the
        // function.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", kModDelegue}, {"mairie_id", 7}});
        d->insertOrReplace("signataires", {{"nom", "SANOU Léa"}, {"fonction", "Maire"}, {"mairie_id", 7}});
    }
    ModMariagePage* openPage(qint64 id = 17) {
        // Returns once the load has ended, whether it succeeded or not; the tests of failed loads
        // rely on this and check isLoaded() themselves. The default 17 is the id_mariage of
        // storedMarriage().
        return openLoaded<ModMariagePage>("ModMariagePage", {{"mariageId", id}});
    }
};

} // namespace

// ScreenTestBase comes first because Qt requires the QObject base to be the first one when a class
// has several.
class TestModMariage : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this after each test function and each data row. The record of shown dialogs
    // is shared state: left behind, it would break a later test that expects an empty list of
    // titles.
    void cleanup() { Dialogs::clearTestState(); }

    void storedActFillsTheTabs() {
        CorrectionWorld w;
        auto* page = w.openPage();
        // The identifier given on opening must reach the load request.
        QCOMPARE(w.server.last(kModGet).queryValue("id_mariage"), QString("17"));
        QCOMPARE(title(page), QString("MODIFICATION - MARIAGE"));
        QCOMPARE(textOf(page, "jour_mariage"), QString("7"));
        QCOMPARE(choice(page, "mois_mariage")->value(), QString("Août"));
        QCOMPARE(choice(page, "regime_matrimonial")->value(), QString("Monogamie biens séparés"));
        QCOMPARE(textOf(page, "epoux_date_naissance"), QString("17/05/1970"));
        QCOMPARE(textOf(page, "epouse_date_naissance"), QString());
        QCOMPARE(textOf(page, "temoin_epoux_date_naiss"), QString("17/05/1960"));
        QCOMPARE(textOf(page, "temoin_epouse_date_naiss"), QString("02/01/1962"));
        QCOMPARE(choice(page, "temoin_epoux_sexe")->value(), QString("F"));
        // An unknown value is kept in the choice instead of falling back to "M", which is what an
        // absent one gives.
        QCOMPARE(choice(page, "temoin_epouse_sexe")->value(), QString("X"));
        // The stored quality stays, though the officer's function says otherwise.
        QCOMPARE(choice(page, "officier_nom")->value(), QString("ZONGO Ali"));
        QCOMPARE(choice(page, "officier_qualite")->value(), QString("Officier d'Etat Civil"));
        QCOMPARE(page->findChild<QLabel*>("loadError")->isVisible(), false);
        // The correction's own words.
        QCOMPARE(page->findChild<FormKit::FieldBox*>("epoux_pere_professionBox")->label()->text(),
                 QString("Profession Père"));
        QCOMPARE(page->findChild<FormKit::FieldBox*>("date_impressionBox")->label()->text(),
                 QString("Date d'Impression"));
        // A tap never clears the stored identifier.
        QTest::mouseClick(edit(page, "identifiant_acte"), Qt::LeftButton);
        QCOMPARE(textOf(page, "identifiant_acte"), QString("identifiant_acte"));
    }

    // Under 800 pixels the rows stack, and the bottom bar's buttons keep their full size.
    void narrowWindowKeepsFullSizeButtons() {
        CorrectionWorld w;
        auto* page = w.openPage();
        // 800 itself still stacks, and 1000 is the one width here that does not.
        for (int width : {600, 800, 1000}) {
            w.stack.resize(width, 700);
            // The page takes its new width through the layout, possibly after resize() has
            // returned, so the test waits for it before reading isStacked().
            QTRY_COMPARE(page->width(), width);
            QCOMPARE(page->isStacked(), width <= 800);
            const QList<FormKit::ActionButton*> buttons = page->findChildren<FormKit::ActionButton*>();
            // Without this check an empty list would let the loop below pass without testing a
            // button.
            QVERIFY(!buttons.isEmpty());
            for (FormKit::ActionButton* b : buttons) {
                // The minimum size is checked on hidden buttons too, but the real size just on
                // visible ones, since a hidden widget may not have been laid out yet.
                QVERIFY2(b->minimumSize().width() >= 150 && b->minimumSize().height() >= 55, qPrintable(b->text()));
                if (b->isVisible()) QVERIFY(b->width() >= 150 && b->height() >= 55);
            }
        }
    }

    void storedValuesOutsideTheListsStay_data() {
        QTest::addColumn<QString>("officer");
        QTest::addColumn<QString>("quality");
        QTest::addColumn<QString>("shownQuality");
        QTest::newRow("unlisted officer, foreign quality") << "Ancien Maire"
                                                           << "Maire"
                                                           << "Maire";
        // An empty quality is filled from the function of an officer found in the list. ZONGO Ali
        // is stored with kModDelegue, so that is what appears.
        QTest::newRow("listed officer, empty quality filled") << "ZONGO Ali"
                                                              << "" << kModDelegue;
        // With no such officer in the list there is no function to derive a quality from, and the
        // field stays empty.
        QTest::newRow("unlisted officer, empty quality") << "Ancien Maire"
                                                         << ""
                                                         << "";
    }
    void storedValuesOutsideTheListsStay() {
        QFETCH(QString, officer);
        QFETCH(QString, quality);
        QFETCH(QString, shownQuality);
        QJsonObject data = storedMarriage();
        // The month, regime and sex leave their lists in three ways: empty, unknown and absent.
        // The first two are kept as stored, and the absent sex becomes "M".
        data.insert("mois_mariage", "");
        data.insert("regime_matrimonial", "Communauté");
        data.insert("officier_nom", officer);
        data.insert("officier_qualite", quality);
        data.remove("temoin_epouse_sexe");
        CorrectionWorld w(data);
        auto* page = w.openPage();
        QCOMPARE(choice(page, "mois_mariage")->value(), QString());
        QCOMPARE(choice(page, "regime_matrimonial")->value(), QString("Communauté"));
        // The text on screen is checked besides the value, because an unlisted value could be kept
        // internally while the box shows something else.
        QCOMPARE(choice(page, "regime_matrimonial")->currentText(), QString("Communauté"));
        QCOMPARE(choice(page, "officier_nom")->value(), officer);
        QCOMPARE(choice(page, "officier_qualite")->value(), shownQuality);
        QCOMPARE(choice(page, "temoin_epouse_sexe")->value(), QString("M"));
        // A pick runs the officer rule.
        choice(page, "officier_nom")->choose("SANOU Léa");
        // On loading, the rule fills just an empty quality; on a pick it replaces what is there.
        // SANOU Léa's function "Maire" gives "Officier d'Etat Civil", even over a stored "Maire".
        QCOMPARE(choice(page, "officier_qualite")->value(), QString("Officier d'Etat Civil"));
    }

    void monthOutsideTheListWaitsForAChoice_data() {
        QTest::addColumn<QJsonValue>("month");
        // "Aout" lacks the accent of the list's "Août", so it does not match.
        QTest::newRow("legacy Aout") << QJsonValue("Aout");
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
    }
    // The stored month is kept, but neither document prints "07/00/1998": they wait for a month of the list,
    // and the save stays the one that says what to correct.
    void monthOutsideTheListWaitsForAChoice() {
        QFETCH(QJsonValue, month);
        QJsonObject data = storedMarriage();
        // The key is removed first, so that the undefined row leaves an act without a month
        // instead of the "Août" of storedMarriage().
        data.remove("mois_mariage");
        if (!month.isUndefined()) data.insert("mois_mariage", month);
        CorrectionWorld w(data);
        auto* page = w.openPage();
        // The load itself succeeded. The line that reports a failed load is used here for another
        // message, so its being visible does not mean that the act is missing.
        QVERIFY(page->isLoaded());
        // toString() gives an empty string for an undefined value, so the absent month is expected
        // to look like the empty one.
        QCOMPARE(choice(page, "mois_mariage")->value(), month.toString());
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QString("❌ Mois du mariage à choisir avant d'imprimer."));
        // The buttons sit on the fifth tab, counted from 0. It has to be current, or the
        // isVisible() checks below would fail.
        page->setCurrentTab(4);
        QVERIFY(button(page, "saveButton")->isEnabled());
        for (const char* name : {"copieButton", "extraitButton"}) {
            QVERIFY2(button(page, name)->isVisible() && !button(page, name)->isEnabled(), name);
            // The click must have no effect on a disabled button; the counts below prove that no
            // document was requested.
            button(page, name)->click();
        }
        // A count of 0 means something only once the network is quiet, as a late request would
        // otherwise be missed.
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kModCopy), 0);
        QCOMPARE(Dialogs::shownTitles(), QStringList());

        // A month of the list turns them on; the copy prints it.
        choice(page, "mois_mariage")->choose("Août");
        // The pick alone hides the line and enables both documents; no new load or save is needed.
        QVERIFY(!line->isVisible());
        for (const char* name : {"copieButton", "extraitButton"})
            QVERIFY2(button(page, name)->isEnabled(), name);
        // The closer is set up before the press, because the preview opens during it and has to be
        // closed for the test to go on.
        closePreviewWhenLoaded();
        press(page, "copieButton");
        QCOMPARE(w.server.count(kModCopy), 1);
        // 7, "Août" and 1998 print as "07/08/1998", day first and padded, unlike the year-first
        // date the correction sends.
        QCOMPARE(w.server.last(kModCopy).field("date_mariage"), QString("07/08/1998"));
    }

    void correctionBody() {
        CorrectionWorld w;
        auto* page = w.openPage();
        // The spaces around the 9 test two rules at once: the date ignores them and the day field
        // keeps them.
        type(page, "jour_mariage", " 9 ");
        page->setCurrentTab(4);
        press(page, "saveButton");
        QVERIFY(w.server.waitForRequest(kUpdate));
        const RecordedRequest r = w.server.last(kUpdate);
        // The comparison covers the names and their order, so a field added, lost or moved in the
        // body fails here.
        QCOMPARE(r.fieldKeys(), MarriageRules::updateKeys());
        QCOMPARE(r.field("id_mariage"), QString("17"));
        // The date is computed from the edited parts: " 9 ", "Août" and 1998 give 1998-08-09, not
        // the stored 1998-08-07.
        QCOMPARE(r.field("date_mariage"), QString("1998-08-09"));
        QCOMPARE(r.field("jour_mariage"), QString(" 9 "));
        // Stored as "1970-05-17" but sent as the form shows it, day first.
        QCOMPARE(r.field("epoux_date_naissance"), QString("17/05/1970"));
        QCOMPARE(r.field("temoin_epouse_sexe"), QString("X"));
        QCOMPARE(r.field("epoux_domicile"), QString("epoux_domicile"));
        // waitForRequest ends when the request arrives; the page is saved only once it has handled
        // the answer, hence the second wait.
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(lastNoticeText(), QString("✅ Acte modifié avec succès"));
        QCOMPARE(button(page, "saveButton")->text(), QString("ENREGISTRÉ"));
        // The result is set on success and stays unset after a refusal, as refusalsAndFaults
        // checks.
        QCOMPARE(page->property("screenResult"), QVariant(true));
        // One correction per opening.
        press(page, "saveButton");
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kUpdate), 1);
    }

    void refusalsAndFaults_data() {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("notice");
        QTest::newRow("refused with a message")
            << QByteArray(R"({"status":"error","message":"Verrouillé"})") << 200 << "❌ Erreur : Verrouillé";
        // With no message in the answer, the notice falls back on "Erreur serveur".
        QTest::newRow("refused without one")
            << QByteArray(R"({"status":"error"})") << 200 << "❌ Erreur : Erreur serveur";
        // The answer is read whatever its status.
        QTest::newRow("success under a 500")
            << QByteArray(R"({"status":"success"})") << 500 << "✅ Acte modifié avec succès";
        // A body that is not JSON fails even under a 200, with a notice of its own.
        QTest::newRow("not JSON") << QByteArray("<b>Fatal</b>") << 200 << "❌ Erreur : Réponse invalide du serveur";
    }
    void refusalsAndFaults() {
        QFETCH(QByteArray, answer);
        QFETCH(int, status);
        QFETCH(QString, notice);
        CorrectionWorld w;
        auto* page = w.openPage();
        // This must follow the construction of the world, whose own success answer it replaces,
        // and come before the press that uses it.
        w.server.setJsonText(kUpdate, answer, status);
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(lastNoticeText(), notice);
        // The expected notice also decides the expected state: a row starting with ✅ must leave
        // the page saved, the others must leave it open to another attempt.
        QCOMPARE(page->isSaved(), notice.startsWith("✅"));
        QCOMPARE(page->property("screenResult").isValid(), notice.startsWith("✅"));
    }

    void failedLoadsBlockSaveAndDocuments_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("filled"); // epoux_nom_prenoms after the load
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"error","message":"Acte introuvable"})") << "";
        QTest::newRow("404") << 404 << QByteArray(R"({"status":"error"})") << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << "";
        // The status is a success but one field holds an object where text is expected. The
        // husband's name is already on screen, yet the act counts as not loaded: saving a partly
        // filled form would overwrite the stored act with its gaps.
        QTest::newRow("partial") << 200
                                 << QByteArray(R"({"status":"success","data":{"epoux_nom_prenoms":"KABORÉ Issa",)"
                                               R"("epoux_pere_nom":{"x":1}}})")
                                 << "KABORÉ Issa";
    }
    void failedLoadsBlockSaveAndDocuments() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, filled);
        CorrectionWorld w;
        // The answer is replaced before the page opens, since opening sends the load request.
        w.server.setJsonText(kModGet, body, status);
        auto* page = w.openPage();
        QVERIFY(!page->isLoaded());
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line->isVisible());
        // Just the start is compared, because the reason in brackets differs from row to row.
        QVERIFY(line->text().startsWith("❌ Erreur : chargement impossible ("));
        QCOMPARE(textOf(page, "epoux_nom_prenoms"), filled);
        page->setCurrentTab(4);
        // Unlike a missing month, a failed load blocks the save as well as the two documents.
        for (const char* name : {"saveButton", "copieButton", "extraitButton"}) {
            QVERIFY2(!button(page, name)->isEnabled(), name);
            button(page, name)->click();
        }
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kUpdate), 0);
        QCOMPARE(w.server.count(kModCopy), 0);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
    }

    void unreachableLoad() {
        CorrectionWorld w;
        // The server stops before the page opens, so the load gets no answer at all, not even an
        // error status.
        w.server.stop();
        auto* page = w.openPage();
        QVERIFY(!page->isLoaded());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
    }

    void copyNamesTheActAndShowsTheEdit() {
        ScreenWorld log;
        // Log lines are recorded between begin() and end(). The inner block destroys the page and
        // its world before end(), so what they log while closing falls within the recording.
        log.begin();
        {
            CorrectionWorld w;
            auto* page = w.openPage();
            // The hour is typed but not saved: the copy has to print what is on the form, not what
            // is stored.
            type(page, "heure_mariage", "11h");
            // A 200 that carries an HTML error instead of a PDF. The status alone does not make it
            // a document, and the page must log its text.
            w.server.setAnswer(kModCopy, FakeAnswer{200, "Erreur PHP", "text/html"});
            QString title;
            // The closer writes the preview's title through the pointer, so the variable has to
            // live until the press below has finished.
            closePreviewWhenLoaded(nullptr, &title);
            page->setCurrentTab(4);
            press(page, "copieButton");
            QCOMPARE(title, QString("Copie d'Acte de Mariage"));
            const RecordedRequest r = w.server.last(kModCopy);
            // A field added to or dropped from the copy's request changes this number, even if the
            // fields checked below stay right.
            QCOMPARE(r.fieldKeys().size(), 51);
            QCOMPARE(r.field("id_mariage"), QString("17"));
            QCOMPARE(r.field("heure_mariage"), QString("11h"));
            QCOMPARE(r.field("date_mariage"), QString("07/08/1998"));
            QVERIFY(ScreenWorld::logged("🚨 ERREUR PDF Copie: Erreur PHP"));
        }
        log.end();
    }
};

// These tests show real widgets, so they need the main function with a GUI, unlike tests of
// requests alone.
VELTARO_TEST_MAIN(TestModMariage)
#include "test_mod_mariage.moc"
