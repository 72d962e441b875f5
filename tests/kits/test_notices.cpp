// Notices: the band shown at the bottom of the window after a save lies over the bottom bar's buttons,
// which still take the clicks meant for them.
#include "app/my_app.h"
#include "test_env.h"
#include "widgets/form_kit.h"
#include "widgets/notices.h"
#include "widgets/theme.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QtTest>

class TestNotices : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() {
        initTestProcess();
        MyApp::installLocaleAndTheme();
    }

    void aClickUnderANoticeReachesTheButton_data() {
        QTest::addColumn<QString>("text");
        QTest::newRow("one line") << "✅ Acte enregistré avec succès";
        QTest::newRow("a long message on three lines")
            << QString("❌ Erreur : ") + QString("le serveur a refusé l'enregistrement de cet acte. ").repeated(4);
    }
    void aClickUnderANoticeReachesTheButton() {
        QFETCH(QString, text);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        auto* page = new FormKit::FormPage(QStringLiteral("NOUVEL ACTE"), Theme::primary, 700, &window,
                                           FormKit::FormPage::Actions::FixedBar);
        layout->addWidget(page);
        int clicks = 0;
        FormKit::ActionButton* save = page->addAction(QStringLiteral("ENREGISTRER"), QStringLiteral("💾"),
                                                      Theme::primary, [&clicks] { ++clicks; });
        window.resize(800, 600);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        Notices::show(save, text, Theme::success);
        auto* band = window.findChild<QLabel*>("notice");
        QVERIFY(band && band->isVisible());
        const QPoint target = save->mapTo(&window, save->rect().center() + QPoint(0, save->height() / 4));
        // The band does cover the button where it is clicked.
        QVERIFY(band->geometry().contains(target));

        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, target);
        QTRY_COMPARE_WITH_TIMEOUT(clicks, 1, 20000);
        // The notice stays shown over it.
        QVERIFY(band->isVisible());
        QCOMPARE(Notices::last().text, text);
    }
};

QTEST_MAIN(TestNotices)
#include "test_notices.moc"
