// The marriage register against the trial server seeded with acts: a new marriage is listed, found by name
// and regime, given a mention that is still there after "Actualiser", corrected (the list shows it),
// consulted and printed, then deleted; an agent sees only "Imprimer". VELTARO_ROAD_ACTS sets how many acts
// of each register are seeded (2 000 when unset).
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/mariage/impr_mariage.h"
#include "screens/mariage/liste_mariages.h"
#include "screens/mariage/mod_mariage.h"
#include "screens/registres/form_tabs.h"
#include "test_registry.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QTest>
#include <QToolButton>

namespace {

// qEnvironmentVariableIntValue gives 0 for a text that is not a number as well as for an unset
// variable, so those, zero and negative numbers all end at 2000. The variable is read at each
// call, and the counts checked in the test rely on it giving the number that init() seeded.
int seededActs() {
    const int n = qEnvironmentVariableIntValue("VELTARO_ROAD_ACTS");
    return n > 0 ? n : 2000;
}

// The same text is stored, looked up in the filter's choices and compared in the consultation, so
// all three must use this one constant.
const QString kRegime = QStringLiteral("Polygamie biens séparés");

} // namespace

// One long scenario in which each step builds on the one before: the mention must exist before the
// correction can be shown to keep it, and the corrected name is what the printed copy is searched
// for. The steps cannot be reordered or run alone. The helpers wait up to 60 seconds where a long
// list has to load.
class TestMarriageRegisterRoad : public ScreenTestBase, RegisterListKit {
    Q_OBJECT

    TrialRoadWorld m_world;
    // The PDFs go into a temporary folder that is removed with the test object.
    QTemporaryDir m_files;

    Navigator* nav() { return m_world.nav(); }

    template <typename Page> Page* current() { return RoadSteps::loaded<Page>(m_world, 60000); }

    // Used for both the administrator and the agent. The time is only logged; the sole limit on it
    // is the timeout passed to fromDrawer.
    ListeMariagesPage* openList() {
        // The time from the drawer's press to the list shown.
        QElapsedTimer clock;
        clock.start();
        ListeMariagesPage* list = RoadSteps::fromDrawer<ListeMariagesPage>(m_world, "ListeMariages", 60000);
        qInfo("%d marriages listed in %lld ms", list->model()->allCount(), clock.elapsed());
        return list;
    }

    void refresh(ListeMariagesPage* list) {
        list->findChild<QToolButton*>("refreshButton")->click();
        // Waits for the loading to start before waiting for its end. With the second wait alone, a
        // list that had not yet begun to fetch would pass at once, and the checks that follow
        // would read the old rows.
        QTRY_VERIFY_WITH_TIMEOUT(list->isLoading(), 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 60000);
    }

    void back(QWidget* page) { QVERIFY(leaveByBackArrow(page)); }

    PrintedDocument print(QWidget* page, const char* button, const QString& file) {
        return printFrom(page, button, m_files.filePath(file));
    }

private Q_SLOTS:
    // Runs before each test function and starts the world with its seeded acts; why carries the
    // reason into the failure message when that does not work.
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why, seededActs()), qPrintable(why));
    }
    void cleanup() { m_world.end(); }

    void listedFoundMentionedCorrectedConsultedDeleted() {
        // The act is posted straight to the server, before anyone signs in on the screens, so this
        // test depends on the list and not on the entry form.
        QVERIFY(m_world.post("save_nouveau_mariage.php", {{"mairie_id", "1"},
                                                          {"is_archive", "false"},
                                                          {"identifiant_acte", "9001/2025"},
                                                          {"num_registre", "7"},
                                                          {"jour_mariage", "14"},
                                                          {"mois_mariage", "Février"},
                                                          {"annee_mariage", "2025"},
                                                          {"date_mariage", "2025-02-14"},
                                                          {"regime_matrimonial", kRegime},
                                                          {"epoux_nom_prenoms", "BAMOGO Théodore"},
                                                          {"epouse_nom_prenoms", "YAMÉOGO Clarisse"},
                                                          {"temoin_epoux_sexe", "M"},
                                                          {"temoin_epouse_sexe", "F"},
                                                          {"officier_nom", "KABORÉ Issa"},
                                                          {"officier_qualite", "Officier d'Etat Civil"}}));
        // Signed in as administrator because the mention, correction and deletion buttons are
        // needed; the end of the test shows that an agent has none of them.
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        ListeMariagesPage* list = openList();
        // The seeded acts plus the one just posted.
        QCOMPARE(list->model()->allCount(), seededActs() + 1);

        // Found by the husband's name and the regime.
        list->findChild<QToolButton*>("filterToggle")->click();
        // Typed in lower case while the act holds "BAMOGO Théodore": the filter ignores case.
        list->findChild<QLineEdit*>("filterEpoux")->setText("bamogo");
        auto* regime = list->findChild<QComboBox*>("filterRegime");
        // A regime the act does not have comes first and must empty the list. That shows the two
        // filters narrow together, before the right regime brings the act back.
        regime->setCurrentIndex(regime->findData(QStringLiteral("Monogamie biens communs")));
        QCOMPARE(idsShown(list), QStringList{});
        regime->setCurrentIndex(regime->findData(kRegime));
        // The filters stay set from here until the list is left, so the act is the only row shown
        // and row 0 means this act in every later check.
        QCOMPARE(idsShown(list), QStringList{"9001/2025"});
        // Column 3 holds the wife's name on two lines, the surname and then the first names.
        QCOMPARE(list->model()->cellLines(0, 3), (QStringList{"YAMÉOGO", "Clarisse"}));

        // A mention, stored on the server: still there after "Actualiser".
        act(list, "9001/2025", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(list), 20000);
        writeMention(mentionDialog(list), "Décès d'un époux", "Décès de l'époux le 3 mars 2025");
        // The dialog closing is the sign that the mention went through; refreshing before that
        // could fetch the list without it.
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(list), 20000);
        refresh(list);
        QCOMPARE(idsShown(list), QStringList{"9001/2025"});
        const QString entry = list->model()->member(0, "mentions");
        // Only the end of the entry is compared. The kind picked as "Décès d'un époux" is stored
        // in the shorter form "Décès époux/se", followed by the typed text.
        QVERIFY2(entry.endsWith(" - Décès époux/se] : Décès de l'époux le 3 mars 2025"), qPrintable(entry));
        act(list, "9001/2025", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(list), 20000);
        QCOMPARE(mentionsShown(mentionDialog(list)), (QStringList{"Historique :", entry}));
        // The dialog was reopened only to read its history, so it is cancelled and adds no second
        // mention.
        mentionDialog(list)->findChild<QPushButton*>("cancelButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(list), 20000);

        // Corrected: the list fetches again when the correction closes after its save.
        act(list, "9001/2025", "editButton");
        auto* mod = current<ModMariagePage>();
        QVERIFY(mod->isLoaded());
        QCOMPARE(mod->form()->value("epoux_nom_prenoms"), QString("BAMOGO Théodore"));
        mod->form()->setValue("epouse_nom_prenoms", "YAMÉOGO Clarisse Aïda");
        // The tab is brought up first because the save is made with real mouse events on the
        // button, as a user would do it.
        mod->setCurrentTab(4);
        QTest::mouseClick(mod->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        // The page is left only once the save is confirmed, as the list's new fetch depends on it.
        QTRY_VERIFY_WITH_TIMEOUT(mod->isSaved(), 20000);
        back(mod);
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current(), static_cast<QWidget*>(list), 20000);
        // The new fetch runs in the background, so the test waits for the corrected name itself
        // and then for the loading to end. Checking isLoading() alone could pass before the fetch
        // began.
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->cellLines(0, 3), (QStringList{"YAMÉOGO", "Clarisse Aïda"}), 60000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 60000);
        QCOMPARE(idsShown(list), QStringList{"9001/2025"});
        // The correction kept the stored mention.
        QCOMPARE(list->model()->member(0, "mentions"), entry);

        // Consulted and printed.
        act(list, "9001/2025", "printButton");
        auto* impr = current<ImprMariagePage>();
        QVERIFY2(impr->isLoaded(), qPrintable(impr->findChild<QLabel*>("loadError")->text()));
        // Stored as 2025-02-14 and shown day first.
        QCOMPARE(impr->form()->value("date_mariage"), QString("14/02/2025"));
        QCOMPARE(impr->form()->value("epouse_nom_prenoms"), QString("YAMÉOGO Clarisse Aïda"));
        QCOMPARE(impr->form()->value("regime_matrimonial"), kRegime);
        const PrintedDocument copy = print(impr, "copieButton", "copie.pdf");
        QCOMPARE(copy.title, QString("Copie d'Acte de Mariage"));
        QVERIFY2(copy.shown, qPrintable(copy.error));
        QVERIFY(copy.printedPages > 0);
        QVERIFY2(copy.text.contains("BAMOGO Théodore"), qPrintable(copy.text));
        QVERIFY(copy.text.contains("YAMÉOGO Clarisse Aïda"));
        const PrintedDocument extract = print(impr, "extraitButton", "extrait.pdf");
        // Only the start of the title is checked here; what follows the dash is left open.
        QVERIFY2(extract.title.startsWith("Extrait Mariage A4 - "), qPrintable(extract.title));
        QVERIFY2(extract.shown, qPrintable(extract.error));
        QVERIFY(extract.printedPages > 0);
        QVERIFY2(extract.text.contains("BAMOGO Théodore"), qPrintable(extract.text));
        back(impr);

        // Deleted: gone from the server's list.
        QString question;
        // The answer is prepared before the button is pressed, because the question appears in the
        // course of the deletion.
        answerQuestion(&question, "SUPPRIMER");
        act(list, "9001/2025", "deleteButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("Acte supprimé"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 60000);
        QCOMPARE(idsShown(list), QStringList{});
        // One act was added and one deleted, so the count is back to the seeded number.
        QCOMPARE(list->model()->allCount(), seededActs());
        back(list);

        // An agent prints only.
        QVERIFY(m_world.signOut());
        QVERIFY(m_world.signIn("agent", "Agent 1"));
        list = openList();
        QCOMPARE(list->actionsShown(), QStringList{"Imprimer"});
        // A hidden action has no place in the row, so its rectangle is empty.
        QVERIFY(list->actionRect(0, "editButton").isEmpty());
    }
};

VELTARO_TEST_MAIN(TestMarriageRegisterRoad)
#include "test_marriage_register_road.moc"
