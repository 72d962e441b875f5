// The marriage register list: fetch, the four filters and their reset, name cells, the width break, actions by
// role, what the consultation and the correction are opened with, deletion, rows without a usable id, and the
// marginal mentions saved on the server.
#include "faults.h"
#include "machinery/screen_factory.h"
#include "register_list_test.h"
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/mariage/liste_mariages.h"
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

// Builds one row of the list as the server would send it. An undefined idSql leaves the id_sql
// member out altogether, which is not the same case as an empty text, and an empty regime or
// mentions is left out too. The date is the same in each row built here.
QJsonObject marriage(const QJsonValue& idSql, const QString& id, const QString& epoux, const QString& epouse,
                     const QString& regime = QString(), const QString& mentions = QString()) {
    QJsonObject row{{"id", id}, {"date", "2023-12-02"}, {"epoux_nom_prenoms", epoux}, {"epouse_nom_prenoms", epouse}};
    if (!idSql.isUndefined()) row.insert("id_sql", idSql);
    if (!regime.isEmpty()) row.insert("regime", regime);
    if (!mentions.isEmpty()) row.insert("mentions", mentions);
    return row;
}

// The array is taken by value, so appending detaches a copy and the shared kRows keeps its four
// rows for the next test.
QJsonArray with(QJsonArray rows, const QJsonObject& more) {
    rows.append(more);
    return rows;
}

// The two regimes serve both as row data and as the item data looked up in the regime filter, so
// they must equal the combo's data to the letter.
const QString kCommuns = QStringLiteral("Monogamie biens communs");
const QString kSepares = QStringLiteral("Monogamie biens séparés");

// Each row carries two identifiers that differ on purpose. Act "112" has id_sql 12 while act
// number "12" has id_sql "11", so code that mixes up the two sends a wrong value that a test
// notices. id_sql comes both as text and as a number, the third row has no regime, and "Paul
// Marie" holds two blanks.
const QJsonArray kRows{marriage("11", "12", "OUEDRAOGO Jean", "KABORÉ Awa", kCommuns),
                       marriage(12, "112", "ZONGO Paul  Marie", "SANOU Rasmata", kSepares),
                       marriage("13", "2012", "KONÉ Issa", "TRAORÉ Mariam"),
                       marriage("14", "0099/2024", "SAWADOGO jean", "OUÉDRAOGO Aminata", kCommuns)};

// The script names are the keys under which the fake server is given its answers and counts the
// requests it received.
const QString kList = QStringLiteral("get_liste_mariages.php");
const QString kDelete = QStringLiteral("delete_mariage.php");
const QString kMention = QStringLiteral("save_mention_mariage.php");

} // namespace

// Each slot makes its own fake server, scripts the answers, opens the page on it and then reads
// the page's model, the notices or the recorded requests. openList shows what the slot scripted
// beforehand; openRows needs no script and shows the kRows handed to the base. Replies arrive
// asynchronously, so a slot waits for a visible effect before it compares anything that depends on
// one.
class TestListeMariages : public RegisterListTestOf<ListeMariagesPage> {
    Q_OBJECT
    using RegisterListKit::mentionDialog; // beside the slot of the same name

public:
    TestListeMariages() : RegisterListTestOf(kList, kRows) {}

private:
    // Writes all four filters at each call, so an empty text clears what an earlier call typed and
    // "Tous" lifts the regime filter.
    static void setFilters(ListeMariagesPage* page, const QString& id, const QString& epoux, const QString& epouse,
                           const QString& regime) {
        page->findChild<QLineEdit*>("filterId")->setText(id);
        page->findChild<QLineEdit*>("filterEpoux")->setText(epoux);
        page->findChild<QLineEdit*>("filterEpouse")->setText(epouse);
        auto* combo = page->findChild<QComboBox*>("filterRegime");
        // The entry is found by its data, not its label: the first one reads "Tous les régimes"
        // but carries "Tous". Data that no entry has gives -1, which would leave the combo with
        // nothing selected.
        combo->setCurrentIndex(combo->findData(regime));
    }

private Q_SLOTS:
    void fetchesAndShowsTheRows() {
        Server server;
        // The fifth row has only an id_sql and a husband's name made of blanks. It must be
        // scripted before the page opens, because opening is what fetches.
        server.setJson(kList, listAnswer(with(kRows, {{"id_sql", "15"}, {"epoux_nom_prenoms", "  "}})));
        auto* page = openList(server);
        QCOMPARE(server.last(kList).method, QString("GET"));
        QCOMPARE(server.last(kList).queryValue("mairie_id"), QString("42"));
        QCOMPARE(title(page), QString("REGISTRE DES MARIAGES"));
        QCOMPARE(cardShows(page), QString("table"));
        QStringList headings;
        for (int c = 0; c < page->model()->columnCount(); ++c)
            headings << page->model()->headerData(c, Qt::Horizontal).toString();
        QCOMPARE(headings, (QStringList{"N° ACTE", "DATE", "ÉPOUX", "ÉPOUSE", "RÉGIME", "ACTIONS"}));
        // The row without a number gives an empty text here, although its cell displays "N/A":
        // idsShown reports the act's number, not the cell's wording.
        QCOMPARE(idsShown(page), (QStringList{"12", "112", "2012", "0099/2024", ""}));
        // Name cells: the first word in capitals, the rest kept as typed, runs of blanks included.
        QCOMPARE(page->model()->cellLines(1, 2), (QStringList{"ZONGO", "Paul  Marie"}));
        QCOMPARE(page->model()->cellLines(3, 2), (QStringList{"SAWADOGO", "jean"}));
        QCOMPARE(page->model()->cellLines(3, 3), (QStringList{"OUÉDRAOGO", "Aminata"}));
        // Absent members: "N/A" for the number and the date, an empty regime, an empty name of blanks only.
        QCOMPARE(page->model()->cellLines(4, 0).value(0), QString("N/A"));
        QCOMPARE(page->model()->cellLines(4, 1).value(0), QString("N/A"));
        // value(0) gives an empty text for a cell without lines as well as for one whose line is
        // empty, so both forms of an empty cell are accepted.
        QCOMPARE(page->model()->cellLines(4, 4).value(0), QString());
        QCOMPARE(page->model()->cellLines(4, 2).value(0), QString());
        QCOMPARE(page->model()->cellLines(4, 3).value(0), QString());
        QCOMPARE(page->model()->cellLines(0, 4).value(0), kCommuns);
        // The small regime and the names' second lines shrink fonts the stylesheet sizes in pixels.
        page->view()->viewport()->repaint();
        // A font sized in pixels reports a point size of -1, and Qt logs a warning naming this
        // function when a size derived from it is set. The repaint just before paints at once, so
        // the warning would already be in the log.
        QVERIFY(!logged("QFont::setPointSizeF"));
        QCOMPARE(page->view()->horizontalHeader()->height(), 50);
        QVERIFY(page->view()->verticalHeader()->defaultSectionSize() <= 65);
        QVERIFY(ScreenFactory::has("ListeMariagesPage"));
    }

    void emptyListSaysSo() {
        Server server;
        // An empty data list is a successful answer and yields the "no record" text; an answer
        // without any data list counts as a failure and is tested with the faults below.
        server.setJson(kList, listAnswer({}));
        auto* page = openList(server);
        QCOMPARE(cardShows(page), QString("Aucun acte trouvé"));
    }

    void fetchFailures_data() {
        // This text has to equal the message that fetchFailures sends under the "message" fault,
        // since the notice is expected to repeat the server's own words.
        addFetchFaultRows("Mairie inconnue");
        const QString connection = QStringLiteral("Erreur de connexion au serveur");
        // A success without its list is reported like a lost connection, not shown as an empty
        // register.
        QTest::newRow("success without a data list") << "no_data" << connection;
    }
    // A failed fetch says why in red and keeps the rows of the last one.
    void fetchFailures() {
        QFETCH(QString, fault);
        QFETCH(QString, notice);
        Server server;
        // The first fetch has to succeed, so that there are rows to lose. The fault is scripted
        // only once the page is open and is met by the refresh.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows))});
        auto* page = openList(server);
        if (fault == "message")
            server.setJson(kList, QJsonObject{{"status", "error"}, {"message", "Mairie inconnue"}});
        else if (fault == "no_data")
            server.setJson(kList, QJsonObject{{"status", "success"}});
        else
            applyFault(server, kList, fault);
        QVERIFY(refreshUntilNotice(page));
        checkErrorNotice(notice);
        // A comparison that fails inside the helper leaves only the helper, so the slot must stop
        // itself here.
        RETURN_IF_FAILED();
        QCOMPARE(idsShown(page).size(), 4);
    }

    void filters_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("epoux");
        QTest::addColumn<QString>("epouse");
        QTest::addColumn<QString>("regime");
        QTest::addColumn<QStringList>("shown");
        const QStringList all{"12", "112", "2012", "0099/2024"};
        const auto row = [](const char* tag, const QString& id, const QString& epoux, const QString& epouse,
                            const QString& regime, const QStringList& shown) {
            QTest::newRow(tag) << id << epoux << epouse << regime << shown;
        };
        row("nothing typed", "", "", "", "Tous", all);
        // The number is searched as a piece of text, not as a value or a beginning: "12" sits at
        // the end of "112" and "2012" but nowhere in "0099/2024".
        row("number 12 inside", "12", "", "", "Tous", {"12", "112", "2012"});
        row("husband, any case", "", "ouedraogo", "", "Tous", {"12"});
        row("a word of the name", "", "JEAN", "", "Tous", {"12", "0099/2024"});
        // Case is ignored but the accent is not: "ouédraogo" finds "OUÉDRAOGO Aminata", while
        // "ouedraogo" in the husband's field above finds the unaccented name.
        row("accents count", "", "", "ouédraogo", "Tous", {"0099/2024"});
        row("blanks as typed", "", "paul  marie", "", "Tous", {"112"});
        // The typed text is not trimmed. Both Jeans end their name with that word, so the closing
        // blank matches nothing.
        row("a blank that is not there", "", " jean ", "", "Tous", {});
        // A row without a regime, such as act 2012, shows under "Tous" but under no particular
        // regime.
        row("regime exactly, none hidden", "", "", "", kCommuns, {"12", "0099/2024"});
        // Filters combine with "and": "jean" alone keeps 12 and 0099/2024, the regime alone keeps
        // 112, and no row passes both.
        row("regime and name together", "", "jean", "", kSepares, {});
        // "0" alone would keep both 2012 and 0099/2024; the names and the regime then leave just
        // the second.
        row("every filter", "0", "sawadogo", "aminata", kCommuns, {"0099/2024"});
    }
    // The filters choose among the rows, in the server's order; the reset shows every row again.
    void filters() {
        QFETCH(QString, id);
        QFETCH(QString, epoux);
        QFETCH(QString, epouse);
        QFETCH(QString, regime);
        QFETCH(QStringList, shown);
        Server server;
        auto* page = openRows(server);
        page->findChild<QToolButton*>("filterToggle")->click();
        auto* combo = page->findChild<QComboBox*>("filterRegime");
        QCOMPARE(combo->currentText(), QString("Tous les régimes"));
        // "Tous les régimes" and three others. kRows holds only two regimes, so the entries do not
        // come from the fetched rows.
        QCOMPARE(combo->count(), 4);
        setFilters(page, id, epoux, epouse, regime);
        // No wait is needed: the rows are filtered within the setters' own signals, without a new
        // request.
        QCOMPARE(idsShown(page), shown);
        page->findChild<QPushButton*>("resetFilters")->click();
        QCOMPARE(idsShown(page).size(), 4);
        QCOMPARE(combo->currentData().toString(), QString("Tous"));
        for (const char* name : {"filterId", "filterEpoux", "filterEpouse"})
            QVERIFY(page->findChild<QLineEdit*>(name)->text().isEmpty());
    }

    // Rows fetched while filters hold text are filtered at once.
    void filtersApplyToFetchedRows() {
        Server server;
        // Two different answers, so that the refresh brings an act the first fetch did not have.
        // Its regime passes the filter set in between.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)),
                                   FakeServer::json(listAnswer(with(
                                       kRows, marriage(20, "0100/2024", "BAMBARA Ali", "YAMEOGO Awa", kCommuns))))});
        auto* page = openList(server);
        setFilters(page, "", "", "", kCommuns);
        QCOMPARE(idsShown(page), (QStringList{"12", "0099/2024"}));
        page->findChild<QToolButton*>("refreshButton")->click();
        QVERIFY(server.waitForRequest(kList, 2));
        // The request's arrival does not mean that its reply has been handled; the rows are
        // settled only once the page stops loading.
        QTRY_VERIFY_WITH_TIMEOUT(!page->isLoading(), 20000);
        // Three rows of five: the filter still hides 112 and 2012, and the new act takes its place
        // at the end as the server sent it.
        QCOMPARE(idsShown(page), (QStringList{"12", "0099/2024", "0100/2024"}));
    }

    void widthBreak_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("gap");
        // The two widths stand on either side of the break: 1100 itself already takes the wide
        // gap.
        QTest::newRow("1099") << 1099 << 20;
        QTest::newRow("1100") << 1100 << 40;
    }
    // Only the gap between columns follows the width: the six columns always show.
    void widthBreak() {
        QFETCH(int, width);
        QFETCH(int, gap);
        Server server;
        auto* page = openRows(server);
        // The break depends on the page's width, not the window's. The page is resized last, so
        // that the window's own resize does not have the final word; for 1099 the window is 1299
        // wide.
        window->resize(width + 200, 900);
        page->resize(width, 800);
        for (int c = 0; c < 6; ++c)
            QVERIFY(!page->view()->isColumnHidden(c));
        // The gap is part of the column's width, so a name column measures 200 at 1099 and 220 at
        // 1100.
        QCOMPARE(page->view()->columnWidth(2), 180 + gap);
        QCOMPARE(page->view()->columnWidth(3), 180 + gap);
    }

    void actionsByRole_data() { addActionRoleRows(); }
    void actionsByRole() {
        QFETCH(QString, role);
        QFETCH(QStringList, actions);
        Server server;
        auto* page = openRows(server, role);
        QCOMPARE(page->actionsShown(), actions);
        // A role with a single action has no correction button, and the rectangle of an action
        // that is not offered is empty, so there is nothing to click.
        QCOMPARE(page->actionRect(0, "editButton").isEmpty(), actions.size() == 1);
    }

    void printHandsTheRowBehindItsId_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QJsonValue>("idMariage");
        QTest::newRow("id_sql as text") << "12" << QJsonValue("11");
        // The identifier keeps its JSON type: the number 12 and the text "12" are different values
        // and would fail the comparison.
        QTest::newRow("id_sql as a number") << "112" << QJsonValue(12);
        QTest::newRow("no id_sql") << "0007/2024" << QJsonValue(QJsonValue::Undefined);
    }
    // "Imprimer" opens the consultation with id_mariage = id_sql and the row; nothing is fetched when it closes.
    void printHandsTheRowBehindItsId() {
        QFETCH(QString, id);
        QFETCH(QJsonValue, idMariage);
        standIn("ImprMariagePage");
        Server server;
        const QJsonObject without = marriage(QJsonValue::Undefined, "0007/2024", "SANS Identifiant", "X Y");
        server.setJson(kList, listAnswer(with(kRows, without)));
        auto* page = openList(server, "Utilisateur");
        const QJsonObject row = page->model()->rowAt(rowOf(page, id));
        auto* stub = standInOpenedBy(page, id, "printButton");
        QVERIFY(stub);
        const QJsonObject data = stub->args.value("mariageData").toJsonObject();
        // For the act without id_sql both sides are undefined: value() returns that for a missing
        // member, so neither an empty text nor 0 would pass.
        QCOMPARE(data.value("id_mariage"), idMariage);
        QJsonObject rest = data;
        rest.remove("id_mariage");
        // With id_mariage taken away the rest must equal the row exactly, so the page may neither
        // add nor drop a member.
        QCOMPARE(rest, row);
        checkNoFetchAfterConsultation(server, kList, page, stub);
    }

    void correctionReloadsOnlyOnTrue_data() { addCloseResultRows(); }
    void correctionReloadsOnlyOnTrue() {
        QFETCH(QVariant, result);
        QFETCH(bool, reloads);
        standIn("ModMariagePage");
        Server server;
        auto* page = openRows(server);
        auto* stub = standInOpenedBy(page, "112", "editButton");
        QVERIFY(stub);
        // Unlike the consultation, the correction receives no row, just the identifier as a 64-bit
        // integer. Act "112" passes 12, its id_sql and not its number.
        QCOMPARE(stub->args.value("mariageId"), QVariant(qint64(12)));
        QCOMPARE(stub->args.size(), 1);
        checkReloadAfterClose(server, kList, page, stub, result, reloads);
    }

    void deletion_data() {
        addDeletionRows("Cet acte appartient à une autre mairie");
        addDeletionFailureRows();
    }
    void deletion() {
        QFETCH(QString, outcome);
        QFETCH(QString, notice);
        QFETCH(bool, reloads);
        Server server;
        // The second answer lacks act 112, the one deleted, as a reload after a successful
        // deletion would find it.
        server.setSequence(kList, {FakeServer::json(listAnswer(kRows)),
                                   FakeServer::json(listAnswer({kRows.at(0), kRows.at(2), kRows.at(3)}))});
        auto* page = openList(server);
        // The act is picked by its number "112" but posted under its id_sql 12, which travels as
        // text in the form.
        checkDeletion(server, page,
                      {kDelete, kList, "112", "Voulez-vous vraiment supprimer cet acte de mariage ?",
                       Pairs{{"id_mariage", "12"}, {"mairie_id", "42"}}},
                      outcome, notice, reloads);
    }

    void aRowWithoutAUsableIdSendsNothing_data() {
        QTest::addColumn<QJsonValue>("idSql");
        QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined);
        QTest::newRow("empty") << QJsonValue("");
        QTest::newRow("not a number") << QJsonValue("abc");
        QTest::newRow("zero") << QJsonValue("0");
        QTest::newRow("negative") << QJsonValue(-3);
        // Cutting 1.5 down to 1 would name another act, so a fraction is refused like a text that
        // is no number.
        QTest::newRow("a fraction") << QJsonValue(1.5);
    }
    // Neither corrected, mentioned nor deleted: each action says why in red.
    void aRowWithoutAUsableIdSendsNothing() {
        QFETCH(QJsonValue, idSql);
        standIn("ModMariagePage");
        Server server;
        server.setJson(kList, listAnswer({marriage(idSql, "0007/2024", "SANS Identifiant", "X Y")}));
        auto* page = openList(server);
        const QString said = noServerIdSaid();
        for (const char* action : {"editButton", "deleteButton"}) {
            // Without this, the notice left by the correction would satisfy the wait for the
            // deletion's before that button had done anything.
            Notices::clearHistory();
            act(page, "0007/2024", action);
            QTRY_COMPARE_WITH_TIMEOUT(Notices::last().text, said, 20000);
            QCOMPARE(Notices::last().color, Theme::error);
            QCOMPARE(nav()->current(), page);
        }
        Notices::clearHistory();
        QVERIFY(writeMentionOnRow(page, rowOf(page, "0007/2024"), "Divorce", "Divorcés"));
        QCOMPARE(Notices::last().text, said);
        // A short pause gives a request sent by mistake the time to arrive before the count is
        // taken.
        QTest::qWait(50);
        QCOMPARE(server.count(kDelete) + server.count(kMention), 0);
        // The refused mention must not be written into the row either, or the screen would show an
        // entry the server never had.
        QCOMPARE(page->model()->member(0, "mentions"), QString());
    }

    void mentionDialog_data() {
        // item is the label picked in the dialog and type the value sent. They differ for two of
        // the four: "Décès d'un époux" is sent as "Décès époux/se" and "Autres mentions" as
        // "Autre".
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("type");
        QTest::newRow("Divorce") << "Divorce"
                                 << "Divorce";
        QTest::newRow("Décès d'un époux") << "Décès d'un époux"
                                          << "Décès époux/se";
        QTest::newRow("Rectification") << "Rectification"
                                       << "Rectification";
        QTest::newRow("Autres mentions") << "Autres mentions"
                                         << "Autre";
    }
    // The entry dated and typed, posted with the act's id, then written into the row; a second one follows
    // after an empty line and the dialog shows both under "Historique :".
    void mentionDialog() {
        QFETCH(QString, item);
        QFETCH(QString, type);
        Server server;
        server.setJson(kList, listAnswer(kRows));
        // The answer carries no text and the list's answer never gains a mention, so what the row
        // shows later can only come from the page itself.
        server.setJson(kMention, QJsonObject{{"status", "success"}});
        auto* page = openList(server);
        act(page, "12", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        MentionDialog* d = mentionDialog(page);
        QCOMPARE(d->findChild<QLabel*>("mentionHeading")->text(), QString("Mariage : OUEDRAOGO Jean & KABORÉ Awa"));
        QCOMPARE(mentionsShown(d), QStringList{});
        QCOMPARE(d->findChild<QComboBox*>("mentionType")->currentText(), QString("Divorce"));
        QCOMPARE(d->findChild<QPushButton*>("saveButton")->text(), QString("AJOUTER"));
        // Blanks and line breaks alone count as no text: nothing is posted and the same dialog
        // stays open.
        writeMention(d, item, " \n  ");
        QTest::qWait(50);
        QCOMPARE(server.count(kMention), 0);
        QCOMPARE(mentionDialog(page), d);
        // The blanks at both ends are dropped while the line break inside is kept, as the expected
        // entry shows.
        writeMention(d, item, "  Jugement n° 4\ndu tribunal  ");
        QVERIFY(server.waitForRequest(kMention));
        // Day and month are not padded, so 5 March gives "5/3". This holds only while the current
        // day is fixed at 5 March 2025, which this slot does not do itself.
        const QString first = "[5/3/2025 - " + type + "] : Jugement n° 4\ndu tribunal";
        // The pairs are compared in order. id_mariage is "11", the id_sql behind act number "12",
        // and texte holds the finished entry with its date and type, not the raw text.
        QCOMPARE(server.last(kMention).fields,
                 (Pairs{{"id_mariage", "11"}, {"mairie_id", "42"}, {"type", type}, {"texte", first}}));
        QVERIFY(server.last(kMention).contentType.startsWith("application/x-www-form-urlencoded"));
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
        QCOMPARE(page->model()->member(0, "mentions"), first);

        act(page, "12", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        // The dialog is looked up again because the earlier pointer belonged to the one that has
        // closed.
        d = mentionDialog(page);
        QCOMPARE(mentionsShown(d), (QStringList{"Historique :", first}));
        writeMention(d, "Rectification", "Nom rectifié");
        // The count is a total since the server started, so 2 waits for this second post and is
        // not satisfied by the first.
        QVERIFY(server.waitForRequest(kMention, 2));
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
        const QString both = first + "\n\n[5/3/2025 - Rectification] : Nom rectifié";
        QCOMPARE(page->model()->member(0, "mentions"), both);
        act(page, "12", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        QCOMPARE(mentionsShown(mentionDialog(page)), (QStringList{"Historique :", both}));
        // Cancelling closes the dialog without another post, so the slot ends with none left open.
        mentionDialog(page)->findChild<QPushButton*>("cancelButton")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!mentionDialog(page), 20000);
    }

    // A refused mention leaves the row as it was and the dialog open with its text.
    void mentionRefused() {
        Server server;
        server.setJson(kList, listAnswer(kRows));
        server.setJson(kMention, QJsonObject{{"status", "error"}, {"message", "Acte introuvable"}});
        auto* page = openList(server);
        act(page, "2012", "mentionButton");
        QTRY_VERIFY_WITH_TIMEOUT(mentionDialog(page), 20000);
        MentionDialog* d = mentionDialog(page);
        writeMention(d, "Divorce", "Divorcés");
        QTRY_VERIFY_WITH_TIMEOUT(!Notices::history().isEmpty(), 20000);
        QCOMPARE(Notices::last().text, QString("Acte introuvable"));
        // The notice may appear before the dialog has finished its save, so its state is awaited
        // before the dialog is inspected.
        QTRY_VERIFY_WITH_TIMEOUT(!d->isSaving(), 20000);
        QCOMPARE(mentionDialog(page), d);
        QCOMPARE(d->findChild<QPlainTextEdit*>("mentionDetail")->toPlainText(), QString("Divorcés"));
        QCOMPARE(page->model()->member(rowOf(page, "2012"), "mentions"), QString());
    }
};

// The class is declared in a source file, so its moc output must be included after it, as the next
// line does; without it the meta-object would be missing at link time.
VELTARO_TEST_MAIN(TestListeMariages)
#include "test_liste_mariages.moc"
