// Notices: the band shown at the bottom of the window after a save stands clear of the screen's action buttons
// for as long as it shows, wherever they stand (a bar fixed at the bottom, or the end of a scrolling form), and
// a click on what it does lie on still reaches it.
#include "app/my_app.h"
#include "screen_test_base.h"
#include "screens/registres/form_page.h"
#include "test_env.h"
#include "test_registry.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

namespace {

QRect inWindow(QWidget* w) {
    return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size());
}

} // namespace

class TestNotices : public ScreenTestBase {
    Q_OBJECT
private Q_SLOTS:
    void noticeStandsClearOfTheActions_data() {
        QTest::addColumn<bool>("fixedBar");
        QTest::addColumn<QString>("text");
        const QString oneLine = "✅ Acte enregistré avec succès";
        const QString threeLines =
            QString("❌ Erreur : ") + QString("le serveur a refusé l'enregistrement de cet acte. ").repeated(4);
        QTest::newRow("fixed bar, one line") << true << oneLine;
        QTest::newRow("fixed bar, three lines") << true << threeLines;
        QTest::newRow("end of the form, one line") << false << oneLine;
        QTest::newRow("end of the form, three lines") << false << threeLines;
    }
    void noticeStandsClearOfTheActions() {
        QFETCH(bool, fixedBar);
        QFETCH(QString, text);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new FormKit::FormPage(QStringLiteral("NOUVEL ACTE"), Theme::primary, 700, &window,
                                           fixedBar ? FormKit::FormPage::Actions::FixedBar
                                                    : FormKit::FormPage::Actions::InColumn);
        layout->addWidget(page);
        // A form longer than the window, the buttons at its end as on the birth and death forms.
        auto* tall = new QWidget;
        tall->setMinimumHeight(1200);
        page->addToColumn(tall);
        QList<FormKit::ActionButton*> buttons;
        for (const char* label : {"EXTRAIT", "COPIE INTÉGRALE", "ENREGISTRER"})
            buttons << page->addAction(QString::fromUtf8(label), QStringLiteral("▤"), Theme::blueGrey, {});
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QScrollBar* bar = page->findChild<QScrollArea*>("formScroll")->verticalScrollBar();
        // Scrolled to the end, where the agent pressed the save.
        bar->setValue(bar->maximum());
        QCoreApplication::processEvents();
        QVERIFY(window.rect().contains(inWindow(buttons.last())));

        Notices::show(buttons.last(), text, Theme::success);
        auto* band = window.findChild<QLabel*>("notice");
        QVERIFY(band && band->isVisible());
        QVERIFY(window.rect().contains(band->geometry()));
        for (FormKit::ActionButton* b : buttons)
            QVERIFY2(!band->geometry().intersects(inWindow(b)), qPrintable(b->text()));
        if (fixedBar) return;
        // The form scrolled back up a little while the notice shows: the buttons move, the band keeps clear.
        bar->setValue(bar->maximum() - 80);
        QCoreApplication::processEvents();
        QVERIFY(band->isVisible());
        for (FormKit::ActionButton* b : buttons)
            QVERIFY2(!band->geometry().intersects(inWindow(b)), qPrintable(b->text()));
    }

    // What the band lies on (a widget that is no action) still takes the clicks meant for it.
    void aClickUnderANoticeReachesTheWidget() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->addStretch();
        auto* under = new QPushButton(QStringLiteral("Sous la bande"), &window);
        under->setMinimumHeight(60);
        layout->addWidget(under);
        int clicks = 0;
        connect(under, &QPushButton::clicked, this, [&clicks] { ++clicks; });
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Notices::show(under, "✅ Acte enregistré avec succès", Theme::success);
        auto* band = window.findChild<QLabel*>("notice");
        QVERIFY(band && band->isVisible());
        const QPoint target = band->geometry().center();
        QVERIFY(inWindow(under).contains(target));
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target);
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 20000);
        QVERIFY(band->isVisible());
    }
};

VELTARO_TEST_MAIN(TestNotices)
#include "test_notices.moc"
