// Typed work is never lost without a question: on every screen and dialog where the agent types, the back arrow
// (or the dialog's cancel) asks "Quitter sans enregistrer ?" once something was typed, and only then; RESTER
// keeps the typing, QUITTER leaves.
#include "certificate_rows.h"
#include "screen_world.h"
#include "screens/admin/admin_list_kit.h"
#include "screens/certificats/certificate_frame.h"
#include "screens/registres/mention_dialog.h"
#include "screens/session/server_address_dialog.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>
#include <QJsonArray>
#include <QPlainTextEdit>

namespace {
// Compared word for word with the titles the dialogs kit records, so rewording the question in the
// application means changing it here too.
const QString kUnsavedTitle = QStringLiteral("Quitter sans enregistrer ?");
} // namespace

// The tests share one pattern: queue the answer, act as the agent would, then compare the recorded
// titles. The answer has to be queued before the click, because the question opens and is answered
// within that click. The titles add up over a test, so a second question is checked as a list of
// two, and an empty list proves that nothing was asked.
class TestTypedWork : public QObject, public ScreenWorld {
    Q_OBJECT
    std::unique_ptr<Server> server;

    // The screen on top of the stack, once it has loaded.
    QWidget* openScreen(const QString& name) {
        // The id 3 is the town hall init() opens the window for and stores in mairie_config. An
        // unknown screen name gives null, which the caller's QVERIFY reports.
        QWidget* page = ScreenFactory::create(name, {{QStringLiteral("mairieId"), 3}});
        if (!page) return nullptr;
        nav()->open(page);
        QCoreApplication::processEvents();
        // Two kinds of loading are awaited: pending work on the page and, where the page is an
        // AdminPage, its own loading flag. For other pages the cast is null and the first
        // condition decides alone. After 20 seconds without rest the result is null, so a test
        // never types into a screen that is still loading.
        const bool idle = QTest::qWaitFor(
            [page] {
                auto* admin = qobject_cast<AdminPage*>(page);
                return !Pending::busy(page) && !(admin && admin->isLoading());
            },
            20000);
        return idle ? page : nullptr;
    }
    // Types like the agent: keys into a line edit, a click on a tick.
    static void typeInto(QWidget* page, const QString& field) {
        // A tick has no text to type, so it is toggled by a real mouse click ten pixels in from
        // the right edge at mid-height: a tick 200 wide and 30 high is hit at (190, 15). Ticks are
        // looked up first, and any other name must belong to a line edit.
        if (auto* tick = page->findChild<QCheckBox*>(field)) {
            QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(tick->width() - 10, tick->height() / 2));
            return;
        }
        auto* edit = page->findChild<QLineEdit*>(field);
        // A failed check here returns from this helper and not from the test, which is why the
        // caller follows the call with RETURN_IF_FAILED.
        QVERIFY2(edit, qPrintable("no field " + field));
        QVERIFY(!edit->isReadOnly());
        // One key is enough to make the screen differ from what it loaded, and a digit suits the
        // margin field as well as the text fields.
        QTest::keyClicks(edit, "7");
    }
    // click() runs its handlers before it returns, so by the next line the question has been shown
    // and answered, or the screen has been left.
    static void back(QWidget* page) { page->findChild<QToolButton*>("backButton")->click(); }

private Q_SLOTS:
    void initTestCase() { MyApp::installLocaleAndTheme(); }
    void init() {
        begin();
        // A new server for each test and each data row keeps the request counts at zero on entry;
        // the exact counts checked below depend on it.
        server = std::make_unique<Server>();
        // The role is static state that would carry over from one test to the next, so it is set
        // again each time, before the window opens.
        Params::userRole = QStringLiteral("Administrateur");
        QVERIFY(openWindow(server->address(), 3, QStringLiteral("Mairie de Pô")));
        // Replacing rather than inserting keeps this harmless if the row for town hall 3 is
        // already there.
        ProcessState::db()->insertOrReplace("mairie_config", {{"mairie_id", 3},
                                                              {"nom_mairie", "Mairie de Pô"},
                                                              {"region", "Centre-Sud"},
                                                              {"province", "Nahouri"},
                                                              {"departement", "Pô"},
                                                              {"commune", "Pô"},
                                                              {"code_registre", "PO"}});
    }
    void cleanup() {
        // The world ends first, so the server whose address the window was opened with is still
        // there while it closes.
        end();
        server.reset();
    }

    // Each row names a screen and the object name of one field on it. Qt Test runs init() and
    // cleanup() around every row, so a row starts with no titles recorded. To cover a new screen,
    // add a row whose field is a tick or an editable line edit.
    void screenAsksBeforeTypingIsLost_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("field");
        QTest::newRow("password, current") << "ChangerMotDePassePage"
                                           << "oldPassword";
        QTest::newRow("password, confirmation") << "ChangerMotDePassePage"
                                                << "confirmPassword";
        QTest::newRow("first administrator, name") << "CreerAdminPage"
                                                   << "nom";
        QTest::newRow("town hall, code registre") << "ConfigMairePage"
                                                  << "code_registre";
        QTest::newRow("town hall, contact") << "ConfigMairePage"
                                            << "contact_moov";
        QTest::newRow("extracts, top margin") << "FormatExtraitsPage"
                                              << "marge_haut";
        QTest::newRow("extracts, logo tick") << "FormatExtraitsPage"
                                             << "afficher_logo";
        QTest::newRow("signatories, name") << "GestionSignatairesPage"
                                           << "nom";
        QTest::newRow("signatories, distinction") << "GestionSignatairesPage"
                                                  << "distinction";
    }
    void screenAsksBeforeTypingIsLost() {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        // The screen shown before anything is opened; leaving must bring the agent back to exactly
        // this one.
        QWidget* home = nav()->current();

        // Untouched (what the screen filled in itself included): it leaves at once.
        QPointer<QWidget> page = openScreen(screen);
        QVERIFY(page);
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
        QCOMPARE(nav()->current(), home);

        // Opened anew, since the first page has been left; the typing below then starts from an
        // untouched screen.
        page = openScreen(screen);
        QVERIFY(page);
        typeInto(page, field);
        // Stops the test if typeInto() failed; otherwise the back arrow would be tried on a screen
        // where nothing was typed.
        RETURN_IF_FAILED();
        QString asked;
        // Staying comes first, since it leaves the same page open with its typing still at stake.
        // The second click on the back arrow must therefore ask again, with no new typing.
        answerQuestion(&asked, "RESTER");
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList{kUnsavedTitle});
        QCOMPARE(asked, QString("Les informations saisies seront perdues."));
        QCOMPARE(nav()->current(), page.data());
        answerQuestion(&asked, "QUITTER");
        back(page);
        // Two entries, one for each answer: had RESTER wrongly marked the typing as dealt with,
        // the second click would have asked nothing and the list would still hold one.
        QCOMPARE(Dialogs::shownTitles(), (QStringList{kUnsavedTitle, kUnsavedTitle}));
        QCOMPARE(nav()->current(), home);
    }

    // Saved work is no longer at stake: the signatory saved, the back arrow leaves at once.
    void savedWorkLeavesAtOnce() {
        QWidget* home = nav()->current();
        QPointer<QWidget> page = openScreen("GestionSignatairesPage");
        QVERIFY(page);
        QTest::keyClicks(page->findChild<QLineEdit*>("nom"), "KABORE Issa");
        QTest::keyClicks(page->findChild<QLineEdit*>("fonction"), "Maire");
        // Makes sure there is something to lose before saving; without it the test would also pass
        // on a screen that never notices typing.
        QVERIFY(Pending::unsaved(page));
        press(page, "saveButton");
        // The unsaved mark and the running work are awaited separately, as neither is assumed to
        // settle first. The back arrow is tried once both are over.
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::unsaved(page), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::busy(page), 20000);
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
        QCOMPARE(nav()->current(), home);
    }

    // A form dialog the server refused comes back filled with what the agent typed: that is typing at stake, so
    // Escape, a click beside it and "ANNULER" ask first; RESTER keeps the dialog and its values.
    void refilledFormAsksBeforeItGoes_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QByteArray>("listAnswer");
        QTest::addColumn<Pairs>("typed");
        QTest::addColumn<QString>("way");
        // The keys are object names inside the dialog. The first pair must belong to a line edit,
        // because the test compares the first text it reads back with this first value.
        const Pairs centre{{"nom_centre", "CSPS de Pô"}, {"code_centre", "CS1"}, {"type_centre", "CSPS"}};
        const Pairs agent{{"nom", "KABORE Issa"},  {"identifiant", "issa"},         {"code_user", "K07"},
                          {"password", "Secret1"}, {"confirm_password", "Secret1"}, {"role", "Administrateur"}};
        // Three ways out for two dialogs give six rows.
        for (const char* way : {"escape", "beside", "cancel"}) {
            QTest::newRow(qPrintable(QString("new centre, ") + way))
                << "CentrePage"
                << "create_centre.php"
                << "get_centres.php" << QByteArray("[]") << centre << way;
            QTest::newRow(qPrintable(QString("new agent, ") + way))
                << "GestionUtilisateursPage"
                << "create_user.php"
                << "get_users.php" << QByteArray(R"({"status":"success","users":[]})") << agent << way;
        }
    }
    void refilledFormAsksBeforeItGoes() {
        QFETCH(QString, screen);
        QFETCH(QString, script);
        QFETCH(QString, list);
        QFETCH(QByteArray, listAnswer);
        QFETCH(Pairs, typed);
        QFETCH(QString, way);
        // Both answers are in place before the screen opens: the list is asked for as it loads,
        // and the refusal must be ready when the form is sent.
        server->setJsonText(list, listAnswer);
        server->setJsonText(script, R"({"status":"error","message":"Ce code existe déjà"})");
        QPointer<QWidget> page = openScreen(screen);
        QVERIFY(page);
        // The dialog covers the whole window and draws its card inside, so a click at (2, 2) lands
        // on the dialog but beside the card.
        const auto leave = [way](QDialog* d) {
            if (way == "escape")
                QTest::keyClick(d, Qt::Key_Escape);
            else if (way == "beside")
                QTest::mouseClick(d, Qt::LeftButton, {}, QPoint(2, 2));
            else
                clickButton(d, "ANNULER");
        };
        QStringList refilled;
        bool keptOpen = false;
        QString asked;
        // Answers the dialog on its first showing: fill it and send it. The server's refusal then
        // brings up a second showing, which takes the next queued answer.
        Dialogs::answerNext([typed](QDialog* d) {
            ScreenKit::fill(d, typed);
            clickButton(d, "ENREGISTRER");
        });
        // Refilled after the refusal: the first way out is answered RESTER, the second QUITTER.
        Dialogs::answerNext([&](QDialog* d) {
            // The texts are read before any way out is tried. Keys with no line edit of that name
            // are skipped, so the list may be shorter than the typed pairs.
            for (const auto& [key, value] : typed)
                if (auto* edit = d->findChild<QLineEdit*>(key)) refilled << edit->text();
            answerQuestion(&asked, "RESTER");
            leave(d);
            // Read between the two attempts, as the second one closes the dialog and would hide
            // whether RESTER had kept it.
            keptOpen = d->isVisible();
            answerQuestion(&asked, "QUITTER");
            leave(d);
        });
        page->findChild<QAbstractButton*>("addButton")->click();
        // The refusal arrives after the click has returned, so the test waits until no queued
        // answer is left before it looks at what they collected.
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::pendingAnswers(), 0, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(server->count(script), 1, 20000);
        QVERIFY(!refilled.isEmpty());
        QCOMPARE(refilled.first(), typed.first().second);
        QVERIFY(keptOpen);
        // Counted rather than compared as a list, because the form dialog's own showings are
        // recorded among the titles too.
        QCOMPARE(Dialogs::shownTitles().count(kUnsavedTitle), 2);
        // Still one request after both ways out: leaving the refilled form does not send it again.
        QCOMPARE(server->count(script), 1);
    }

    // A mention's typed text goes with the dialog only after the question; untouched, it closes at once.
    void mentionAsksBeforeItsTextGoes_data() {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("typed");
        for (const char* way : {"escape", "beside", "cancel"}) {
            QTest::newRow(qPrintable(QString("typed, ") + way)) << way << true;
            QTest::newRow(qPrintable(QString("untouched, ") + way)) << way << false;
        }
    }
    void mentionAsksBeforeItsTextGoes() {
        QFETCH(QString, way);
        QFETCH(bool, typed);
        // The existing mentions are empty, so the dialog opens with no text of its own and the
        // untouched rows really have nothing at stake.
        const QJsonObject row{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}, {"autres_mentions", ""}};
        server->setJson("get_naissance.php", QJsonObject{{"status", "success"}, {"data", QJsonArray{row}}});
        auto* page = qobject_cast<RegisterListPage*>(openScreen("ListeNaissancesPage"));
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(RegisterListKit::rowOf(page, "0012/2024"), 0, 20000);
        RegisterListKit::act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(RegisterListKit::mentionDialog(page), 20000);
        // A guarded pointer, since the dialog is deleted after it closes: the wait near the end of
        // the test relies on it turning null.
        QPointer<MentionDialog> dialog = RegisterListKit::mentionDialog(page);
        auto* detail = dialog->findChild<QPlainTextEdit*>("mentionDetail");
        if (typed) {
            detail->setFocus();
            QTest::keyClicks(detail, "Jugement 12");
        }
        // Beside the dialog means the list here, so the click goes to the list's viewport and not
        // to the dialog as it does for the form dialogs. Events are processed afterwards so that a
        // close or deletion put off by the click can happen.
        const auto leave = [&] {
            if (way == "escape")
                QTest::keyClick(dialog, Qt::Key_Escape);
            else if (way == "beside")
                QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
            else
                dialog->findChild<QPushButton*>("cancelButton")->click();
            QCoreApplication::processEvents();
        };
        QString asked;
        if (typed) {
            answerQuestion(&asked, "RESTER");
            leave();
            QCOMPARE(Dialogs::shownTitles(), QStringList{kUnsavedTitle});
            QVERIFY(dialog && dialog->isVisible());
            QCOMPARE(detail->toPlainText(), QString("Jugement 12"));
            answerQuestion(&asked, "QUITTER");
        }
        // Shared by both cases: for typed text it is the second attempt, answered QUITTER; for an
        // untouched dialog it is the first and must close without a question.
        leave();
        QCOMPARE(Dialogs::shownTitles().size(), typed ? 2 : 0);
        QTRY_VERIFY_WITH_TIMEOUT(!dialog, 20000);
        // Whichever way the dialog went, nothing may have been saved.
        QCOMPARE(server->count("save_mention.php"), 0);
    }

    // A child's card of the collective life certificate: filled, its delete button asks first; empty, it goes.
    void filledChildCardAsksBeforeItGoes() {
        // The children are on the second step, which opens only when the server has accepted the
        // head, hence this answer before the first save.
        server->setJsonText("save_vie_collectifE1.php", R"({"status":"success","id_acte":58})");
        auto* page = qobject_cast<Certificate::CertificateFrame*>(openScreen("CertificatVieCollectifPage"));
        QVERIFY(page);
        CertificateRows::fillCollectiveHead(page);
        ScreenKit::press(page, "saveButton");
        QTRY_COMPARE_WITH_TIMEOUT(page->step(), 1, 20000);
        Certificate::RowList* children = RowListKit::rows(page, "enfants");
        QTRY_VERIFY_WITH_TIMEOUT(children->rowCount() >= 1, 20000);
        // Tops the list up to two cards however many the step opens with: one to fill and one to
        // leave empty.
        while (children->rowCount() < 2)
            ScreenKit::press(page, "addRowButton");
        CertificateRows::fillCollectiveChild(page, 0, "ZONGO Awa", "2012", "F");
        // The card is looked up at each call, because the cards move up after a removal: index 0
        // is first the filled card, then the empty one.
        const auto remove = [&](int card) {
            ScreenKit::tap(children->card(card)->findChild<QPushButton*>("removeRowButton"));
            QCoreApplication::processEvents();
        };
        QString asked;
        answerQuestion(&asked, "RESTER");
        remove(0);
        QCOMPARE(Dialogs::shownTitles(), QStringList{kUnsavedTitle});
        QCOMPARE(children->rowCount(), 2);
        answerQuestion(&asked, "QUITTER");
        remove(0);
        QTRY_COMPARE_WITH_TIMEOUT(children->rowCount(), 1, 20000);
        // The card left is empty: it goes without a question.
        remove(0);
        QTRY_COMPARE_WITH_TIMEOUT(children->rowCount(), 0, 20000);
        QCOMPARE(Dialogs::shownTitles(), (QStringList{kUnsavedTitle, kUnsavedTitle}));
    }

    // The server-address dialog: an address typed and cancelled asks first; RESTER keeps the dialog and the text.
    void serverAddressAsksBeforeTypingIsLost_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("keptOpen");
        const QString dialog = QStringLiteral("Configuration Serveur");
        // An empty answer means that no question is expected, so none is queued. The address
        // dialog's own title is recorded as well, which is why the expected titles start with it.
        QTest::newRow("untouched") << false << "" << QStringList{dialog} << false;
        QTest::newRow("typed, stay") << true << "RESTER" << QStringList{dialog, kUnsavedTitle} << true;
        QTest::newRow("typed, quit") << true << "QUITTER" << QStringList{dialog, kUnsavedTitle} << false;
    }
    void serverAddressAsksBeforeTypingIsLost() {
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(QStringList, titles);
        QFETCH(bool, keptOpen);
        // Kept to prove at the end that none of the ways out changed the stored address.
        const QString stored = AppConfig::serverIp();
        bool open = false;
        QString text;
        QString asked;
        // Runs while the dialog is open. The answer to the question is queued inside it, just
        // before reject() raises that question; queued earlier, it would stand in line with the
        // answer meant for this dialog.
        Dialogs::answerNext([&](QDialog* d) {
            auto* field = d->findChild<QLineEdit*>("serverAddressField");
            if (typed) QTest::keyClicks(field, "9");
            if (!answer.isEmpty()) answerQuestion(&asked, answer);
            d->reject();
            // Visibility and text are read before done() closes the dialog for good. In the row
            // "typed, stay" reject() leaves it open, so open is true here although the dialog is
            // gone when the test compares.
            open = d->isVisible();
            text = field->text();
            d->done(QDialog::Rejected); // past the question, whatever it was answered
        });
        window->findChild<QAction*>("serverAddressAction")->trigger();
        QCOMPARE(Dialogs::shownTitles(), titles);
        QCOMPARE(open, keptOpen);
        // The key goes after the address already in the field, so the expected text is the shown
        // address followed by 9, whether the agent stayed or left.
        QCOMPARE(text, typed ? AppConfig::addressShown() + "9" : AppConfig::addressShown());
        QCOMPARE(AppConfig::serverIp(), stored);
    }
};

VELTARO_TEST_MAIN(TestTypedWork)
#include "test_typed_work.moc"
