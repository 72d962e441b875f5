// The ways out of the dialogs as the agent's hands take them: a click beside a dialog closes it like its cancel,
// Escape does the same, and Enter in a dialog with fields does what its save button does, never cancelling what
// was typed; a deletion question answers no to all three.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"
#include "waits.h"

#include "certificate_rows.h"
#include "screens/admin/centre.h"
#include "screens/admin/gestion_utilisateurs.h"
#include "screens/certificats/mod_celibat.h"
#include "screens/naissance/liste_naissances.h"
#include "services/mention_rules.h"

#include <QAction>
#include <QFrame>
#include <QJsonArray>
#include <QPointer>
#include <QTest>

using Texts = QHash<QString, QString>;

namespace {

// What the agent does in the dialog: "beside" a click on the veil beside its card, "enter" or "escape" a key
// in `field` (the focused widget when none is named).
void takeWayOut(QDialog* d, const QString& field, const QString& action) {
    QWidget* target = field.isEmpty() ? d->focusWidget() : d->findChild<QWidget*>(field);
    if (!target) target = d;
    if (action == "beside") {
        auto* veiled = qobject_cast<Dialogs::VeiledDialog*>(d);
        QVERIFY2(veiled, "the dialog stands on no veil");
        QCOMPARE(d->size(), d->parentWidget()->window()->size());
        QVERIFY(!veiled->card()->geometry().contains(QPoint(3, 3)));
        QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(3, 3));
    } else {
        target->setFocus(Qt::OtherFocusReason);
        QTest::keyClick(target, action == "enter" ? Qt::Key_Return : Qt::Key_Escape);
    }
}

// Answers the next dialog: fills it with key -> text (choices picked), takes the way out in `field`, and notes
// whether that closed it (a dialog left open is closed afterwards, so that the test goes on to say so).
void answerWithWayOut(Texts texts, Texts choices, QString field, QString action, bool* closed) {
    Dialogs::answerNext([=](QDialog* d) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            d->findChild<QLineEdit*>(it.key())->setText(it.value());
        for (auto it = choices.cbegin(); it != choices.cend(); ++it)
            d->findChild<FormKit::ChoiceBox*>(it.key())->choose(it.value());
        takeWayOut(d, field, action);
        *closed = !d->isVisible();
        if (d->isVisible()) d->done(QDialog::Rejected);
    });
}

} // namespace

class TestDialogWaysOut : public RegisterListTestBase {
    Q_OBJECT
    using RegisterListKit::mentionDialog;

    // How many requests reached `script`, counted once nothing is in flight: a save's answer is read before the
    // test ends and takes its server away.
    int sentTo(Server& server, const QString& script, bool expected) {
        if (expected) server.waitForRequest(script);
        waitForNetworkIdle();
        return server.count(script);
    }

    // An administration list as an administrator of town hall 42, its first read ended.
    template <typename Page> Page* openAdminList(Server& server) {
        open(server.address(), 42);
        Params::userRole = "Administrateur";
        auto* page = new Page;
        nav()->open(page);
        return waitLoaded(page);
    }

private Q_SLOTS:
    // Each dialog by each way out: "saves" (what ENREGISTRER sends or stores), "cancels" (nothing, the dialog
    // closed) or "stays" (nothing, the dialog open).
    void waysOut_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("outcome");
        const auto rows = [](const char* dialog, const char* beside, const char* enter, const char* escape) {
            const QList<QPair<const char*, const char*>> ways{{"beside", beside}, {"enter", enter}, {"escape", escape}};
            for (const auto& [action, outcome] : ways)
                if (outcome)
                    QTest::newRow(qPrintable(QString("%1, %2").arg(dialog, action)))
                        << QString(dialog) << QString(action) << QString(outcome);
        };
        rows("agent", "cancels", "saves", "cancels");
        rows("centre", "cancels", "saves", "cancels");
        rows("server address", "cancels", "saves", "cancels");
        rows("town-hall identifier", nullptr, "saves", "cancels");
        rows("mention", "cancels", "saves", "cancels");
        rows("mention details", nullptr, "stays", nullptr);
        rows("first administrator", nullptr, "saves", nullptr);
        rows("certificate deletion", "cancels", "cancels", "cancels");
    }
    void waysOut() {
        QFETCH(QString, dialog);
        QFETCH(QString, action);
        QFETCH(QString, outcome);
        const bool saves = outcome == "saves";
        Server server;
        bool closed = false;

        if (dialog == "agent") {
            server.setJson("get_users.php", QJsonObject{{"status", "success"}, {"users", QJsonArray{}}});
            server.setJson("create_user.php", QJsonObject{{"status", "success"}});
            auto* page = openAdminList<GestionUtilisateursPage>(server);
            answerWithWayOut({{"nom", "KABORE Issa"},
                              {"identifiant", "issa"},
                              {"code_user", "K07"},
                              {"password", "Secret+1"},
                              {"confirm_password", "Secret+1"}},
                             {{"role", "Administrateur"}}, "confirm_password", action, &closed);
            // The role was picked as the agent does: a way out that cancels asks first.
            QString asked;
            if (!saves) answerQuestion(&asked, "QUITTER");
            tap(page->findChild<QPushButton*>("addButton"));
            QCOMPARE(asked.isEmpty(), saves);
            QCOMPARE(sentTo(server, "create_user.php", saves), saves ? 1 : 0);
            if (saves) QCOMPARE(server.last("create_user.php").field("identifiant"), QString("issa"));
        } else if (dialog == "centre") {
            server.setJson("get_centres.php", QJsonArray{});
            server.setJson("create_centre.php", QJsonObject{{"status", "success"}});
            auto* page = openAdminList<CentrePage>(server);
            answerWithWayOut({{"nom_centre", "CSPS de Tanghin"}, {"code_centre", "C12"}}, {{"type_centre", "CSPS"}},
                             "code_centre", action, &closed);
            QString asked;
            if (!saves) answerQuestion(&asked, "QUITTER");
            tap(page->findChild<QPushButton*>("addButton"));
            QCOMPARE(asked.isEmpty(), saves);
            QCOMPARE(sentTo(server, "create_centre.php", saves), saves ? 1 : 0);
            if (saves) QCOMPARE(server.last("create_centre.php").field("nom_centre"), QString("CSPS de Tanghin"));
        } else if (dialog == "server address") {
            QVERIFY(openWindow(server.address(), 42, "Mairie de Pô"));
            answerWithWayOut({{"serverAddressField", "10.1.2.3"}}, {}, "serverAddressField", action, &closed);
            window->findChild<QAction*>("serverAddressAction")->trigger();
            QCOMPARE(Dialogs::shownTitles(), QStringList{"Configuration Serveur"});
            QCOMPARE(AppConfig::serverIp(), saves ? QString("10.1.2.3") : server.address());
        } else if (dialog == "town-hall identifier") {
            QVERIFY(openWindow(server.address(), 42, "Mairie de Pô"));
            answerWithWayOut({{"mairieIdField", "57"}}, {}, "mairieIdField", action, &closed);
            window->findChild<QAction*>("mairieIdAction")->trigger();
            QCOMPARE(Dialogs::shownTitles(), QStringList{"Identifiant de la mairie"});
            QCOMPARE(AppConfig::mairieId(), saves ? 57 : 42);
        } else if (dialog.startsWith("mention")) {
            const QJsonObject row{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}};
            server.setJson("get_naissance.php", listAnswer({row}));
            server.setJson("save_mention.php", QJsonObject{{"status", "success"}});
            auto* page = openRegisterList<ListeNaissancesPage>(server, "Administrateur");
            act(page, "0012/2024", "mentionButton");
            QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
            QPointer<MentionDialog> d = mentionDialog(page);
            auto* type = d->findChild<QComboBox*>("mentionType");
            type->setCurrentIndex(type->findText("Divorce"));
            auto* detail = d->findChild<QPlainTextEdit*>("mentionDetail");
            detail->setPlainText("Jugement n° 12");
            detail->moveCursor(QTextCursor::End);
            // A way out that would drop the typed text asks first.
            QString asked;
            if (outcome == "cancels") answerQuestion(&asked, "QUITTER");
            if (action == "beside")
                QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            else
                takeWayOut(d, dialog == "mention details" ? "mentionDetail" : "mentionType", action);
            QCOMPARE(sentTo(server, "save_mention.php", saves), saves ? 1 : 0);
            if (saves) QCOMPARE(server.last("save_mention.php").field("texte"), QString("[5/3/2025] : Jugement n° 12"));
            if (saves) QTRY_VERIFY_WITH_TIMEOUT(!d, 20000);
            QCOMPARE(asked.isEmpty(), outcome != "cancels");
            closed = !d || !d->isVisible();
            if (outcome == "stays") {
                QVERIFY(d && d->isVisible());
                // A mention may hold several lines: Enter there starts a new one.
                QCOMPARE(detail->toPlainText(), QString("Jugement n° 12\n"));
            }
        } else if (dialog == "first administrator") {
            server.setJson("create_admin.php", QJsonObject{{"status", "success"}, {"message", "Compte créé"}});
            QVERIFY(openWindow(server.address(), 42, "Mairie de Pô"));
            window->findChild<QAction*>("createAdminAction")->trigger();
            QTRY_VERIFY_WITH_TIMEOUT(nav()->current()->objectName() == "CreerAdminPage", 20000);
            QWidget* page = nav()->current();
            fill(page, {{"nom", "SAWADOGO Paul"},
                        {"identifiant", "admin.po"},
                        {"password", "Premier1"},
                        {"confirm", "Premier1"}});
            QLineEdit* confirm = edit(page, "confirm");
            confirm->setFocus(Qt::OtherFocusReason);
            QTest::keyClick(confirm, Qt::Key_Return);
            QCOMPARE(sentTo(server, "create_admin.php", saves), 1);
            QCOMPARE(server.last("create_admin.php").field("identifiant"), QString("admin.po"));
            // The form gives way to the login screen after its pause: none is left pending at the end.
            QPointer<QWidget> created(page);
            QTRY_VERIFY_WITH_TIMEOUT(!created || nav()->current() != created, 20000);
        } else if (dialog == "certificate deletion") {
            QVERIFY(openWindow(server.address(), 42, "Mairie de Pô", QSize(1200, 900)));
            auto* page = new ModCelibatPage(CertificateRows::celibatRow());
            QCoro::Task<QVariant> left = nav()->push(page);
            waitLoaded(page);
            answerWithWayOut({}, {}, {}, action, &closed);
            press(page, "deleteButton");
            QCOMPARE(Dialogs::shownTitles(), QStringList{"Confirmation"});
            QCOMPARE(sentTo(server, "delete_acte_divers.php", false), 0);
            QCOMPARE(nav()->current(), page);
            QVERIFY(!left.isReady());
        } else {
            QFAIL("no such dialog");
        }
        if (dialog != "first administrator") QCOMPARE(closed, outcome != "stays"); // a screen: nothing closes
        QCOMPARE(Dialogs::pendingAnswers(), 0);
    }
};

VELTARO_TEST_MAIN(TestDialogWaysOut)
#include "test_dialog_ways_out.moc"
