// The birth register list: fetch, filters, the width break, actions by role, deletion and the marginal mentions.
#include "faults.h"
#include "machinery/screen_factory.h"
#include "register_list_test.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/naissance/liste_naissances.h"
#include "screens/registres/mention_dialog.h"
#include "services/mention_rules.h"
#include "test_registry.h"
#include "waits.h"
#include "widgets/theme.h"

#include <QComboBox>
#include <QHeaderView>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

namespace {

// The server id is a JSON value so that a test can send it as a number, as a text or not at all.
// The parents are the same in each row, which lets a filter on the name be told from one that also
// reads the mother.
QJsonObject birth(const QJsonValue& idSql, const QString& id, const QString& nom, const QString& prenoms = {},
                  const QString& centre = QStringLiteral("Mairie centrale")) {
    QJsonObject row{{"id", id},
                    {"date", "05/03/2024"},
                    {"nom", nom},
                    {"prenoms", prenoms},
                    {"pere", "ZONGO Paul"},
                    {"mere", "KABORÉ Awa"},
                    {"centre", centre},
                    {"mention_mariage", ""},
                    {"mention_divorce", ""},
                    {"mention_deces", ""},
                    {"autres_mentions", ""}};
    // An undefined id leaves the key out of the row altogether, which is the case
    // aRowWithoutServerIdSendsNothing() needs.
    if (!idSql.isUndefined()) row.insert("id_sql", idSql);
    return row;
}

// The rows are chosen for the filters: "12" is found in all three act numbers, "awa" in the first
// name only, and "cma" in the second centre only. The second id is a text where the others are
// numbers, so both forms pass through the page.
const QJsonArray kRows{birth(11, "0012/2024", "OUÉDRAOGO Awa Marie", "Awa Marie"),
                       birth("12", "0112/2024", "KABORÉ Ali", "Ali", "CMA de Ziniaré"),
                       birth(13, "2012/2023", "ZONGO Rasmata", "Rasmata")};

const QString kList = QStringLiteral("get_naissance.php");
const QString kDelete = QStringLiteral("delete_naissance.php");
const QString kMention = QStringLiteral("save_mention.php");

} // namespace

// Each test sets up a fake server, opens the page on it, works the widgets by their object names
// and then checks the rows shown, the notices and the requests received. openRows() serves the
// usual rows by itself, whereas openList() is used once the test has set the answers it wants.
// Requests run asynchronously, so a test waits for the request or the visible result before it
// compares.
class TestListeNaissances : public RegisterListTestOf<ListeNaissancesPage> {
    Q_OBJECT
    using RegisterListKit::mentionDialog; // beside the slot of the same name

public:
    TestListeNaissances() : RegisterListTestOf(kList, kRows) {}

private:
private Q_SLOTS:
    // One plain fetch checks the request, the log, the headings and the cells. The fetch must be a
    // GET carrying the town hall's number, and the log must show the address and the number of
    // rows received.
    void fetchesAndShowsTheRows() {
        Server server;
        auto* page = openRows(server);
        QCOMPARE(server.last(kList).method, QString("GET"));
        QCOMPARE(server.last(kList).queryValue("mairie_id"), QString("42"));
        QVERIFY(logged("Tentative de connexion à : " + server.url(kList) + "?mairie_id=42"));
        QVERIFY(logged("Succès : 3 actes récupérés."));
        QCOMPARE(title(page), QString("REGISTRE DES NAISSANCES"));
        QCOMPARE(cardShows(page), QString("table"));
        QStringList headings;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            headings << page->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings,
                 (QStringList{"N° ACTE", "DATE DE NAISSANCE", "NOM & PRÉNOMS", "CENTRE", "PARENTS", "ACTIONS"}));
        QCOMPARE(idsShown(page), (QStringList{"0012/2024", "0112/2024", "2012/2023"}));
        // The name cell has two lines. The first holds the family name without the first names
        // that follow it in "nom"; the second holds the first names with only the first letter of
        // the whole line as a capital, "Awa Marie" giving "Awa marie".
        QCOMPARE(page->model()->cellLines(0, 2), (QStringList{"OUÉDRAOGO", "Awa marie"}));
        QCOMPARE(page->model()->cellLines(0, 4), (QStringList{"P: ZONGO Paul", "M: KABORÉ Awa"}));
        QCOMPARE(page->view()->horizontalHeader()->height(), 50);
        QVERIFY(page->view()->verticalHeader()->defaultSectionSize() <= 65);
        QVERIFY(ScreenFactory::has("ListeNaissancesPage"));
    }

    void emptyListSaysSo() {
        Server server;
        server.setJson(kList, listAnswer({}));
        auto* page = openList(server);
        QCOMPARE(cardShows(page), QString("Aucun acte trouvé"));
        // Filtering a list that is already empty must leave the same message.
        page->findChild<QLineEdit*>("filterNom")->setText("x");
        QCOMPARE(cardShows(page), QString("Aucun acte trouvé"));
    }

    void fetchFailures_data() {
        // The shared rows come first because they also set up the columns; a row added before its
        // columns exist would be an error in Qt Test.
        addFetchFaultRows("Base occupée");
        const QString connection = QStringLiteral("Erreur de connexion au serveur");
        QTest::newRow("data not a list") << "data_not_list" << connection;
        QTest::newRow("data holding a text") << "data_text" << connection;
    }
    void fetchFailures() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        // An empty body means that the fault was not built here; it is then left to applyFault()
        // further down.
        FakeAnswer bad;
        if (fault == "message")
            bad = FakeServer::json(QJsonObject{{"status", "error"}, {"message", "Base occupée"}});
        else if (fault == "data_not_list")
            bad = FakeServer::json(QJsonObject{{"status", "success"}, {"data", QJsonObject{{"id", "1"}}}});
        else if (fault == "data_text")
            bad = FakeServer::json(QJsonObject{{"status", "success"}, {"data", QJsonArray{kRows.at(0), "x"}}});
        // The first fetch must succeed, so that there are rows on the screen for the failure to
        // leave in place.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows))});
        auto* page = openList(server);
        if (bad.body.isEmpty())
            applyFault(server, kList, fault);
        else
            server.setAnswer(kList, bad);
        QVERIFY(refreshUntilNotice(page));
        checkErrorNotice(notice);
        // A failed check inside checkErrorNotice() returns only from that helper, so the test has
        // to stop itself here.
        RETURN_IF_FAILED();
        // A failure keeps the rows.
        QCOMPARE(idsShown(page).size(), 3);
        QCOMPARE(cardShows(page), QString("table"));
    }

    // The filter belongs to the page and not to one answer: the rows of a later fetch must go
    // through it as well. "awa" first keeps one row of three, then two once the new answer brings
    // SAWADOGO Awa, and the reset button shows all three again.
    void filtersApplyAgainAfterAFetch() {
        Server server;
        server.setSequence(
            kList,
            {FakeServer::json(listAnswer(kRows)),
             FakeServer::json(listAnswer({kRows.at(0), kRows.at(1), birth(14, "0099/2024", "SAWADOGO Awa", "Awa")}))});
        auto* page = openList(server);
        // The text is in small letters and the names are not, so the match must ignore case.
        // KABORÉ Ali stays out although his mother is called Awa.
        page->findChild<QLineEdit*>("filterNom")->setText("awa");
        QCOMPARE(idsShown(page), QStringList{"0012/2024"});
        // All three numbers contain "12", so it is the name filter, still in force beside this
        // one, that leaves a single row.
        page->findChild<QLineEdit*>("filterId")->setText("12");
        QCOMPARE(idsShown(page), QStringList{"0012/2024"});
        // This filter has to go before the refresh, because "0099/2024" does not contain "12" and
        // would stay hidden.
        page->findChild<QLineEdit*>("filterId")->clear();
        page->findChild<QToolButton*>("refreshButton")->click();
        // Waiting for the request first keeps the next check from passing on a page that has not
        // yet begun to load.
        QVERIFY(server.waitForRequest(kList, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        QCOMPARE(idsShown(page), (QStringList{"0012/2024", "0099/2024"}));
        page->findChild<QPushButton*>("resetFilters")->click();
        QCOMPARE(idsShown(page).size(), 3);
        QVERIFY(page->findChild<QLineEdit*>("filterNom")->text().isEmpty());
    }

    // The second fetch is held back by 800 ms and the third is answered at once, so the older
    // answer would come last. The page must keep the newer one, or a quick double refresh would
    // end on old rows.
    void supersededSlowerAnswerIsIgnored() {
        Server server;
        FakeAnswer slow = FakeServer::json(listAnswer({birth(9, "OLD-9", "ANCIEN Acte")}));
        slow.delayMs = 800;
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)), slow,
                                   FakeServer::json(listAnswer({birth(5, "NEW-5", "NOUVEAU Acte")}))});
        auto* page = openList(server);
        auto* refresh = page->findChild<QToolButton*>("refreshButton");
        refresh->click();
        // Each click waits until its request has reached the server; the answers are given out in
        // order, so the slow one is sure to go to the first of the two clicks.
        QVERIFY(server.waitForRequest(kList, 2));
        refresh->click();
        QVERIFY(server.waitForRequest(kList, 3));
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Loading may end with the third answer while the second is still on its way. Without this
        // wait the comparison could pass before the late answer had its chance to replace the
        // rows.
        QVERIFY(waitForNetworkIdle());
        QCOMPARE(idsShown(page), QStringList{"NEW-5"});
    }

    void filterToggle() {
        Server server;
        auto* page = openRows(server);
        auto* toggle = page->findChild<QToolButton*>("filterToggle");
        auto* panel = page->findChild<QWidget*>("filterPanel");
        QCOMPARE(toggle->text(), QString("Recherche Avancée"));
        QVERIFY(!panel->isVisible());
        toggle->click();
        QCOMPARE(toggle->text(), QString("Masquer Filtres"));
        QVERIFY(panel->isVisible());
        // The father is ZONGO Paul in each row, so this text matches none of them and the effect
        // of the filter is plain after the panel closes.
        page->findChild<QLineEdit*>("filterPere")->setText("zzz");
        toggle->click();
        // Closing the panel keeps its filters in force.
        QVERIFY(!panel->isVisible());
        QCOMPARE(cardShows(page), QString("Aucun acte trouvé"));
    }

    // The two widths lie on either side of the limit: 1100 is already wide, 1099 is still narrow.
    void widthBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<bool>("centre");
        QTest::newRow("1099: narrow") << 1099 << false;
        QTest::newRow("1100: wide") << 1100 << true;
    }
    void widthBreak() {
        QFETCH(int, width);
        QFETCH(bool, centre);
        Server server;
        auto* page = openRows(server);
        page->findChild<QToolButton*>("filterToggle")->click();
        // The filter is typed before the resize, so that at 1099 its field disappears with a text
        // in it.
        page->findChild<QLineEdit*>("filterCentre")->setText("cma");
        // The window is kept 200 pixels wider than the page, and the page is then given the exact
        // width under test.
        window->resize(width + 200, 900);
        page->resize(width, 800);
        QCOMPARE(page->isNarrow(), !centre);
        // Column 3 is the centre; it is hidden together with its filter field.
        QCOMPARE(!page->view()->isColumnHidden(3), centre);
        QCOMPARE(page->findChild<QWidget*>("filterCentreBox")->isVisible(), centre);
        // The idle filter keeps filtering while its field is hidden.
        QCOMPARE(idsShown(page), QStringList{"0112/2024"});
        // Columns 40 pixels apart when wide, 20 when narrow: the date column is its text's room plus the gap.
        const int fixedName = page->view()->columnWidth(2);
        // Column 2, the name, is 220 plus the gap: 260 pixels at width 1100 and 240 at 1099.
        QCOMPARE(fixedName, 220 + (centre ? 40 : 20));
    }

    void actionsByRole_data() { addActionRoleRows(); }
    void actionsByRole() {
        QFETCH(QString, role);
        QFETCH(QStringList, actions);
        Server server;
        auto* page = openRows(server, role);
        QCOMPARE(page->actionsShown(), actions);
        // A role with a single action has no delete button, and its rectangle must be empty so
        // that no place in the row answers for it.
        QCOMPARE(page->actionRect(0, "deleteButton").isEmpty(), actions.size() == 1);
        // The role is read when the rows are painted.
        Params::userRole = "Utilisateur";
        // No fetch takes place between the change of role and this check: the rows already shown
        // must fall back to printing alone.
        QCOMPARE(page->actionsShown(), QStringList{"Imprimer"});
    }

    void printOpensTheConsultationWithTheRow() {
        Server server;
        auto* page = openRows(server);
        // The outcome depends on whether the consultation screen is registered in this program. If
        // it is not, the button must give a notice and leave the list as the current page.
        if (!ScreenFactory::has("ImprNaissancePage")) {
            act(page, "0112/2024", "printButton");
            QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("Bientôt disponible"), 20000);
            QCOMPARE(nav()->current(), page);
        }
        standIn("ImprNaissancePage");
        auto* stub = standInOpenedBy(page, "0112/2024", "printButton");
        QVERIFY(stub);
        // The row is handed over whole, as the server sent it; the id of this one is still the
        // text "12".
        QCOMPARE(stub->args.value("naissanceData").toJsonObject(), kRows.at(1).toObject());
        checkNoFetchAfterConsultation(server, kList, page, stub);
    }

    void correctionReloadsOnlyOnTrue_data() { addCloseResultRows(); }
    // The page opened for a correction gives back a result when it closes, and that result alone
    // decides whether the list is fetched again. The data rows pair each result with the reload
    // expected.
    void correctionReloadsOnlyOnTrue() {
        QFETCH(QVariant, result);
        QFETCH(bool, reloads);
        standIn("ModNaissancePage");
        Server server;
        auto* page = openRows(server);
        auto* stub = standInOpenedBy(page, "0012/2024", "editButton");
        QVERIFY(stub);
        QCOMPARE(stub->args.value("naissanceData").toJsonObject(), kRows.at(0).toObject());
        // The correction screen is told explicitly that the act comes from the register and not
        // from the archives.
        QCOMPARE(stub->args.value("isArchive"), QVariant(false));
        checkReloadAfterClose(server, kList, page, stub, result, reloads);
    }

    void deletion_data() {
        // This call must stay first, since it brings the columns that the row added below relies
        // on.
        addDeletionRows("Acte verrouillé");
        // The server answers with code 500 but a readable JSON body; the notice must come from
        // that refusal, and the list is not fetched again.
        QTest::newRow("refusal read whatever the code") << "http500_json"
                                                        << "Erreur serveur" << false;
        addDeletionFailureRows();
    }
    void deletion() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        Server server;
        // The second answer lacks the deleted act, so a reload after a successful deletion gives a
        // list that differs from the first.
        server.setSequence(
            kList, {FakeServer::json(listAnswer(kRows)), FakeServer::json(listAnswer({kRows.at(0), kRows.at(2)}))});
        auto* page = openList(server);
        // The question names the act by its number, 0112/2024, but the request identifies it by
        // the server id, 12. The two must not be mixed up, since the number means something only
        // to the user.
        checkDeletion(server, page,
                      {kDelete, kList, "0112/2024", "Voulez-vous vraiment supprimer l'acte N° 0112/2024 ?",
                       Pairs{{"id_naissance", "12"}, {"mairie_id", "42"}}},
                      outcome, notice, reloads);
    }

    void cancelledDeletionSendsNothing() {
        Server server;
        auto* page = openRows(server);
        QString question;
        answerQuestion(&question, "ANNULER");
        act(page, "0012/2024", "deleteButton");
        // The question must have been asked before the count is taken, or the test would pass
        // without the button having done anything.
        QTRY_VERIFY_WITH_TIMEOUT(!question.isEmpty(), 20000);
        // The short wait gives a request sent by mistake the time to reach the server before it is
        // counted.
        QTest::qWait(50);
        QCOMPARE(server.count(kDelete), 0);
    }

    // A row without its server id sends nothing, neither a deletion nor a mention.
    void aRowWithoutServerIdSendsNothing() {
        Server server;
        // The row can be shown and clicked like the others; it lacks only the id that both
        // requests need.
        server.setJson(kList, listAnswer({birth(QJsonValue::Undefined, "0007/2024", "SANS Identifiant")}));
        auto* page = openList(server);
        const QString said = noServerIdSaid();
        act(page, "0007/2024", "deleteButton");
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, said, 20000);
        QCOMPARE(Notices::last().color, Theme::error);
        // Both attempts give the same text, so the history is emptied here; otherwise the second
        // check could be met by the first notice.
        Notices::clearHistory();
        QVERIFY(writeMentionOnRow(page, rowOf(page, "0007/2024"), "Mariage", "Marié"));
        QCOMPARE(Notices::last().text, said);
        QTest::qWait(50);
        // Neither count can be negative, so a sum of zero proves that both are zero.
        QCOMPARE(server.count(kDelete) + server.count(kMention), 0);
    }

    // The four columns are the choice in the list, the type sent to the server, the key in the row
    // and the caption in the dialog. They differ for the last case: "Autres mentions" is sent as
    // "Autre", stored under autres_mentions and shown as "Autre".
    void mentionDialog_data() {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("member");
        QTest::addColumn<QString>("caption");
        QTest::newRow("Mariage") << "Mariage"
                                 << "Mariage"
                                 << "mention_mariage"
                                 << "Mariage";
        QTest::newRow("Décès") << "Décès"
                               << "Décès"
                               << "mention_deces"
                               << "Décès";
        QTest::newRow("Autres mentions") << "Autres mentions"
                                         << "Autre"
                                         << "autres_mentions"
                                         << "Autre";
    }
    // The dated text sent, the row appended in place, and the mentions shown when the dialog opens again.
    void mentionDialog() {
        QFETCH(QString, item);
        QFETCH(QString, type);
        QFETCH(QString, member);
        QFETCH(QString, caption);
        Server server;
        QJsonObject first = kRows.at(0).toObject();
        // The act already has a divorce mention, a kind that none of the data rows writes, so it
        // cannot be confused with what this test adds.
        first.insert("mention_divorce", "[1/2/2020] : Divorcé");
        server.setJson(kList, listAnswer({first}));
        server.setJson(kMention, QJsonObject{{"status", "success"}});
        auto* page = openList(server);
        act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        MentionDialog* d = mentionDialog(page);
        QCOMPARE(d->findChild<QLabel*>("mentionHeading")->text(), QString("Acte de : OUÉDRAOGO Awa Marie"));
        // Caption and text follow one another, and only the mention with a text is listed; the
        // three empty ones are left out.
        QCOMPARE(mentionsShown(d), (QStringList{"Divorce", "[1/2/2020] : Divorcé"}));
        QCOMPARE(d->findChild<QComboBox*>("mentionType")->currentText(), QString("Mariage"));
        // Blanks send nothing.
        writeMention(d, item, "  \n ");
        // Time for a request to arrive if the blanks had been sent after all.
        QTest::qWait(50);
        QCOMPARE(server.count(kMention), 0);
        writeMention(d, item, "  Première ligne\nseconde  ");
        QVERIFY(server.waitForRequest(kMention));
        // The blanks around the text are removed and the line break inside it is kept. The date in
        // front has no leading zeros: 5/3/2025, not 05/03/2025.
        QCOMPARE(server.last(kMention).fields, (Pairs{{"id_naissance", "11"},
                                                      {"mairie_id", "42"},
                                                      {"type", type},
                                                      {"texte", "[5/3/2025] : Première ligne\nseconde"}}));
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("Mention enregistrée"), 20000);
        QCOMPARE(Notices::last().color, QColor(0x00, 0x89, 0x7B));
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
        // The server would still answer with the row as it was, so the new text can only have been
        // added by the page itself.
        QCOMPARE(page->model()->member(0, member), QString("[5/3/2025] : Première ligne\nseconde"));
        // A second one of the same kind follows after an empty line, the older first.
        act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        writeMention(mentionDialog(page), item, "Encore");
        // The number 2 counts from the start of the test; without it the wait would be satisfied
        // by the first save.
        QVERIFY(server.waitForRequest(kMention, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
        const QString both = "[5/3/2025] : Première ligne\nseconde\n\n[5/3/2025] : Encore";
        QCOMPARE(page->model()->member(0, member), both);
        act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        const QStringList shown = mentionsShown(mentionDialog(page));
        // The other mention is listed too, so the test looks for its own caption and text instead
        // of comparing the whole list.
        QVERIFY2(shown.contains(caption) && shown.contains(both), qPrintable(shown.join(" | ")));
        mentionDialog(page)->findChild<QPushButton*>("cancelButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
    }

    // The colour tells the two cases apart: a refusal by the server is a warning, an answer that
    // cannot be read is an error.
    void mentionRefusedOrFailed_data() {
        QTest::addColumn<QString>("outcome");
        QTest::addColumn<QString>("notice");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("refused with message") << "message"
                                              << "Acte archivé" << Theme::warning;
        QTest::newRow("refused without message") << "status_error_no_message"
                                                 << "Erreur serveur" << Theme::warning;
        QTest::newRow("not json") << "not_json"
                                  << "Erreur de connexion" << Theme::error;
    }
    // The dialog stays open with its text and can try again.
    void mentionRefusedOrFailed() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(QColor, colour);
        Server server;
        server.setJson(kList, listAnswer(kRows));
        // Only the refusal with its own message is built here; the other outcomes are faults known
        // to applyFault().
        if (outcome == "message")
            server.setJson(kMention, QJsonObject{{"status", "error"}, {"message", "Acte archivé"}});
        else
            applyFault(server, kMention, outcome);
        auto* page = openList(server);
        act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        MentionDialog* d = mentionDialog(page);
        writeMention(d, "Divorce", "Divorcé");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QCOMPARE(Notices::last().text, notice);
        QCOMPARE(Notices::last().color, colour);
        // The notice may appear before the save has quite ended, so the state of the button is
        // read only after this.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isSaving(), 20000);
        // The same pointer proves that the dialog stayed open and was not closed and built anew.
        QCOMPARE(mentionDialog(page), d);
        QCOMPARE(d->findChild<QPlainTextEdit*>("mentionDetail")->toPlainText(), QString("Divorcé"));
        QVERIFY(d->findChild<QPushButton*>("saveButton")->isEnabled());
        // The row must not show a mention that the server did not accept.
        QCOMPARE(page->model()->member(0, "mention_divorce"), QString());
    }

    // A save that timed out may be stored: the dialog keeps its text and waits for the list's own mentions.
    void mentionTimedOut() {
        Server server;
        QJsonObject stored = kRows.at(0).toObject();
        stored.insert("mention_divorce", "[5/3/2025] : Divorcé");
        // The first answer has no mention and the second has it, as if the server had stored the
        // text but its reply had been lost.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)), FakeServer::json(listAnswer({stored}))});
        applyFault(server, kMention, "timeout");
        auto* page = openList(server);
        act(page, "0012/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        MentionDialog* d = mentionDialog(page);
        // The scale is lowered only now, so the first fetch of the list kept its full time.
        Api::setTimeoutScale(0.05); // 10 s become 500 ms, under the fault's delay
        writeMention(d, "Divorce", "Divorcé");
        auto* save = d->findChild<QPushButton*>("saveButton");
        // The button is disabled as soon as the save begins, which prevents the same mention from
        // being sent twice.
        QVERIFY(!save->isEnabled());
        const QString said = QStringLiteral("Le serveur n'a pas répondu à temps : la mention a peut-être été "
                                            "enregistrée. Vérifiez les mentions ci-dessus avant de réessayer.");
        QTRY_COMPARE_WITH_TIMEOUT(d->findChild<QLabel*>("mentionStatus")->text(), said, 20000);
        // The normal time is put back as soon as the message is seen, so the shortened one does
        // not carry over into later requests and tests.
        Api::setTimeoutScale(1.0);
        QCOMPARE(Notices::last().color, Theme::error);
        QCOMPARE(d->findChild<QPlainTextEdit*>("mentionDetail")->toPlainText(), QString("Divorcé"));
        // The second request for the list is the page's own doing: the test has not clicked
        // refresh.
        QVERIFY(server.waitForRequest(kList, 2));
        QTRY_VERIFY_WITH_TIMEOUT(mentionsShown(d).contains("[5/3/2025] : Divorcé"), 20000);
        // A new attempt is possible once the stored mentions are on view, because the user can
        // then see whether the text is already there.
        QVERIFY(save->isEnabled());
        QCOMPARE(page->model()->member(0, "mention_divorce"), QString("[5/3/2025] : Divorcé"));
    }

    // A click beside the dialog closes it; the save under way still updates the row and says so.
    void mentionSavedAfterAnOutsideClick() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        FakeAnswer late = FakeServer::json(QJsonObject{{"status", "success"}});
        // The half second keeps the save under way while the click closes the dialog.
        late.delayMs = 500;
        server.setAnswer(kMention, late);
        auto* page = openList(server);
        act(page, "0112/2024", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        writeMention(mentionDialog(page), "Décès", "Décédé");
        // The request must have left before the click, or the dialog could close with nothing
        // sent.
        QVERIFY(server.waitForRequest(kMention));
        // The point lies in the corner of the table, outside the dialog and over the rows.
        QTest::mouseClick(page->view()->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
        QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, QString("Mention enregistrée"), 20000);
        // The result of the save reaches the row although the dialog that sent it is gone, so the
        // update must not depend on the dialog still existing.
        QCOMPARE(page->model()->member(rowOf(page, "0112/2024"), "mention_deces"), QString("[5/3/2025] : Décédé"));
        // The click did not reach the row below it.
        QCOMPARE(nav()->current(), page);
    }
};

// These tests show real widgets, so they use the main function with a graphical application,
// unlike tests that only compare values.
VELTARO_TEST_MAIN(TestListeNaissances)
#include "test_liste_naissances.moc"
