#pragma once
// The register forms of the pending-request tests: each screen whose request a test holds, how it opens and
// fills, what it posts and says, and the world (fake server, stack, local rows) that opens it over a list.

#include "canned.h"
#include "new_act_checks.h"
#include "screen_world.h"
#include "trial_client.h"

#include "machinery/pending.h"
#include "screens/deces/mod_deces.h"
#include "screens/deces/nouveau_deces.h"
#include "screens/mariage/mod_mariage.h"
#include "screens/mariage/nouveau_mariage.h"
#include "screens/naissance/mod_naissance.h"
#include "screens/naissance/nouvelle_naissance.h"
#include "screens/registres/form_tabs.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QTabBar>
#include <QTest>

namespace PendingForms {

const QByteArray kSuccess = R"({"status":"success","message":"ok","id_deces":5,"id_mariage":6})";
const QByteArray kRefusal = R"({"status":"error","message":"Identifiant déjà utilisé"})";
const QByteArray kNotJson = "<html>Fatal error</html>";
const QByteArray kNone = R"({"status":"none"})";

inline QByteArray json(const QJsonObject& o) {
    return QJsonDocument(o).toJson(QJsonDocument::Compact);
}

// One screen whose request is held: how to open and fill it, what it posts, what it says.
struct Screen {
    QString factory;
    ScreenArgs args;
    QList<QPair<QString, QByteArray>> answers; // the scripts' answers at opening (loads included)
    QString held;                              // the script held once the screen is loaded
    QString save;                              // the script of the save or update
    QString nameKey;                           // a text the agent tries to edit meanwhile
    QString name;                              // what that field holds when the save is pressed
    QString choiceKey;                         // a drop-down the agent tries to switch meanwhile
    QString tickKey;                           // a tick the agent tries to flip meanwhile
    QString success;                           // the notice of a success
    QString refusal;                           // the notice of the refusal kRefusal
    QString failurePrefix;                     // the notice of an answer that is not JSON begins so
    std::function<Fields(QWidget*)> body;      // what the screen would post now
    std::function<bool(QWidget*)> stored;      // the screen's state after a success (saved or modified)
    std::function<void(QWidget*)> fill = {};   // what else a valid act needs
};

// What every test process of these screens starts with.
inline void startProcess() {
    initTestProcess();
    MyApp::installLocaleAndTheme();
}

inline QJsonObject storedBirth() {
    return {{"id_naissance", 12},           {"identifiant_acte", "0012/2024"},
            {"type_acte", "Déclaration"},   {"nom_prenoms", "KABORÉ Ali"},
            {"sexe", "Masculin"},           {"jour_naissance", "5"},
            {"mois_naissance", "Mars"},     {"annee_naissance", "2024"},
            {"lieu_naissance", "Koudougou"}};
}
inline QJsonObject storedDeath() {
    return {{"id_deces", 41},
            {"type_acte", "Déclaration"},
            {"identifiant_acte", "0012/2025"},
            {"nom_prenoms", "KABORÉ Ali"},
            {"sexe", "M"},
            {"jour_deces", 3},
            {"mois_deces", "Février"},
            {"annee_deces", 2025},
            {"lieu_deces", "Ziniaré"}};
}
inline QJsonObject storedMarriage() {
    return {{"id_mariage", 17},
            {"jour_mariage", 7},
            {"mois_mariage", "Août"},
            {"annee_mariage", "1998"},
            {"epoux_nom_prenoms", "KABORÉ Ali"},
            {"epouse_nom_prenoms", "KONÉ Awa"},
            {"regime_matrimonial", "Monogamie biens séparés"}};
}
inline QByteArray loaded(const QJsonObject& data) {
    return json({{"status", "success"}, {"data", data}});
}

template <typename Page> std::function<Fields(QWidget*)> saveOf() {
    return [](QWidget* w) { return static_cast<Page*>(w)->saveFields(); };
}
template <typename Page> std::function<Fields(QWidget*)> updateOf() {
    return [](QWidget* w) { return static_cast<Page*>(w)->updateFields(); };
}
inline bool savedState(QWidget* w) {
    return static_cast<FormKit::FormPage*>(w)->isSaved();
}
inline bool correctionSentState(QWidget* w) {
    return static_cast<FormKit::FormPage*>(w)->correctionSent();
}

inline Screen newBirth(const QString& held) {
    return {"NouvelleNaissancePage",
            {{"isArchive", false}},
            {{"verif_doublon_naissance.php", kNone}, {"save_nouvelle_naissance.php", kSuccess}},
            held,
            "save_nouvelle_naissance.php",
            "nom_prenoms",
            "KABORÉ Ali",
            "type_acte",
            "pere_decede",
            "✅ Acte enregistré avec succès",
            "❌ Erreur: Identifiant déjà utilisé",
            "❌ Erreur: ",
            saveOf<NouvelleNaissancePage>(),
            savedState};
}
// The same kit on the death register.
inline Screen newDeath(const QString& held) {
    Screen s = newBirth(held);
    s.factory = "NouveauDecesPage";
    s.answers = {{"verif_doublon_deces.php", kNone}, {"save_nouveau_deces.php", kSuccess}};
    s.save = "save_nouveau_deces.php";
    s.success = "✅ Acte de décès enregistré";
    s.body = saveOf<NouveauDecesPage>();
    return s;
}

inline QMap<QString, Screen> screens() {
    QMap<QString, Screen> s;
    s.insert("new birth, duplicate check", newBirth("verif_doublon_naissance.php"));
    s.insert("new birth, save", newBirth("save_nouvelle_naissance.php"));
    s.insert("new death, duplicate check", newDeath("verif_doublon_deces.php"));
    s.insert("new death, save", newDeath("save_nouveau_deces.php"));
    s.insert("new marriage, save", {"NouveauMariagePage",
                                    {{"isArchive", false}},
                                    {{"save_nouveau_mariage.php", kSuccess}},
                                    "save_nouveau_mariage.php",
                                    "save_nouveau_mariage.php",
                                    "epoux_nom_prenoms",
                                    "KABORÉ Ali",
                                    "mois_mariage",
                                    QString(),
                                    "✅ Mariage enregistré",
                                    "❌ Erreur: Identifiant déjà utilisé",
                                    "❌ Erreur: ",
                                    saveOf<NouveauMariagePage>(),
                                    savedState,
                                    [](QWidget* page) {
                                        ScreenKit::type(page, "jour_mariage", "5");
                                        ScreenKit::choice(page, "mois_mariage")->choose("Mars");
                                        ScreenKit::type(page, "annee_mariage", "2025");
                                        ScreenKit::type(page, "epouse_nom_prenoms", "KONÉ Awa");
                                    }});
    s.insert("birth correction, update", {"ModNaissancePage",
                                          {{"naissanceData", QJsonObject{{"id", 99}, {"id_sql", 12}}}},
                                          {{"sync_naissance.php", loaded(storedBirth())}},
                                          "sync_naissance.php",
                                          "sync_naissance.php",
                                          "nom_prenoms",
                                          "KABORÉ Ali",
                                          "type_acte",
                                          "pere_decede",
                                          "✅ Acte mis à jour avec succès",
                                          "❌ Erreur : Identifiant déjà utilisé",
                                          "❌ Erreur : ",
                                          updateOf<ModNaissancePage>(),
                                          correctionSentState});
    s.insert("death correction, update", {"ModDecesPage",
                                          {{"decesData", QJsonObject{{"id_sql", 41}, {"id_deces", 8}}}},
                                          {{"sync_deces.php", loaded(storedDeath())}},
                                          "sync_deces.php",
                                          "sync_deces.php",
                                          "nom_prenoms",
                                          "KABORÉ Ali",
                                          "type_acte",
                                          "pere_decede",
                                          "✅ Acte mis à jour",
                                          "❌ Erreur : Identifiant déjà utilisé",
                                          "❌ Erreur : ",
                                          updateOf<ModDecesPage>(),
                                          correctionSentState});
    s.insert("marriage correction, update",
             {"ModMariagePage",
              {{"mariageId", 17}},
              {{"get_mariage.php", loaded(storedMarriage())}, {"update_mariage.php", kSuccess}},
              "update_mariage.php",
              "update_mariage.php",
              "epoux_nom_prenoms",
              "KABORÉ Ali",
              "mois_mariage",
              QString(),
              "✅ Acte modifié avec succès",
              "❌ Erreur : Identifiant déjà utilisé",
              "❌ Erreur : ",
              updateOf<ModMariagePage>(),
              savedState});
    return s;
}

struct FormsWorld : AdminWorld {
    explicit FormsWorld(int mairieId = 7) : AdminWorld(mairieId) {
        Database* d = db();
        d->insertOrReplace("mairie_config", {{"mairie_id", 7}, {"nom_mairie", "Koudougou"}, {"commune", "Koudougou"}});
        d->insertOrReplace("centres",
                           {{"nom_centre", "Centre principal"}, {"code_centre", "C1"}, {"localisation", "x"}});
        d->insertOrReplace("signataires", {{"nom", "ZONGO Ali"}, {"fonction", "Maire"}, {"mairie_id", 7}});
    }
    // The screen opened over a stand-in list, loaded, its name typed as `name`.
    FormKit::FormPage* open(const Screen& s) {
        for (const auto& [script, body] : s.answers)
            server.setJsonText(script, body);
        auto* page = qobject_cast<FormKit::FormPage*>(ScreenFactory::create(s.factory, s.args));
        if (!page) qFatal("no screen %s", qPrintable(s.factory));
        awaitPush(page);
        if (!QTest::qWaitFor([page] { return !page->isLoading(); }, 20000)) qFatal("still loading");
        ScreenKit::type(page, s.nameKey, s.name);
        if (s.fill) s.fill(page);
        // Code fills are not the agent's typing.
        Pending::setUnsaved(page, false);
        stack.activateWindow();
        if (!QTest::qWaitForWindowActive(&stack)) qFatal("window not active");
        return page;
    }
    // Like the list that opened the screen: `resumed` once the push hands back, and how many notices had been
    // shown by then.
    QCoro::Task<void> awaitPush(QWidget* page) {
        result = co_await nav.push(page);
        noticesAtResume = int(Notices::history().size());
        resumed = true;
    }
    bool resumed = false;
    QVariant result;
    int noticesAtResume = -1;
};

inline QList<FormKit::ActionButton*> actions(QWidget* page) {
    return page->findChildren<FormKit::ActionButton*>();
}

inline void pressBack(QWidget* page) {
    page->findChild<QToolButton*>("backButton")->click();
}

// Escape pressed in the window, active again after the question that came before.
inline void pressEscape(QWidget* within) {
    within->window()->activateWindow();
    if (!QTest::qWaitForWindowActive(within->window())) qFatal("window not active");
    QTest::keyClick(within, Qt::Key_Escape);
}

// Every control but leaving, tried like the agent while the request is held: nothing changes.
inline void tryEveryControl(QWidget* page, const Screen& s) {
    QLineEdit* name = ScreenKit::edit(page, s.nameKey);
    QVERIFY(name->isReadOnly());
    name->setFocus();
    QTest::keyClicks(name, "SAWADOGO");
    QTest::keyClick(name, Qt::Key_Backspace);
    QCOMPARE(name->text(), s.name);
    FormKit::ChoiceBox* box = ScreenKit::choice(page, s.choiceKey);
    const QString held = box->value();
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_Down);
    QTest::keyClick(box, Qt::Key_Up);
    QCOMPARE(box->value(), held);
    if (!s.tickKey.isEmpty()) {
        auto* tick = page->findChild<QCheckBox*>(s.tickKey);
        const bool was = tick->isChecked();
        QTest::mouseClick(tick, Qt::LeftButton);
        QTest::keyClick(tick, Qt::Key_Space);
        QCOMPARE(tick->isChecked(), was);
    }
    // Every action is off: no document, no second request, no dialog.
    const QStringList titles = Dialogs::shownTitles();
    for (FormKit::ActionButton* b : actions(page)) {
        QVERIFY2(!b->isEnabled(), qPrintable(b->text()));
        b->click();
    }
    QCoreApplication::processEvents();
    QCOMPARE(Dialogs::shownTitles(), titles);
    QVERIFY(page->findChild<QWidget*>("savingBar")->isVisible());
    // The tabs of a tabbed form stay browsable.
    if (auto* tabs = qobject_cast<FormKit::TabbedFormPage*>(page)) {
        const int was = tabs->currentTab();
        tabs->tabBar()->setCurrentIndex((was + 1) % tabs->tabBar()->count());
        QVERIFY(tabs->currentTab() != was);
        tabs->setCurrentTab(was);
    }
}

} // namespace PendingForms
