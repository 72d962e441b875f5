// The new death and marriage forms driven with key events only, as an agent types the date: the day, Tab, Down
// through the months (no alert on a month passed over), Tab, the year typed while the alert of the settled month
// is open. No key is lost or lands in another field, and the focus stays where the agent left it; Enter in the
// alert answers "CORRIGER", which empties the day and puts the focus in it.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/deces/nouveau_deces.h"
#include "screens/mariage/nouveau_mariage.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

namespace {

// Where the keyboard's keys go: into an open modal dialog (its focused control, else the dialog itself: the
// alert has none), else to the focused widget.
QWidget* alertKeyTarget() {
    if (QWidget* modal = QApplication::activeModalWidget()) return modal->focusWidget() ? modal->focusWidget() : modal;
    return QApplication::focusWidget();
}

void typeAlertKeys(const QString& text) {
    for (const QChar c : text)
        QTest::keyClick(alertKeyTarget(), c.toLatin1());
}

void pressAlertKey(Qt::Key k, int times = 1) {
    for (int i = 0; i < times; ++i)
        QTest::keyClick(alertKeyTarget(), k);
}

// The field the window's focus is in (the window manager gives the window back its activation once a dialog
// closes: the offscreen platform does not, the test does).
QString focusedName(QWidget* window) {
    QWidget* w = window->focusWidget();
    if (!QApplication::activeModalWidget() && QApplication::activeWindow() != window) window->activateWindow();
    return w ? w->objectName() : QString();
}

struct AlertRegister {
    QString screen;
    QString day, month, year, hour;
    int downsToAvril; // from the month the form starts with
    QString title;
    QString avril; // the alert of 31 Avril
};

AlertRegister deathDate() {
    return {"NouveauDecesPage", "jour_deces",
            "mois_deces",       "annee_deces",
            "heure_deces",      4,
            "Date incohérente", "Le mois de Avril ne compte que 30 jours."};
}
AlertRegister marriageDate() {
    return {"NouveauMariagePage", "jour_mariage",
            "mois_mariage",       "annee_mariage",
            "heure_mariage",      3,
            "Erreur Date",        "Ce mois ne compte que 30 jours."};
}

} // namespace

class TestDateAlertKeys : public ScreenTestBase, public ScreenKit {
    Q_OBJECT
private Q_SLOTS:
    void init() override {
        ScreenTestBase::init();
        ProcessState::reset();
    }

    void keysOnly_data() {
        QTest::addColumn<QString>("which");
        QTest::addColumn<bool>("corriger"); // Enter in the alert, else Escape
        QTest::newRow("death, Escape") << "death" << false;
        QTest::newRow("death, Enter answers CORRIGER") << "death" << true;
        QTest::newRow("marriage, Escape") << "marriage" << false;
        QTest::newRow("marriage, Enter answers CORRIGER") << "marriage" << true;
    }
    void keysOnly() {
        QFETCH(QString, which);
        QFETCH(bool, corriger);
        const AlertRegister r = which == "death" ? deathDate() : marriageDate();
        AdminWorld w;
        QVERIFY(QTest::qWaitForWindowExposed(&w.stack));
        QWidget* page = r.screen == "NouveauDecesPage" ? static_cast<QWidget*>(new NouveauDecesPage(false))
                                                       : static_cast<QWidget*>(new NouveauMariagePage(false));
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor(
            [page] { return !Pending::busy(page) && !qobject_cast<FormKit::FormPage*>(page)->isLoading(); }, 20000));
        w.stack.activateWindow();
        QLineEdit* day = edit(page, r.day);
        day->setFocus(Qt::OtherFocusReason);
        QVERIFY(QTest::qWaitFor([day] { return day->hasFocus(); }, 20000));

        typeAlertKeys("31");
        pressAlertKey(Qt::Key_Tab);
        QCOMPARE(focusedName(&w.stack), r.month);
        // Down through Février and Mars: no month passed over is judged.
        pressAlertKey(Qt::Key_Down, r.downsToAvril);
        QCOMPARE(choice(page, r.month)->value(), QString("Avril"));
        QCOMPARE(Dialogs::shownTitles(), QStringList());

        // Leaving the month settles it: its alert opens, and the year typed meanwhile goes into "Année".
        QString message;
        QString focusInAlert;
        Dialogs::answerNext([&](QDialog* d) {
            message = d->findChild<QLabel*>("alerteMessage")->text();
            typeAlertKeys("2024 ");
            focusInAlert = d->isVisible() ? QString("open") : QString("closed");
            pressAlertKey(corriger ? Qt::Key_Return : Qt::Key_Escape);
        });
        pressAlertKey(Qt::Key_Tab);
        QCOMPARE(Dialogs::shownTitles(), QStringList{r.title});
        QCOMPARE(message, r.avril);
        QCOMPARE(focusInAlert, QString("open")); // the space pressed nothing
        QCOMPARE(edit(page, r.year)->text(), QString("2024 "));
        QCOMPARE(edit(page, r.day)->text(), corriger ? QString() : QString("31"));
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(&w.stack), corriger ? r.day : r.year, 20000);
        if (corriger) return;
        QVERIFY(QTest::qWaitFor([] { return QApplication::focusWidget() != nullptr; }, 20000));

        // The year left judges the date again: what is typed meanwhile lands in the field the agent went to.
        edit(page, r.year)->setText("2024");
        Dialogs::answerNext([&](QDialog*) {
            typeAlertKeys("14:30");
            pressAlertKey(Qt::Key_Escape);
        });
        pressAlertKey(Qt::Key_Tab);
        QCOMPARE(Dialogs::shownTitles(), (QStringList{r.title, r.title}));
        QTRY_COMPARE_WITH_TIMEOUT(focusedName(&w.stack), r.hour, 20000);
        QCOMPARE(edit(page, r.hour)->text(), QString("14:30"));
        QCOMPARE(edit(page, r.year)->text(), QString("2024"));
        QCOMPARE(edit(page, r.day)->text(), QString("31"));
    }

    // A month picked in the list (as with the mouse) is settled at once: its alert opens then.
    void pickedMonthAlertsAtOnce() {
        AdminWorld w;
        auto* page = new NouveauDecesPage(false);
        w.nav.open(page);
        QVERIFY(QTest::qWaitFor([page] { return !page->isLoading(); }, 20000));
        edit(page, "jour_deces")->setText("31");
        Dialogs::answerNextWithButton("CORRIGER");
        choice(page, "mois_deces")->choose("Juin");
        QCOMPARE(Dialogs::shownTitles(), QStringList{"Date incohérente"});
        QCOMPARE(edit(page, "jour_deces")->text(), QString());
    }
};

VELTARO_TEST_MAIN(TestDateAlertKeys)
#include "test_date_alert_keys.moc"
