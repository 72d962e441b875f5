// The marriage consultation against a fake server: the stored act in five read-only sections, the load gate
// (refused, failed, partial, no server id), the width break, and the copy and the extract it posts.
#include "faults.h"
#include "screen_test_base.h"
#include "stored_act_world.h"
#include "test_registry.h"
#include "waits.h"

#include "machinery/screen_factory.h"
#include "screens/mariage/impr_mariage.h"
#include "services/marriage_documents.h"
#include "widgets/document_preview.h"
#include "widgets/theme.h"

#include <QTest>

namespace {

// Each test builds its own ConsultationWorld, which hands the stored act and the two script names
// to StoredActWorld and fills the local tables the documents read. The page is then opened from a
// list row, asks the server for the act by id and fills its form. Tests read that form or press
// the document buttons and compare the recorded request. Replies that differ from the stored act
// must be set before the page opens, because the request goes out on opening.
const QString kGet = QStringLiteral("get_mariage.php");
const QString kCopy = QStringLiteral("apercu_mariage_pdf.php");
const QString kDelegue = QStringLiteral("Officier d'Etat Civil Délégué");

// The values are chosen to exercise the conversions: a birth date with a time, a zero date, one
// already written day first, a register number sent as a JSON number, and no temoin_epouse_sexe at
// all. The other tests reuse this act and change only what they need, so a new value here can
// alter what they compare.
QJsonObject storedAct() {
    return {{"id_mariage", 17},
            {"identifiant_acte", "0042/2023"},
            {"num_registre", 3},
            {"date_mariage", "2023-12-02"},
            {"mois_mariage", "Décembre"},
            {"heure_mariage", "10h"},
            {"regime_matrimonial", "Polygamie biens séparés"},
            {"epoux_nom_prenoms", "KABORÉ Issa"},
            {"epoux_date_naissance", "1990-05-17 00:00:00"},
            {"epoux_pere_nom", "KABORÉ Paul"},
            {"epoux_pere_profession", "Cultivateur"},
            {"epouse_nom_prenoms", "ZONGO Awa"},
            {"epouse_date_naissance", "0000-00-00"},
            {"epouse_mere_domicile", "Ziniaré"},
            {"temoin_epoux_sexe", "X"},
            {"temoin_epoux_nom", "SANOU Léa"},
            {"temoin_epoux_date_naiss", "17/05/1960"},
            {"temoin_epouse_nom", "TRAORÉ Ali"},
            {"officier_nom", "ZONGO Ali"},
            {"officier_qualite", kDelegue}};
}

// The id used for loading is text here but a number in the stored act. "id" holds the act number
// and "id_sql" repeats the 17, which lets a test take id_mariage away and see whether another key
// is used instead.
QJsonObject listRow() {
    return {{"id_mariage", "17"}, {"id", "0042/2023"}, {"id_sql", "17"}, {"epoux_nom_prenoms", "KABORÉ Issa"}};
}

// A server and a town hall, number 7, that stay alive for one test. The local rows deliberately
// disagree with each other and with the act, so a posted value shows which source it came from.
struct ConsultationWorld : StoredActWorld {
    explicit ConsultationWorld(const QJsonObject& data = storedAct()) : StoredActWorld(kGet, data, kCopy) {
        // This must be the script that the template row below leads to: format "a5" and "Modèle 2"
        // give modele2_mariage_A5.php.
        rendersExtract("modele2_mariage_A5.php");
        Database* d = db();
        d->insertOrReplace("mairie_config",
                           {{"mairie_id", 7}, {"nom_mairie", "Mairie de Koudougou"}, {"commune", "Koudougou"}});
        // The name equals the act's officier_nom, but the function differs from the act's
        // officier_qualite. A posted "Maire" therefore comes from this row and not from the act.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", "Maire"}, {"mairie_id", 7}});
        // The screen's settings row (the town hall's first) hides the logo; the newest row is the template.
        d->insertOrReplace("extrait_config", {{"id", 1}, {"mairie_id", 7}, {"afficher_logo", 0}});
        // No bottom margin, title size or stamp alignment is set, so the extract test can also
        // check the values used when the template is silent.
        d->insertOrReplace("extrait_config", {{"id", 2},
                                              {"mairie_id", 7},
                                              {"afficher_logo", 1},
                                              {"format_extrait", "a5"},
                                              {"modele_selectionne", "Modèle 2"},
                                              {"marge_haut", 25.0},
                                              {"afficher_sexe", 1}});
    }
    // Tests check the loaded page right after this call without waiting for the load themselves. A
    // test that has to see the page while it is still loading creates it through the factory
    // instead.
    ImprMariagePage* openPage(const QJsonObject& mariageData = listRow()) {
        return openLoaded<ImprMariagePage>("ImprMariagePage", {{"mariageData", mariageData}});
    }
};

// The box's object name is the field key plus "Box". The key must belong to a field on the page,
// since the result of the lookup is used directly.
QString labelOf(QWidget* page, const QString& key) {
    return page->findChild<FormKit::FieldBox*>(key + QStringLiteral("Box"))->label()->text();
}

} // namespace

// QTest runs the private slots, and a slot ending in _data supplies the rows for the one it is
// named after. No fields are kept here, so what a test needs is built inside it.
class TestImprMariage : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    // QTest calls this after each test row, even a failed one. Dialog titles left by one row would
    // otherwise break the checks that expect an empty list in a later one.
    void cleanup() { Dialogs::clearTestState(); }

    void storedActShownReadOnly() {
        ConsultationWorld w;
        auto* page = w.openPage();
        QVERIFY(ScreenFactory::has("ImprMariagePage"));
        QCOMPARE(w.server.last(kGet).method, QString("GET"));
        // The query carries the row's id_mariage, not its act number "0042/2023".
        QCOMPARE(w.server.last(kGet).queryValue("id_mariage"), QString("17"));
        QCOMPARE(title(page), QString("CONSULTATION - MARIAGE"));
        QVERIFY(page->isLoaded());
        QVERIFY(!page->findChild<QLabel*>("loadError")->isVisible());
        QCOMPARE(page->idMariage(), QString("17"));
        FormKit::Form* f = page->form();
        // Dates converted, a number read as its text, sexes as stored, an absent sex "M".
        QCOMPARE(f->value("date_mariage"), QString("02/12/2023"));
        QCOMPARE(f->value("num_registre"), QString("3"));
        // The stored "1990-05-17 00:00:00" loses its time and is turned round to day first.
        QCOMPARE(f->value("epoux_date_naissance"), QString("17/05/1990"));
        // "0000-00-00" stands for no date and must leave the field empty.
        QCOMPARE(f->value("epouse_date_naissance"), QString());
        // Already day first in the stored act, so it must pass through unchanged.
        QCOMPARE(f->value("temoin_epoux_date_naiss"), QString("17/05/1960"));
        QCOMPARE(f->value("temoin_epoux_sexe"), QString("X"));
        QCOMPARE(f->value("temoin_epouse_sexe"), QString("M"));
        QCOMPARE(f->value("regime_matrimonial"), QString("Polygamie biens séparés"));
        // The quality is shown as the act stores it, although the local signatory row gives the
        // same person another function.
        QCOMPARE(f->value("officier_qualite"), kDelegue);
        // Nothing to type into: every line edit is read-only.
        for (QLineEdit* e : page->findChildren<QLineEdit*>())
            QVERIFY2(e->isReadOnly() || !e->isVisible(), qPrintable(e->objectName()));
        // findChild also finds hidden widgets, so these two fields must not have been built at
        // all.
        QVERIFY(!page->findChild<QWidget*>("jour_mariage"));
        QVERIFY(!page->findChild<QWidget*>("date_impression"));
        // The consultation's words; the witnesses' dates named by the side they stand for.
        const QList<QPair<QString, QString>> labels{{"identifiant_acte", "N° Identifiant"},
                                                    {"num_registre", "N° Registre"},
                                                    {"date_mariage", "Date du Mariage"},
                                                    {"heure_mariage", "Heure"},
                                                    {"epoux_date_naissance", "Né le"},
                                                    {"epouse_date_naissance", "Née le"},
                                                    {"epoux_lieu_naissance", "À"},
                                                    {"epoux_pere_nom", "Père"},
                                                    {"epouse_mere_nom", "Mère"},
                                                    {"epoux_pere_profession", "Profession du Père"},
                                                    {"epouse_mere_domicile", "Domicile de la Mère"},
                                                    {"temoin_epoux_date_naiss", "Né le"},
                                                    {"temoin_epouse_date_naiss", "Née le"},
                                                    {"temoin_epoux_sexe", "Sexe"},
                                                    {"officier_nom", "Officier d'État Civil"},
                                                    {"officier_qualite", "Qualité"}};
        for (const auto& [key, label] : labels)
            QCOMPARE(labelOf(page, key), label);
        // Section titles are recognised by their shape, a digit then a dot, as in "2. L'ÉPOUX"; a
        // text such as "17" is passed over. The size test comes first so that reading the second
        // character stays in range. Comparing the whole list fixes the number and the order of the
        // sections.
        QStringList sections;
        for (QLabel* l : page->findChildren<QLabel*>())
            if (l->text().size() > 2 && l->text().at(0).isDigit() && l->text().at(1) == u'.') sections << l->text();
        QCOMPARE(sections,
                 (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. L'ÉPOUX", "3. L'ÉPOUSE", "4. TÉMOINS", "5. SIGNATURE"}));
        for (const char* name : {"extraitButton", "copieButton"})
            QVERIFY2(button(page, name)->isVisible() && button(page, name)->isEnabled(), name);
    }

    void failedLoadsKeepTheDocumentsOff_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("filled"); // epoux_nom_prenoms after the load
        QTest::newRow("refused") << 200 << QByteArray(R"({"status":"error","message":"Acte introuvable"})") << "";
        QTest::newRow("404") << 404 << QByteArray(R"({"status":"error"})") << "";
        QTest::newRow("not JSON") << 200 << QByteArray("<html></html>") << "";
        // The status says success, but data is an array, so there is no act to read.
        QTest::newRow("data not an object") << 200 << QByteArray(R"({"status":"success","data":[1]})") << "";
        // The two raw strings join into one JSON text. The name is readable, but the profession is
        // an array where text is expected: the name is shown and the act still does not count as
        // loaded.
        QTest::newRow("partial") << 200
                                 << QByteArray(R"({"status":"success","data":{"epoux_nom_prenoms":"KABORÉ Issa",)"
                                               R"("epoux_profession":["x"]}})")
                                 << "KABORÉ Issa";
    }
    // Whatever could be read is shown, the red line says why, and neither document can be asked for.
    void failedLoadsKeepTheDocumentsOff() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, filled);
        // The log is begun before the world exists and ended after the inner block has destroyed
        // it, so it covers the whole life of the page.
        ScreenWorld log;
        log.begin();
        {
            ConsultationWorld w;
            // Replaces the good answer before the page is opened; set any later, the page would
            // already have asked.
            w.server.setJsonText(kGet, body, status);
            auto* page = w.openPage();
            QVERIFY(!page->isLoaded());
            auto* line = page->findChild<QLabel*>("loadError");
            QVERIFY(line->isVisible());
            QVERIFY2(line->text().endsWith("Documents désactivés."), qPrintable(line->text()));
            QCOMPARE(page->form()->value("epoux_nom_prenoms"), filled);
            // Not read, so not shown: no witness is said to be a man.
            QCOMPARE(page->form()->value("temoin_epoux_sexe"), QString());
            // Clicking a disabled button does nothing, so this loop only tests the buttons. The
            // two direct calls after it check that the methods refuse on their own as well.
            for (const char* name : {"copieButton", "extraitButton"}) {
                QVERIFY2(!button(page, name)->isEnabled(), name);
                button(page, name)->click();
            }
            page->_afficherCopiePDF();
            page->_afficherExtraitPDF();
            // Waiting first means a request sent by mistake has reached the server before the
            // count is read.
            QVERIFY(waitForNetworkIdle());
            QCOMPARE(w.server.count(kCopy), 0);
            // The refusal opens no dialog; the red line is the only message on screen.
            QCOMPARE(Dialogs::shownTitles(), QStringList());
            QVERIFY(ScreenWorld::logged("Erreur ImprMariage: "));
        }
        log.end();
    }

    void monthOutsideTheListKeepsTheDocumentsOff_data() {
        QTest::addColumn<QJsonValue>("month");
        QTest::newRow("legacy Aout") << QJsonValue("Aout");
        QTest::newRow("empty") << QJsonValue("");
        // Undefined cannot be stored in a JSON object, so the test reads it as "leave the key
        // out".
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("lower case") << QJsonValue("décembre");
        // The number 12 is not translated into "Décembre"; the month must be text from the list.
        QTest::newRow("a number") << QJsonValue(12);
    }
    // The act is shown whole, but nothing can be chosen here: no document prints a month that is not one.
    void monthOutsideTheListKeepsTheDocumentsOff() {
        QFETCH(QJsonValue, month);
        QJsonObject data = storedAct();
        // The month part is 00, so the date cannot supply a month either.
        data.insert("date_mariage", "1998-00-07");
        // Removes the valid "Décembre" first, otherwise the absent row would still have a month.
        data.remove("mois_mariage");
        if (!month.isUndefined()) data.insert("mois_mariage", month);
        ConsultationWorld w(data);
        auto* page = w.openPage();
        // The load itself succeeds. The missing month is a separate condition that keeps the
        // documents off even when the act is complete.
        QVERIFY(page->isLoaded());
        QCOMPARE(page->form()->value("epoux_nom_prenoms"), QString("KABORÉ Issa"));
        auto* line = page->findChild<QLabel*>("loadError");
        QVERIFY(line->isVisible());
        QCOMPARE(line->text(), QString("❌ Mois du mariage à choisir avant d'imprimer."));
        for (const char* name : {"copieButton", "extraitButton"}) {
            QVERIFY2(button(page, name)->isVisible() && !button(page, name)->isEnabled(), name);
            button(page, name)->click();
        }
        page->_afficherCopiePDF();
        page->_afficherExtraitPDF();
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kCopy), 0);
        QCOMPARE(w.server.count("modele2_mariage_A5.php"), 0);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
    }

    void loadsOnlyByTheServerId_data() {
        QTest::addColumn<QJsonValue>("idMariage");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        // This is the act number, which identifies the act to a reader but is not the server's id.
        QTest::newRow("not a number") << QJsonValue("0042/2023");
        QTest::newRow("zero") << QJsonValue(0);
    }
    // Without a server id nothing is asked, not even by the act number: a red line and no document.
    void loadsOnlyByTheServerId() {
        QFETCH(QJsonValue, idMariage);
        ConsultationWorld w;
        QJsonObject row = listRow();
        // "id" and "id_sql" stay in the row, the latter still "17", so the zero requests counted
        // below also show that neither is used as a fallback.
        row.remove("id_mariage");
        if (!idMariage.isUndefined()) row.insert("id_mariage", idMariage);
        auto* page = w.openPage(row);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(w.server.count(kGet), 0);
        QVERIFY(!page->isLoaded());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        QVERIFY(!button(page, "copieButton")->isEnabled());
    }

    void aNumericIdIsAccepted() {
        ConsultationWorld w;
        QJsonObject row = listRow();
        // A JSON number must give the same query text, "17", as the string in the usual row.
        row.insert("id_mariage", 17);
        auto* page = w.openPage(row);
        QCOMPARE(w.server.last(kGet).queryValue("id_mariage"), QString("17"));
        QVERIFY(page->isLoaded());
    }

    // The buttons wait for the load; closing the screen before it ends changes nothing.
    void loadingHidesTheBarAndClosingEarlyIsSafe() {
        ConsultationWorld w;
        FakeAnswer slow{200, storedActAnswer(storedAct()), "application/json"};
        // The delay keeps the answer pending long enough to look at the loading page and close it
        // before the reply arrives.
        slow.delayMs = 400;
        w.server.setAnswer(kGet, slow);
        auto* page =
            qobject_cast<ImprMariagePage*>(ScreenFactory::create("ImprMariagePage", {{"mariageData", listRow()}}));
        w.nav.open(page);
        // The request must have reached the server before the page is closed, otherwise there
        // would be no pending reply to outlive it.
        QVERIFY(w.server.waitForRequest(kGet));
        QVERIFY(page->isLoading());
        QVERIFY(!button(page, "copieButton")->isVisible());
        // A QPointer turns null when its object is destroyed, which lets the test wait for the
        // deletion without touching the page.
        QPointer<ImprMariagePage> watched(page);
        w.nav.pop(page);
        QTRY_VERIFY_WITH_TIMEOUT(!watched, 20000);
        QVERIFY(waitForNetworkIdle());
        // Runs the event loop a little longer after the page is gone, so that anything the late
        // reply still triggers happens inside this test.
        QTest::qWait(50);
    }

    void widthBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("stacked");
        // 699 and 700 are the two sides of the limit: 700 is the first width at which fields stand
        // side by side.
        QTest::newRow("699: stacked") << 699 << true;
        QTest::newRow("700: side by side") << 700 << false;
    }
    void widthBreak() {
        QFETCH(int, width);
        QFETCH(bool, stacked);
        ConsultationWorld w;
        auto* page = w.openPage();
        // The stack is resized, not the page, so the test waits for the page to take the new width
        // before asking whether it is narrow.
        w.stack.resize(width, 800);
        QTRY_COMPARE(page->width(), width);
        QCOMPARE(page->isNarrow(), stacked);
        QWidget* a = page->findChild<QWidget*>("identifiant_acteBox");
        QWidget* b = page->findChild<QWidget*>("num_registreBox");
        // Equal global heights mean the two boxes share a row. At 700 stacked is false, so the
        // heights must be equal; at 699 they must differ. The comparison is retried because the
        // layout may settle after the resize.
        QTRY_COMPARE(a->mapToGlobal(QPoint()).y() == b->mapToGlobal(QPoint()).y(), !stacked);
    }

    // The copy's 52 keys: the logo switch from the screen's settings row, each witness's sex first, the
    // signatory's function, and the map built anew at each request.
    void copyPostsTheShownAct() {
        ConsultationWorld w;
        auto* page = w.openPage();
        QString title;
        // Set up before the press, because the title is compared as soon as the press returns; by
        // then the preview must have been loaded, read and closed.
        closePreviewWhenLoaded(nullptr, &title);
        press(page, "copieButton");
        QCOMPARE(title, QString("Copie d'Acte de Mariage"));
        const RecordedRequest r = w.server.last(kCopy);
        // Compares the order of the keys as well as their names. The separate count of 52 still
        // catches a key added to or dropped from the shared list itself.
        QCOMPARE(r.fieldKeys(), MarriageDocuments::copyKeys(MarriageDocuments::Screen::Consultation));
        QCOMPARE(r.fieldKeys().size(), 52);
        QCOMPARE(r.field("afficher_logo"), QString("false"));
        QCOMPARE(r.field("id_mariage"), QString("17"));
        QCOMPARE(r.field("date_mariage"), QString("02/12/2023"));
        QCOMPARE(r.field("num_registre"), QString("3"));
        QCOMPARE(r.field("temoin_epoux_sexe"), QString("X"));
        // The act has no sex for this witness, so the "M" shown on the form is also what gets
        // posted.
        QCOMPARE(r.field("temoin_epouse_sexe"), QString("M"));
        // Found through the officer's name in the signatories; the act's own quality would have
        // given the delegate's title.
        QCOMPARE(r.field("fonction_signataire"), QString("Maire"));
        QCOMPARE(r.field("mairie_nom"), QString("Mairie de Koudougou"));
        QVERIFY(r.field("date_delivrance_texte").startsWith("Délivré à Koudougou, le "));
        // Builds the fields again after the preview has closed: they must equal what was sent, so
        // making a copy leaves the page's data unchanged.
        QCOMPARE(page->_buildBodyData(), r.fields);
    }

    // The extract goes to the newest template row's script, titled with format and model, its layout from
    // that row, while afficher_logo stays the settings row's.
    void extractUsesTheTemplateRow() {
        ConsultationWorld w;
        auto* page = w.openPage();
        QString title;
        closePreviewWhenLoaded(nullptr, &title);
        press(page, "extraitButton");
        // Unlike the copy, the title may arrive after the press returns, hence the wait of up to
        // 20 seconds.
        QTRY_COMPARE_WITH_TIMEOUT(title, QString("Extrait Mariage A5 - Modèle 2"), 20000);
        QCOMPARE(w.server.count("modele2_mariage_A5.php"), 1);
        const RecordedRequest r = w.server.last("modele2_mariage_A5.php");
        // The 52 keys of the copy plus nine more for the extract.
        QCOMPARE(r.fieldKeys().size(), 61);
        // The template row has the logo on and the settings row has it off, so "false" proves
        // which of the two decides.
        QCOMPARE(r.field("afficher_logo"), QString("false"));
        QCOMPARE(r.field("show_sexe"), QString("true"));
        // The template's 25.0 is posted as text with its decimal kept.
        QCOMPARE(r.field("marge_haut"), QString("25.0"));
        // The template sets none of the next three values, so these are the defaults.
        QCOMPARE(r.field("marge_bas"), QString("20.0"));
        QCOMPARE(r.field("taille_titre"), QString("16.0"));
        QCOMPARE(r.field("alignement_timbre"), QString("Droite"));
        // The copy's keys come first and in the same order; the nine extra ones follow.
        QCOMPARE(r.fieldKeys().mid(0, 52), MarriageDocuments::copyKeys(MarriageDocuments::Screen::Consultation));
    }
};

VELTARO_TEST_MAIN(TestImprMariage)
#include "test_impr_mariage.moc"
