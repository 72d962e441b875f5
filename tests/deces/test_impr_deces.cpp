// The death consultation screen against a fake server: the act read by id_sql then id_deces (never the register
// number), its read-only sections and mentions, the 57-key map of its documents on the extract's layout row,
// and a failed load keeping the documents off.
#include "faults.h"
#include "new_act_checks.h"
#include "screen_test_base.h"
#include "stored_act_world.h"
#include "test_registry.h"

#include "machinery/screen_factory.h"
#include "screens/deces/impr_deces.h"
#include "services/death_documents.h"
#include "services/death_rules.h"

#include <QJsonObject>
#include <QLabel>
#include <QTest>

namespace {

const QString kSync = QStringLiteral("sync_deces.php");
const QString kImprCopy = QStringLiteral("apercu_deces_pdf.php");
const QString kExtract = QStringLiteral("modele3_deces_A5.php");

// The values are mixed on purpose to exercise the screen's conversions: "f" for the sex, a tick as
// the text "1" beside one as the number 0, numbers for the day and year, and a zero date for an
// empty one. The mother's name and two of the three mentions are left out, so absent members are
// covered as well.
QJsonObject storedAct() {
    return QJsonObject{{"id_deces", 41},
                       {"type_acte", "Jugement"},
                       {"identifiant_acte", "0012/2025"},
                       {"date_acte", "2025-03-06"},
                       {"num_registre", 4},
                       {"nom_prenoms", "SAWADOGO Aminata"},
                       {"sexe", "f"},
                       {"jour_deces", 3},
                       {"mois_deces", "Février"},
                       {"annee_deces", 2025},
                       {"lieu_deces", "Ziniaré"},
                       {"situation_matrimoniale", "Veuve"},
                       {"date_mariage", "1990-05-02"},
                       {"nom_epoux_se", "ZONGO Issa"},
                       {"nom_pere", "SAWADOGO Moussa"},
                       {"pere_decede", "1"},
                       {"mere_decedee", 0},
                       {"jugement_num", "J-12"},
                       {"jugement_date", "0000-00-00"},
                       {"officier_nom", "ZONGO Ali"},
                       {"officier_qualite", "Officier de l'Etat Civil"},
                       {"mention_rectification", "[1/2/2025] : Lire Aminata"}};
}

using NewActChecks::visibleSectionTitles;

// The fake server's act and the local tables that the documents draw on. Town halls 9 and 7 are
// both used so that a posted value shows which table it came from. Each test builds its own world
// and opens the page from it.
struct ConsultationWorld : StoredActWorld {
    ConsultationWorld() : StoredActWorld(kSync, storedAct(), kImprCopy) {
        rendersExtract(kExtract);
        Database* d = db();
        // The only row with town hall 9; the documents are expected to post this number and not
        // the 7 of the rows below.
        d->insertOrReplace("mairie_config", {{"mairie_id", 9}, {"nom_mairie", "Mairie de Koudougou"}});
        // The name equals the act's officier_nom, and the function "Maire" differs from the
        // officier_qualite stored in the act, so the test can tell which of the two reached the
        // document.
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", "Maire"}, {"mairie_id", 7}});
        // A competing layout row for the same town hall. Its margin of 30 must not be posted: the
        // documents have to use the row below, with its A5 format and margin of 12.5.
        d->insertOrReplace("extrait_config", {{"id", 2}, {"mairie_id", 7}, {"marge_haut", 30.0}});
        d->insertOrReplace("extrait_config", {{"id", 5},
                                              {"mairie_id", 7},
                                              {"format_extrait", "a5"},
                                              {"modele_selectionne", "Modèle 3"},
                                              {"marge_haut", 12.5},
                                              {"afficher_timbre", 1}});
    }

    ImprDecesPage* openPage(const QJsonObject& row) {
        // The screen asks for the act as it opens, so a test that wants another answer or a fault
        // has to set it on the server before calling openPage().
        return openLoaded<ImprDecesPage>("ImprDecesPage", {{"decesData", row}});
    }
};

} // namespace

class TestImprDeces : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

private Q_SLOTS:
    // id_sql, then id_deces; a row with only its register number reads nothing and prints nothing.
    void actIsFoundByItsServerId_data() {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<QString>("sent"); // "" = no request
        // Each row carries more than one identifier, so the order of preference shows in what is
        // sent: 41 from id_sql wins over 8 from id_deces, and the register number is never used in
        // their place.
        QTest::newRow("id_sql") << QJsonObject{{"id_sql", 41}, {"id_deces", 8}, {"id", "0012/2025"}} << "41";
        QTest::newRow("id_deces") << QJsonObject{{"id_deces", "8"}, {"id", "0012/2025"}} << "8";
        QTest::newRow("register number only") << QJsonObject{{"id", "0012/2025"}} << "";
    }
    void actIsFoundByItsServerId() {
        QFETCH(QJsonObject, row);
        QFETCH(QString, sent);
        ConsultationWorld w;
        ImprDecesPage* page = w.openPage(row);
        if (sent.isEmpty()) {
            // With no usable id the screen must not ask at all, and it ends in the same state as
            // after a failed read: not loaded, copy button off and a message on display.
            QCOMPARE(w.server.count(kSync), 0);
            QVERIFY(!page->isLoaded());
            QVERIFY(!button(page, "copieButton")->isEnabled());
            QVERIFY(page->findChild<QLabel*>("loadError")->text().endsWith("Documents désactivés."));
            return;
        }
        QCOMPARE(w.server.last(kSync).queryValue("action"), QString("get"));
        // Whichever member supplied the number, the request calls it id_deces.
        QCOMPARE(w.server.last(kSync).queryValue("id_deces"), sent);
        QVERIFY(page->isLoaded());
    }

    void showsTheActReadOnly() {
        ConsultationWorld w;
        // This mention is in the list's row only; the stored act has no autres_mentions, so the
        // row has to fill the gap.
        ImprDecesPage* page = w.openPage({{"id_sql", 41}, {"autres_mentions", "[3/2/2025] : Transcrit"}});
        QCOMPARE(title(page), QString("CONSULTATION ET IMPRESSION"));
        FormKit::Form* f = page->form();
        // The form holds converted values: "f" becomes "Féminin", 2025-03-06 becomes 06/03/2025,
        // the zero date becomes empty and the number 4 becomes text.
        QCOMPARE(f->value("sexe"), QString("Féminin"));
        QCOMPARE(f->value("date_acte"), QString("06/03/2025"));
        QCOMPARE(f->value("jugement_date"), QString());
        QCOMPARE(f->value("num_registre"), QString("4"));
        QVERIFY(f->text("nom_prenoms")->isReadOnly());
        // The type has no choice box at all on this screen, so there is nothing to open even in a
        // disabled state.
        QVERIFY(!page->findChild<FormKit::ChoiceBox*>("type_acte"));
        // The father's tag shows, the mother's does not.
        QVERIFY(f->widget("pere_decede")->isVisible());
        // The mother's tick is the number 0 and the father's is the text "1"; both forms have to
        // be understood.
        QVERIFY(!f->widget("mere_decedee")->isVisible());
        // Not married: no marriage row, its values sent all the same.
        QVERIFY(!f->widget("date_mariage")->isVisible());
        // Two titles carry the number 4 and this is expected: the judgment section appears because
        // the act's type is "Jugement", and the declarant's keeps its number whether or not that
        // section is there.
        QCOMPARE(visibleSectionTitles(page),
                 (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. LE DÉFUNT", "3. LES PARENTS", "4. JUGEMENT",
                              "4. DÉCLARANT", "5. SIGNATURE", "6. MENTIONS MARGINALES"}));
        // The record's mention, and the row's where the record lacks one.
        QVERIFY(page->findChild<QWidget*>("mention_rectificationBox")->isVisible());
        // Neither the record nor the row has this mention, so its box stays hidden while the
        // section around it shows.
        QVERIFY(!page->findChild<QWidget*>("mention_mort_bfBox")->isVisible());
        QVERIFY(page->findChild<QWidget*>("autres_mentionsBox")->isVisible());
        QCOMPARE(page->findChild<QLabel*>("autres_mentions")->text(), QString("[3/2/2025] : Transcrit"));
    }

    void noMentionNoMentionSection() {
        ConsultationWorld w;
        QJsonObject act = storedAct();
        act.insert("type_acte", "Déclaration");
        act.insert("situation_matrimoniale", "Mariée");
        act.insert("mention_rectification", "");
        // This replaces the world's default answer before the page opens. "Déclaration" removes
        // the judgment section, "Mariée" brings the marriage row back, and with no mention in the
        // record or in the row the sixth section goes.
        w.server.setJsonText(kSync, storedActAnswer(act));
        ImprDecesPage* page = w.openPage({{"id_sql", 41}});
        QCOMPARE(visibleSectionTitles(page), (QStringList{"1. RÉFÉRENCES DE L'ACTE", "2. LE DÉFUNT", "3. LES PARENTS",
                                                          "4. DÉCLARANT", "5. SIGNATURE"}));
        QVERIFY(page->form()->widget("date_mariage")->isVisible());
    }

    // The 57 keys on the extract's row: the copy asked after it carries its layout values.
    void documentsPostTheLongMap() {
        ConsultationWorld w;
        ImprDecesPage* page = w.openPage({{"id_sql", 41}, {"autres_mentions", "[3/2/2025] : Transcrit"}});
        // Called ahead of the press so that the closing is already arranged when the preview comes
        // up; the same is done for the second document.
        closePreviewWhenLoaded();
        press(page, "extraitButton");
        QVERIFY(w.server.waitForRequest(kExtract));
        // The first preview must have been shown before the second button is pressed, so that the
        // two documents do not overlap.
        QTRY_VERIFY_WITH_TIMEOUT(Dialogs::shownTitles().contains("Extrait A5"), 20000);
        closePreviewWhenLoaded();
        press(page, "copieButton");
        QVERIFY(w.server.waitForRequest(kImprCopy));
        QTRY_VERIFY_WITH_TIMEOUT(Dialogs::shownTitles().contains("Copie Intégrale"), 20000);
        // Both scripts must receive the same map, which is why one set of checks runs over the two
        // recorded requests.
        for (const QString& script : {kExtract, kImprCopy}) {
            const RecordedRequest r = w.server.last(script);
            QCOMPARE(r.fieldKeys(), DeathDocuments::consultationKeys());
            QCOMPARE(r.field("mairie_id"), QString("9")); // the town-hall row's
            QCOMPARE(r.field("id_deces_sql"), QString("41"));
            // The documents want words for the ticks: the stored "1" becomes OUI and the stored 0
            // becomes NON.
            QCOMPARE(r.field("pere_decede"), QString("OUI"));
            QCOMPARE(r.field("mere_decedee"), QString("NON"));
            QCOMPARE(r.field("sexe"), QString("Féminin"));
            // The marriage row is hidden on screen for a widow, yet its date is posted, turned
            // from 1990-05-02 into 02/05/1990.
            QCOMPARE(r.field("date_mariage"), QString("02/05/1990"));
            QCOMPARE(r.field("fonction_signataire"), QString("Maire"));
            // 12.5 comes from layout row 5; 30 here would mean that row 2 had been picked.
            QCOMPARE(r.field("marge_haut"), QString("12.5"));
            QCOMPARE(r.field("afficher_timbre"), QString("true"));
            QCOMPARE(r.field("mention_rectification"), QString("[1/2/2025] : Lire Aminata"));
            // An absent mention is still posted, as an empty field, because the list of keys is
            // the same for every act.
            QCOMPARE(r.field("mention_mort_bf"), QString());
            QCOMPARE(r.field("autres_mentions"), QString("[3/2/2025] : Transcrit"));
        }
    }

    void failedLoadKeepsDocumentsOff_data() { addFaultRows(); }
    void failedLoadKeepsDocumentsOff() {
        QFETCH(QString, fault);
        ConsultationWorld w;
        // Both the shorter timeouts and the fault have to be in place before openPage(), since the
        // screen reads the act while opening.
        w.shortTimeoutsOnTimeoutRow();
        applyFault(w.server, kSync, fault);
        ImprDecesPage* page = w.openPage({{"id_sql", 41}, {"autres_mentions", "row"}});
        QVERIFY(!page->isLoaded());
        QVERIFY(page->findChild<QLabel*>("loadError")->isVisible());
        // click() on a disabled Qt button does nothing, so pressing both of them must leave the
        // list of shown dialogs empty.
        for (const char* name : {"copieButton", "extraitButton"}) {
            QVERIFY2(!button(page, name)->isEnabled(), name);
            button(page, name)->click();
        }
        // Anything the clicks might have queued is delivered first; otherwise the check below
        // could pass merely because it ran too early.
        QCoreApplication::processEvents();
        QVERIFY(Dialogs::shownTitles().isEmpty());
        // The row's mentions are not shown for an act that could not be read.
        QVERIFY(!page->findChild<QWidget*>("autres_mentionsBox")->isVisible());
    }
};

VELTARO_TEST_MAIN(TestImprDeces)
#include "test_impr_deces.moc"
