// The deletion questions of the agents', centres' and signatories' screens: each under its title, shown in the
// dialog itself (a window manager may draw no title bar) as well as on the window, with its own buttons.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "screens/admin/centre.h"
#include "screens/admin/gestion_signataires.h"
#include "screens/admin/gestion_utilisateurs.h"

#include <QJsonArray>
#include <QTest>

namespace {
// What the open question showed.
struct Shown {
    // Compared with the row's title, like heading, so both places must carry the same text.
    QString windowTitle;
    QString heading; // "" when the dialog shows no title of its own
    QString text;
    QStringList buttons;
};
} // namespace

// Each row opens one screen, clicks the delete button of its single entry and refuses the
// question. What the dialog showed is copied into Shown while it is open and judged afterwards.
class TestDeletionTitles : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void eachUnderItsTitle_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("list"); // the script the screen reads its list from
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("buttons");
        // The question is only the start of the expected text: it is compared with startsWith, so
        // a dialog may add a warning after it.
        QTest::newRow("agent") << "GestionUtilisateursPage"
                               << "get_users.php"
                               << "Confirmation"
                               << "Voulez-vous vraiment supprimer l'agent OUEDRAOGO Awa ?"
                               << QStringList{"NON", "OUI, SUPPRIMER"};
        QTest::newRow("centre") << "CentrePage"
                                << "get_centres.php"
                                << "Confirmation"
                                << "Supprimer le centre 'Ancien' ?" << QStringList{"NON", "OUI, SUPPRIMER"};
        QTest::newRow("signatory") << "GestionSignatairesPage"
                                   << "get_signataires.php"
                                   << "Confirmation"
                                   << "Supprimer le signataire SAWADOGO Paul ?" << QStringList{"ANNULER", "SUPPRIMER"};
    }
    void eachUnderItsTitle() {
        QFETCH(QString, screen);
        QFETCH(QString, list);
        QFETCH(QString, title);
        QFETCH(QString, question);
        QFETCH(QStringList, buttons);
        // All three lists are prepared for every row, so the test body needs no branch on the
        // screen.
        AdminWorld w;
        w.server.setJson("get_users.php",
                         QJsonObject{{"status", "success"},
                                     {"users", QJsonArray{QJsonObject{{"id", 12}, {"nom", "OUEDRAOGO Awa"}}}}});
        w.server.setJsonText("get_centres.php", R"([{"id":9,"nom_centre":"Ancien","code_centre":"M9"}])");
        w.server.setJsonText("get_signataires.php", "[]");
        // The signatory comes from the local table, since the server's list above is empty.
        w.db()->insertOrReplace(
            "signataires",
            Row{{"nom", "SAWADOGO Paul"}, {"sexe", "M"}, {"fonction", "Maire"}, {"distinction", ""}, {"is_active", 1}});
        QWidget* page = ScreenFactory::create(screen);
        QVERIFY(page);
        w.nav.open(page);
        QAbstractButton* remove = nullptr;
        // The order of the conditions matters: remove is assigned before isVisible() is called on
        // it, and a null result ends the evaluation and leads to another try.
        QTRY_VERIFY_WITH_TIMEOUT(w.server.count(list) == 1 &&
                                     (remove = page->findChild<QAbstractButton*>("deleteButton")) &&
                                     remove->isVisible(),
                                 20000);

        Shown shown;
        // Must be registered before the click. The checks after click() read shown without
        // waiting, so the dialog has to be answered by then.
        Dialogs::answerNext([&shown](QDialog* d) {
            shown.windowTitle = d->windowTitle();
            // A hidden heading is left out, so shown.heading stays "" and the comparison with the
            // title fails.
            if (auto* heading = d->findChild<QLabel*>("confirmTitle"); heading && heading->isVisible())
                shown.heading = heading->text();
            if (auto* text = d->findChild<QLabel*>("confirmText")) shown.text = text->text();
            // The list is compared in order, so the order of the dialog's child buttons counts as
            // well as their texts.
            for (QPushButton* b : d->findChildren<QPushButton*>())
                if (b->isVisible()) shown.buttons << b->text();
            d->reject();
        });
        // Taken after the screen's own loading requests, so that an equal count later means the
        // refusal sent nothing.
        const int before = w.server.requests().size();
        remove->click();
        QCOMPARE(Dialogs::pendingAnswers(), 0);
        QCOMPARE(shown.windowTitle, title);
        QCOMPARE(shown.heading, title);
        QVERIFY2(shown.text.startsWith(question), qPrintable(shown.text));
        QCOMPARE(shown.buttons, buttons);
        // Refused: nothing deleted, nothing sent.
        QCOMPARE(w.server.requests().size(), before);
        QCOMPARE(w.db()->select("SELECT * FROM signataires").size(), 1);
    }
};

VELTARO_TEST_MAIN(TestDeletionTitles)
#include "test_deletion_titles.moc"
