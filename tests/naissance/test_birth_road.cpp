// A birth registered from the menu against the trial server: signed in as an agent, the act is saved; a
// second identical act is stopped by the duplicate dialog, which only an administrator may override.
#include "machinery/navigator.h"
#include "machinery/screen.h"
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "services/api.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "test_registry.h"
#include "widgets/dialogs.h"
#include "widgets/doublon_dialog.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

namespace {

struct DialogSeen {
    QStringList buttons;
    QStringList lines;
};

// Records the duplicate dialog's buttons and card lines, then presses `press`.
Dialogs::Answer recordAndPress(DialogSeen& seen, QString press) {
    return [&seen, press](QDialog* d) {
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            seen.buttons << b->text();
            if (b->text() == press) target = b;
        }
        for (QWidget* card : d->findChildren<QWidget*>("doublonCard"))
            for (QLabel* l : card->findChildren<QLabel*>())
                seen.lines << l->text();
        if (target)
            target->click();
        else
            d->reject();
    };
}

} // namespace

class TestBirthRoad : public ScreenTestBase {
    Q_OBJECT

    TrialRoadWorld m_world;

    Navigator* nav() { return m_world.nav(); }

    template <typename T> T* find(QWidget* in, const char* name) { return RoadSteps::find<T>(in, name); }

    // From the menu's "NAISSANCE" card, the same child every time.
    NouvelleNaissancePage* openAndFill() {
        QWidget* menu = nav()->current();
        if (!menu || menu->objectName() != "MenuPrincipal") qFatal("not on the menu");
        QTest::mouseClick(find<QPushButton>(menu, "cardNaissance"), Qt::LeftButton);
        auto* page = RoadSteps::loaded<NouvelleNaissancePage>(m_world, 10000);
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", "0031/2025");
        f->setValue("nom_prenoms", "OUÉDRAOGO Awa Mariam");
        f->choice("sexe")->choose("Féminin");
        f->setValue("jour_naissance", "14");
        f->choice("mois_naissance")->setValue("Mars");
        f->setValue("annee_naissance", "2025");
        f->setValue("lieu_naissance", "Ziniaré");
        f->setValue("pere_nom_prenoms", "OUÉDRAOGO Issa");
        f->setValue("mere_nom_prenoms", "SAWADOGO Salimata");
        return page;
    }

    void back(NouvelleNaissancePage* page) { RoadSteps::backToMenu(nav(), page); }

private Q_SLOTS:
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
    }

    void cleanup() { m_world.end(); }

    void registeredThenStoppedAsDuplicate() {
        QVERIFY(m_world.signIn("agent", "Agent 1"));
        QCOMPARE(Params::userRole, QString("Utilisateur"));

        // The first act: no similar act yet, saved.
        NouvelleNaissancePage* page = openAndFill();
        // The reference data came from the server through the login.
        QCOMPARE(page->form()->choice("officier_nom")->value(), QString("OUÉDRAOGO Mariam"));
        QCOMPARE(page->form()->value("jugement_tribunal"), QString("Tribunal Départemental de Ziniaré"));
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(Notices::last().text, QString("✅ Acte enregistré avec succès"));
        QVERIFY(Dialogs::shownTitles().isEmpty());
        back(page);

        // The same child again: the agent may only close the dialog.
        page = openAndFill();
        DialogSeen seen;
        Dialogs::answerNext(recordAndPress(seen, "ENREGISTRER QUAND MÊME"));
        Notices::clearHistory();
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!seen.buttons.isEmpty() && !page->isSaving(), 10000);
        QCOMPARE(seen.buttons, QStringList{"FERMER"});
        QCOMPARE(seen.lines, (QStringList{"OUÉDRAOGO Awa Mariam", "Féminin — 14 Mars 2025 — Ziniaré",
                                          "Père : OUÉDRAOGO Issa", "Mère : SAWADOGO Salimata", "N° 0031/2025"}));
        QVERIFY(!page->isSaved());
        QVERIFY(Notices::history().isEmpty());
        back(page);

        // An administrator may save it anyway.
        QVERIFY(m_world.signOut());
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        QCOMPARE(Params::userRole, QString("Administrateur"));
        page = openAndFill();
        DialogSeen adminSeen;
        Dialogs::answerNext(recordAndPress(adminSeen, "ENREGISTRER QUAND MÊME"));
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(adminSeen.buttons, (QStringList{"FERMER", "ENREGISTRER QUAND MÊME"}));

        // The server now holds both acts.
        const QJsonArray records = QCoro::waitFor(Doublon::check(Api::url("verif_doublon_naissance.php"),
                                                                 BirthRules::doublonBody(page->form()->values(), 1)));
        QCOMPARE(records.size(), 2);
    }
};

VELTARO_TEST_MAIN(TestBirthRoad)
#include "test_birth_road.moc"
