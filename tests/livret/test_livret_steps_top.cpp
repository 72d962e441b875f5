// The family-booklet extract and its correction in a window too short for step 1: each step the agent moves to,
// forward after a save or back, opens scrolled to its top, its heading and add button in view, and a step holds
// no empty space left over from a taller one.
#include "certificate_rows.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/certificats/extrait_livret_famille.h"
#include "screens/certificats/mod_extrait_livret.h"
#include "test_registry.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

class TestLivretStepsTop : public WorldTestBase<CertificateWorld>, RowListKit {
    Q_OBJECT

    static QScrollArea* scroll(QWidget* page) { return page->findChild<QScrollArea*>("formScroll"); }
    // Scrolled to the top, the top of step `step` (the correction's heading stands above, in the band) in view.
    static bool atTop(QWidget* page, int step) {
        QScrollArea* s = scroll(page);
        const int y = stepPage(page, step)->mapTo(s->viewport(), QPoint(0, 0)).y();
        return s->verticalScrollBar()->value() == 0 && y >= 0 && y < s->viewport()->height();
    }
    // The add button of the step on screen: in the step's heading line, or in the correction's band.
    static QPushButton* addButton(QWidget* page) {
        for (QPushButton* b : page->findChildren<QPushButton*>("addRowButton"))
            if (b->isVisible()) return b;
        qFatal("no add button in view");
    }

private Q_SLOTS:
    void eachStepOpensAtItsTop_data() {
        QTest::addColumn<bool>("correction");
        QTest::newRow("new extract") << false;
        QTest::newRow("correction") << true;
    }
    void eachStepOpensAtItsTop() {
        QFETCH(bool, correction);
        Server server;
        server.setJson("save_extrait_livretE1.php", QJsonObject{{"status", "success"}, {"id_acte", 57}});
        server.setJson("save_extrait_livretE2.php", QJsonObject{{"status", "success"}});
        server.setJson("get_details_livret.php", CertificateRows::livretDetails());
        openForTownHall42(server, {{"ZONGO Marc", "Maire"}});
        window->resize(1200, 600);
        Certificate::CertificateFrame* page = nullptr;
        if (correction)
            page = new ModExtraitLivretPage(CertificateRows::livretRow());
        else
            page = new ExtraitLivretFamillePage;
        nav()->open(page);
        waitLoaded(page);
        if (correction)
            choice(page, "civilite")->choose("Monsieur");
        else
            CertificateRows::fillLivretStep1(page);
        QScrollBar* bar = scroll(page)->verticalScrollBar();
        QTRY_VERIFY(bar->maximum() > 0); // step 1 is taller than the window

        // Left at its bottom, step 1 hands over to step 2 at its top.
        bar->setValue(bar->maximum());
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QTRY_VERIFY(atTop(page, 1));
        QVERIFY(addButton(page)->isVisible());
        if (!correction) {
            QVERIFY(stepPage(page, 1)->findChild<QLabel*>("rowsHeading")->isVisible()); // "I - LES ÉPOUSES"
            QTRY_COMPARE(bar->maximum(), 0);                                            // no cards: nothing to scroll
        }

        // Many wives, scrolled down, then back to step 1 and forward again.
        for (int i = 0; i < 4; ++i)
            tap(addButton(page));
        QTRY_VERIFY(bar->maximum() > 0);
        bar->setValue(bar->maximum());
        press(page, "previousButton");
        QCOMPARE(page->step(), 0);
        QTRY_VERIFY(atTop(page, 0));
        bar->setValue(bar->maximum());
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        QTRY_VERIFY(atTop(page, 1));

        // Step 3 from the bottom of step 2.
        bar->setValue(bar->maximum());
        press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 2, 20000);
        QTRY_VERIFY(atTop(page, 2));
    }
};

VELTARO_TEST_MAIN(TestLivretStepsTop)
#include "test_livret_steps_top.moc"
