// A birth's road against a seeded trial server, as an administrator: registered from the menu, listed among the
// seeded acts in the register list opened from the drawer, found by the filters, given a mention that is still
// there after "Actualiser", corrected (the list shows the correction), consulted and printed (copy and
// extract), deleted; then an agent ("Utilisateur") sees only "Imprimer".
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/naissance/impr_naissance.h"
#include "screens/naissance/liste_naissances.h"
#include "screens/naissance/mod_naissance.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "screens/registres/mention_dialog.h"

#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

namespace {

// Acts of each register on the server before the road begins: enough for a list that is not a toy, few
// enough for a short test.
constexpr int kSeeded = 2000;

const QString kNumber = QStringLiteral("0931/2025");
const QString kName = QStringLiteral("TIENDRÉBÉOGO Wendkouni Aïcha");

} // namespace

class TestBirthRegisterRoad : public ScreenTestBase, public ScreenKit {
    Q_OBJECT

    TrialRoadWorld m_world;
    QTemporaryDir m_prints;
    Navigator* nav() { return m_world.nav(); }

    template <typename T> T* current() { return m_world.current<T>(); }

    ListeNaissancesPage* openList() {
        return RoadSteps::fromDrawer<ListeNaissancesPage>(m_world, "ListeNaissances", 30000);
    }

    void back(QWidget* page) { QVERIFY(leaveByBackArrow(page)); }

    // From the menu's "NAISSANCE" card: the act typed and saved like an agent would.
    void registerBirth() {
        auto* menu = current<MenuPrincipal>();
        QTest::mouseClick(menu->findChild<QPushButton*>("cardNaissance"), Qt::LeftButton);
        auto* page = waitLoaded(current<NouvelleNaissancePage>());
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", kNumber);
        f->setValue("nom_prenoms", kName);
        f->choice("sexe")->choose("Féminin");
        f->setValue("jour_naissance", "14");
        f->choice("mois_naissance")->setValue("Mars");
        f->setValue("annee_naissance", "2025");
        f->setValue("lieu_naissance", "Ziniaré");
        f->setValue("pere_nom_prenoms", "TIENDRÉBÉOGO Issa");
        f->setValue("mere_nom_prenoms", "SAWADOGO Salimata");
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("✅ Acte enregistré avec succès"), 20000);
        back(page);
    }

    QLineEdit* filter(ListeNaissancesPage* list, const char* name) {
        auto* edit = list->findChild<QLineEdit*>(QString::fromLatin1(name));
        if (!edit) qFatal("no filter %s", name);
        return edit;
    }

private Q_SLOTS:
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why, kSeeded), qPrintable(why));
    }
    void cleanup() { m_world.end(); }

    void registeredFoundAnnotatedCorrectedPrintedDeleted() {
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        registerBirth();

        ListeNaissancesPage* list = openList();
        QCOMPARE(list->model()->allCount(), kSeeded + 1);
        QCOMPARE(list->model()->member(0, "id"), kNumber); // newest first
        QCOMPARE(list->model()->cellLines(0, 2), (QStringList{"TIENDRÉBÉOGO", "Wendkouni aïcha"}));

        // Found by the filters: a part of the first name in another case, then the father too.
        list->findChild<QToolButton*>("filterToggle")->click();
        filter(list, "filterNom")->setText("wendkouni");
        QCOMPARE(list->model()->rowCount(), 1);
        filter(list, "filterPere")->setText("issa");
        QCOMPARE(list->model()->rowCount(), 1);
        QCOMPARE(list->model()->member(0, "id"), kNumber);
        filter(list, "filterPere")->setText("personne");
        QCOMPARE(list->model()->rowCount(), 0);
        filter(list, "filterPere")->clear();
        QCOMPARE(list->model()->rowCount(), 1);

        // A mention kept by the server: "Actualiser" fetches it back, and the filter still holds.
        clickRowAction(list, 0, "mentionButton");
        MentionDialog* dialog = nullptr;
        QTRY_VERIFY_WITH_TIMEOUT((dialog = list->window()->findChild<MentionDialog*>()), 20000);
        RegisterListKit::writeMention(dialog, "Mariage", "Mariée à OUÉDRAOGO Paul");
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Mention enregistrée"), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!list->window()->findChild<MentionDialog*>(), 20000);
        list->findChild<QToolButton*>("refreshButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!list->isLoading(), 30000);
        QCOMPARE(list->model()->allCount(), kSeeded + 1);
        QCOMPARE(list->model()->rowCount(), 1);
        QVERIFY2(list->model()->member(0, "mention_mariage").endsWith("] : Mariée à OUÉDRAOGO Paul"),
                 qPrintable(list->model()->member(0, "mention_mariage")));

        // Corrected: the list reads the acts again when the correction hands back its success.
        clickRowAction(list, 0, "editButton");
        auto* correction = waitLoaded(current<ModNaissancePage>());
        QVERIFY(correction->isLoaded());
        QCOMPARE(correction->form()->value("lieu_naissance"), QString("Ziniaré"));
        type(correction, "pere_nom_prenoms", "TIENDRÉBÉOGO Issa Paul");
        press(correction, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(button(correction, "saveButton")->text(), QString("MODIFIÉ"), 20000);
        back(correction);
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->member(0, "pere"), QString("TIENDRÉBÉOGO Issa Paul"), 30000);
        QCOMPARE(list->model()->member(0, "id"), kNumber);
        // The correction kept the mention.
        QVERIFY(list->model()->member(0, "mention_mariage").endsWith("] : Mariée à OUÉDRAOGO Paul"));

        // Consulted and printed: the corrected act, both documents from the server, each printed.
        clickRowAction(list, 0, "printButton");
        auto* consultation = waitLoaded(current<ImprNaissancePage>());
        QVERIFY(consultation->isLoaded());
        QCOMPARE(consultation->form()->value("pere_nom_prenoms"), QString("TIENDRÉBÉOGO Issa Paul"));
        PrintedDocument copy, extract;
        Dialogs::answerNext(readAndPrint(copy, m_prints.filePath("copie.pdf")));
        press(consultation, "copieButton");
        QTRY_VERIFY_WITH_TIMEOUT(copy.printedPages > 0, 30000);
        QVERIFY2(copy.text.contains(kName), qPrintable(copy.text));
        QVERIFY2(copy.text.contains("TIENDRÉBÉOGO Issa Paul"), qPrintable(copy.text));
        Dialogs::answerNext(readAndPrint(extract, m_prints.filePath("extrait.pdf")));
        press(consultation, "extraitButton");
        QTRY_VERIFY_WITH_TIMEOUT(extract.printedPages > 0, 30000);
        QVERIFY2(extract.text.contains(kName), qPrintable(extract.text));
        back(consultation);

        // Deleted: gone from the server, the other acts stay.
        QString question;
        answerQuestion(&question, "SUPPRIMER");
        clickRowAction(list, 0, "deleteButton");
        QTRY_COMPARE_WITH_TIMEOUT(question, "Voulez-vous vraiment supprimer l'acte N° " + kNumber + " ?", 20000);
        QTRY_COMPARE_WITH_TIMEOUT(lastNoticeText(), QString("Acte supprimé"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(list->model()->allCount(), kSeeded, 30000);
        QCOMPARE(list->model()->rowCount(), 0);

        // An agent sees every act but may only print.
        back(list);
        QVERIFY(m_world.signOut());
        QVERIFY(m_world.signIn("agent", "Agent 1"));
        ListeNaissancesPage* agentList = openList();
        QCOMPARE(agentList->model()->allCount(), kSeeded);
        QCOMPARE(agentList->actionsShown(), QStringList{"Imprimer"});
        QVERIFY(agentList->actionRect(0, "deleteButton").isEmpty());
        QVERIFY(!agentList->actionRect(0, "printButton").isEmpty());
    }
};

VELTARO_TEST_MAIN(TestBirthRegisterRoad)
#include "test_birth_register_road.moc"
