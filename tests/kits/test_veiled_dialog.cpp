// The veil of the dialogs drawn inside the window it covers: a child of that window (no window of its own for a
// compositor to blend or a window manager to frame), the window visible beneath it, darkened; and, as over a modal
// window, the keys typed on the card stay the card's: Escape closes the dialog, not the screen behind it, and Tab
// goes round the card.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "machinery/navigator.h"
#include "screens/admin/centre.h"

#include <QFrame>
#include <QImage>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>

class TestVeiledDialog : public WorldTestBase<ScreenWorld> {
    Q_OBJECT

    CentrePage* openCentres(Server& server) {
        server.setJson("get_centres.php", QJsonArray{});
        if (!openWindow(server.address(), 42, "Mairie de Pô")) return nullptr;
        Params::userRole = "Administrateur";
        auto* page = new CentrePage;
        nav()->open(page);
        return waitLoaded(page);
    }

private Q_SLOTS:
    void drawnInsideTheWindowOverWhatItCovers() {
        Server server;
        CentrePage* page = openCentres(server);
        QVERIFY(page);
        const QImage before = window->grab().toImage();
        bool checked = false;
        Dialogs::answerNext([&](QDialog* d) {
            auto* veiled = qobject_cast<Dialogs::VeiledDialog*>(d);
            QVERIFY(veiled);
            QVERIFY(!d->isWindow());
            QCOMPARE(d->parentWidget(), static_cast<QWidget*>(window.get()));
            QCOMPARE(d->geometry(), window->rect());
            QVERIFY(d->isVisible());
            const QImage veiledImage = window->grab().toImage();
            // Beside the card the screen shows through, darker: neither black nor untouched.
            const QRect card(veiled->card()->mapTo(window.get(), QPoint(0, 0)), veiled->card()->size());
            for (const QPoint p :
                 {QPoint(5, window->height() / 2), QPoint(window->width() - 5, window->height() - 5)}) {
                QVERIFY(!card.contains(p));
                const int under = before.pixelColor(p).lightness();
                const int shown = veiledImage.pixelColor(p).lightness();
                QVERIFY2(
                    shown > 40 && shown < under - 40,
                    qPrintable(
                        QString("%1: %2 under the veil, %3 before").arg(QString::number(p.x())).arg(shown).arg(under)));
                QVERIFY(qAbs(shown - under * (255 - 110) / 255) <= 12);
            }
            // The card itself is white.
            QCOMPARE(veiledImage.pixelColor(card.topLeft() + QPoint(card.width() / 2, 3)), QColor(Qt::white));
            checked = true;
            d->reject();
        });
        tap(page->findChild<QPushButton*>("addButton"));
        QVERIFY(checked);
        QCOMPARE(nav()->current(), static_cast<QWidget*>(page));
    }

    void keysStayOnTheCard() {
        Server server;
        CentrePage* page = openCentres(server);
        QVERIFY(page);
        bool tabbedInside = false;
        bool closedByEscape = false;
        bool focusKept = false;
        Dialogs::answerNext([&](QDialog* d) {
            auto* field = d->findChild<QLineEdit*>("nom_centre");
            QVERIFY(field);
            field->setFocus(Qt::OtherFocusReason);
            // Round the card as many times as it has widgets: the focus never leaves it.
            tabbedInside = true;
            for (int i = 0; i < 2 * int(d->findChildren<QWidget*>().size()); ++i) {
                QWidget* focus = QApplication::focusWidget() ? QApplication::focusWidget() : d->focusWidget();
                QTest::keyClick(focus, Qt::Key_Tab);
                QWidget* now = QApplication::focusWidget() ? QApplication::focusWidget() : d->focusWidget();
                tabbedInside = tabbedInside && now && d->isAncestorOf(now);
            }
            // Something beneath taking the focus gives it back to the card, where the agent was.
            if (window->isActiveWindow()) {
                field->setFocus(Qt::OtherFocusReason);
                page->findChild<QPushButton*>("addButton")->setFocus(Qt::OtherFocusReason);
                focusKept = QApplication::focusWidget() == field;
            } else {
                focusKept = true;
            }
            // The screen's own Escape (its back arrow) does not fire: the dialog closes, the screen stays.
            QWidget* focus = d->focusWidget();
            QTest::keyClick(focus ? focus : d, Qt::Key_Escape);
            closedByEscape = !d->isVisible();
            if (d->isVisible()) d->reject();
        });
        tap(page->findChild<QPushButton*>("addButton"));
        QVERIFY(tabbedInside);
        QVERIFY(focusKept);
        QVERIFY(closedByEscape);
        QCOMPARE(nav()->current(), static_cast<QWidget*>(page));
        QCOMPARE(server.count("create_centre.php"), 0);
    }
};

VELTARO_TEST_MAIN(TestVeiledDialog)
#include "test_veiled_dialog.moc"
