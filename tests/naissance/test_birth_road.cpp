// A birth registered from the menu against the trial server: signed in as an agent, the act is saved; a
// second identical act is stopped by the duplicate dialog, which only an administrator may override.
#include "app/my_app.h"
#include "machinery/navigator.h"
#include "machinery/pending.h"
#include "machinery/screen.h"
#include "screen_test_base.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "services/api.h"
#include "services/app_config.h"
#include "services/autres_parametres.h"
#include "services/birth_rules.h"
#include "services/database_helper.h"
#include "services/text_utils.h"
#include "test_env.h"
#include "test_registry.h"
#include "trial_server_process.h"
#include "widgets/dialogs.h"
#include "widgets/doublon_dialog.h"
#include "widgets/field_table.h"
#include "widgets/notices.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QCoro/QCoroTask>

#include <memory>

namespace {

struct DialogSeen {
    QStringList buttons;
    QStringList lines;
};

// Records the duplicate dialog's buttons and card lines, then presses `press`.
Dialogs::Answer recordAndPress(DialogSeen& seen, QString press) {
    return [&seen, press](QDialog* d) {
        QAbstractButton* target = nullptr;
        for (QAbstractButton* b : d->findChildren<QAbstractButton*>()) {
            seen.buttons << b->text();
            if (b->text() == press) target = b;
        }
        for (QWidget* card : d->findChildren<QWidget*>("doublonCard"))
            for (QLabel* l : card->findChildren<QLabel*>())
                seen.lines << l->text();
        if (target)
            target->click();
        else
            d->reject();
    };
}

} // namespace

class TestBirthRoad : public ScreenTestBase {
    Q_OBJECT

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<QTemporaryDir> m_serverDir;
    std::unique_ptr<TrialServerProcess> m_server;
    std::unique_ptr<MyApp> m_window;

    Navigator* nav() { return m_window->navigator(); }

    template <typename T> T* find(QWidget* in, const char* name) {
        T* w = in ? in->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!w) qFatal("no widget %s", name);
        return w;
    }

    void post(const char* script, const Fields& fields) {
        const HttpResult r = QCoro::waitFor(Api::postForm(Api::url(QString::fromLatin1(script)), fields, 10000));
        QVERIFY2(r.http200(), qPrintable(r.describe() + " " + r.text()));
    }

    void signIn(const QString& identifiant, const QString& password) {
        QWidget* login = nav()->current();
        QCOMPARE(login->objectName(), QString("LoginPage"));
        find<QLineEdit>(login, "identifiantField")->setText(identifiant);
        find<QLineEdit>(login, "passwordField")->setText(password);
        QTest::mouseClick(find<QPushButton>(login, "loginButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() && nav()->current()->objectName() == "MenuPrincipal", 15000);
    }

    void signOut() {
        QWidget* menu = nav()->current();
        QCOMPARE(menu->objectName(), QString("MenuPrincipal"));
        find<QAbstractButton>(menu, "logoutButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(nav()->current() && nav()->current()->objectName() == "LoginPage", 10000);
    }

    // From the menu's "NAISSANCE" card, the same child every time.
    NouvelleNaissancePage* openAndFill() {
        QWidget* menu = nav()->current();
        if (!menu || menu->objectName() != "MenuPrincipal") qFatal("not on the menu");
        QTest::mouseClick(find<QPushButton>(menu, "cardNaissance"), Qt::LeftButton);
        auto* page = qobject_cast<NouvelleNaissancePage*>(nav()->current());
        if (!page) qFatal("the birth screen did not open");
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 10000)) qFatal("still loading");
        FormKit::Form* f = page->form();
        f->setValue("identifiant_acte", "0031/2025");
        f->setValue("nom_prenoms", "OUÉDRAOGO Awa Mariam");
        f->choice("sexe")->choose("Féminin");
        f->setValue("jour_naissance", "14");
        f->choice("mois_naissance")->setValue("Mars");
        f->setValue("annee_naissance", "2025");
        f->setValue("lieu_naissance", "Ziniaré");
        f->setValue("pere_nom_prenoms", "OUÉDRAOGO Issa");
        f->setValue("mere_nom_prenoms", "SAWADOGO Salimata");
        return page;
    }

    void back(NouvelleNaissancePage* page) {
        QPointer<NouvelleNaissancePage> p(page);
        // An act stopped as a duplicate is typed work not saved: leaving it is confirmed.
        if (Pending::unsaved(page)) Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
        QTest::mouseClick(find<QWidget>(page, "backButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(p.isNull(), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(nav()->current()->objectName(), QString("MenuPrincipal"), 20000);
    }

private Q_SLOTS:
    void init() {
        m_env = std::make_unique<TestEnv>();
        m_serverDir = std::make_unique<QTemporaryDir>();
        m_server = std::make_unique<TrialServerProcess>(m_serverDir->path());
        QVERIFY2(m_server->isRunning(), qPrintable(m_server->errorOutput()));
        Params::resetAll();
        AppConfig::resetForTests();
        Notices::clearHistory();
        Dialogs::clearTestState();
        Dialogs::setRejectUnanswered(true);
        QVERIFY(QCoro::waitFor(AppConfig::saveIP(m_server->address())));
        QCoro::waitFor(AppConfig::saveConfig(1, QStringLiteral("Ziniaré")));
        post("create_admin.php",
             {{"mairie_id", "1"}, {"nom", "KABORÉ Admin"}, {"identifiant", "admin"}, {"password", "Secret 1"}});
        post("create_user.php", {{"mairie_id", "1"},
                                 {"nom", "ZONGO Agent"},
                                 {"identifiant", "agent"},
                                 {"role", "Utilisateur"},
                                 {"code_user", "AG1"},
                                 {"password", TextUtils::sha256Hex("Agent 1")}});
        m_window = std::make_unique<MyApp>();
        m_window->resize(1100, 800);
        m_window->show();
    }

    void cleanup() {
        m_window.reset();
        Api::resetNetwork();
        m_server.reset();
        m_serverDir.reset();
        DatabaseHelper::instance().closeForTests();
        AppConfig::resetForTests();
        Params::resetAll();
        Dialogs::clearTestState();
        m_env.reset();
    }

    void registeredThenStoppedAsDuplicate() {
        signIn("agent", "Agent 1");
        QCOMPARE(Params::userRole, QString("Utilisateur"));

        // The first act: no similar act yet, saved.
        NouvelleNaissancePage* page = openAndFill();
        // The reference data came from the server through the login.
        QCOMPARE(page->form()->choice("officier_nom")->value(), QString("OUÉDRAOGO Mariam"));
        QCOMPARE(page->form()->value("jugement_tribunal"), QString("Tribunal Départemental de Ziniaré"));
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(Notices::last().text, QString("✅ Acte enregistré avec succès"));
        QVERIFY(Dialogs::shownTitles().isEmpty());
        back(page);

        // The same child again: the agent may only close the dialog.
        page = openAndFill();
        DialogSeen seen;
        Dialogs::answerNext(recordAndPress(seen, "ENREGISTRER QUAND MÊME"));
        Notices::clearHistory();
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!seen.buttons.isEmpty() && !page->isSaving(), 10000);
        QCOMPARE(seen.buttons, QStringList{"FERMER"});
        QCOMPARE(seen.lines, (QStringList{"OUÉDRAOGO Awa Mariam", "Féminin — 14 Mars 2025 — Ziniaré",
                                          "Père : OUÉDRAOGO Issa", "Mère : SAWADOGO Salimata", "N° 0031/2025"}));
        QVERIFY(!page->isSaved());
        QVERIFY(Notices::history().isEmpty());
        back(page);

        // An administrator may save it anyway.
        signOut();
        signIn("admin", "Secret 1");
        QCOMPARE(Params::userRole, QString("Administrateur"));
        page = openAndFill();
        DialogSeen adminSeen;
        Dialogs::answerNext(recordAndPress(adminSeen, "ENREGISTRER QUAND MÊME"));
        QTest::mouseClick(find<QPushButton>(page, "saveButton"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(page->isSaved(), 10000);
        QCOMPARE(adminSeen.buttons, (QStringList{"FERMER", "ENREGISTRER QUAND MÊME"}));

        // The server now holds both acts.
        const QJsonArray records = QCoro::waitFor(Doublon::check(Api::url("verif_doublon_naissance.php"),
                                                                 BirthRules::doublonBody(page->form()->values(), 1)));
        QCOMPARE(records.size(), 2);
    }
};

VELTARO_TEST_MAIN(TestBirthRoad)
#include "test_birth_road.moc"
