// The signatories screen: local saves, the push of every row, the download of the rows the workstation lacks.
#include "admin_layout.h"
#include "faults.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include "app/my_app.h"
#include "screens/admin/gestion_signataires.h"
#include "services/text_utils.h"
#include "widgets/theme.h"

#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>

namespace {

// The row is given no id, so the table numbers the rows in the order of the calls. Pass QVariant()
// for a distinction that is null, which is how a signatory without one may be stored.
void addLocal(AdminWorld& w, const QString& nom, const QString& fonction, const QVariant& distinction = QString(),
              const QString& sexe = "M") {
    w.db()->insertOrReplace(
        "signataires",
        Row{{"nom", nom}, {"sexe", sexe}, {"fonction", fonction}, {"distinction", distinction}, {"is_active", 1}});
}

// Oldest first, so rows[0] is the first one inserted. page->rows() runs the other way, newest
// first.
QList<Row> localRows(AdminWorld& w) {
    return w.db()->select("SELECT * FROM signataires ORDER BY id");
}

// Opening the screen starts a download. Waiting for isLoading() alone could succeed before it has
// begun, so the request must also have reached the server. Returns null after 20 seconds; callers
// check the page with QVERIFY. The server's answers have to be set before this call.
GestionSignatairesPage* openSignatories(AdminWorld& w) {
    auto* page = w.open<GestionSignatairesPage>();
    if (!QTest::qWaitFor([&] { return w.server.count("get_signataires.php") >= 1 && !page->isLoading(); }, 20000))
        return nullptr;
    return page;
}

// Leaves the sex as it is: a test that needs "F" clicks its radio button itself.
void fill(QWidget* page, const QString& nom, const QString& fonction, const QString& distinction) {
    page->findChild<QLineEdit*>("nom")->setText(nom);
    page->findChild<QLineEdit*>("fonction")->setText(fonction);
    page->findChild<QLineEdit*>("distinction")->setText(distinction);
}

} // namespace

// The tests follow one entry through the form, the local table and the server. The table is what
// the page shows; the server receives a copy on each save and may add rows on a download. Checks
// therefore often cover three places: the rows, the requests and the notice.
class TestSignataires : public ScreenTestBase {
    Q_OBJECT

private Q_SLOTS:
    void saveStoresTrimmedAndPushesEveryRow() {
        AdminWorld w;
        // A row that exists before the save and has a null distinction: it must be pushed along
        // with the new one.
        addLocal(w, "SAWADOGO Paul", "Maire", QVariant());
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.setJson("sync_signataires.php", QJsonObject{{"status", "success"}});
        auto* page = openSignatories(w);
        QVERIFY(page);
        QCOMPARE(page->findChild<QLabel*>("formTitle")->text(), QString("NOUVEAU SIGNATAIRE"));
        QVERIFY(!page->findChild<QPushButton*>("cancelButton")->isVisible());
        // Blanks surround each text and make up the whole distinction, so the stored values below
        // show the trimming.
        fill(page, "  KABORE Awa ", " Maire Adjoint ", "  ");
        page->findChild<QRadioButton*>("sexeF")->click();
        page->findChild<QPushButton*>("saveButton")->click();

        // Two requests, one for each local row, though only one row is new.
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_signataires.php"), 2, 20000);
        const QList<Row> rows = localRows(w);
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[1].value("nom").toString(), QString("KABORE Awa"));
        QCOMPARE(rows[1].value("sexe").toString(), QString("F"));
        QCOMPARE(rows[1].value("fonction").toString(), QString("Maire Adjoint"));
        QCOMPARE(rows[1].value("distinction").toString(), QString(""));
        QCOMPARE(rows[1].value("is_active").toInt(), 1);
        // The town hall is not stored with a row typed here. It is added when the row is pushed,
        // as the "7" below shows.
        QVERIFY(rows[1].value("mairie_id").isNull());
        // The server took it: a download no longer needs to keep it.
        QCOMPARE(rows[1].value("is_synced").toInt(), 1);

        // Every local row, newest first, with the workstation's town hall and no local id.
        const auto pushes = w.server.requests("sync_signataires.php");
        QCOMPARE(pushes[0].fields, (Fields{{"mairie_id", "7"},
                                           {"nom", "KABORE Awa"},
                                           {"sexe", "F"},
                                           {"fonction", "Maire Adjoint"},
                                           {"distinction", ""},
                                           {"is_active", "1"}}));
        // The null distinction leaves as an empty text, so the key is always among those sent.
        QCOMPARE(pushes[1].fields, (Fields{{"mairie_id", "7"},
                                           {"nom", "SAWADOGO Paul"},
                                           {"sexe", "M"},
                                           {"fonction", "Maire"},
                                           {"distinction", ""},
                                           {"is_active", "1"}}));
        // One notice for the whole save, and not one for each row pushed.
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(lastNoticeText(), QString("✅ Opération réussie et synchronisée"));
        QCOMPARE(Notices::last().color, Theme::success);
        QCOMPARE(page->rows().size(), 2);
        QCOMPARE(page->rows().first().value("nom").toString(), QString("KABORE Awa"));
        // The form is ready for another entry: its texts are emptied and the sex goes from "F"
        // back to the default "M".
        QVERIFY(page->findChild<QLineEdit*>("nom")->text().isEmpty());
        QCOMPARE(page->sexe(), QString("M"));
    }

    // The name typed is re-cased as an act's names are (the same function), so documents print it alike.
    void typedNameIsRecasedAsAnActsNames() {
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.setJson("sync_signataires.php", QJsonObject{{"status", "success"}});
        auto* page = openSignatories(w);
        QVERIFY(page);
        // Lower case, a hyphen, an apostrophe, a double blank and a trailing one, so the
        // formatting has something to change.
        const QString typed = QStringLiteral("sawadogo-n'diaye  aïssata ");
        fill(page, typed, "Maire", "");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(w.server.count("sync_signataires.php"), 1, 20000);
        QCOMPARE(w.server.last("sync_signataires.php").field("nom"), TextUtils::formatName(typed));
        QCOMPARE(localRows(w).first().value("nom").toString(), TextUtils::formatName(typed));
        // Guards the two checks above. If formatName did no more than trim, they would pass
        // without the name being re-cased.
        QVERIFY(TextUtils::formatName(typed) != typed.trimmed());
    }

    void failedPushIsSaidInOrange_data() {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("stopServer");
        QTest::newRow("http 500") << FakeServer::jsonText(R"({"status":"error"})", 500) << false;
        QTest::newRow("refused") << FakeServer::jsonText(R"({"status":"error","message":"Mairie inconnue"})") << false;
        // The answer is only a filler: the server is stopped before it could be used.
        QTest::newRow("unreachable") << FakeAnswer{} << true;
        // HTTP 200 is not enough: a page of HTML in place of JSON must count as a failed push.
        QTest::newRow("script error page with http 200")
            << FakeAnswer{200, "<br /><b>Fatal error</b>: Uncaught PDOException", "text/html"} << false;
    }
    void failedPushIsSaidInOrange() {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, stopServer);
        AdminWorld w;
        // With the entry typed below there are two rows to push, so a single request shows that
        // the push gave up after its first failure.
        addLocal(w, "SAWADOGO Paul", "Maire");
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.setAnswer("sync_signataires.php", answer);
        auto* page = openSignatories(w);
        QVERIFY(page);
        // Stopped only once the screen is open, so the download has succeeded and the one notice
        // comes from the save.
        if (stopServer) {
            Api::resetNetwork();
            w.server.stop();
        }
        fill(page, "KABORE Awa", "Maire Adjoint", "");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QVERIFY(lastNoticeText().startsWith("⚠️ Enregistré sur ce poste, mais la synchronisation"));
        QCOMPARE(Notices::last().color, Theme::warning);
        // The first failure ends the push.
        QCOMPARE(w.server.count("sync_signataires.php"), stopServer ? 0 : 1);
        // The entry stays in the local table whatever became of the push.
        QCOMPARE(localRows(w).size(), 2);
        QVERIFY(!page->isLoading());
    }

    // What a push answer means, for both pushes to the server (signatories, extract layout): only HTTP 200
    // with a JSON object whose status is "success", or that has no status, says the row was stored.
    void pushAnswers_data() {
        QTest::addColumn<FakeAnswer>("answer");
        QTest::addColumn<bool>("stored");
        QTest::newRow("success") << FakeServer::jsonText(R"({"status":"success","message":"ok"})") << true;
        // A missing status counts as stored; a status other than "success" does not.
        QTest::newRow("json without status") << FakeServer::jsonText(R"({"message":"enregistré"})") << true;
        QTest::newRow("refused") << FakeServer::jsonText(R"({"status":"error","message":"Mairie inconnue"})") << false;
        QTest::newRow("script error page with http 200")
            << FakeAnswer{200, "<br /><b>Warning</b>: mysqli_connect(): Access denied", "text/html"} << false;
        QTest::newRow("empty body with http 200") << FakeAnswer{200, "", "text/html"} << false;
        QTest::newRow("json list") << FakeServer::jsonText("[]") << false;
        // The HTTP code comes first: the body says "success", but 500 makes it a failure.
        QTest::newRow("success with http 500") << FakeServer::jsonText(R"({"status":"success"})", 500) << false;
    }
    void pushAnswers() {
        QFETCH(FakeAnswer, answer);
        QFETCH(bool, stored);
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire");
        // Written without is_synced, so that only the push decides whether the flag becomes 1.
        w.db()->insertOrReplace("extrait_config", {{"id", 1}, {"mairie_id", 7}, {"format_extrait", "A4"}});
        w.server.setAnswer("sync_signataires.php", answer);
        w.server.setAnswer("sync_extrait_config.php", answer);
        // Both pushes are called directly, without a screen, and given the same answer. One
        // returns a result with an ok member, the other a plain bool.
        QCOMPARE(QCoro::waitFor(AdminRules::pushSignataires(7)).ok, stored);
        QCOMPARE(QCoro::waitFor(AdminRules::pushExtractConfig(7)), stored);
        QCOMPARE(w.db()->select("SELECT is_synced FROM extrait_config").value(0).value("is_synced").toInt(),
                 stored ? 1 : 0);
        // One local row of each kind gives one request of each kind: a failure is not tried again.
        QCOMPARE(w.server.count("sync_signataires.php"), 1);
        QCOMPARE(w.server.count("sync_extrait_config.php"), 1);
    }

    void editUpdatesTheSameRow() {
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire", "Chevalier");
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.setJson("sync_signataires.php", QJsonObject{{"status", "success"}});
        auto* page = openSignatories(w);
        QVERIFY(page);
        // Only one row is listed, so the first editButton found is the one on its card.
        page->findChild<QAbstractButton*>("editButton")->click();
        QCOMPARE(page->findChild<QLabel*>("formTitle")->text(), QString("MODIFICATION"));
        QCOMPARE(page->findChild<QPushButton*>("saveButton")->text(), QString("METTRE À JOUR"));
        QVERIFY(page->findChild<QPushButton*>("cancelButton")->isVisible());
        QCOMPARE(page->findChild<QLineEdit*>("distinction")->text(), QString("Chevalier"));
        page->findChild<QLineEdit*>("fonction")->setText("Premier Adjoint");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        const QList<Row> rows = localRows(w);
        // Still one row: the save updated the entry being edited and did not add another.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("fonction").toString(), QString("Premier Adjoint"));
        QCOMPARE(w.server.last("sync_signataires.php").field("fonction"), QString("Premier Adjoint"));
        // Saving ends the edit, so the next save creates a row and does not write over this one.
        QCOMPARE(page->editingId(), std::nullopt);
        QCOMPARE(page->findChild<QPushButton*>("saveButton")->text(), QString("ENREGISTRER LE SIGNATAIRE"));
    }

    void cancelLeavesTheEdit() {
        AdminWorld w;
        // The sex is "F", the opposite of the form's default, so that both loading the row and
        // resetting the form can be seen.
        addLocal(w, "SAWADOGO Paul", "Maire", QVariant(), "F");
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        page->findChild<QAbstractButton*>("editButton")->click();
        QCOMPARE(page->sexe(), QString("F"));
        page->findChild<QPushButton*>("cancelButton")->click();
        // Cancelling must forget the id as well as the texts; otherwise the next entry would
        // overwrite this row.
        QCOMPARE(page->editingId(), std::nullopt);
        QCOMPARE(page->sexe(), QString("M"));
        QVERIFY(page->findChild<QLineEdit*>("nom")->text().isEmpty());
        QVERIFY(!page->findChild<QPushButton*>("cancelButton")->isVisible());
    }

    void editOfARowDeletedMeanwhileIsNotASuccess() {
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire");
        w.server.setJsonText("get_signataires.php", "[]");
        w.server.setJson("sync_signataires.php", QJsonObject{{"status", "success"}});
        auto* page = openSignatories(w);
        QVERIFY(page);
        page->findChild<QAbstractButton*>("editButton")->click();
        // The row goes away while the form still holds its id, so the update matches no row. SQL
        // does not treat that as an error, so the screen has to notice it and say that nothing was
        // saved.
        w.db()->exec("DELETE FROM signataires");
        page->findChild<QPushButton*>("saveButton")->click();
        QTRY_COMPARE_WITH_TIMEOUT(Notices::history().size(), 1, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        QVERIFY(lastNoticeText().startsWith("❌ Erreur : "));
        QVERIFY(!page->isLoading());
        // Time for a mistaken push to arrive before the count is read.
        QTest::qWait(50);
        QCOMPARE(w.server.count("sync_signataires.php"), 0);
        // The entry is not created again under cover of the edit.
        QVERIFY(localRows(w).isEmpty());
    }

    void databaseFailureIsSaidAndEndsTheLoading() {
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        // Dropped only after the first load, so that the save is what meets the missing table.
        w.db()->exec("DROP TABLE signataires");
        fill(page, "KABORE Awa", "Maire", "");
        page->findChild<QPushButton*>("saveButton")->click();
        // Only the first notice is judged, so the test holds if others follow it.
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QCOMPARE(Notices::history().first().color, Theme::error);
        QVERIFY(Notices::history().first().text.startsWith("❌ Erreur : "));
        // The loading state must end on a failure as well, or the screen would stay busy.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(w.server.count("sync_signataires.php"), 0);
    }

    void formChecksJudgeTrimmedText_data() {
        QTest::addColumn<QString>("nom");
        QTest::addColumn<QString>("fonction");
        QTest::addColumn<QString>("key");
        // Blanks alone are as good as nothing: the check must look at the trimmed text, the one
        // that would be stored.
        QTest::newRow("blank name") << "   "
                                    << "Maire"
                                    << "nom";
        QTest::newRow("empty name") << ""
                                    << "Maire"
                                    << "nom";
        QTest::newRow("blank function") << "KABORE"
                                        << "  "
                                        << "fonction";
    }
    void formChecksJudgeTrimmedText() {
        QFETCH(QString, nom);
        QFETCH(QString, fonction);
        QFETCH(QString, key);
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        fill(page, nom, fonction, "");
        page->findChild<QPushButton*>("saveButton")->click();
        // Read straight after the click, so the form is checked within it, before anything is
        // saved.
        QCOMPARE(fieldError(page, key), QString("Champ requis"));
        // The distinction is optional, and an empty one is no error.
        QCOMPARE(fieldError(page, "distinction"), QString());
        QVERIFY(!page->isLoading());
        QVERIFY(localRows(w).isEmpty());
    }

    void downloadAddsOnlyExactMisses() {
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire", "Officier", "M");
        // Against the local row, the first element has the same name and function but another sex
        // and distinction; it is a match and is skipped. The second differs in case and the third
        // by a trailing blank, so both are added, as is the fourth: 1 + 3 = 4 rows.
        w.server.setJsonText("get_signataires.php", R"([
            {"id":1,"nom":"SAWADOGO Paul","sexe":"F","fonction":"Maire","distinction":"Autre"},
            {"id":2,"nom":"sawadogo paul","sexe":"M","fonction":"Maire","distinction":""},
            {"id":3,"nom":"SAWADOGO Paul ","sexe":"M","fonction":"Maire"},
            {"id":4,"nom":"OUEDRAOGO Fati","sexe":"F","fonction":"Officier d\u2019Etat Civil"}])");
        auto* page = openSignatories(w);
        QVERIFY(page);
        QCOMPARE(w.server.last("get_signataires.php").queryValue("mairie_id"), QString("7"));
        const QList<Row> rows = localRows(w);
        QCOMPARE(rows.size(), 4);
        // The exact match is left as it was.
        QCOMPARE(rows[0].value("sexe").toString(), QString("M"));
        // Downloads only add: the server's "Autre" does not replace the local "Officier".
        QCOMPARE(rows[0].value("distinction").toString(), QString("Officier"));
        // Names are taken exactly as sent, without the re-casing or trimming applied to typed
        // ones. Changing them would make the next comparison with the server's list miss.
        QCOMPARE(rows[1].value("nom").toString(), QString("sawadogo paul"));
        QCOMPARE(rows[2].value("nom").toString(), QString("SAWADOGO Paul "));
        // A member missing from the answer is stored as null.
        QVERIFY(rows[3].value("distinction").isNull());
        QCOMPARE(rows[3].value("is_active").toInt(), 1);
        QVERIFY(Notices::history().isEmpty());
        // The newest first; no distinction line for a missing distinction.
        const auto cards = page->findChildren<QWidget*>("signataireCard");
        QCOMPARE(cards.size(), 4);
        QCOMPARE(page->rows().first().value("nom").toString(), QString("OUEDRAOGO Fati"));
    }

    void cardsShowTheRow() {
        AdminWorld w;
        addLocal(w, "Sawadogo Paul", "Maire", "Chevalier", "M");
        addLocal(w, "Kabore Awa", "Adjointe", QVariant(), "F");
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        QTRY_COMPARE_WITH_TIMEOUT(page->findChildren<QWidget*>("signataireCard").size(), 2, 20000);
        const auto cards = page->findChildren<QWidget*>("signataireCard");
        // The cards are told apart by name, so this test does not depend on their order. The name
        // is stored as "Kabore Awa" and only shown in capitals.
        QWidget* awa = cards[0]->findChild<QLabel*>("signataireNom")->text() == "KABORE AWA" ? cards[0] : cards[1];
        QWidget* paul = awa == cards[0] ? cards[1] : cards[0];
        // The detail is the function and a blank, followed by the distinction in brackets on a
        // second line if there is one. Without it the blank remains at the end.
        QCOMPARE(awa->findChild<QLabel*>("signataireDetail")->text(), QString("Adjointe "));
        QCOMPARE(awa->findChild<QLabel*>("sexeBadge")->property("sexe").toString(), QString("F"));
        QCOMPARE(paul->findChild<QLabel*>("signataireNom")->text(), QString("SAWADOGO PAUL"));
        QCOMPARE(paul->findChild<QLabel*>("signataireDetail")->text(), QString("Maire \n(Chevalier)"));
        QCOMPARE(paul->findChild<QLabel*>("sexeBadge")->property("sexe").toString(), QString("M"));
    }

    void overlappingDownloadsDoNotDuplicate() {
        AdminWorld w;
        FakeAnswer slow = FakeServer::jsonText(R"([{"nom":"OUEDRAOGO Fati","sexe":"F","fonction":"Maire"}])");
        // The delay keeps the first download running while the next ones are asked for.
        slow.delayMs = 300;
        w.server.setAnswer("get_signataires.php", slow);
        auto* page = w.open<GestionSignatairesPage>();
        // Makes sure the first download is under way before the clicks.
        QVERIFY(w.server.waitForRequest("get_signataires.php", 1));
        auto* download = page->findChild<QAbstractButton*>("downloadButton");
        download->click();
        download->click();
        // A third call during the same download, this time directly. The three are merged into one
        // further run, which finds the name already stored. Run side by side, each could see the
        // name as missing and insert it again.
        page->_telechargerDuServeur();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Gives any further run the time to show itself before the rows and the requests are
        // counted.
        QTest::qWait(100);
        QVERIFY(!page->isLoading());
        QCOMPARE(w.db()->select("SELECT id FROM signataires WHERE nom = 'OUEDRAOGO Fati'").size(), 1);
        // The requests made meanwhile ran once, after the first.
        QCOMPARE(w.server.count("get_signataires.php"), 2);
        QCOMPARE(page->rows().size(), 1);
    }

    void downloadFailuresKeepWhatWasAdded_data() { addFaultRows(); }
    void downloadFailuresKeepWhatWasAdded() {
        QFETCH(QString, fault);
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire");
        if (fault == "unreachable") Api::resetNetwork();
        applyFault(w.server, "get_signataires.php", fault);
        w.shortTimeoutsOnTimeoutRow();
        // openSignatories does not suit these rows: it waits for a request to reach the server,
        // which need not happen when the server cannot be reached.
        auto* page = w.open<GestionSignatairesPage>();
        // A list is the normal answer of this script, so "json_array" is the one row without a
        // notice; for the others the notice must have appeared before it is read.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && (fault == "json_array" || !Notices::history().isEmpty()), 20000);
        // The failure leaves the local row in place, and the page still lists it.
        QCOMPARE(localRows(w).size(), 1);
        QCOMPARE(page->rows().size(), 1);
        if (fault == "json_array") {
            QVERIFY(Notices::history().isEmpty());
            return;
        }
        QVERIFY(lastNoticeText().startsWith("❌ Erreur : téléchargement des signataires impossible"));
        QCOMPARE(Notices::last().color, Theme::error);
    }

    void badElementStopsTheDownload_data() {
        QTest::addColumn<QByteArray>("list");
        // The bad element sits between two others: "A" before it is kept, "C" after it is never
        // reached.
        QTest::newRow("element without fonction") << QByteArray(
            R"([{"nom":"A","sexe":"M","fonction":"Maire"},{"nom":"B","sexe":"M"},{"nom":"C","sexe":"M","fonction":"X"}])");
        QTest::newRow("element not an object")
            << QByteArray(R"([{"nom":"A","sexe":"M","fonction":"Maire"},7,{"nom":"C","fonction":"X"}])");
    }
    void badElementStopsTheDownload() {
        QFETCH(QByteArray, list);
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", list);
        auto* page = w.open<GestionSignatairesPage>();
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading() && !Notices::history().isEmpty(), 20000);
        const QList<Row> rows = localRows(w);
        // What was added before the error stays, so the failed download is not undone as a whole.
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows[0].value("nom").toString(), QString("A"));
        QCOMPARE(Notices::last().color, Theme::error);
    }

    void deletionWarnsAndStaysLocal_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("left");
        QTest::newRow("deleted") << "SUPPRIMER" << 0;
        QTest::newRow("cancelled") << "ANNULER" << 1;
    }
    void deletionWarnsAndStaysLocal() {
        QFETCH(QString, button);
        QFETCH(int, left);
        AdminWorld w;
        addLocal(w, "SAWADOGO Paul", "Maire");
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        // Counted once the opening download is over, so any later request would come from the
        // deletion.
        const int before = w.server.requests().size();
        QString text;
        // Registered before the click, as the question has to be answered while it is open. It
        // copies the dialog's text and presses the button with this label.
        answerQuestion(&text, button);
        page->findChild<QAbstractButton*>("deleteButton")->click();
        QCOMPARE(Dialogs::shownTitles().value(0), QString("Confirmation"));
        QVERIFY(text.startsWith("Supprimer le signataire SAWADOGO Paul ?"));
        // The deletion is local only, and a download adds rows that are missing here, so an entry
        // the server still has comes back. The question has to say so.
        QVERIFY(text.contains("reviendra au prochain téléchargement"));
        QTRY_COMPARE_WITH_TIMEOUT(page->rows().size(), left, 20000);
        QCOMPARE(localRows(w).size(), left);
        QTest::qWait(50);
        QCOMPARE(w.server.requests().size(), before); // the server is not told
    }

    // The sex picker's two buttons are drawn round, chosen or not (no filled square): the corners of each
    // indicator show the page behind it, the chosen one's centre the theme's green, the other's none.
    void sexRadiosAreRound() {
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        // The platform draws the dot half see-through over white: a pale green.
        const auto isGreen = [](const QColor& c) { return c.green() > c.red() + 25 && c.green() > c.blue() + 25; };
        for (const char* name : {"sexeM", "sexeF"}) {
            auto* radio = page->findChild<QRadioButton*>(name);
            QStyleOptionButton option;
            // Gives the style the widget's size and state, from which it works out where the
            // indicator is drawn.
            option.initFrom(radio);
            const QRect box = radio->style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, radio);
            // In a very small or empty rectangle the corners and the centre would nearly coincide
            // and the colours would prove nothing.
            QVERIFY(box.width() >= 8);
            const QImage image = radio->grab().toImage();
            // The middle of the right edge is taken as plain background, so the button's text must
            // not reach it. The indicator's rectangle is used directly as pixel positions, which
            // needs a grab at one pixel per unit.
            const QColor behind = image.pixelColor(image.width() - 1, image.height() / 2);
            // A round shape leaves the four corners of its rectangle unpainted; a filled square
            // would cover them.
            for (const QPoint& corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
                QCOMPARE(image.pixelColor(corner), behind);
            QCOMPARE(isGreen(image.pixelColor(box.center())), radio->isChecked());
        }
        // "sexeM" is chosen on opening, so the loop has seen one button of each state.
        QVERIFY(page->findChild<QRadioButton*>("sexeM")->isChecked());
    }

    void layoutFollowsTheWidth_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("narrow");
        // 699 and 700 fix the exact width at which the form changes from stacked to side by side.
        QTest::newRow("699") << 699 << true;
        QTest::newRow("700") << 700 << false;
    }
    void layoutFollowsTheWidth() {
        QFETCH(int, width);
        QFETCH(bool, narrow);
        AdminWorld w;
        w.server.setJsonText("get_signataires.php", "[]");
        auto* page = openSignatories(w);
        QVERIFY(page);
        AdminLayout::resizeTo(w, page, width);
        // A failed check in resizeTo ends only that function, so the test must stop here itself.
        RETURN_IF_FAILED();
        const auto pos = [page](const char* name) { return AdminLayout::posIn(page, name); };
        // More than 20 pixels lower means a row of its own; smaller differences are only alignment
        // within one row.
        QCOMPARE(pos("sexeM").y() > pos("nom").y() + 20, narrow);
        QCOMPARE(pos("distinction").y() > pos("fonction").y() + 20, narrow);
        auto* column = page->findChild<QWidget*>("contentColumn");
        // mapTo gives the column's left edge within the page: the margin shrinks from 25 to 10
        // pixels when the form is narrow.
        QCOMPARE(column->mapTo(page, QPoint(0, 0)).x(), narrow ? 10 : 25);
    }
};

VELTARO_TEST_MAIN(TestSignataires)
#include "test_signataires.moc"
