// Marriages registered from the menu against the trial server: signed in as an agent, a new act is saved
// through the tabs, its copy and its A4 and A5 extracts open as PDFs that name the spouses and print into a
// file, an archive act is saved, and back on the menu the marriage count has moved.
#include "road_steps.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/mariage/nouveau_mariage.h"
#include "screens/menu/menu_principal.h"
#include "test_registry.h"
#include "widgets/document_preview.h"
#include "widgets/field_table.h"

#include <QTest>

using Printed = PrintedDocument;

class TestMarriageRoad : public ScreenTestBase {
    Q_OBJECT

    TrialRoadWorld m_world;
    QTemporaryDir m_files;

    Navigator* nav() { return m_world.nav(); }
    MenuPrincipal* menu() {
        auto* m = qobject_cast<MenuPrincipal*>(nav()->current());
        if (!m) qFatal("not on the menu");
        return m;
    }

    NouveauMariagePage* waitLoaded() { return RoadSteps::loaded<NouveauMariagePage>(m_world, 20000); }

    static void fill(NouveauMariagePage* page, const QString& epoux) {
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", "0031/2025");
        f->setValue("jour_mariage", "14");
        f->choice("mois_mariage")->choose("Février");
        f->setValue("annee_mariage", QString::number(QDate::currentDate().year()));
        f->choice("regime_matrimonial")->choose("Monogamie biens communs");
        f->setValue("epoux_nom_prenoms", epoux);
        f->setValue("epouse_nom_prenoms", "KONÉ Awa");
        f->setValue("temoin_epoux_nom", "ZONGO Paul");
    }

    void back(QWidget* page) {
        QVERIFY(leaveByBackArrow(page));
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current()->objectName(), QString("MenuPrincipal"), 20000);
    }

    QString marriageCount() {
        auto* card = nav()->current()->findChild<QWidget*>("statMariages");
        auto* value = card ? card->findChild<QLabel*>("statValue") : nullptr;
        return value ? value->text() : QString();
    }

    Printed print(NouveauMariagePage* page, const char* button, const QString& file) {
        page->setCurrentTab(4);
        return printFrom(page, button, m_files.filePath(file));
    }

private Q_SLOTS:
    void init() {
        QString why;
        QVERIFY2(m_world.begin(&why), qPrintable(why));
    }
    void cleanup() { m_world.end(); }

    void registeredPrintedAndCounted() {
        // The counts show to administrators: the agent registers, the administrator counts.
        QVERIFY(m_world.signIn("admin", "Secret 1"));
        QTRY_COMPARE_WITH_TIMEOUT(marriageCount(), QString("0 / 0"), 20000);

        QTest::mouseClick(menu()->findChild<QPushButton*>("cardMariage"), Qt::LeftButton);
        NouveauMariagePage* page = waitLoaded();
        QVERIFY(!page->isArchive());
        // The signatories came from the server through the login.
        QCOMPARE(page->form()->choice("officier_nom")->value(), QString("OUÉDRAOGO Mariam"));
        QCOMPARE(page->form()->choice("officier_qualite")->value(), QString("Officier d'Etat Civil"));
        fill(page, "OUÉDRAOGO Jean");
        page->setCurrentTab(4);
        QTest::mouseClick(page->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        QCOMPARE(Notices::last().text, QString("✅ Mariage enregistré"));
        QVERIFY(page->idMariage() > 0);

        const Printed copy = print(page, "copieButton", "copie.pdf");
        QCOMPARE(copy.title, QString("Copie d'Acte de Mariage"));
        QVERIFY2(copy.shown, qPrintable(copy.error));
        QVERIFY(copy.printedPages > 0);
        QVERIFY2(copy.text.contains("OUÉDRAOGO Jean"), qPrintable(copy.text));
        QVERIFY(copy.text.contains("KONÉ Awa"));
        QVERIFY(copy.text.contains("14/02/" + QString::number(QDate::currentDate().year())));

        // The town hall's settings name model 1 in A4; then an A5 layout is chosen locally.
        const Printed a4 = print(page, "extraitButton", "a4.pdf");
        QCOMPARE(a4.title, QString("Extrait Mariage A4"));
        QVERIFY2(a4.shown, qPrintable(a4.error));
        QVERIFY(a4.printedPages > 0);
        QVERIFY2(a4.text.contains("EXTRAIT D'ACTE DE MARIAGE"), qPrintable(a4.text));
        Database* db = ProcessState::db();
        db->insertOrReplace(
            "extrait_config",
            {{"id", 50}, {"mairie_id", 1}, {"format_extrait", "A5"}, {"modele_selectionne", "Modèle 2"}});
        const Printed a5 = print(page, "extraitButton", "a5.pdf");
        QCOMPARE(a5.title, QString("Extrait Mariage A5"));
        QVERIFY2(a5.shown, qPrintable(a5.error));
        QVERIFY(a5.printedPages > 0);
        QVERIFY2(a5.text.contains("OUÉDRAOGO Jean"), qPrintable(a5.text));
        back(page);
        QTRY_COMPARE_WITH_TIMEOUT(marriageCount(), QString("1 / 1"), 20000);

        // An old act from a paper register: nothing is preselected, the officer is picked.
        page = RoadSteps::fromDrawer<NouveauMariagePage>(m_world, "ArchivesMariage", 20000);
        QVERIFY(page->isArchive());
        QCOMPARE(page->form()->value("identifiant_acte"), QString());
        QCOMPARE(page->form()->choice("officier_nom")->value(), QString());
        fill(page, "SANOU Paul");
        page->form()->choice("officier_nom")->choose("KABORÉ Issa");
        page->setCurrentTab(4);
        QTest::mouseClick(page->findChild<QPushButton*>("saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 20000);
        back(page);
        QTRY_COMPARE_WITH_TIMEOUT(marriageCount(), QString("2 / 2"), 20000);
    }
};

VELTARO_TEST_MAIN(TestMarriageRoad)
#include "test_marriage_road.moc"
