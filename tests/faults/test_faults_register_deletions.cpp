// The deletions of the register lists against every shared bad answer: a deletion that did not happen leaves
// the act listed, its actions offered again and the reason in red; one that happened reads the list again. A
// deletion whose answer never comes: the list is left, the server goes, and the window says what became of it.
#include "fault_checks.h"
#include "machinery/pending.h"
#include "screen_world.h"
#include "test_registry.h"
#include "waits.h"

#include <QJsonArray>
#include <QTest>

namespace {

// One list's deletion as the test drives it.
struct ListDeletion {
    QString name;
    QString screen;
    QString listScript;
    QString deleteScript;
    QJsonArray rows;   // the first is deleted, the second stays
    QString numberKey; // the member the rows are told apart by
    bool hasTimeout;   // the deletion gives up on a server that does not answer
    QString done;
    QColor doneColour;
    QString prefix;        // before what a failure says
    QString refused;       // a refusal without a message
    bool describesFailure; // a failure says its own reason, else "Erreur de connexion"
};

QList<ListDeletion> deletions() {
    const QString refused = QStringLiteral("Erreur suppression");
    return {
        {"births", "ListeNaissancesPage", "get_naissance.php", "delete_naissance.php",
         QJsonArray{QJsonObject{{"id", "0012/2024"}, {"id_sql", 11}, {"nom", "OUÉDRAOGO Awa"}},
                    QJsonObject{{"id", "0013/2024"}, {"id_sql", 12}, {"nom", "KABORÉ Ali"}}},
         "id", false, "Acte supprimé", Theme::success, "", refused, false},
        {"marriages", "ListeMariagesPage", "get_liste_mariages.php", "delete_mariage.php",
         QJsonArray{QJsonObject{{"id", "0007/2024"}, {"id_sql", "21"}, {"epoux_nom_prenoms", "ZONGO Paul"}},
                    QJsonObject{{"id", "0008/2024"}, {"id_sql", 22}, {"epoux_nom_prenoms", "SANOU Issa"}}},
         "id", false, "Acte supprimé", Theme::success, "", refused, false},
        {"deaths", "ListeDecesPage", "get_deces.php", "delete_deces.php",
         QJsonArray{QJsonObject{{"id", "0031/2024"}, {"id_sql", 31}, {"nom", "TRAORÉ Moussa"}},
                    QJsonObject{{"id", "0032/2024"}, {"id_sql", 32}, {"nom", "COMPAORÉ Ali"}}},
         "id", false, "Acte supprimé", Theme::success, "", refused, false},
        {"miscellaneous", "ListeActesDiversPage", "get_actes_divers.php", "delete_acte_divers.php",
         QJsonArray{QJsonObject{{"id_acte", 41},
                                {"type_acte", "CELIBAT"},
                                {"numero_identifiant", "C-41"},
                                {"nom_complet", "Kaboré Awa"}},
                    QJsonObject{{"id_acte", "42"},
                                {"type_acte", "RESIDENCE"},
                                {"numero_identifiant", "R-42"},
                                {"nom_complet", "Zongo Ali"}}},
         "numero_identifiant", true, "✅ Acte supprimé avec succès", Theme::warning,
         "❌ Erreur : ", "Erreur lors de la suppression", true},
    };
}

QStringList deletionNames() {
    return FaultChecks::namesOf(deletions(), &ListDeletion::name);
}

// What the list says of a deletion that the fault kept from happening.
QString failureSaid(const ListDeletion& l, const QString& fault) {
    // A refusal is read whatever the status code; a message of the wrong kind is no message.
    if (fault == "status_error_no_message" || fault == "json_wrong_kinds") return l.prefix + l.refused;
    if (fault == "http500_json") return l.prefix + QStringLiteral("Erreur serveur");
    if (!l.describesFailure) return QStringLiteral("Erreur de connexion");
    if (fault == "unreachable") return l.prefix + QStringLiteral("Connexion refusée par le serveur");
    if (fault == "timeout") return l.prefix + QStringLiteral("Délai d'attente dépassé");
    if (fault == "http500_html") return l.prefix + QStringLiteral("Erreur HTTP 500");
    return l.prefix + QStringLiteral("Réponse invalide du serveur");
}

} // namespace

class TestFaultsRegisterDeletions : public FaultWorldTestBase<RegisterListWorld> {
    Q_OBJECT

    static QStringList numbersShown(RegisterListPage* page, const ListDeletion& l) {
        return idsShown(page, l.numberKey);
    }
    static QString number(const ListDeletion& l, int row) {
        return l.rows.at(row).toObject().value(l.numberKey).toString();
    }
    // Presses the first act's bin and answers its question with `button`.
    static void pressDelete(RegisterListPage* page, const QString& button) {
        Dialogs::answerNextWithButton(button);
        clickRowAction(page, 0, "deleteButton");
    }

private Q_SLOTS:
    void deletionFaults_data() { FaultChecks::addRequestRows(deletionNames()); }
    void deletionFaults() {
        QFETCH(int, request);
        QFETCH(QString, fault);
        const ListDeletion l = deletions().at(request);
        const bool fails = FaultChecks::failsWithin(fault, FaultReads::Status, l.hasTimeout);
        Server server;
        // The opening's fetch, then the list without the act.
        server.setSequence(l.listScript,
                           {FakeServer::json(listAnswer(l.rows)), FakeServer::json(listAnswer({l.rows.at(1)}))});
        auto* page = openRegisterListNamed(server, l.screen);
        applyFault(server, l.deleteScript, fault, l.hasTimeout);
        if (fault == "timeout") Api::setTimeoutScale(0.1);
        Notices::clearHistory();
        pressDelete(page, "SUPPRIMER");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        const Notice said = Notices::history().first();
        if (fails) {
            QCOMPARE(said.text, failureSaid(l, fault));
            QCOMPARE(said.color, Theme::error);
        } else {
            QCOMPARE(said.text, l.done);
            QCOMPARE(said.color, l.doneColour);
            QVERIFY(server.waitForRequest(l.listScript, 2));
        }
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(l.listScript), fails ? 1 : 2);
        QCOMPARE(cardShows(page), QString("table"));
        if (!fails) {
            QCOMPARE(numbersShown(page, l), QStringList{number(l, 1)});
            return;
        }
        QCOMPARE(numbersShown(page, l), (QStringList{number(l, 0), number(l, 1)}));
        QVERIFY(!Pending::awaitingOutcome(page));
        QVERIFY(!page->model()->isBusyRow(0));
        // The act takes its actions again: its deletion asks once more (cancelled here, nothing sent).
        Dialogs::clearTestState();
        const int sent = server.count(l.deleteScript);
        pressDelete(page, "ANNULER");
        QTRY_COMPARE_WITH_TIMEOUT(Dialogs::shownTitles().size(), 1, 20000);
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(server.count(l.deleteScript), sent);
    }

    // The answer never comes and the agent leaves: asked first, then the list goes once the server is gone,
    // and the failure is said on the window.
    void deletionLeftWhileHeld_data() { FaultChecks::addRequestNameRows(deletionNames()); }
    void deletionLeftWhileHeld() {
        QFETCH(int, request);
        const ListDeletion l = deletions().at(request);
        Server server;
        server.setJson(l.listScript, listAnswer(l.rows));
        auto* page = openRegisterListNamed(server, l.screen);
        Notices::clearHistory();
        bool asked = false;
        leaveWhileHeld(
            server, l.deleteScript, page, [page] { pressDelete(page, "SUPPRIMER"); }, &asked);
        RETURN_IF_FAILED();
        QVERIFY(asked);
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        const Notice said = Notices::last();
        QVERIFY2(l.describesFailure ? said.text.startsWith(l.prefix) : said.text == "Erreur de connexion",
                 qPrintable(said.text));
        QCOMPARE(said.color, Theme::error);
        // On the window the list was in, not on the list that is gone.
        auto* band = window->findChild<QLabel*>("notice", Qt::FindDirectChildrenOnly);
        QVERIFY(band && band->isVisible());
        QCOMPARE(band->text(), said.text);
        QCOMPARE(server.count(l.listScript), 1);
    }
};

VELTARO_TEST_MAIN(TestFaultsRegisterDeletions)
#include "test_faults_register_deletions.moc"
