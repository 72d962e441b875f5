// The reads that only show what the server holds, against the shared fault table: the agents' and centres'
// lists, the extract settings' load and the individual life certificate's predicted identifier. A bad answer
// leaves what was shown and what is stored locally as it was, says so where the screen says anything, keeps
// the screen usable, and the next good answer is shown.
#include "admin_changes.h"
#include "test_registry.h"

#include "screens/admin/format_extraits.h"
#include "screens/certificats/certificat_vie_individuel.h"

#include <QLineEdit>

namespace {

const QStringList kLists{"users", "centres"};

QString listScript(bool users) {
    return users ? QStringLiteral("get_users.php") : QStringLiteral("get_centres.php");
}

void answerList(FakeServer& server, bool users, const QJsonArray& rows) {
    if (users)
        server.setJson("get_users.php", QJsonObject{{"status", "success"}, {"users", rows}});
    else
        server.setJson("get_centres.php", rows);
}

// The notice a list's answer ends in; none when the answer is a list (the centres' empty body is one).
std::optional<Notice> listNotice(bool users, const QString& fault) {
    if (users) {
        if (fault.startsWith("http500")) return Notice{"Erreur HTTP: 500", Theme::error};
        if (fault == "status_error_no_message") return Notice{"Erreur serveur", Theme::warning};
        return Notice{"Erreur : Serveur inaccessible ou délai dépassé", Theme::error};
    }
    if (fault.startsWith("http500")) return Notice{"Erreur serveur : 500", Theme::warning};
    if (fault == "empty_body" || fault == "json_array") return std::nullopt;
    if (fault == "status_error_no_message") return Notice{"Erreur serveur", Theme::warning};
    return Notice{"Erreur de connexion", Theme::error};
}

// One list's screen loaded with its one row, beside the local copies it must leave alone.
struct ListWorld {
    explicit ListWorld(bool asUsers) : users(asUsers) {
        entry.users = users;
        answerList(w.server, users, {users ? AdminChangeFaults::kAwa : AdminChangeFaults::kMairie});
        AdminChangeFaults::seedLocal(w.db());
        before = AdminChangeFaults::localRows(w.db());
        page = users ? static_cast<AdminListPage*>(w.open<GestionUtilisateursPage>())
                     : static_cast<AdminListPage*>(w.open<CentrePage>());
        ScreenKit::waitLoaded(page);
    }
    void refresh() { ScreenKit::tap(page->findChild<QAbstractButton*>("refreshButton")); }
    // Refreshed, and the answer taken: `rows` rows listed and as many cards shown.
    void refreshAndCheck(int rows) {
        refresh();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(page->rows().size(), rows);
        QTRY_COMPARE_WITH_TIMEOUT(AdminChangeFaults::cardsShown(page, entry), rows, 20000);
        QCOMPARE(page->findChild<QLabel*>("emptyLabel")->isVisibleTo(page), rows == 0);
    }

    const bool users;
    AdminChangeFaults::Entry entry;
    AdminWorld w;
    QList<Row> before;
    AdminListPage* page = nullptr;
};

// Row 1 as this town hall last took it from the server (the columns not named keep their defaults); one saved
// here and not yet pushed would be pushed before any load.
const Row kLocalSettings{{"id", 1},
                         {"mairie_id", 7},
                         {"format_extrait", "A4"},
                         {"afficher_sexe", 1},
                         {"modele_selectionne", "Modèle 2"},
                         {"marge_haut", 30.0},
                         {"afficher_timbre", 0},
                         {"is_synced", 1}};

QList<Row> storedSettings(AdminWorld& w) {
    return w.db()->select("SELECT * FROM extrait_config");
}

// The named case on `script`, with time-outs shorter than its late answer.
void applyReadFault(AdminWorld& w, const QString& script, const QString& fault) {
    if (fault == "unreachable") Api::resetNetwork();
    applyFault(w.server, script, fault);
    if (fault == "timeout") Api::setTimeoutScale(0.1);
}

} // namespace

class TestFaultsAdminReads : public FaultTestBase {
    Q_OBJECT

private Q_SLOTS:
    // A refresh answered badly keeps the listed rows and says why in one notice; the next refresh shows the
    // server's list.
    void lists_data() { FaultChecks::addRequestRows(kLists); }
    void lists() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        ListWorld l(request == 0);
        QCOMPARE(l.page->rows().size(), 1);
        applyReadFault(l.w, listScript(l.users), fault);
        const std::optional<Notice> want = listNotice(l.users, fault);
        l.refreshAndCheck(want ? 1 : 0);
        RETURN_IF_FAILED();
        if (want) {
            QCOMPARE(Notices::history().size(), 1);
            QCOMPARE(Notices::last().text, want->text);
            QCOMPARE(Notices::last().color, want->color);
        } else {
            QVERIFY(Notices::history().isEmpty());
        }
        QVERIFY(AdminChangeFaults::localRows(l.w.db()) == l.before);
        QCOMPARE(l.w.nav.current(), l.page);
        // An emptied list has no row to edit or delete.
        QStringList buttons{"addButton", "refreshButton"};
        if (want)
            buttons << "editButton"
                    << "deleteButton";
        for (const QString& name : buttons)
            QVERIFY2(l.page->findChild<QAbstractButton*>(name)->isEnabled(), qPrintable(name));

        if (fault == "unreachable") return; // the server is gone for good
        Api::setTimeoutScale(1.0);
        const qsizetype notices = Notices::history().size();
        answerList(l.w.server, l.users,
                   l.users ? QJsonArray{AdminChangeFaults::kAwa, AdminChangeFaults::kIssa}
                           : QJsonArray{AdminChangeFaults::kMairie, AdminChangeFaults::kCsps});
        l.refreshAndCheck(2);
        RETURN_IF_FAILED();
        QCOMPARE(Notices::history().size(), notices);
    }

    // A refresh never answered: the agent leaves unasked, and nothing is said.
    void listLeftWhileHeld_data() { FaultChecks::addRequestNameRows(kLists); }
    void listLeftWhileHeld() {
        QFETCH(int, request);
        ListWorld l(request == 0);
        bool asked = true;
        leaveWhileHeld(
            l.w.server, listScript(l.users), l.page, [&l] { l.refresh(); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(!asked);
        QVERIFY2(Notices::history().isEmpty(), qPrintable(Notices::history().value(0).text));
        QVERIFY(AdminChangeFaults::localRows(l.w.db()) == l.before);
    }

    // A load answered badly shows the local row, silently and without touching it; the next opening shows and
    // stores the server's settings.
    void extractLoad_data() { addFaultRows(); }
    void extractLoad() {
        QFETCH(QString, fault);
        AdminWorld w;
        w.db()->insertOrReplace("extrait_config", kLocalSettings);
        const QList<Row> before = storedSettings(w);
        applyReadFault(w, "get_extrait_config.php", fault);
        auto* page = ScreenKit::waitLoaded(w.open<FormatExtraitsPage>());
        QVERIFY(waitForNetworkIdle());
        const AdminRules::ExtractForm s = page->state();
        QCOMPARE(s.format, QString("A4"));
        QCOMPARE(s.sexe, QString("Oui"));
        QCOMPARE(s.modele, QString("Modèle 2"));
        QCOMPARE(page->findChild<QLineEdit*>("marge_haut")->text(), QString("30.0"));
        QCOMPARE(s.timbre, false);
        QVERIFY(page->isSynced()); // the row's own state
        QVERIFY(Notices::history().isEmpty());
        QVERIFY(storedSettings(w) == before);
        QVERIFY(page->findChild<QAbstractButton*>("saveButton")->isEnabled());

        if (fault == "unreachable") return;
        Api::setTimeoutScale(1.0);
        w.server.setJson("get_extrait_config.php", QJsonObject{{"status", "success"},
                                                               {"mairie_id", 7},
                                                               {"format_extrait", "A5"},
                                                               {"modele_selectionne", "Modèle 4"},
                                                               {"marge_haut", 22.5}});
        auto* again = ScreenKit::waitLoaded(w.open<FormatExtraitsPage>());
        QCOMPARE(again->state().modele, QString("Modèle 4"));
        QCOMPARE(again->findChild<QLineEdit*>("marge_haut")->text(), QString("22.5"));
        QVERIFY(again->isSynced());
        QCOMPARE(storedSettings(w).value(0).value("modele_selectionne").toString(), QString("Modèle 4"));
    }

    // Whatever the prediction's answer, nothing is predicted or said and the form can be saved; the next
    // opening shows the next good prediction.
    void nextId_data() { addFaultRows(); }
    void nextId() {
        QFETCH(QString, fault);
        AdminWorld w;
        w.db()->insertOrReplace("signataires", {{"nom", "ZONGO Marc"}, {"fonction", "Maire"}});
        applyReadFault(w, "get_next_acte_id.php", fault);
        auto* page = ScreenKit::waitLoaded(w.open<CertificatVieIndividuelPage>());
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(page->predictedId(), QString());
        QCOMPARE(page->idActe(), QString());
        QVERIFY(!ScreenKit::button(page, "previewButton")->isEnabled());
        QVERIFY(ScreenKit::button(page, "saveButton")->isEnabled());
        QVERIFY(Notices::history().isEmpty());
        QCOMPARE(w.nav.current(), page);

        if (fault == "unreachable") return;
        Api::setTimeoutScale(1.0);
        w.server.setJson("get_next_acte_id.php", QJsonObject{{"status", "success"}, {"next_id", 57}});
        auto* again = ScreenKit::waitLoaded(w.open<CertificatVieIndividuelPage>());
        QCOMPARE(again->predictedId(), QString("57"));
        QVERIFY(ScreenKit::button(again, "previewButton")->isEnabled());
    }
};

VELTARO_TEST_MAIN(TestFaultsAdminReads)
#include "test_faults_admin_reads.moc"
