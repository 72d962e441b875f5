#include "admin_changes.h"

namespace AdminChangeFaults {

namespace {

const QList<Entry>& entries() {
    static const QList<Entry> list{
        {"create_user", "create_user.php", true, Act::Create, "Opération réussie", "Erreur serveur",
         "Erreur de connexion"},
        {"update_user", "update_user.php", true, Act::Edit, "Opération réussie", "Erreur serveur",
         "Erreur de connexion"},
        {"delete_user", "delete_user.php", true, Act::Delete, "Agent supprimé", "Erreur suppression",
         "Erreur de connexion"},
        {"create_centre", "create_centre.php", false, Act::Create, "Opération réussie", "Erreur",
         "Erreur lors de l'enregistrement"},
        {"update_centre", "update_centre.php", false, Act::Edit, "Opération réussie", "Erreur",
         "Erreur lors de l'enregistrement"},
        {"delete_centre", "delete_centre.php", false, Act::Delete, "Centre supprimé", "Erreur", "Erreur de connexion"},
    };
    return list;
}

} // namespace

QStringList entryNames() {
    return FaultChecks::namesOf(entries(), &Entry::name);
}

void addEntryRows(const QStringList& chosen) {
    QTest::addColumn<int>("request");
    for (const QString& name : chosen)
        QTest::newRow(qPrintable(name)) << int(entryNames().indexOf(name));
}

namespace {

// The notice an answer of the table ends in.
Notice expectedNotice(const Entry& e, const QString& fault) {
    // A JSON object whose status is not "success" is the server's refusal, whatever the HTTP status.
    if (fault == "status_error_no_message") return {e.refusal, Theme::warning};
    if (fault == "http500_json") return {QStringLiteral("Erreur serveur"), Theme::warning};
    if (faultFails(fault, FaultReads::Status)) return {e.failure, Theme::error};
    // The centres' save says the server's message when it is a text: the unusable-id cases carry "Enregistré".
    const bool fromMessage = !e.users && e.act != Act::Delete;
    return {fromMessage && fault.startsWith("success_id_") ? QStringLiteral("Enregistré") : e.done, Theme::success};
}

QString listScript(const Entry& e) {
    return e.users ? QStringLiteral("get_users.php") : QStringLiteral("get_centres.php");
}

// The list holds one row when the screen opens and two once read again.
void answerLists(FakeServer& server) {
    const auto users = [](const QJsonArray& rows) {
        return FakeServer::json(QJsonObject{{"status", "success"}, {"users", rows}});
    };
    server.setSequence("get_users.php", {users({kAwa}), users({kAwa, kIssa})});
    server.setSequence("get_centres.php",
                       {FakeServer::json(QJsonArray{kMairie}), FakeServer::json(QJsonArray{kMairie, kCsps})});
}

} // namespace

void seedLocal(Database* db) {
    db->insertOrReplace("utilisateurs", {{"mairie_id", 7},
                                         {"nom", "OUEDRAOGO Awa"},
                                         {"identifiant", "awa"},
                                         {"password", "x"},
                                         {"role", "Utilisateur"}});
    db->insertOrReplace("centres", {{"nom_centre", "Mairie centrale"}, {"code_centre", "MC"}, {"localisation", ""}});
}

QList<Row> localRows(Database* db) {
    return db->select("SELECT * FROM utilisateurs") + db->select("SELECT * FROM centres");
}

namespace {

// What the agent types in the form: a new row whole, an edit only its name.
QHash<QString, QString> typed(const Entry& e) {
    if (e.act == Act::Edit)
        return {{e.users ? QStringLiteral("nom") : QStringLiteral("nom_centre"), QStringLiteral("Nom corrigé")}};
    if (e.users)
        return {{"nom", "KABORE Issa"},
                {"identifiant", "issa"},
                {"code_user", "K07"},
                {"password", "Secret1"},
                {"confirm_password", "Secret1"}};
    return {{"nom_centre", "CSPS de Pô"}, {"code_centre", "CS1"}, {"localisation", "Secteur 2"}};
}

// Sends the entry's change like the agent: the form filled and saved, or the deletion confirmed. A form that
// opens again records what it shows in `again` and is cancelled, its question answered "QUITTER".
void change(AdminListPage* page, const Entry& e, const Shown& again) {
    if (e.act == Act::Delete) {
        Dialogs::answerNextWithButton(QStringLiteral("OUI, SUPPRIMER"));
        ScreenKit::tap(page->findChild<QAbstractButton*>("deleteButton"));
        return;
    }
    const QHash<QString, QString> texts = typed(e);
    Dialogs::answerNext([texts, e](QDialog* d) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            d->findChild<QLineEdit*>(it.key())->setText(it.value());
        if (e.act == Act::Create)
            d->findChild<FormKit::ChoiceBox*>(e.users ? "role" : "type_centre")
                ->choose(e.users ? "Administrateur" : "CSPS");
        clickButton(d, "ENREGISTRER");
    });
    Dialogs::answerNext([texts, again](QDialog* d) {
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            again->insert(it.key(), d->findChild<QLineEdit*>(it.key())->text());
        auto* message = d->findChild<QLabel*>("formMessage");
        again->insert("message", message ? message->text() : QStringLiteral("<none>"));
        // Refilled with the agent's typing, it asks before the typing goes.
        Dialogs::answerNextWithButton(QStringLiteral("QUITTER"));
        d->reject();
    });
    ScreenKit::tap(page->findChild<QAbstractButton*>(e.act == Act::Create ? "addButton" : "editButton"));
}

// One entry's screen loaded with its one row, beside the local copies it must leave alone.
struct ChangeWorld {
    explicit ChangeWorld(const Entry& entry) : e(entry) {
        answerLists(w.server);
        seedLocal(w.db());
        before = localRows(w.db());
        page = e.users ? static_cast<AdminListPage*>(w.open<GestionUtilisateursPage>())
                       : static_cast<AdminListPage*>(w.open<CentrePage>());
        ScreenKit::waitLoaded(page);
    }
    bool localUntouched() { return localRows(w.db()) == before; }
    void change() { AdminChangeFaults::change(page, e, again); }

    const Entry& e;
    AdminWorld w;
    QList<Row> before;
    AdminListPage* page = nullptr;
    const Shown again = std::make_shared<QHash<QString, QString>>();
};

} // namespace

int cardsShown(AdminListPage* page, const Entry& e) {
    int n = 0;
    for (QWidget* card : page->findChildren<QWidget*>(e.users ? "userCard" : "centreCard"))
        if (card->isVisibleTo(page)) ++n;
    return n;
}

void run(int request, const QString& fault) {
    ChangeWorld c(entries().at(request));
    const Entry& e = c.e;
    AdminWorld& w = c.w;
    AdminListPage* page = c.page;
    QCOMPARE(page->rows().size(), 1);
    if (fault == "unreachable") Api::resetNetwork();
    applyFault(w.server, e.script, fault);
    // Below the late answer's delay; the list was read with the program's own time-out.
    if (fault == "timeout") Api::setTimeoutScale(0.1);
    c.change();
    QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty() && !page->isLoading() && !page->isChanging(), 20000);
    QVERIFY(waitForNetworkIdle());

    const Notice want = expectedNotice(e, fault);
    QCOMPARE(Notices::history().size(), 1);
    QCOMPARE(Notices::last().text, want.text);
    QCOMPARE(Notices::last().color, want.color);
    const bool success = want.color == Theme::success;
    QCOMPARE(w.server.count(e.script), fault == "unreachable" ? 0 : 1);
    // Only a success reads the list again, and the list then shows what the server now holds.
    QCOMPARE(w.server.count(listScript(e)), success ? 2 : 1);
    QCOMPARE(page->rows().size(), success ? 2 : 1);
    QTRY_COMPARE_WITH_TIMEOUT(cardsShown(page, e), success ? 2 : 1, 20000);
    QVERIFY(c.localUntouched());
    const Shown& again = c.again;
    if (e.act != Act::Delete) {
        if (success) {
            QVERIFY(again->isEmpty());
        } else {
            const QHash<QString, QString> texts = typed(e);
            for (auto it = texts.cbegin(); it != texts.cend(); ++it)
                QCOMPARE(again->value(it.key()), it.value());
            QCOMPARE(again->value("message"), want.text);
        }
    }
    QCOMPARE(w.nav.current(), page);
    for (const char* name : {"addButton", "refreshButton", "editButton", "deleteButton"})
        QVERIFY2(page->findChild<QAbstractButton*>(name)->isEnabled(), name);
}

void runLeft(int request) {
    ChangeWorld c(entries().at(request));
    const Entry& e = c.e;
    bool asked = false;
    leaveWhileHeld(
        c.w.server, e.script, c.page, [&c] { c.change(); }, &asked);
    RETURN_IF_FAILED();
    QVERIFY(asked);
    QCOMPARE(Dialogs::shownTitles(), QStringList{"Enregistrement en cours"});
    QCOMPARE(Notices::history().size(), 1);
    QCOMPARE(Notices::last().text, e.failure);
    QCOMPARE(Notices::last().color, Theme::error);
    QCOMPARE(c.w.server.count(listScript(e)), 1);
    QCOMPARE(c.w.server.count(e.script), 1);
    QVERIFY(c.localUntouched());
}

void ChangeTests::changes_data() {
    FaultChecks::addRequestRows(entryNames(), m_chosen);
}

void ChangeTests::changes() {
    QFETCH(int, request);
    QFETCH(QString, fault);
    run(request, fault);
}

void ChangeTests::changeLeftWhileHeld_data() {
    addEntryRows(m_chosen);
}

void ChangeTests::changeLeftWhileHeld() {
    QFETCH(int, request);
    runLeft(request);
}

} // namespace AdminChangeFaults

// Here, not in the target's file of mocs, which would compile them alone without the precompiled header.
#include "moc_admin_changes.cpp"
