// The main menu driven as the agent sees it: roles, widths, loads, refreshes, opening screens, logout.
#include "app/my_app.h"
#include "fake_server.h"
#include "machinery/navigator.h"
#include "machinery/screen_factory.h"
#include "screen_test_base.h"
#include "screens/menu/menu_overlay.h"
#include "screens/menu/menu_principal.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "services/session_sync.h"
#include "test_env.h"
#include "test_registry.h"
#include "waits.h"
#include "widgets/dialogs.h"
#include "widgets/notices.h"
#include "widgets/theme.h"
#include "widgets/url_opener.h"

#include <QCoro/QCoroTask>
#include <QGridLayout>
#include <QJsonObject>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QTest>
#include <QTextDocument>
#include <QToolButton>
#include <memory>

namespace {
// Filled while captureLog is installed and emptied by init, so a test sees just the messages of
// its own run. The menu reports failed statistics here and not on the screen, which makes this
// list the only trace the tests can check.
QStringList logLines;
// Keeps the text alone and drops the level and the context. It passes nothing on to the handler it
// replaces, so messages do not reach the console between init and cleanup.
void captureLog(QtMsgType, const QMessageLogContext&, const QString& msg) {
    logLines << msg;
}

// Every screen the menu opens, as the test's stand-ins record them.
const QStringList kScreens{"NouvelleNaissancePage",      "ListeNaissancesPage",
                           "NouveauMariagePage",         "ListeMariagesPage",
                           "NouveauDecesPage",           "ListeDecesPage",
                           "CertificatCelibatPage",      "CertificatNonRemariagePage",
                           "CertificatNonDivorcePage",   "CertificatNonInscriptionPage",
                           "CertificatResidencePage",    "CertificatVieIndividuelPage",
                           "CertificatVieCollectifPage", "ExtraitLivretFamillePage",
                           "ListeActesDiversPage",       "StatistiquesMensuellesPage",
                           "StatistiquesAnnuellesPage",  "ConfigMairePage",
                           "GestionUtilisateursPage",    "GestionSignatairesPage",
                           "FormatExtraitsPage",         "CentrePage",
                           "ChangerMotDePassePage",      "LoginPage"};

// One entry for each test screen the factory builds, with the arguments exactly as the menu handed
// them over.
struct Opened {
    QString name;
    ScreenArgs args;
};
// In order of creation and emptied by init. An empty list proves that a click was refused, a size
// of 1 that one click built one screen.
QList<Opened> opened;

// Gives the factory a builder for each name of the list. The name is captured by value because the
// builders outlive the loop. Each one notes the call and returns a bare widget whose object name
// is the screen's name, which is how a test recognises nav->current(). Nothing takes these
// registrations back in cleanup, so they last for the rest of the program.
void registerStandIns() {
    for (const QString& name : kScreens)
        ScreenFactory::registerScreen(name, [name](const ScreenArgs& args) {
            opened.append({name, args});
            auto* w = new QWidget;
            w->setObjectName(name);
            return w;
        });
}

// The same bytes serve as the server's image, as the logo held in Params and, encoded again, as
// the logo stored in the database. A test can therefore compare what the menu loaded byte for
// byte.
const QByteArray kPng = QByteArray::fromBase64(
    "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==");

// Only the first count can be chosen, so a test can tell which of several answers the menu is
// showing: dashboard() ends as "3 / 30" on the births card, dashboard(8) as "8 / 30". The other
// three cards stay the same.
QJsonObject dashboard(const QJsonValue& firstCount = 3) {
    return {{"status", "success"},
            {"current_year", QJsonObject{{"naissances", firstCount}, {"mariages", 2}, {"deces", 1}, {"divers", 4}}},
            {"total", QJsonObject{{"naissances", 30}, {"mariages", 20}, {"deces", 10}, {"divers", 40}}}};
}

// A different name makes a second answer visible in the header: the default gives "MAIRIE DE
// KOUDOUGOU", "Réo" gives "MAIRIE DE RÉO".
QJsonObject mairieInfo(const QString& nom = "Koudougou") {
    return {{"status", "success"},
            {"message", "ok"},
            {"mairie", QJsonObject{{"nom_mairie", nom}, {"devise", "Unité – Progrès – Justice"}}}};
}

// The four cards each hold a label with the same name, so the card is looked up first and the
// label inside it. The result keeps the order births, marriages, deaths, others, each text being
// the current year's count, a slash and the total.
QStringList statValues(MenuPrincipal* menu) {
    QStringList out;
    for (const char* id : {"statNaissances", "statMariages", "statDeces", "statAutres"})
        out << menu->findChild<QWidget*>(id)->findChild<QLabel*>("statValue")->text();
    return out;
}
} // namespace

// Qt Test calls init and cleanup around every data row, so each row gets a new environment, window
// and navigator. A test that needs answers calls useServer before openMenu, because the menu
// starts loading as soon as it opens. Params, Session, Notices and the other static state outlive
// a row and have to be put back by hand.
class TestMenu : public ScreenTestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Null until useServer is called; the tests that leave it null see the menu with no server to
    // ask.
    std::unique_ptr<FakeServer> server;
    std::unique_ptr<QStackedWidget> stack;
    // Created by init together with the stack and never deleted here. cleanup still uses it to
    // close the screens and clears the pointer once the stack is gone.
    Navigator* nav = nullptr;

    // Starts a server for this test, saves its address as the program's own setting, and prepares
    // a successful answer for the three loads of the menu. A test that wants another answer
    // replaces it after this call and before openMenu.
    void useServer() {
        server = std::make_unique<FakeServer>();
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server->address())));
        // Town hall 7 comes back in the request's id and in the name of the logo file. The old
        // name is there to be replaced: it turns into "Koudougou" after a good answer and stays
        // "Ancien nom" after a refused one.
        QCoro::waitFor(AppConfig::saveConfig(7, QStringLiteral("Ancien nom")));
        server->setJson("get_mairie_info.php", mairieInfo());
        server->setJson("get_stat_dashboard.php", dashboard());
        server->setJson("get_extrait_config.php", QJsonObject{{"status", "success"}, {"format_extrait", "A5"}});
    }
    // Sizes the window before the menu exists, so the menu is built for the wanted side of its
    // width break. Replacing all screens leaves the menu alone at depth 1. A second call closes
    // the first menu, so the earlier pointer must not be used after it.
    MenuPrincipal* openMenu(int width = 1000) {
        stack->resize(width, 700);
        auto* menu = new MenuPrincipal;
        nav->replaceAll(menu);
        return menu;
    }
    // Runs the event loop until both loads are over and gives false after 20 seconds, so callers
    // wrap it in QVERIFY. Idle does not mean finished for good: the dashboard fetch that follows
    // the town hall's answer may still come, which is why many tests then wait for a count of 2 on
    // the server.
    static bool waitIdle(MenuPrincipal* menu) {
        return QTest::qWaitFor([menu] { return !menu->isSyncing() && !menu->isLoadingStats(); }, 20000);
    }
    // The opener of a closed screen resumes through the event loop; its entry goes once it has.
    bool waitHandedBack() const {
        return QTest::qWaitFor([this] { return !nav->findChild<QObject*>("screenEntry"); }, 20000);
    }
    // Reaches an entry as the agent does: through the drawer (opening its group) or the document sheet.
    static QPushButton* reach(MenuPrincipal* menu, const QString& id) {
        // The prefix of the name decides the way in: "drawer" opens the drawer, "sheet" opens the
        // document sheet, and anything else is looked for on the menu itself. The result is null
        // when no such button exists, as for an entry the role does not get.
        if (id.startsWith("drawer")) {
            menu->openDrawer();
            auto* b = menu->drawer()->findChild<QPushButton*>(id);
            // An entry inside a group is hidden until its group opens. The group's name is what
            // follows "groupEntries" in the parent's name, so a parent "groupEntriesStatistiques"
            // leads to a click on "groupHeaderStatistiques". An entry that stands directly in the
            // list has another parent and needs no click.
            if (b && b->parentWidget()->objectName().startsWith("groupEntries")) {
                const QString group = b->parentWidget()->objectName().mid(QStringLiteral("groupEntries").size());
                menu->drawer()->findChild<QPushButton*>("groupHeader" + group)->click();
            }
            return b;
        }
        if (id.startsWith("sheet")) {
            // The sheet has no opening call used here; the fourth card opens it, just as a click
            // by the agent would.
            menu->findChild<QPushButton*>("cardDocuments")->click();
            return menu->documentSheet()->findChild<QPushButton*>(id);
        }
        return menu->findChild<QPushButton*>(id);
    }
    // The drawer's rows from top to bottom, by object name (groups with their entries).
    static QStringList drawerRows(MenuPrincipal* menu) {
        // Lists the entries of closed groups as well, since it looks at the widgets and not at
        // their visibility. roleVisibility can so compare the whole drawer without opening a
        // single group.
        QStringList rows;
        QWidget* list = menu->drawer()->findChild<QWidget*>("drawerList");
        for (int i = 0; i < list->layout()->count(); ++i) {
            QWidget* w = list->layout()->itemAt(i)->widget();
            // Spacers have no widget and plain separators no name; neither counts as a row.
            if (!w || w->objectName().isEmpty()) continue;
            rows << w->objectName();
            // The entries follow their group with two blanks in front, which tells them from
            // top-level rows. The group's own header button is also found by the search but does
            // not start with "drawer", so it is left out.
            if (w->objectName().startsWith("group"))
                for (auto* b : w->findChildren<QPushButton*>(QString(), Qt::FindChildrenRecursively))
                    if (b->objectName().startsWith("drawer")) rows << "  " + b->objectName();
        }
        return rows;
    }

private Q_SLOTS:
    void init() {
        // The environment comes first and cleanup drops it last, so the settings, the database and
        // the window all live within it.
        env = std::make_unique<TestEnv>();
        AppConfig::resetForTests();
        Params::resetAll();
        // The administrator sees every group of the drawer, so most tests can reach any entry. A
        // test about another role changes it afterwards, before it opens the menu or just before a
        // click.
        Params::userName = "Awa Ouédraogo";
        Params::userRole = "Administrateur";
        logLines.clear();
        opened.clear();
        qInstallMessageHandler(captureLog);
        // The first test looks at the program's own screens; the others open stand-ins.
        if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("entriesOfMissingScreensAreDisabled"))
            registerStandIns();
        Dialogs::clearTestState();
        // These three helpers keep static state, and the tests later ask them whether a dialog, a
        // notice or an address appeared. Leftovers from the row before would make such a check
        // pass or fail for the wrong reason.
        Dialogs::setRejectUnanswered(true);
        Notices::clearHistory();
        UrlOpener::setRecording(true);
        UrlOpener::clearHistory();
        stack = std::make_unique<QStackedWidget>();
        nav = new Navigator(stack.get(), stack.get());
        stack->resize(1000, 700);
        // Shown on purpose: in Qt, isVisible() is true only when every parent up to the window is
        // visible too, and many checks below rely on it.
        stack->show();
    }
    void cleanup() {
        // Closing every screen through the event loop lets each opener that awaits one end before the
        // navigator goes.
        nav->replaceAll(new QWidget);
        // The opener of a closed screen goes on through the event loop, not inside the call that
        // closed it. The loop has to run here while the navigator still exists.
        QTest::qWait(20);
        QTest::qWait(20);
        // The window goes before the network and the server, so no menu is left when those are
        // torn down. The log handler stays until just after it and still takes what the widgets
        // report as they go.
        stack.reset();
        nav = nullptr;
        qInstallMessageHandler(nullptr);
        Api::resetNetwork();
        server.reset();
        UrlOpener::setRecording(false);
        // A failed download of the reference data is kept on Session through a static call.
        // Without this, the failing rows of referenceDataNotSynchronised would hand their warning
        // on to the next menu.
        Session::setReferenceDataFailure(QString());
        // The database is one shared instance; it is closed while the environment it was opened in
        // still exists.
        DatabaseHelper::instance().closeForTests();
        env.reset();
    }

    // Runs before the stand-ins are registered: an entry whose screen the program lacks is shown disabled.
    void entriesOfMissingScreensAreDisabled() {
        // Qt Test runs the slots in the order they are declared, and registrations are never
        // undone. This test therefore has to stay the first one: after any other, the factory
        // would know every screen on the list.
        auto* menu = openMenu();
        menu->openDrawer();
        // Each group is opened and the sheet as well, because every entry found below must be
        // visible whether it is enabled or not.
        for (QPushButton* b : menu->drawer()->findChildren<QPushButton*>())
            if (b->objectName().startsWith("groupHeader")) b->click();
        menu->findChild<QPushButton*>("cardDocuments")->click();
        // Guards against a loop that checks nothing. The 26 drawer entries are 3 x 3 for the
        // registers, 8 documents, 1 list of various acts, 2 statistics, 5 settings and 1 password
        // change. The card that opens the sheet, the group headers, the about row and the logout
        // carry no screen and are not counted, so a new entry has to be added to the sum.
        int checked = 0;
        for (QPushButton* b : menu->findChildren<QPushButton*>()) {
            const QString screen = b->property("screen").toString();
            if (screen.isEmpty()) continue;
            ++checked;
            QVERIFY2(b->isVisible(), qPrintable(b->objectName()));
            // The factory is asked again for each entry instead of fixing a list, so the check
            // stays true as screens are added to the program. A disabled entry has to explain
            // itself in its tooltip, an enabled one has none.
            QCOMPARE(b->isEnabled(), ScreenFactory::has(screen));
            QCOMPARE(b->toolTip(), ScreenFactory::has(screen) ? QString() : QString("Bientôt disponible"));
        }
        // Three quick cards, 26 drawer entries for an administrator, 8 sheet entries.
        QCOMPARE(checked, 3 + 26 + 8);
    }

    // Roles are compared exactly. "administrateur" in lower case or "Administrateur " with a blank
    // gets neither dashboard, statistics nor settings, the same as an ordinary user, so a badly
    // stored role gives fewer rights and not more.
    void roleVisibility_data() {
        QTest::addColumn<QString>("role");
        QTest::addColumn<bool>("dashboard");
        QTest::addColumn<bool>("statistics");
        QTest::addColumn<bool>("settings");
        QTest::newRow("Utilisateur") << "Utilisateur" << false << false << false;
        QTest::newRow("Super-Utilisateur") << "Super-Utilisateur" << true << true << false;
        QTest::newRow("Administrateur") << "Administrateur" << true << true << true;
        QTest::newRow("lower case") << "administrateur" << false << false << false;
        QTest::newRow("trailing blank") << "Administrateur " << false << false << false;
        QTest::newRow("lower-case super") << "super-utilisateur" << false << false << false;
        QTest::newRow("empty") << "" << false << false << false;
    }
    void roleVisibility() {
        QFETCH(QString, role);
        QFETCH(bool, dashboard);
        QFETCH(bool, statistics);
        QFETCH(bool, settings);
        Params::userRole = role;
        auto* menu = openMenu();
        QCOMPARE(menu->findChild<QWidget*>("statsSection")->isVisible(), dashboard);
        // The label shows the role as stored, without trimming or correcting it, even when the
        // role matches none of the known ones.
        QCOMPARE(menu->findChild<QLabel*>("userRoleLabel")->text(), role);
        menu->openDrawer();
        // These rows do not depend on the role. The optional groups are appended below in their
        // place in the drawer, before the closing rows, because the lists are compared row by row:
        // a moved entry fails just like a missing one.
        QStringList expected{"drawerHeader",
                             "captionRegistres",
                             "groupNaissance",
                             "  drawerNouvelleNaissance",
                             "  drawerArchivesNaissance",
                             "  drawerListeNaissances",
                             "groupMariage",
                             "  drawerNouveauMariage",
                             "  drawerArchivesMariage",
                             "  drawerListeMariages",
                             "groupDeces",
                             "  drawerNouveauDeces",
                             "  drawerArchivesDeces",
                             "  drawerListeDeces",
                             "captionActesDivers",
                             "groupDocuments",
                             "  drawerResidence",
                             "  drawerVieIndividuel",
                             "  drawerVieCollectif",
                             "  drawerCelibat",
                             "  drawerNonRemariage",
                             "  drawerNonDivorce",
                             "  drawerNonInscription",
                             "  drawerLivretFamille",
                             "drawerListeActesDivers"};
        if (statistics)
            expected << "captionStatistiques"
                     << "groupStatistiques"
                     << "  drawerStatistiquesMensuelles"
                     << "  drawerStatistiquesAnnuelles";
        if (settings)
            expected << "captionParametres"
                     << "groupParametres"
                     << "  drawerConfigMairie"
                     << "  drawerGestionUtilisateurs"
                     << "  drawerGestionSignataires"
                     << "  drawerFormatExtraits"
                     << "  drawerCentres";
        expected << "drawerChangerMotDePasse"
                 << "captionAPropos"
                 << "drawerAbout"
                 << "drawerDeconnexion";
        QCOMPARE(drawerRows(menu), expected);
    }

    void drawerLabelsAndScreens() {
        auto* menu = openMenu();
        menu->openDrawer();
        // Reads the label the entry carries as a property, not the text of the button.
        const auto label = [menu](const char* id) {
            return menu->drawer()->findChild<QPushButton*>(id)->property("label").toString();
        };
        // The comparison is exact to the character: these labels use the curved apostrophe, while
        // "DECONNEXION" and "PARAMETRES GENERAUX" are written without accents.
        QCOMPARE(label("drawerFormatExtraits"), QString("Modèle et format d’extrait"));
        QCOMPARE(label("drawerCentres"), QString("Centres d’état civil"));
        QCOMPARE(label("drawerListeActesDivers"), QString("Liste des actes divers établis"));
        QCOMPARE(label("drawerDeconnexion"), QString("DECONNEXION"));
        QCOMPARE(menu->drawer()->findChild<QLabel*>("captionParametres")->text(), QString("PARAMETRES GENERAUX"));
        QCOMPARE(menu->drawer()->findChild<QLabel*>("captionAPropos")->text(), QString("À PROPOS"));
        QCOMPARE(menu->drawer()->findChild<QLabel*>("versionLabel")->text(), QString("VELTARO v1.0.0"));
    }

    // Which screen each entry opens, with which arguments.
    void entryOpensScreen_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("args");
        // An empty map and isArchive = false are different expectations: the first says that the
        // entry passes no argument at all. The same screen serves new records and archives, so the
        // flag alone separates the two entries.
        const QVariantMap no{{"isArchive", false}}, yes{{"isArchive", true}}, none;
        QTest::newRow("card naissance") << "cardNaissance"
                                        << "NouvelleNaissancePage" << no;
        QTest::newRow("card mariage") << "cardMariage"
                                      << "NouveauMariagePage" << no;
        QTest::newRow("card deces") << "cardDeces"
                                    << "NouveauDecesPage" << no;
        QTest::newRow("nouvelle naissance") << "drawerNouvelleNaissance"
                                            << "NouvelleNaissancePage" << no;
        QTest::newRow("archives naissance") << "drawerArchivesNaissance"
                                            << "NouvelleNaissancePage" << yes;
        QTest::newRow("liste naissances") << "drawerListeNaissances"
                                          << "ListeNaissancesPage" << none;
        QTest::newRow("archives mariage") << "drawerArchivesMariage"
                                          << "NouveauMariagePage" << yes;
        QTest::newRow("liste mariages") << "drawerListeMariages"
                                        << "ListeMariagesPage" << none;
        QTest::newRow("nouveau deces") << "drawerNouveauDeces"
                                       << "NouveauDecesPage" << no;
        QTest::newRow("archives deces") << "drawerArchivesDeces"
                                        << "NouveauDecesPage" << yes;
        // Unlike the lists of births and marriages, this one is opened with isArchive = false; the
        // row holds that difference in place.
        QTest::newRow("liste deces") << "drawerListeDeces"
                                     << "ListeDecesPage" << no;
        QTest::newRow("residence") << "drawerResidence"
                                   << "CertificatResidencePage" << none;
        QTest::newRow("non-inscription") << "drawerNonInscription"
                                         << "CertificatNonInscriptionPage" << none;
        QTest::newRow("actes divers") << "drawerListeActesDivers"
                                      << "ListeActesDiversPage" << none;
        QTest::newRow("stat annuelles") << "drawerStatistiquesAnnuelles"
                                        << "StatistiquesAnnuellesPage" << none;
        QTest::newRow("config mairie") << "drawerConfigMairie"
                                       << "ConfigMairePage" << none;
        QTest::newRow("centres") << "drawerCentres"
                                 << "CentrePage" << none;
        QTest::newRow("mot de passe") << "drawerChangerMotDePasse"
                                      << "ChangerMotDePassePage" << none;
        QTest::newRow("sheet celibat") << "sheetCelibat"
                                       << "CertificatCelibatPage" << none;
        QTest::newRow("sheet livret") << "sheetLivretFamille"
                                      << "ExtraitLivretFamillePage" << none;
    }
    // Goes the whole way of a click: reach finds the button, the click runs the menu's handler,
    // the factory's builder notes the screen, and the navigator puts it above the menu.
    void entryOpensScreen() {
        QFETCH(QString, entry);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, args);
        auto* menu = openMenu();
        QPushButton* b = reach(menu, entry);
        // The null check comes first and stops the rest. Visible and enabled matter because a
        // click on a disabled button would open nothing and the failure would only show further
        // down.
        QVERIFY(b && b->isVisible() && b->isEnabled());
        QTest::mouseClick(b, Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0].name, screen);
        QCOMPARE(opened[0].args, args);
        QCOMPARE(nav->current()->objectName(), screen);
        // The menu stays below the new screen, which is what lets it refresh when the agent
        // returns.
        QCOMPARE(nav->depth(), 2);
        // The drawer or the sheet was closed first.
        QVERIFY(!menu->drawer()->isOpen());
        QVERIFY(!menu->documentSheet()->isOpen());
    }

    void documentSheet() {
        auto* menu = openMenu(900);
        QTest::mouseClick(menu->findChild<QPushButton*>("cardDocuments"), Qt::LeftButton);
        MenuOverlay* sheet = menu->documentSheet();
        QVERIFY(sheet->isOpen());
        // The documents card opens no screen of its own; the builders must not have been called.
        QVERIFY(opened.isEmpty());
        QCOMPARE(sheet->findChild<QLabel*>("sheetTitle")->text(), QString("DOCUMENTS ADMINISTRATIFS"));
        QStringList labels;
        // findChildren gives the buttons in the order they were added, so this also checks the
        // order the agent reads them in.
        for (auto* b : sheet->findChildren<QPushButton*>())
            labels << b->property("label").toString();
        QCOMPARE(labels,
                 (QStringList{"Certificat de résidence", "Certificat de vie individuel", "Certificat de vie collectif",
                              "Certificat de célibat", "Certificat de non-remariage", "Certificat de non-divorce",
                              "Certificat de non-inscription", "Extrait du livret de famille"}));
        // For a menu 700 high the panel is 420, and its lower edge lies on the menu's.
        QCOMPARE(sheet->panel()->height(), qRound(menu->height() * 0.6));
        QCOMPARE(sheet->panel()->geometry().bottom(), menu->rect().bottom());

        // Dragging the grip moves the top edge, between 40 % and 90 % of the height.
        QWidget* handle = sheet->findChild<QWidget*>("sheetHandle");
        // Sends the press and the move straight to the grip, with y counted from the top of the
        // menu. The target is turned into the grip's own coordinates each time, because the grip
        // moves with the panel from one drag to the next. The global position is passed as well,
        // so the event holds whichever of the two the grip reads.
        const auto dragTo = [&](int y) {
            const QPoint local = handle->mapFromGlobal(menu->mapToGlobal(QPoint(10, y)));
            QMouseEvent press(QEvent::MouseButtonPress, QPointF(10, 5), handle->mapToGlobal(QPointF(10, 5)),
                              Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &press);
            QMouseEvent move(QEvent::MouseMove, QPointF(local), menu->mapToGlobal(QPointF(10, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(handle, &move);
        };
        // The fraction is the part of the menu below the pointer. At 700 high, y = 350 gives 0.5;
        // y = 0 would give 1 and stops at 0.9; y = 690 would give about 0.01 and stops at 0.4.
        dragTo(menu->height() / 2);
        QCOMPARE(sheet->heightFraction(), 0.5);
        dragTo(0);
        QCOMPARE(sheet->heightFraction(), 0.9);
        dragTo(menu->height() - 10);
        QCOMPARE(sheet->heightFraction(), 0.4);
        QCOMPARE(sheet->panel()->height(), qRound(menu->height() * 0.4));

        // Closed by the backdrop, it opens again at 60 %.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(10, 10));
        QVERIFY(!sheet->isOpen());
        menu->findChild<QPushButton*>("cardDocuments")->click();
        QCOMPARE(sheet->heightFraction(), 0.6);
    }

    // The two widths lie on either side of the limit, which itself still counts as narrow.
    void widthBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("wide");
        QTest::newRow("800 is narrow") << 800 << false;
        QTest::newRow("801 is wide") << 801 << true;
    }
    void widthBreak() {
        QFETCH(int, width);
        QFETCH(bool, wide);
        // Opens on the opposite side of the limit, so the final layout can only come from the
        // resize and not from the menu's construction.
        auto* menu = openMenu(wide ? 800 : 801);
        // Crossing the break point without leaving the screen.
        stack->resize(width, 700);
        // The resize and the new layout are handled by the event loop; without this turn the grid
        // positions could still be the old ones.
        QTest::qWait(0);
        QCOMPARE(menu->width(), width);
        QCOMPARE(menu->isWide(), wide);
        const int cols = wide ? 4 : 2;
        for (const auto& [gridOwner, ids] :
             {std::pair{"cardNaissance", QStringList{"cardNaissance", "cardMariage", "cardDeces", "cardDocuments"}},
              std::pair{"statNaissances", QStringList{"statNaissances", "statMariages", "statDeces", "statAutres"}}}) {
            // The cards and the statistics each sit in a section whose second layout item is the
            // grid. It is found through one of its own cards, so a section built with another
            // order of items ends at the check below.
            auto* grid = qobject_cast<QGridLayout*>(
                menu->findChild<QWidget*>(gridOwner)->parentWidget()->layout()->itemAt(1)->layout());
            QVERIFY(grid);
            for (int i = 0; i < ids.size(); ++i) {
                int row, col, rs, cs;
                grid->getItemPosition(grid->indexOf(menu->findChild<QWidget*>(ids[i])), &row, &col, &rs, &cs);
                // Card 2, the deaths, shows the difference: with 2 columns it stands at row 1,
                // column 0, with 4 columns at row 0, column 2.
                QCOMPARE(row, i / cols);
                QCOMPARE(col, i % cols);
            }
        }
        QWidget* card = menu->findChild<QWidget*>("cardMariage");
        // The tolerance leaves room for whole pixels. The two kinds of card change in opposite
        // directions: the quick cards get flatter in a narrow window (2.2 against 1.4), the
        // statistics get flatter in a wide one (2.0 against 1.6).
        QVERIFY(qAbs(double(card->width()) / card->height() - (wide ? 1.4 : 2.2)) < 0.1);
        QWidget* stat = menu->findChild<QWidget*>("statMariages");
        QVERIFY(qAbs(double(stat->width()) / stat->height() - (wide ? 2.0 : 1.6)) < 0.1);
        for (QLabel* icon : menu->findChildren<QLabel*>("statIcon"))
            QCOMPARE(icon->isVisible(), wide);
        menu->openDrawer();
        QCOMPARE(menu->drawer()->panel()->width(), wide ? 350 : 304);
        // Even the narrow menu keeps some of its width free beside the open drawer.
        QVERIFY(menu->drawer()->panel()->width() < width);
    }

    // Follows a normal opening to its end: the state before any answer, then one town hall
    // request, two dashboard requests and one for the extract format, and at last what each of
    // them leaves on the screen and in the settings.
    void opensWithAllLoads() {
        useServer();
        Params::deviseMairie = "Avant";
        auto* menu = openMenu();
        // Before the first drawing both flags are set and the cards wait.
        QVERIFY(menu->isSyncing());
        QVERIFY(menu->isLoadingStats());
        QVERIFY(menu->findChild<QWidget*>("syncSpinner")->isVisible());
        // All four cards show dots, so the agent does not take a missing answer for a count of
        // zero.
        QCOMPARE(statValues(menu), QStringList(4, "..."));
        QVERIFY(waitIdle(menu));
        QVERIFY(!menu->findChild<QWidget*>("syncSpinner")->isVisible());
        QCOMPARE(server->count("get_mairie_info.php"), 1);
        QCOMPARE(server->last("get_mairie_info.php").queryValue("id"), QString("7"));
        // One fetch is the menu's own, the other follows the town hall's answer. That second one
        // and the extract request may start or end after waitIdle has returned, so these counts
        // are waited for. Both dashboard answers are equal, which makes the order in which they
        // arrive unimportant for the values.
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_stat_dashboard.php"), 2, 20000);
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_extrait_config.php"), 1, 20000);
        QCOMPARE(statValues(menu), (QStringList{"3 / 30", "2 / 20", "1 / 10", "4 / 40"}));
        QCOMPARE(menu->findChild<QLabel*>("headerTitle")->text(), QString("MAIRIE DE KOUDOUGOU"));
        QCOMPARE(menu->findChild<QLabel*>("headerDevise")->text(), QString("Unité – Progrès – Justice"));
        // The header shows the name in capitals, accents included: "Ouédraogo" becomes
        // "OUÉDRAOGO".
        QCOMPARE(menu->findChild<QLabel*>("userNameLabel")->text(), QString("AWA OUÉDRAOGO"));
        QCOMPARE(Params::nomMairieInfo, QString("Koudougou"));
        QCOMPARE(AppConfig::nomMairie(), QString("Koudougou"));
        QTRY_COMPARE_WITH_TIMEOUT(Params::formatExtrait, QString("A5"), 20000);
        // A load that goes well stays silent.
        QVERIFY(Notices::history().isEmpty());
    }

    // A login whose download of the reference data stored nothing says so on the menu, in orange, with the
    // reason: the agent would otherwise meet empty centre, officer and quality lists.
    void referenceDataNotSynchronised_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("shown"); // "" when the banner stays hidden
        // The reason given comes from the HTTP status; the body is valid JSON here and still plays
        // no part in the text.
        QTest::newRow("http 500") << 500 << QByteArray(R"({"status":"error"})")
                                  << "⚠️ Données de référence non synchronisées : Erreur HTTP 500";
        QTest::newRow("not json")
            << 200 << QByteArray("<b>Warning</b>")
            << "⚠️ Données de référence non synchronisées : réponse illisible (pas un objet JSON)";
        // An empty list of centres is a valid answer, so the warning stays hidden. What counts is
        // that the download was stored, not how much was in it.
        QTest::newRow("stored") << 200 << QByteArray(R"({"centres": []})") << "";
    }
    void referenceDataNotSynchronised() {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, shown);
        useServer();
        server->setJsonText("get_session_data.php", body, status);
        // Runs the download to its end before the menu opens, as a login does. The outcome is kept
        // in Session, and the menu picks it up from there.
        QCoro::waitFor(Session::_synchronisationSession(7));
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        auto* banner = menu->findChild<QLabel*>("referenceWarning");
        QVERIFY(banner);
        QCOMPARE(banner->isVisible(), !shown.isEmpty());
        if (shown.isEmpty()) return;
        QCOMPARE(banner->text(), shown);
        // The reason may hold text that came from outside, so the label must not read it as
        // markup.
        QCOMPARE(banner->textFormat(), Qt::PlainText);
        QVERIFY(banner->styleSheet().contains(Theme::warning.name()));
    }

    // Nothing answers here, yet the menu has to become idle: the dots give way to "0 / 0" and the
    // error goes to the log alone, with neither notice nor dialog.
    void withoutServer() {
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        QVERIFY(!menu->findChild<QWidget*>("syncSpinner")->isVisible());
        QCOMPARE(statValues(menu), QStringList(4, "0 / 0"));
        QVERIFY(!logLines.filter(QRegularExpression("^Erreur statistiques : ")).isEmpty());
        QVERIFY(Notices::history().isEmpty());
        QVERIFY(Dialogs::shownTitles().isEmpty());
        menu->openDrawer();
        // The link does not exist at all in this case, it is not merely disabled. The logo, for
        // want of bytes and of a server, falls back to the drawn building.
        QVERIFY(!menu->drawer()->findChild<QPushButton*>("updateLink"));
        QCOMPARE(menu->drawer()->findChild<QLabel*>("drawerLogo")->text(), QString("🏛"));
    }

    void refusedTownHallAnswer() {
        useServer();
        // The HTTP status is still 200; only the status field in the body refuses. The menu must
        // then keep what it had: "Ouaga" in the header, the motto in Params and the saved name.
        server->setJson("get_mairie_info.php", QJsonObject{{"status", "error"}, {"message", "Mairie inconnue"}});
        Params::nomMairieEntete = "Ouaga";
        Params::deviseMairie = "Devise";
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        // The second dashboard fetch follows a refusal as well, so the counts appear even when the
        // town hall is not known.
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_stat_dashboard.php"), 2, 20000);
        QCOMPARE(menu->findChild<QLabel*>("headerTitle")->text(), QString("MAIRIE DE OUAGA"));
        QCOMPARE(Params::deviseMairie, QString("Devise"));
        QCOMPARE(AppConfig::nomMairie(), QString("Ancien nom"));
        QCOMPARE(statValues(menu)[0], QString("3 / 30"));
        QVERIFY(Notices::history().isEmpty());
    }

    void countsAsStrings() {
        useServer();
        QJsonObject d = dashboard();
        // The marriages come as text, between numbers. The counts are read in order and the
        // reading stops there, so the births are taken while everything after them, the totals
        // included, stays at zero.
        d["current_year"] = QJsonObject{{"naissances", 3}, {"mariages", "2"}, {"deces", 1}, {"divers", 4}};
        server->setJson("get_stat_dashboard.php", d);
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_stat_dashboard.php"), 2, 20000);
        // The first wait may have ended between the two fetches; this one covers the second, whose
        // error is also counted below.
        QVERIFY(waitIdle(menu));
        // Only the count before the first text was taken.
        QCOMPARE(statValues(menu), (QStringList{"3 / 0", "0 / 0", "0 / 0", "0 / 0"}));
        QCOMPARE(logLines.filter(QRegularExpression("^Erreur statistiques : ")).size(), 2);
        QVERIFY(Notices::history().isEmpty());
    }

    // The two dashboard fetches of an opening overlap. Whatever order their answers come in, a failed one
    // puts back nothing: the counts are those of the last fetch to end with a success.
    void overlappingDashboardFetches_data() {
        QTest::addColumn<QString>("earlier"); // the answer to the fetch started first
        QTest::addColumn<QString>("later");
        QTest::addColumn<bool>("laterEndsFirst");
        QTest::addColumn<QStringList>("shown");
        // The two lists differ in the births alone, which names the fetch whose answer stands: 8
        // is the later one and 3 the earlier one.
        const QStringList eight{"8 / 30", "2 / 20", "1 / 10", "4 / 40"};
        const QStringList three{"3 / 30", "2 / 20", "1 / 10", "4 / 40"};
        QTest::newRow("earlier http 500 after the later success") << "500"
                                                                  << "8" << true << eight;
        QTest::newRow("earlier without answer after the later success") << "none"
                                                                        << "8" << true << eight;
        // The broken answer sets births to 5 before it fails. Because a success came in between,
        // the counts go back to that success and the 5 must not remain.
        QTest::newRow("earlier cut short by a text after the later success") << "partial"
                                                                             << "8" << true << eight;
        QTest::newRow("earlier refused after the later success") << "refused"
                                                                 << "8" << true << eight;
        QTest::newRow("later not json after the earlier success") << "3"
                                                                  << "not json" << false << three;
        QTest::newRow("later http 500 after the earlier success") << "3"
                                                                  << "500" << false << three;
        // Here the later fetch answers first with 8 and the earlier one ends last with 3. Both are
        // successes, so the 3 stands: the order of the ends decides, not that of the starts.
        QTest::newRow("both succeed: the one that ends last") << "3"
                                                              << "8" << true << three;
        // No fetch has succeeded at all, so there is nothing to go back to. The 5 read before the
        // text stays, and the refusal that follows does not clear it.
        QTest::newRow("cut short alone: what it read stands")
            << "partial"
            << "refused" << false << QStringList{"5 / 0", "0 / 0", "0 / 0", "0 / 0"};
    }
    void overlappingDashboardFetches() {
        QFETCH(QString, earlier);
        QFETCH(QString, later);
        QFETCH(bool, laterEndsFirst);
        QFETCH(QStringList, shown);
        // Turns a short code from the table into an answer. A number is a success with that many
        // births; the words stand for the ways to fail, from a refusal in the body to a connection
        // closed without a reply.
        const auto answerOf = [](const QString& code) {
            if (code == "500") return FakeServer::json(QJsonObject{{"status", "error"}}, 500);
            if (code == "refused") return FakeServer::json(QJsonObject{{"status", "error"}});
            if (code == "not json") return FakeServer::jsonText("<b>Fatal error</b>");
            if (code == "partial") {
                QJsonObject d = dashboard(5);
                d["current_year"] = QJsonObject{{"naissances", 5}, {"mariages", "2"}, {"deces", 1}, {"divers", 4}};
                return FakeServer::json(d);
            }
            if (code == "none") {
                FakeAnswer a;
                a.noAnswer = true;
                return a;
            }
            return FakeServer::json(dashboard(code.toInt()));
        };
        useServer();
        // Has to come before the menu opens, or its first fetch would be answered at once and the
        // two would no longer overlap.
        server->hold("get_stat_dashboard.php");
        auto* menu = openMenu();
        // The menu's own fetch, then the one that follows the town hall's answer.
        QVERIFY(server->waitForHeld("get_stat_dashboard.php", 2));
        if (laterEndsFirst) {
            QVERIFY(server->releaseNewest("get_stat_dashboard.php", answerOf(later)));
            // Waits until the first released answer has been dealt with in full before the second
            // goes out; otherwise both could arrive together and the order under test would be
            // lost. The loading flag drops here although the other fetch is still waiting.
            QTRY_VERIFY_WITH_TIMEOUT(!menu->isLoadingStats(), 20000);
            // A connection closed without an answer is tried again once: the retry meets the same, not a hold.
            server->setAnswer("get_stat_dashboard.php", answerOf(earlier));
            server->unhold("get_stat_dashboard.php");
            QVERIFY(server->release("get_stat_dashboard.php", answerOf(earlier)));
        } else {
            QVERIFY(server->release("get_stat_dashboard.php", answerOf(earlier)));
            QTRY_VERIFY_WITH_TIMEOUT(!menu->isLoadingStats(), 20000);
            QVERIFY(server->release("get_stat_dashboard.php", answerOf(later)));
        }
        // The loading flag is already down from the first answer, so waitIdle alone could return
        // before the second one has arrived.
        QVERIFY(waitForNetworkIdle());
        QVERIFY(waitIdle(menu));
        QCOMPARE(statValues(menu), shown);
    }

    void doubleRefresh() {
        useServer();
        FakeAnswer slow = FakeServer::json(mairieInfo());
        // Keeps the opening sync running long enough for both clicks to fall into it.
        slow.delayMs = 400;
        server->setAnswer("get_mairie_info.php", slow);
        auto* menu = openMenu();
        QVERIFY(menu->isSyncing());
        auto* refresh = menu->findChild<QToolButton*>("refreshButton");
        QTest::mouseClick(refresh, Qt::LeftButton);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(waitIdle(menu));
        // Clicks during a sync are dropped, not queued: the opening's request is still the only
        // one. The next pair of clicks then starts a single new sync, from the first click.
        QCOMPARE(server->count("get_mairie_info.php"), 1);
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(menu->isSyncing());
        QTest::mouseClick(refresh, Qt::LeftButton);
        QVERIFY(waitIdle(menu));
        QCOMPARE(server->count("get_mairie_info.php"), 2);
        // Two fetches come from the opening, and one from the refresh that went through. A refresh
        // asks for the dashboard once, not twice.
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_stat_dashboard.php"), 3, 20000);

        // F5 is the desktop's pull-to-refresh.
        stack->activateWindow();
        // Qt only fires keyboard shortcuts in the active window, so the key has to wait for it.
        QVERIFY(QTest::qWaitForWindowActive(stack.get()));
        QTest::keyClick(menu->findChild<QToolButton*>("refreshButton"), Qt::Key_F5);
        QVERIFY(menu->isSyncing());
        QVERIFY(waitIdle(menu));
        QCOMPARE(server->count("get_mairie_info.php"), 3);
    }

    void refreshOnReturn_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("refreshes");
        QTest::newRow("card") << "cardMariage" << true;
        QTest::newRow("drawer entry") << "drawerListeNaissances" << true;
        QTest::newRow("drawer top-level entry") << "drawerListeActesDivers" << true;
        QTest::newRow("settings") << "drawerGestionUtilisateurs" << true;
        QTest::newRow("sheet") << "sheetResidence" << true;
        // The only entry here that leaves the menu as it was; the rows above cover a card, the
        // drawer with and without a group, the settings and the sheet.
        QTest::newRow("password screen") << "drawerChangerMotDePasse" << false;
    }
    void refreshOnReturn() {
        QFETCH(QString, entry);
        QFETCH(bool, refreshes);
        useServer();
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_stat_dashboard.php"), 2, 20000);
        // The answers change once the opening has finished, so a refresh shows in the header and
        // in the births, while a missing one leaves the old values.
        server->setJson("get_mairie_info.php", mairieInfo("Réo"));
        server->setJson("get_stat_dashboard.php", dashboard(8));
        QTest::mouseClick(reach(menu, entry), Qt::LeftButton);
        QWidget* screen = nav->current();
        QVERIFY(screen != menu);
        // Gives a refresh started too early the time to reach the server. The count stays at 1
        // because the sync belongs to the return and not to the opening of the screen.
        QTest::qWait(50);
        QCOMPARE(server->count("get_mairie_info.php"), 1);
        // The screen closes with a result, and the menu takes no notice of it: whether it
        // refreshes depends on the entry alone.
        nav->pop(screen, QStringLiteral("ignored"));
        QVERIFY(waitHandedBack());
        QVERIFY(waitIdle(menu));
        QCOMPARE(nav->current(), menu);
        QCOMPARE(server->count("get_mairie_info.php"), refreshes ? 2 : 1);
        // Two fetches from the opening and at most one more from the return.
        QCOMPARE(server->count("get_stat_dashboard.php"), refreshes ? 3 : 2);
        QCOMPARE(menu->findChild<QLabel*>("headerTitle")->text(),
                 refreshes ? QString("MAIRIE DE RÉO") : QString("MAIRIE DE KOUDOUGOU"));
        QCOMPARE(statValues(menu)[0], refreshes ? QString("8 / 30") : QString("3 / 30"));
    }

    void returnWhileSyncingStartsNoSecondSync() {
        useServer();
        FakeAnswer slow = FakeServer::json(mairieInfo());
        // Long enough for the return to reach the menu first, even on a loaded machine.
        slow.delayMs = 2000;
        server->setAnswer("get_mairie_info.php", slow);
        auto* menu = openMenu();
        QTest::mouseClick(menu->findChild<QPushButton*>("cardNaissance"), Qt::LeftButton);
        nav->pop(nav->current());
        QVERIFY(waitHandedBack());
        // This check makes the next count meaningful: the opener has resumed while the first sync
        // is still running, so a count of 1 shows that the return asked for nothing new.
        QVERIFY(menu->isSyncing());
        QVERIFY(waitIdle(menu));
        QCOMPARE(server->count("get_mairie_info.php"), 1);
    }

    void settingsCheckTheRoleWhenOpened() {
        auto* menu = openMenu();
        QPushButton* users = reach(menu, "drawerGestionUtilisateurs");
        // The statistics group is opened by hand because reach has only opened the one that holds
        // the users entry.
        menu->drawer()->findChild<QPushButton*>("groupHeaderStatistiques")->click();
        QPushButton* stats = menu->drawer()->findChild<QPushButton*>("drawerStatistiquesMensuelles");
        QVERIFY(users->isVisible() && stats->isVisible());
        // The role changed while the drawer was open: the entry refuses.
        Params::userRole = "Super-Utilisateur";
        // The button is still there and enabled, since an open drawer does not follow a change of
        // role. The refusal therefore has to come from a check made at the click.
        QTest::mouseClick(users, Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        QCOMPARE(nav->current(), menu);
        QCOMPARE(Notices::last().text, QString("❌ Erreur : accès réservé aux administrateurs"));
        // Reached again while the role still allows statistics, then lowered once more. The super
        // user's entry has a check of its own, separate from the one for administrators.
        stats = reach(menu, "drawerStatistiquesMensuelles");
        Params::userRole = "Utilisateur";
        QTest::mouseClick(stats, Qt::LeftButton);
        QVERIFY(opened.isEmpty());
        QVERIFY(Notices::last().text.startsWith("❌ Erreur : accès réservé"));
    }

    void logout_data() {
        QTest::addColumn<QString>("from");
        QTest::newRow("title bar") << "logoutButton";
        QTest::newRow("drawer") << "drawerDeconnexion";
    }
    void logout() {
        QFETCH(QString, from);
        useServer();
        // Fills four of the tables that the logout has to empty. The fifth, extrait_config, is
        // written by the menu's own load.
        Database* db = QCoro::waitFor(DatabaseHelper::instance().database());
        db->insertOrReplace("session_utilisateur", {{"id", 1}, {"user_id", 3}, {"nom", "Awa"}});
        db->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Koudougou"}});
        db->insertOrReplace("signataires", {{"id", 1}, {"nom", "Maire"}, {"fonction", "Maire"}, {"is_synced", 1}});
        db->insertOrReplace("centres", {{"id", 1}, {"nom_centre", "C"}, {"code_centre", "C1"}, {"localisation", "L"}});
        Params::userId = 3;
        Params::userCode = "AW";
        Params::logoMairie = kPng;
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        QTRY_COMPARE_WITH_TIMEOUT(server->count("get_extrait_config.php"), 1, 20000);
        // The row must be in the table before the logout. Otherwise the pending load could write
        // it after the tables were emptied, as logoutWhileLoading shows, and the check below would
        // fail.
        QTRY_VERIFY_WITH_TIMEOUT(!db->select("SELECT * FROM extrait_config").isEmpty(), 20000);
        // Turns null when the menu is deleted, so its end can be checked without touching a dead
        // pointer.
        QPointer<MenuPrincipal> alive(menu);
        if (from == "logoutButton") {
            QTest::mouseClick(menu->findChild<QToolButton*>(from), Qt::LeftButton);
        } else {
            menu->openDrawer();
            QTest::mouseClick(menu->drawer()->findChild<QPushButton*>(from), Qt::LeftButton);
        }
        QCOMPARE(nav->depth(), 1);
        QCOMPARE(nav->current()->objectName(), QString("LoginPage"));
        // Widgets closed with deleteLater go only when that event is delivered; sending it here
        // avoids a wait.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        // Logging out asks for no confirmation from either place.
        QVERIFY(Dialogs::shownTitles().isEmpty());
        // These tables hold what belongs to the session and to its town hall; each must be empty
        // after the logout.
        for (const char* table : {"session_utilisateur", "mairie_config", "signataires", "centres", "extrait_config"})
            QVERIFY2(db->select(QStringLiteral("SELECT * FROM %1").arg(table)).isEmpty(), table);
        QCOMPARE(Params::userId, 0);
        QVERIFY(Params::userName.isEmpty() && Params::userRole.isEmpty() && Params::userCode.isEmpty());
        QVERIFY(Params::nomMairieEntete.isEmpty());
        QVERIFY(!Params::logoMairie);
        // What describes the workstation's town hall outlives the agent: the motto, the name
        // received from the server, the extract format and the saved id are unchanged, while the
        // user's fields, the letterhead name and the logo are gone.
        QCOMPARE(Params::deviseMairie, QString("Unité – Progrès – Justice"));
        QCOMPARE(Params::nomMairieInfo, QString("Koudougou"));
        QCOMPARE(Params::formatExtrait, QString("A5"));
        QCOMPARE(AppConfig::mairieId(), 7);
    }

    // A sync and an extract refresh still waiting when the agent logs out touch no widget; the name is still
    // saved, the letterhead is not applied, no dashboard follows, and row 1 is written again.
    void logoutWhileLoading() {
        useServer();
        FakeAnswer slow = FakeServer::json(mairieInfo());
        // Both answers arrive when the menu no longer exists, so the code that was waiting for
        // them resumes without its widgets.
        slow.delayMs = 300;
        server->setAnswer("get_mairie_info.php", slow);
        FakeAnswer slowExtract = FakeServer::json(QJsonObject{{"status", "success"}, {"format_extrait", "A5"}});
        slowExtract.delayMs = 300;
        server->setAnswer("get_extrait_config.php", slowExtract);
        auto* menu = openMenu();
        QPointer<MenuPrincipal> alive(menu);
        QTest::mouseClick(menu->findChild<QToolButton*>("logoutButton"), Qt::LeftButton);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QTRY_COMPARE_WITH_TIMEOUT(AppConfig::nomMairie(), QString("Koudougou"), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Params::formatExtrait, QString("A5"), 20000);
        // Time for a dashboard fetch that must not come. The one request counted below is the
        // menu's own, sent before the logout.
        QTest::qWait(100);
        QVERIFY(Params::nomMairieEntete.isEmpty());
        QVERIFY(Params::nomMairieInfo.isEmpty());
        QCOMPARE(server->count("get_stat_dashboard.php"), 1);
        Database* db = QCoro::waitFor(DatabaseHelper::instance().database());
        // The logout emptied the table before the late answer was stored, so this single row was
        // written afterwards.
        QCOMPARE(db->select("SELECT id FROM extrait_config").size(), 1);
    }

    void drawerHeader() {
        useServer();
        FakeAnswer image;
        // The file name holds the saved town hall id, 7, and the request path checked below shows
        // that the menu built it from there.
        image.body = kPng;
        image.contentType = "image/png";
        server->setAnswer("logo_mairie_7.png", image);
        Params::nomMairieEntete = "Koudougou";
        auto* menu = openMenu();
        QVERIFY(waitIdle(menu));
        menu->openDrawer();
        QCOMPARE(menu->drawer()->findChild<QLabel*>("drawerMairieName")->text(), QString("KOUDOUGOU"));
        // No logo bytes: the server's image.
        QTRY_VERIFY_WITH_TIMEOUT(!menu->drawer()->findChild<QLabel*>("drawerLogo")->pixmap().isNull(), 20000);
        QCOMPARE(server->last("logo_mairie_7.png").path, QString("/veltaro/api/uploads/logo_mairie_7.png"));
        QCOMPARE(menu->drawer()->findChild<QLabel*>("drawerLogo")->height(), 80);

        auto* link = menu->drawer()->findChild<QPushButton*>("updateLink");
        QVERIFY(link);
        QCOMPARE(link->text(), QString("Vérifier les mises à jour"));
        // The count from before is compared instead of an empty list, so the check is only about
        // what the click adds.
        const qsizetype noticesBefore = Notices::history().size();
        QTest::mouseClick(link, Qt::LeftButton);
        // The Debian package of this workstation, beside the server's other installers.
        QCOMPARE(UrlOpener::lastUrl().toString(), AppConfig::downloadUrlDebian());
        // The address is escaped because its dots would match any character in the pattern. The
        // package name may end in any lower-case letters and digits before ".deb".
        QVERIFY(QRegularExpression("^http://" + QRegularExpression::escape(server->address()) +
                                   "/veltaro/downloads/veltaro_[a-z0-9]+\\.deb$")
                    .match(UrlOpener::lastUrl().toString())
                    .hasMatch());
        QCOMPARE(Notices::history().size(), noticesBefore);
        // No browser to open it: the agent is told in French, with the address.
        UrlOpener::setRecordedAnswer(false);
        // A failed comparison leaves the function at once; the guard puts the static answer back
        // even then, so later tests do not inherit a failing opener.
        const auto answer = qScopeGuard([] { UrlOpener::setRecordedAnswer(true); });
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(Notices::last().text, "❌ Erreur : aucun navigateur n'a pu ouvrir la mise à jour. Son adresse : " +
                                           AppConfig::downloadUrlDebian());
        QCOMPARE(Notices::last().color, Theme::error);
    }

    void cachedLogoComesFirst() {
        // No server is started here, so the logo can only come from the row stored below.
        Database* db = QCoro::waitFor(DatabaseHelper::instance().database());
        db->insertOrReplace(
            "mairie_config",
            {{"mairie_id", 7}, {"nom_mairie", "K"}, {"logo_data", QString::fromLatin1(kPng.toBase64())}});
        auto* menu = openMenu();
        // The row is read while the event loop runs, so the bytes are missing at first. Once
        // loaded they are also placed in Params for the rest of the program.
        QTRY_VERIFY_WITH_TIMEOUT(menu->logoBytes().has_value(), 20000);
        QCOMPARE(*menu->logoBytes(), kPng);
        QCOMPARE(*Params::logoMairie, kPng);
        menu->openDrawer();
        QVERIFY(!menu->drawer()->findChild<QLabel*>("drawerLogo")->pixmap().isNull());

        // Undecodable bytes give way to the public building.
        db->insertOrReplace("mairie_config",
                            {{"mairie_id", 7},
                             {"nom_mairie", "K"},
                             {"logo_data", QString::fromLatin1(QByteArray("pas une image").toBase64())}});
        // Opening a second menu closes the first, whose pointer is not used any more from here on.
        auto* second = openMenu();
        QTRY_VERIFY_WITH_TIMEOUT(second->logoBytes().has_value(), 20000);
        second->openDrawer();
        QCOMPARE(second->drawer()->findChild<QLabel*>("drawerLogo")->text(), QString("🏛"));
    }

    void longUserNameIsCut() {
        // Far too long for a window of 600, and already in capitals, so the tooltip can be
        // compared with the stored name directly.
        Params::userName = QString(80, 'A');
        auto* menu = openMenu(600);
        auto* name = menu->findChild<QLabel*>("userNameLabel");
        // The label ends with the single ellipsis character, not with three dots, and the whole
        // name stays within reach in the tooltip.
        QVERIFY(name->text().endsWith(QChar(0x2026)));
        QVERIFY(name->text().size() < 80);
        QCOMPARE(name->toolTip(), QString(80, 'A'));
    }

    // A name from the server is read in its tooltip as written: a tooltip takes a text that looks like HTML as
    // HTML, so what it shows is the tooltip as a rich text reads it.
    void userNameToolTipShowsTheNameAsWritten_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("plain") << "KABORÉ Awa"
                               << "KABORÉ Awa";
        QTest::newRow("tags") << "<b>KABORÉ</b> <i>Awa</i>"
                              << "<b>KABORÉ</b> <i>Awa</i>";
        // Text that already holds an entity must not be decoded: the agent reads "&amp;" with all
        // its characters and no line break.
        QTest::newRow("entity and tag") << "A &amp; <br>B"
                                        << "A &amp; <br>B";
        // The only row where the shown name differs from the stored one: the character that
        // reverses the reading direction is taken out and the letters keep their order.
        QTest::newRow("direction override") << QString("ALI ") + QChar(0x202E) + "EROBAK"
                                            << "ALI EROBAK";
    }
    void userNameToolTipShowsTheNameAsWritten() {
        QFETCH(QString, stored);
        QFETCH(QString, shown);
        Params::userName = stored;
        auto* menu = openMenu(600);
        const QString tip = menu->findChild<QLabel*>("userNameLabel")->toolTip();
        QTextDocument read;
        // Makes the same choice as Qt does for a tooltip, then takes the text a reader would see.
        // A tag shown as written passes, one that was taken as formatting would be missing from
        // the result.
        if (Qt::mightBeRichText(tip))
            read.setHtml(tip);
        else
            read.setPlainText(tip);
        // The menu writes the name in capitals, tags included, so "<b>" is expected as "<B>".
        QCOMPARE(read.toPlainText(), shown.toUpper());
    }

    void urlOpenerRecords() {
        UrlOpener::setRecording(true);
        UrlOpener::clearHistory();
        // While recording, open reports success and keeps the address instead of calling a
        // browser.
        QVERIFY(UrlOpener::open(QStringLiteral("http://10.0.0.2/veltaro/api/stat.php?mois=1&annee=2024&x=a%2Bb")));
        // Compared in encoded form, because the "%2B" has to survive: turned into a bare plus
        // sign, it could be read as a blank by the server.
        QCOMPARE(UrlOpener::lastUrl().toEncoded(),
                 QByteArray("http://10.0.0.2/veltaro/api/stat.php?mois=1&annee=2024&x=a%2Bb"));
        QCOMPARE(UrlOpener::history().size(), 1);
        UrlOpener::clearHistory();
        // After clearing, an empty address is returned, so asking for the last one needs no check
        // of the history first.
        QVERIFY(UrlOpener::lastUrl().isEmpty());
        UrlOpener::setRecording(false);
    }
};

VELTARO_TEST_MAIN(TestMenu)
#include "test_menu.moc"
