// The main road of a new workstation against the trial server, through the program's own screens:
// the first administrator created, a login, the menu and its counts, a birth registered from the
// menu, and its copy shown as a PDF; back on the menu the count has moved.
#include "app/my_app.h"
#include "machinery/navigator.h"
#include "screen_test_base.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/database_helper.h"
#include "sign_in_road_test_base.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"
#include "widgets/dialogs.h"
#include "widgets/document_preview.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"

#include <QAbstractButton>
#include <QAction>
#include <QBuffer>
#include <QLabel>
#include <QLineEdit>
#include <QPdfDocument>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

// One journey in a single test, since each step needs what the step before it stored. init() and
// cleanup() build and take down the server, the settings and the window around it.
class TestMainRoad : public ScreenTestBase {
    Q_OBJECT
    std::unique_ptr<TestEnv> env;
    // Holds the server's database, so it must outlive the server process.
    std::unique_ptr<QTemporaryDir> serverDir;
    std::unique_ptr<TrialServerProcess> server;
    std::unique_ptr<MyApp> window;

    // Asked afresh at every use, because navigation changes the screen; a widget found on one
    // screen should not be kept for the next.
    QWidget* current() { return window->navigator()->current(); }
    bool showing(const char* name) { return current() && current()->objectName() == QLatin1String(name); }
    template <typename T> T* find(const char* name) { return widgetOn<T>(current(), name); }
    void type(const char* field, const QString& text) { find<QLineEdit>(field)->setText(text); }
    // Gives a null string while the card or its label is missing, so a polling comparison simply
    // tries again. It does not check current(), so a screen must be showing.
    QString birthCount() {
        auto* card = current()->findChild<QWidget*>("statNaissances");
        auto* value = card ? card->findChild<QLabel*>("statValue") : nullptr;
        return value ? value->text() : QString();
    }

private Q_SLOTS:
    void init() {
        // Comes first: the home folder has to be the temporary one before any settings are reset
        // or saved.
        env = std::make_unique<TestEnv>();
        serverDir = std::make_unique<QTemporaryDir>();
        server = std::make_unique<TrialServerProcess>(serverDir->path());
        QVERIFY2(server->isRunning(), qPrintable(server->errorOutput()));
        AppConfig::resetForTests();
        Params::resetAll();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
    }
    // Takes things down in order of dependence: the window before the network it uses, the server
    // before the folder that holds its database, and the local database closed before TestEnv
    // removes the home folder.
    void cleanup() {
        window.reset();
        Api::resetNetwork();
        server.reset();
        serverDir.reset();
        DatabaseHelper::instance().closeForTests();
        env.reset();
    }

    void fromFirstAdministratorToPrintedCopy() {
        // Address and town hall are saved before the window exists, so it starts as a configured
        // workstation and opens on the login screen.
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(server->address())));
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));
        window = std::make_unique<MyApp>();
        window->resize(1100, 800);
        window->show();
        QVERIFY(showing("LoginPage"));

        find<QAction>("createAdminAction")->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(showing("CreerAdminPage"), 20000);
        type("nom", QStringLiteral("KABORÉ Aïcha"));
        type("identifiant", "maire");
        type("password", "Ziniare1");
        type("confirm", "Ziniare1");
        find<QAbstractButton>("createButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("LoginPage"), 10000);

        type("identifiantField", "maire");
        type("passwordField", "Ziniare1");
        find<QAbstractButton>("loginButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("MenuPrincipal"), 15000);
        // The server was started without seeded acts, so the counts begin at zero; the final check
        // relies on this.
        QTRY_COMPARE_WITH_TIMEOUT(birthCount(), QString("0 / 0"), 10000);

        find<QAbstractButton>("cardNaissance")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("NouvelleNaissancePage"), 20000);
        auto* page = qobject_cast<NouvelleNaissancePage*>(current());
        // The form is filled only once the page has finished loading, so that loading cannot
        // interfere with the values typed.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 10000);
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", "0001/2026");
        f->setValue("nom_prenoms", QStringLiteral("OUÉDRAOGO Awa"));
        f->choice("sexe")->choose(QStringLiteral("Féminin"));
        f->setValue("jour_naissance", "3");
        f->choice("mois_naissance")->choose("Mars");
        f->setValue("annee_naissance", "2026");
        f->setValue("lieu_naissance", QStringLiteral("Ziniaré"));
        find<QAbstractButton>("saveButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 15000);

        QString copyText;
        bool shown = false;
        // The answer is registered before the click that opens the preview. The dialog runs to its
        // end inside click(), which is why shown can be checked straight afterwards without
        // polling.
        Dialogs::answerNext([&](QDialog* d) {
            auto* preview = qobject_cast<DocumentPreview*>(d);
            // Another kind of dialog, a preview still loading after 15 s or one without a document
            // leaves shown false, and the test fails after the click.
            if (preview && QTest::qWaitFor([preview] { return !preview->isLoading(); }, 15000) &&
                preview->hasDocument()) {
                shown = true;
                QPdfDocument pdf;
                QBuffer buffer;
                buffer.setData(preview->documentBytes());
                buffer.open(QIODevice::ReadOnly);
                pdf.load(&buffer);
                // The text is copied out here, while the document and its buffer still exist; a
                // PDF that failed to load has no pages and leaves copyText empty.
                if (pdf.pageCount() > 0) copyText = pdf.getAllText(0).text();
            }
            // Runs in every case, even for an unexpected dialog; otherwise click() would not
            // return.
            d->reject();
        });
        find<QAbstractButton>("copieButton")->click();
        QVERIFY(shown);
        QVERIFY2(copyText.contains(QStringLiteral("OUÉDRAOGO Awa")), qPrintable(copyText));

        find<QAbstractButton>("backButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(showing("MenuPrincipal"), 20000);
        // One act registered on a store that held none: "0 / 0" has become "1 / 1", which also
        // shows that the menu reads its counts again on return.
        QTRY_COMPARE_WITH_TIMEOUT(birthCount(), QString("1 / 1"), 10000);
    }
};

VELTARO_TEST_MAIN(TestMainRoad)
#include "test_main_road.moc"
