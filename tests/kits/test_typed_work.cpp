// Typed work is never lost without a question: on every screen and dialog where the agent types, the back arrow
// (or the dialog's cancel) asks "Quitter sans enregistrer ?" once something was typed, and only then; RESTER
// keeps the typing, QUITTER leaves.
#include "screen_world.h"
#include "screens/admin/admin_list_kit.h"
#include "screens/session/server_address_dialog.h"
#include "test_registry.h"

#include <QAction>
#include <QCheckBox>

namespace {
const QString kUnsavedTitle = QStringLiteral("Quitter sans enregistrer ?");
} // namespace

class TestTypedWork : public QObject, public ScreenWorld {
    Q_OBJECT
    std::unique_ptr<Server> server;

    // The screen on top of the stack, once it has loaded.
    QWidget* openScreen(const QString& name) {
        QWidget* page = ScreenFactory::create(name, {{QStringLiteral("mairieId"), 3}});
        if (!page) return nullptr;
        nav()->open(page);
        QCoreApplication::processEvents();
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
        if (auto* tick = page->findChild<QCheckBox*>(field)) {
            QTest::mouseClick(tick, Qt::LeftButton, {}, QPoint(tick->width() - 10, tick->height() / 2));
            return;
        }
        auto* edit = page->findChild<QLineEdit*>(field);
        QVERIFY2(edit, qPrintable("no field " + field));
        QVERIFY(!edit->isReadOnly());
        QTest::keyClicks(edit, "7");
    }
    static void back(QWidget* page) { page->findChild<QToolButton*>("backButton")->click(); }

private Q_SLOTS:
    void initTestCase() { MyApp::installLocaleAndTheme(); }
    void init() {
        begin();
        server = std::make_unique<Server>();
        Params::userRole = QStringLiteral("Administrateur");
        QVERIFY(openWindow(server->address(), 3, QStringLiteral("Mairie de Pô")));
        ProcessState::db()->insertOrReplace("mairie_config", {{"mairie_id", 3},
                                                              {"nom_mairie", "Mairie de Pô"},
                                                              {"region", "Centre-Sud"},
                                                              {"province", "Nahouri"},
                                                              {"departement", "Pô"},
                                                              {"commune", "Pô"},
                                                              {"code_registre", "PO"}});
    }
    void cleanup() {
        end();
        server.reset();
    }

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
        QWidget* home = nav()->current();

        // Untouched (what the screen filled in itself included): it leaves at once.
        QPointer<QWidget> page = openScreen(screen);
        QVERIFY(page);
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
        QCOMPARE(nav()->current(), home);

        page = openScreen(screen);
        QVERIFY(page);
        typeInto(page, field);
        RETURN_IF_FAILED();
        QString asked;
        answerQuestion(&asked, "RESTER");
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList{kUnsavedTitle});
        QCOMPARE(asked, QString("Les informations saisies seront perdues."));
        QCOMPARE(nav()->current(), page.data());
        answerQuestion(&asked, "QUITTER");
        back(page);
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
        QVERIFY(Pending::unsaved(page));
        press(page, "saveButton");
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::unsaved(page), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!Pending::busy(page), 20000);
        back(page);
        QCOMPARE(Dialogs::shownTitles(), QStringList());
        QCOMPARE(nav()->current(), home);
    }

    // The server-address dialog: an address typed and cancelled asks first; RESTER keeps the dialog and the text.
    void serverAddressAsksBeforeTypingIsLost_data() {
        QTest::addColumn<bool>("typed");
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QStringList>("titles");
        QTest::addColumn<bool>("keptOpen");
        const QString dialog = QStringLiteral("Configuration Serveur");
        QTest::newRow("untouched") << false << "" << QStringList{dialog} << false;
        QTest::newRow("typed, stay") << true << "RESTER" << QStringList{dialog, kUnsavedTitle} << true;
        QTest::newRow("typed, quit") << true << "QUITTER" << QStringList{dialog, kUnsavedTitle} << false;
    }
    void serverAddressAsksBeforeTypingIsLost() {
        QFETCH(bool, typed);
        QFETCH(QString, answer);
        QFETCH(QStringList, titles);
        QFETCH(bool, keptOpen);
        const QString stored = AppConfig::serverIp();
        bool open = false;
        QString text;
        QString asked;
        Dialogs::answerNext([&](QDialog* d) {
            auto* field = d->findChild<QLineEdit*>("serverAddressField");
            if (typed) QTest::keyClicks(field, "9");
            if (!answer.isEmpty()) answerQuestion(&asked, answer);
            d->reject();
            open = d->isVisible();
            text = field->text();
            d->done(QDialog::Rejected); // past the question, whatever it was answered
        });
        window->findChild<QAction*>("serverAddressAction")->trigger();
        QCOMPARE(Dialogs::shownTitles(), titles);
        QCOMPARE(open, keptOpen);
        QCOMPARE(text, typed ? AppConfig::addressShown() + "9" : AppConfig::addressShown());
        QCOMPARE(AppConfig::serverIp(), stored);
    }
};

VELTARO_TEST_MAIN(TestTypedWork)
#include "test_typed_work.moc"
