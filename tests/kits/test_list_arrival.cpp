// A register list's answer read as it arrives: its first rows shown under the loading line while the rest comes,
// then every row in the server's order; an answer broken part-way gives back the rows held before it; a newer
// fetch's rows never mix with those of the one it superseded.
#include "screen_test_base.h"
#include "screen_world.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QProgressBar>
#include <QTest>
#include <QToolButton>

namespace {

// One list: its screen, its script, the member its rows are told apart by and a row made of a number.
struct ArrivalCase {
    QString screen;
    QString script;
    QString key;
    std::function<QJsonObject(const QString&)> row;
};

QList<ArrivalCase> arrivalCases() {
    return {
        {"ListeNaissancesPage", "get_naissance.php", "id",
         [](const QString& n) {
             return QJsonObject{{"id", n}, {"id_sql", n}, {"nom", "OUÉDRAOGO Awa " + n}, {"pere", "P"}, {"mere", "M"}};
         }},
        {"ListeMariagesPage", "get_liste_mariages.php", "id",
         [](const QString& n) {
             return QJsonObject{
                 {"id", n}, {"id_sql", n}, {"epoux_nom_prenoms", "ZONGO Paul"}, {"epouse_nom_prenoms", "SANOU Awa"}};
         }},
        {"ListeDecesPage", "get_deces.php", "id",
         [](const QString& n) {
             return QJsonObject{{"id", n}, {"id_sql", n}, {"nom", "TRAORÉ Moussa " + n}, {"lieu", "Pô"}};
         }},
        {"ListeActesDiversPage", "get_actes_divers.php", "numero_identifiant",
         [](const QString& n) {
             return QJsonObject{{"id_acte", n},
                                {"type_acte", "CELIBAT"},
                                {"numero_identifiant", n},
                                {"nom_complet", "Kaboré Awa " + n},
                                {"date_delivrance", "2025-03-05"}};
         }},
    };
}

ArrivalCase arrivalCase(const QString& screen) {
    for (const ArrivalCase& c : arrivalCases())
        if (c.screen == screen) return c;
    qFatal("no list %s", qPrintable(screen));
}

// `count` rows numbered from `first`, and where the body is paused: inside the row at `pauseRow`.
struct ListBody {
    QByteArray body;
    QStringList numbers;
    int pauseAt = -1;
};
ListBody answerOf(const ArrivalCase& c, const QString& prefix, int count, int pauseRow) {
    ListBody a;
    a.body = R"({"status":"success","message":"ok","data":[)";
    for (int i = 0; i < count; ++i) {
        const QString n = prefix + QString::number(i);
        if (i) a.body += ',';
        if (i == pauseRow) a.pauseAt = int(a.body.size()) + 5;
        a.body += QJsonDocument(c.row(n)).toJson(QJsonDocument::Compact);
        a.numbers << n;
    }
    a.body += "]}";
    return a;
}

FakeAnswer paused(const ListBody& a, bool cut = false) {
    FakeAnswer f = FakeServer::jsonText(a.body);
    f.pauseAt = a.pauseAt;
    f.cutAtPause = cut;
    return f;
}

} // namespace

class TestListArrival : public WorldTestBase<RegisterListWorld> {
    Q_OBJECT

    RegisterListPage* openList(Server& server, const ArrivalCase& c) {
        open(server.address(), 42);
        Params::userRole = QStringLiteral("Administrateur");
        auto* page = qobject_cast<RegisterListPage*>(ScreenFactory::create(c.screen));
        if (!page) qFatal("no list %s", qPrintable(c.screen));
        nav()->open(page);
        return page;
    }
    // The answer paused at its 200th row and those rows shown meanwhile.
    static bool firstRowsShown(Server& server, RegisterListPage* page) {
        return QTest::qWaitFor([&] { return server.pausedCount() == 1 && page->model()->rowCount() == 200; }, 20000);
    }
    static bool lineShown(RegisterListPage* page) {
        return page->findChild<QProgressBar*>(QStringLiteral("loadingLine"))->isVisible();
    }

private Q_SLOTS:
    void firstRowsWhileTheRestArrives_data() {
        QTest::addColumn<QString>("screen");
        for (const ArrivalCase& c : arrivalCases())
            QTest::newRow(qPrintable(c.screen)) << c.screen;
    }
    void firstRowsWhileTheRestArrives() {
        QFETCH(QString, screen);
        const ArrivalCase c = arrivalCase(screen);
        Server server;
        const ListBody a = answerOf(c, "A", 300, 200);
        server.setSequence(c.script, {paused(a)});
        auto* page = openList(server, c);
        QVERIFY(firstRowsShown(server, page));
        // The first rows, in the server's order, under the loading line; the screen still loading and frozen.
        QVERIFY(page->isLoading());
        QCOMPARE(cardShows(page), QString("table"));
        QVERIFY(lineShown(page));
        QCOMPARE(idsShown(page, c.key), a.numbers.first(200));

        QVERIFY(server.resume());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(idsShown(page, c.key), a.numbers);
        QVERIFY(!page->showsArriving());
        QVERIFY(!lineShown(page));
        QCOMPARE(cardShows(page), QString("table"));
    }

    // Broken part-way, the answer is not taken: the rows of the fetch before come back.
    void aBrokenAnswerLeavesTheRowsBefore_data() { firstRowsWhileTheRestArrives_data(); }
    void aBrokenAnswerLeavesTheRowsBefore() {
        QFETCH(QString, screen);
        const ArrivalCase c = arrivalCase(screen);
        Server server;
        const ListBody first = answerOf(c, "A", 3, -1);
        const ListBody broken = answerOf(c, "B", 300, 200);
        server.setSequence(c.script, {FakeServer::jsonText(first.body), paused(broken, true)});
        auto* page = openList(server, c);
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(idsShown(page, c.key), first.numbers);

        page->findChild<QToolButton*>("refreshButton")->click();
        QVERIFY(firstRowsShown(server, page));
        QCOMPARE(idsShown(page, c.key), broken.numbers.first(200));
        QVERIFY(server.resume());
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(idsShown(page, c.key), first.numbers);
        QVERIFY(!page->showsArriving());
        QVERIFY(!lineShown(page));
    }

    // "Actualiser" while an answer arrives: the rows shown are the first answer's until it is dropped, then only
    // the newer one's.
    void aNewerFetchSupersedesOneArriving_data() { firstRowsWhileTheRestArrives_data(); }
    void aNewerFetchSupersedesOneArriving() {
        QFETCH(QString, screen);
        const ArrivalCase c = arrivalCase(screen);
        Server server;
        const ListBody older = answerOf(c, "A", 300, 200);
        const ListBody newer = answerOf(c, "B", 250, -1);
        server.setSequence(c.script, {paused(older), FakeServer::jsonText(newer.body)});
        auto* page = openList(server, c);
        QVERIFY(firstRowsShown(server, page));
        // Whenever the rows change, they are all of one answer.
        bool mixed = false;
        const auto check = [&] {
            const QStringList shown = idsShown(page, c.key);
            const bool allOlder =
                std::all_of(shown.cbegin(), shown.cend(), [](const QString& n) { return n.startsWith('A'); });
            const bool allNewer =
                std::all_of(shown.cbegin(), shown.cend(), [](const QString& n) { return n.startsWith('B'); });
            mixed = mixed || !(allOlder || allNewer);
        };
        QObject watching;
        connect(page->model(), &QAbstractItemModel::modelReset, &watching, check);
        connect(page->model(), &QAbstractItemModel::rowsInserted, &watching, check);
        // The refresh button is a title-bar action: it stays usable while the list loads.
        page->findChild<QToolButton*>("refreshButton")->click();
        QTRY_VERIFY(!page->isLoading());
        QCOMPARE(idsShown(page, c.key), newer.numbers);
        // The older download was stopped: nothing of it comes any more.
        QVERIFY(server.resume());
        QCOMPARE(idsShown(page, c.key), newer.numbers);
        QVERIFY(!mixed);
    }
};

VELTARO_TEST_MAIN(TestListArrival)
#include "test_list_arrival.moc"
