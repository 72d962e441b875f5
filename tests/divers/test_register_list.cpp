// The register list's rules without widgets: the answer read from its bytes into the row store, the model's
// filters and cells, a fetch's outcome, and the request layer's JSON reading and abort.
#include "canned.h"
#include "fake_server.h"
#include "services/api.h"
#include "services/list_rows.h"
#include "services/register_list.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

using namespace RegisterList;

namespace {

// Rows go in through RowStore::append in array order, so the position in the array is the source
// row number. An element that is not an object would become an empty row, because toObject() then
// returns an empty object.
ListRows::RowStore storeOf(const QJsonArray& rows) {
    ListRows::RowStore store;
    for (const QJsonValue& v : rows)
        store.append(v.toObject());
    return store;
}

// The birth register's filters, as the list declares them.
QList<Filter> birthFilters() {
    // The order matters: tests address filters by position, so setFilter(1, ...) is "Nom Enfant",
    // and the texts of filters_data come in this same order. A filter appended to this list gets
    // index 3.
    return {{QStringLiteral("N° Acte"), QStringLiteral("filterId"), {}, {QStringLiteral("id")}},
            {QStringLiteral("Nom Enfant"),
             QStringLiteral("filterNom"),
             {},
             {QStringLiteral("nom"), QStringLiteral("prenoms")}},
            {QStringLiteral("Nom du Père"), QStringLiteral("filterPere"), {}, {QStringLiteral("pere")}}};
}

// Compares a reading of the list answer with Qt's reading of the same bytes.
void compareWithQt(const ListRows::ListAnswer& mine, const QJsonDocument& qt) {
    // The QCOMPARE macros return from this helper alone, not from the test that called it. A
    // caller that goes on after it has to ask QTest::currentTestFailed().
    QCOMPARE(mine.isObject, qt.isObject());
    if (!qt.isObject()) return;
    QJsonObject envelope = qt.object();
    const QJsonValue data = envelope.value("data");
    // The envelope keeps the "data" key but not its content: the rows live in the store, and null
    // stands in their place. An answer without "data" must not gain the key, hence the contains()
    // test.
    if (envelope.contains("data")) envelope.insert("data", QJsonValue::Null);
    QCOMPARE(mine.envelope, envelope);
    QCOMPARE(mine.data == ListRows::ListAnswer::Data::List, data.isArray());
    // Absent and null data are neither List nor NotList, so those two cases must not be reported
    // as a value of the wrong kind. With "data":7 the reading is NotList.
    QCOMPARE(mine.data == ListRows::ListAnswer::Data::NotList,
             !data.isArray() && !data.isNull() && !data.isUndefined());
    // Elements that are not objects are left out of the rows but remembered in the flag. For
    // [{"a":1},7,"x",[1],null,{"b":2}] the store must hold 2 rows and onlyObjects must be false.
    // When data is no array, toArray() is empty, so 0 rows and a true flag are expected.
    QJsonArray objects;
    bool onlyObjects = true;
    for (const QJsonValue& v : data.toArray()) {
        if (v.isObject())
            objects.append(v);
        else
            onlyObjects = false;
    }
    QCOMPARE(mine.onlyObjects, onlyObjects);
    // The sizes are compared before the loop: a mismatch returns here, so the loop below never
    // asks the store for a row it lacks.
    QCOMPARE(mine.rows.size(), int(objects.size()));
    for (int i = 0; i < objects.size(); ++i)
        QCOMPARE(mine.rows.object(i), objects.at(i).toObject());
}

// Bodies a list may be answered with, good and bad.
void addBodies() {
    // The column is declared here and not in addBrokenBodies, which therefore has to be called
    // after this function.
    QTest::addColumn<QByteArray>("body");
    // The text literal is cut after \xA9 because a \x escape takes every hex digit that follows,
    // and the "d" of "draogo" is one. The last object repeats its "id", so the reader must settle
    // a duplicate name the way Qt does.
    QTest::newRow("rows of every kind of value")
        << QByteArray("{\"status\":\"success\",\"data\":[{\"id\":12,\"x\":1.5,\"big\":12345678901234,"
                      "\"neg\":-0.25e2,\"t\":true,\"f\":false,\"n\":null,"
                      "\"s\":\"Ou\xC3\xA9"
                      "draogo \\\"Awa\\\"\\n\\u00e9\\ud83d\\ude00\\/\","
                      "\"o\":{\"a\":[1,{\"b\":\"c\"}]},\"l\":[]},{},{\"id\":\"0012/2024\",\"id\":\"repeated\"}],"
                      "\"message\":\"ok\"}");
    QTest::newRow("blanks everywhere") << QByteArray(
        " \n{ \"data\" : [ { \"a\" : \"b\" } , { } ] , \"status\" : 1 } \t");
    QTest::newRow("no list") << QByteArray(R"({"status":"error","message":"Base indisponible"})");
    QTest::newRow("list null") << QByteArray(R"({"status":"success","data":null})");
    QTest::newRow("list not a list") << QByteArray(R"({"status":"success","data":"x"})");
    QTest::newRow("elements not objects") << QByteArray(R"({"data":[{"a":1},7,"x",[1],null,{"b":2}]})");
    // The rows of the first list must be dropped when the name comes again: 2 rows are expected
    // here, not 3. In the next body the second value is no list at all, so the row already read
    // must go and 0 rows remain.
    QTest::newRow("list twice: the last counts") << QByteArray(R"({"data":[{"a":1}],"data":[{"b":2},{"c":3}]})");
    QTest::newRow("a list, then another value") << QByteArray(R"({"data":[{"a":1}],"data":7,"status":"success"})");
    QTest::newRow("empty object") << QByteArray("{}");
    QTest::newRow("bad: truncated") << QByteArray(R"({"data":[{"a":"b"})");
    QTest::newRow("bad: trailing text") << QByteArray(R"({"data":[]} x)");
    // The row names are labels; what is expected comes from Qt's own reading. Qt takes an unknown
    // escape as the character after the backslash, so this body is read, not refused.
    QTest::newRow("an unknown escape") << QByteArray("{\"data\":[{\"a\":\"\\q\"}]}");
    // 0xC3 opens a two-byte character, but 0x28 is a plain "(" and cannot continue it. Read as it
    // is, the body is refused; read after repair, the text becomes U+FFFD followed by "(". The two
    // tests that use this body thus expect different results from it.
    QTest::newRow("bad: broken UTF-8") << QByteArray("{\"data\":[{\"a\":\"\xC3\x28\"}]}");
    QTest::newRow("a raw line break in a text") << QByteArray("{\"data\":[{\"a\":\"x\ny\"}]}");
    QTest::newRow("bad: number") << QByteArray(R"({"data":[{"a":01}]})");
    QTest::newRow("bad: a list at the top") << QByteArray(R"([{"a":1}])");
    QTest::newRow("bad: empty") << QByteArray();
    QTest::newRow("bad: html") << QByteArray("<html><body>Fatal error</body></html>");
}

// Bodies whose bytes are not all good UTF-8, or whose pieces may fall inside a character or an escape.
void addBrokenBodies() {
    // The bad byte stands in a value, in a member name and outside the list, so repair has to work
    // in all three places. A repaired name becomes the key: "pr", U+FFFD, "nom".
    QTest::newRow("latin-1 in a value, a name and the message")
        << QByteArray("{\"status\":\"success\",\"message\":\"r\xE9ponse\",\"data\":[{\"nom\":\"Kabor\xE9\","
                      "\"pr\xE9nom\":\"Awa\"},{\"nom\":\"Zongo\"}]}");
    QTest::newRow("broken UTF-8 inside a nested value")
        << QByteArray("{\"data\":[{\"o\":{\"a\":[\"\xFF\"]},\"b\":1}]}");
    // The lead byte waits for a continuation and meets the closing quote instead. The quote must
    // still end the text; swallowing it as part of the character would run the text on into the
    // rest of the body.
    QTest::newRow("a cut sequence before the quote") << QByteArray("{\"data\":[{\"a\":\"x\xC3\"}]}");
    // Repair turns the byte into U+FFFD, which is no JSON outside a text, so the body stays
    // refused even when repaired.
    QTest::newRow("bad: a bad byte outside a text") << QByteArray("{\"data\":[{\"a\":1}]\xE9}");
    // QString::fromUtf8 drops a leading byte order mark, so the repaired body is three bytes
    // shorter than the one fed. The answer must be read, and it must count as repaired.
    QTest::newRow("a byte order mark") << QByteArray("\xEF\xBB\xBF{\"data\":[{\"a\":1}]}");
    // A cut may fall inside the four bytes of one character, inside an escape, or between the two
    // escapes of a surrogate pair, which make one character only together.
    QTest::newRow("characters of four bytes and pairs of escapes")
        << QByteArray("{\"data\":[{\"a\":\"\xF0\x9F\x98\x80\\ud83d\\ude00\\u00e9\\u0041\"}]}");
    // A number has no closing sign of its own: after "-12" a piece may end and the next bring
    // ".5e+3". The reader can settle the value only when it sees the byte that follows it. The
    // last number stands outside the list, where the envelope is read.
    QTest::newRow("numbers and words at every cut")
        << QByteArray(R"({"data":[{"a":-12.5e+3,"b":true,"c":false,"d":null,"e":0}],"n":123})");
}

// Lists the ids of the rows shown, after filtering and in the order shown. A numeric id comes as
// its decimal text and a row without one as "", which is how the filter tests recognise such a
// row.
QStringList ids(const Model& m) {
    QStringList out;
    for (int i = 0; i < m.rowCount(); ++i)
        out << m.member(i, QStringLiteral("id"));
    return out;
}

} // namespace

// QTest runs each private slot as a test. A slot ending in _data is called first and fills the
// table from which the slot of the same name fetches one row per run.
class TestRegisterList : public TestBase {
    Q_OBJECT
private Q_SLOTS:
    // Whatever QJsonDocument accepts as an object, the reader accepts, and each list element comes back equal.
    void readsAnswersAsQtDoes_data() { addBodies(); }
    void readsAnswersAsQtDoes() {
        QFETCH(QByteArray, body);
        compareWithQt(ListRows::read(body), QJsonDocument::fromJson(body));
    }

    // Fed in pieces of any size, an answer reads as Qt reads the body once QString::fromUtf8 repaired it, and
    // says whether it was repaired.
    void streamsAsTheRepairedBodyReads_data() {
        addBodies();
        addBrokenBodies();
    }
    void streamsAsTheRepairedBodyReads() {
        QFETCH(QByteArray, body);
        // Bad sequences become U+FFFD on the way in and are written back as good UTF-8, while a
        // good body without a byte order mark comes back byte for byte. So "repaired != body" is
        // exactly the flag the reader must report.
        const QByteArray repaired = QString::fromUtf8(body).toUtf8();
        const QJsonDocument qt = QJsonDocument::fromJson(repaired);
        // A failing comparison leaves only this lambda, so the loop below checks for failure
        // itself. The warning names the feeding that broke, since one body goes through size + 3
        // of them: whole, size + 1 cuts, and byte by byte.
        const auto check = [&](ListRows::ListAnswer mine, const char* how) {
            compareWithQt(mine, qt);
            if (QTest::currentTestFailed()) qWarning("fed %s", how);
            if (mine.isObject) QCOMPARE(mine.repaired, repaired != body);
        };
        check(ListRows::readRepairing(body), "whole");
        // The cuts run from 0 to the size inclusive, so the first and last rounds feed one empty
        // piece, which must change nothing. An empty body gets one round with two empty pieces.
        for (int cut = 0; cut <= body.size() && !QTest::currentTestFailed(); ++cut) {
            ListRows::Stream stream;
            stream.feed({}, QByteArrayView(body).first(cut));
            stream.feed({}, QByteArrayView(body).sliced(cut));
            check(stream.finish(), qPrintable(QStringLiteral("in two at %1").arg(cut)));
        }
        ListRows::Stream stream;
        for (qsizetype i = 0; i < body.size(); ++i)
            stream.feed({}, QByteArrayView(body).sliced(i, 1));
        check(stream.finish(), "byte by byte");
    }

    // Another charset is decoded as the request layer decodes it, the body read whole.
    void streamsAnotherCharset() {
        // 0xE9 alone is "é" in Latin-1 but broken UTF-8. Because the charset is named, it must be
        // decoded, not replaced, and the answer must not count as repaired.
        const QByteArray body("{\"status\":\"success\",\"data\":[{\"nom\":\"Kabor\xE9\"}]}");
        ListRows::Stream stream;
        const QString latin1 = QStringLiteral("application/json; charset=iso-8859-1");
        // The 20 bytes end just after the comma that follows "success", before "data". Both pieces
        // carry the same content type, as the pieces of one answer do.
        stream.feed(latin1, QByteArrayView(body).first(20));
        stream.feed(latin1, QByteArrayView(body).sliced(20));
        const ListRows::ListAnswer a = stream.finish();
        QVERIFY(a.isObject);
        QVERIFY(!a.repaired);
        QCOMPARE(a.rows.textOr(0, a.rows.keyIndex("nom")), QStringLiteral("Kaboré"));
    }

    // The rows are there as soon as they are whole; the first rows may be shown when the members before the list
    // said the answer succeeds.
    void rowsComeAsTheyArrive_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("successFirst");
        QTest::newRow("status first") << QByteArray(R"({"status":"success","data":[{"id":"1"},{"id":"2"},{"id":"3"}]})")
                                      << true;
        QTest::newRow("status after the list")
            << QByteArray(R"({"data":[{"id":"1"},{"id":"2"},{"id":"3"}],"status":"success"})") << false;
        QTest::newRow("refused first") << QByteArray(R"({"status":"error","data":[{"id":"1"},{"id":"2"},{"id":"3"}]})")
                                       << false;
    }
    void rowsComeAsTheyArrive() {
        QFETCH(QByteArray, body);
        QFETCH(bool, successFirst);
        ListRows::Stream stream;
        QSignalSpy arrived(&stream, &ListRows::Stream::arrived);
        // The first piece ends four bytes into the second row, after {"id without its closing
        // quote. One row is whole by then and the half-read one must not be counted.
        const qsizetype second = body.indexOf(R"({"id":"2"})");
        stream.feed({}, QByteArrayView(body).first(second + 4));
        QCOMPARE(stream.rows().size(), 1);
        QCOMPARE(arrived.count(), 1);
        // False has two causes here: the status is known and refuses, or it has not come yet
        // because it stands after the list. Only a success read before this point allows the rows
        // to be shown early.
        QCOMPARE(stream.successSoFar(), successFirst);
        stream.feed({}, QByteArrayView(body).sliced(second + 4));
        QCOMPARE(stream.rows().size(), 3);
        // The signal comes once per piece that brings rows, not once per row: this piece completes
        // two rows and adds one signal.
        QCOMPARE(arrived.count(), 2);
        const ListRows::ListAnswer a = stream.finish();
        QCOMPARE(a.rows.size(), 3);
        QCOMPARE(a.rows.textOr(2, a.rows.keyIndex("id")), QStringLiteral("3"));
    }

    // Every code point folds from its UTF-8 as QString::toLower folds it.
    void foldsAsQStringDoes() {
        // Each round puts 256 code points into one text, so a failure names the start of its
        // block. Surrogates are skipped because they have no UTF-8 of their own; blocks made of
        // nothing else compare two empty texts.
        for (char32_t from = 0; from < 0x110000; from += 256) {
            QString text;
            for (char32_t cp = from; cp < from + 256; ++cp)
                if (cp < 0xD800 || cp > 0xDFFF) text.append(QStringView(QChar::fromUcs4(cp)));
            const QByteArray utf8 = text.toUtf8();
            if (lowerUtf8(utf8) != text.toLower().toUtf8())
                QFAIL(qPrintable(QStringLiteral("from U+%1").arg(uint(from), 4, 16)));
        }
    }

    // Rows shown as they arrive, the filters choosing among them, end as the whole answer shows them; an answer
    // left unfinished gives back the rows held before it.
    void rowsShownAsTheyArriveEndAsTheWholeAnswer() {
        QByteArray body = R"({"status":"success","data":[)";
        const QStringList names{"OUÉDRAOGO Awa", "KABORÉ Ali", "ZONGO Éric", "SANOU Inès", "Kaboré Zoé"};
        for (int i = 0; i < 60; ++i) {
            if (i) body += ',';
            // The first arg() fills both places marked %1, the id and the father's name, and the
            // second fills %2. Row 4 thus reads "4/2024", "Kaboré Zoé", "P4".
            body += QStringLiteral(R"({"id":"%1/2024","nom":"%2","prenoms":"x","pere":"P%1"})")
                        .arg(i)
                        .arg(names.at(i % names.size()))
                        .toUtf8();
        }
        body += "]}";
        Model whole({}, birthFilters(), QStringLiteral("id"));
        // Here the filter is set before the rows come, in the other model after its old row is
        // set, so both orders must lead to the same list. "KABOR" matches two of the five names,
        // hence 24 of the 60 rows.
        whole.setFilter(1, QStringLiteral("KABOR"));
        whole.setRows(ListRows::read(body).rows);

        Model arriving({}, birthFilters(), QStringLiteral("id"));
        arriving.setRows(storeOf({QJsonObject{{"id", "old"}, {"nom", "Kaboré"}}}));
        arriving.setFilter(1, QStringLiteral("KABOR"));
        const quint64 before = arriving.generation();
        ListRows::Stream stream;
        QSignalSpy inserted(&arriving, &QAbstractItemModel::rowsInserted);
        // 37 bytes is less than the shortest row, so a piece completes at most one row and many
        // complete none. The model is told after every piece all the same, and must cope with a
        // call that brings nothing new.
        for (qsizetype at = 0; at < body.size(); at += 37) {
            stream.feed({}, QByteArrayView(body).sliced(at, qMin<qsizetype>(37, body.size() - at)));
            if (stream.rows().size() > 0 && !arriving.isArriving()) {
                // The model gets the address of the stream's store and reads on from it at each
                // arrivedMore(), which takes no argument. The stream must therefore stay alive
                // until finishArriving() or abandonArriving(). The new generation marks that the
                // old rows gave way to others.
                arriving.showArriving(&stream.rows());
                QVERIFY(arriving.generation() != before);
            } else if (arriving.isArriving()) {
                arriving.arrivedMore();
            }
            // What is shown is always the start of the whole answer's rows.
            if (arriving.isArriving()) QCOMPARE(ids(arriving), ids(whole).first(arriving.rowCount()));
        }
        // The rows must come in by several insertions, not all in one step at the end.
        QVERIFY(inserted.count() > 1);
        const quint64 shownGeneration = arriving.generation();
        // Finishing hands over the whole store in place of the one being filled. The rows shown
        // stay the same ones, so the generation must not change again.
        arriving.finishArriving(stream.finish().rows);
        QVERIFY(!arriving.isArriving());
        QCOMPARE(ids(arriving), ids(whole));
        QCOMPARE(arriving.generation(), shownGeneration);
        // The source row counts hidden rows too: "4/2024" is the second row shown, after "1/2024",
        // but source row 4.
        QCOMPARE(arriving.sourceRowOf("4/2024"), 4);

        Model left({}, birthFilters(), QStringLiteral("id"));
        left.setRows(storeOf({QJsonObject{{"id", "old"}}}));
        ListRows::Stream cut;
        // Half of the body is fed and finish() is never called, as when a download breaks off.
        // Abandoning must bring back the one old row in place of the rows shown so far.
        cut.feed({}, QByteArrayView(body).first(body.size() / 2));
        left.showArriving(&cut.rows());
        QVERIFY(left.rowCount() > 1);
        left.abandonArriving();
        QCOMPARE(ids(left), QStringList{"old"});
    }

    // An empty text and no text are kept apart: "" is a value, while null, an object and an absent
    // member give nullopt. A name that no row has may still be asked for, and keyIndex's answer
    // for it must be one that text() accepts.
    void membersAsText() {
        const ListRows::ListAnswer a =
            ListRows::read(R"({"data":[{"id":12,"f":2.5,"t":true,"n":null,"o":{},"s":"Zongo","e":""}]})");
        const auto text = [&a](const char* key) { return a.rows.text(0, a.rows.keyIndex(QString::fromLatin1(key))); };
        QCOMPARE(text("id"), std::optional<QString>("12"));
        QCOMPARE(text("f"), std::optional<QString>("2.5"));
        QCOMPARE(text("t"), std::optional<QString>("true"));
        QCOMPARE(text("s"), std::optional<QString>("Zongo"));
        QCOMPARE(text("e"), std::optional<QString>(""));
        QCOMPARE(text("n"), std::nullopt);
        QCOMPARE(text("o"), std::nullopt);
        QCOMPARE(text("absent"), std::nullopt);
    }

    void aMemberSetLaterIsTheRowsOwn() {
        ListRows::RowStore store = storeOf(
            {QJsonObject{{"id_sql", 1}, {"mention_mariage", ""}}, QJsonObject{{"id_sql", 2}, {"nom", "Kaboré"}}});
        // The first call replaces a member the row already has; the second adds a name that no row
        // had. The comparisons of whole objects show that the other row gains nothing and that
        // id_sql stays a number.
        store.setText(0, "mention_mariage", "[5/3/2025] : Marié");
        store.setText(1, "autres_mentions", "[5/3/2025] : Autre");
        QCOMPARE(store.object(0), (QJsonObject{{"id_sql", 1}, {"mention_mariage", "[5/3/2025] : Marié"}}));
        QCOMPARE(store.object(1),
                 (QJsonObject{{"id_sql", 2}, {"nom", "Kaboré"}, {"autres_mentions", "[5/3/2025] : Autre"}}));
    }

    // Lower case, contains, as typed; an absent member counts as ""; every filter must pass; "Nom Enfant" tests
    // nom or prenoms; a numeric id is its decimal text.
    void filters_data() {
        QTest::addColumn<QStringList>("texts"); // N° Acte, Nom Enfant, Nom du Père
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("nothing typed") << QStringList{"", "", ""} << QStringList{"0012/2024", "112", "2012/1", ""};
        QTest::newRow("case") << QStringList{"", "ouédraogo", ""} << QStringList{"0012/2024"};
        QTest::newRow("capitals typed") << QStringList{"", "KABORÉ", ""} << QStringList{"112"};
        QTest::newRow("part of an act number")
            << QStringList{"12", "", ""} << QStringList{"0012/2024", "112", "2012/1"};
        QTest::newRow("numeric id") << QStringList{"112", "", ""} << QStringList{"112"};
        QTest::newRow("prenoms only") << QStringList{"", "rasmata", ""} << QStringList{"2012/1"};
        QTest::newRow("and") << QStringList{"12", "", "paul"} << QStringList{"0012/2024", "112"};
        // The typed blank is not trimmed: "ouédraogo awa marie" ends without one, so "marie "
        // finds nothing.
        QTest::newRow("blanks count") << QStringList{"", "marie ", ""} << QStringList{};
        // nom and prenoms are tested one by one, not joined. "Zongo" and "Rasmata" hold no blank,
        // so 2012/1 is missing here, though "Zongo Rasmata" would have matched.
        QTest::newRow("a blank alone") << QStringList{"", " ", ""} << QStringList{"0012/2024", "112", ""};
        QTest::newRow("absent member") << QStringList{"", "", "x"} << QStringList{};
        QTest::newRow("nothing passes") << QStringList{"zzz", "", ""} << QStringList{};
    }
    void filters() {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, shown);
        Model m({}, birthFilters(), QStringLiteral("id_sql"));
        m.setRows(storeOf({QJsonObject{{"id", "0012/2024"}, {"nom", "OUÉDRAOGO Awa Marie"}, {"pere", "Ouédraogo Paul"}},
                           QJsonObject{{"id", 112}, {"nom", "Kaboré Ali"}, {"pere", "KABORÉ Paul"}},
                           QJsonObject{{"id", "2012/1"}, {"nom", "Zongo"}, {"prenoms", "Rasmata"}, {"pere", ""}},
                           QJsonObject{{"nom", "Sans numéro"}}}));
        // The spy is made after setRows, so that reset is not counted. Three texts set together
        // must cost one reset, not three, and the row with nothing typed expects that one reset
        // too.
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        m.setFilters(texts);
        QCOMPARE(resets.count(), 1);
        QCOMPARE(ids(m), shown);
    }

    void filtersApplyToNewRowsAndExactChoices() {
        QList<Filter> filters = birthFilters();
        Filter regime{QStringLiteral("Régime"), QStringLiteral("filterRegime"), {}, {QStringLiteral("regime")}};
        // An exact filter compares the whole value and its case, unlike the others: "monogamie"
        // finds nothing. Its allValue switches it off, so "Tous" also shows row 2, which has no
        // regime. Left unset, it lets rows through as well.
        regime.match = Match::Exact;
        regime.allValue = QStringLiteral("Tous");
        filters << regime;
        Model m({}, filters, QStringLiteral("id_sql"));
        m.setFilter(0, "1");
        m.setRows(storeOf({QJsonObject{{"id", "1"}, {"regime", "Monogamie"}}, QJsonObject{{"id", "2"}},
                           QJsonObject{{"id", "10"}, {"regime", "Polygamie"}}}));
        QCOMPARE(ids(m), (QStringList{"1", "10"}));
        m.setFilter(3, "Monogamie");
        QCOMPARE(ids(m), QStringList{"1"});
        m.setFilter(3, "monogamie");
        QCOMPARE(ids(m), QStringList{});
        m.setFilters({"", "", "", "Tous"});
        QCOMPARE(ids(m), (QStringList{"1", "2", "10"}));
    }

    void cells() {
        Column id{QStringLiteral("N° ACTE")};
        id.key = QStringLiteral("id");
        // The fallback is for an absent member only. An id of "" shows as "", while the second
        // row, which has no id, shows "N/A". The two-line cells follow the same rule: an empty
        // mere gives "M: ", an absent one "M: Inconnue".
        id.fallback = QStringLiteral("N/A");
        Column nom{QStringLiteral("NOM & PRÉNOMS"), Cell::Name, QStringLiteral("nom")};
        Column kept{QStringLiteral("ÉPOUX"), Cell::NameKeepCase, QStringLiteral("nom")};
        Column parents{QStringLiteral("PARENTS"), Cell::TwoLines};
        parents.lines = {{QStringLiteral("P: "), QStringLiteral("pere"), QStringLiteral("Inconnu")},
                         {QStringLiteral("M: "), QStringLiteral("mere"), QStringLiteral("Inconnue")}};
        Column upper{QStringLiteral("BÉNÉFICIAIRE")};
        upper.key = QStringLiteral("nom");
        upper.upper = true;
        Model m({id, nom, kept, parents, upper}, {}, QStringLiteral("id_sql"));
        m.setRows(storeOf({QJsonObject{{"id", ""}, {"nom", "  ouédraogo  awa MARIE "}, {"pere", "Zongo Ali"}},
                           QJsonObject{{"nom", "Kaboré"}, {"mere", ""}}, QJsonObject{}}));
        QCOMPARE(m.cellLines(0, 0), QStringList{""});
        QCOMPARE(m.cellLines(1, 0), QStringList{"N/A"});
        // The blanks at the ends are dropped and the first blank after the surname splits the
        // name. The second of the two blanks stays in front, so the capital that would go to the
        // first letter falls on a blank and "awa" stays small. NameKeepCase, checked next, leaves
        // the case of the rest alone.
        QCOMPARE(m.cellLines(0, 1), (QStringList{"OUÉDRAOGO", " awa marie"}));
        QCOMPARE(m.cellLines(0, 2), (QStringList{"OUÉDRAOGO", " awa MARIE"}));
        QCOMPARE(m.cellLines(1, 1), (QStringList{"KABORÉ", ""}));
        QCOMPARE(m.cellLines(2, 1), (QStringList{"", ""}));
        QCOMPARE(m.cellLines(0, 3), (QStringList{"P: Zongo Ali", "M: Inconnue"}));
        QCOMPARE(m.cellLines(1, 3), (QStringList{"P: Inconnu", "M: "}));
        QCOMPARE(m.cellLines(0, 4), QStringList{"  OUÉDRAOGO  AWA MARIE "});
        // The display text joins the lines with a line break, but an empty second line leaves no
        // break at the end.
        QCOMPARE(m.index(1, 1).data().toString(), QString("KABORÉ"));
        QCOMPARE(m.index(0, 3).data().toString(), QString("P: Zongo Ali\nM: Inconnue"));
        // With one blank between the words, the rest starts with its letter and gets the capital:
        // "aminata ÉLOÏSE" becomes "Aminata éloïse".
        QCOMPARE(nameLines("Sawadogo aminata ÉLOÏSE", false), (QStringList{"SAWADOGO", "Aminata éloïse"}));
    }

    // Direction overrides, embeddings and isolates in a name from the server do not reorder what the list
    // shows; the row keeps them, as it came.
    void directionControlsAreNotShown() {
        Column nom{QStringLiteral("NOM & PRÉNOMS"), Cell::Name, QStringLiteral("nom")};
        Column upper{QStringLiteral("BÉNÉFICIAIRE")};
        upper.key = QStringLiteral("nom");
        upper.upper = true;
        Model m({nom, upper}, {}, QStringLiteral("id_sql"));
        const QString stored = QString::fromUtf8("\u202Eoga\u202C ILA \u2067Erobak\u2069 \u202Aawa\u202B\u202D");
        m.setRows(storeOf({QJsonObject{{"nom", stored}}}));
        QCOMPARE(m.index(0, 1).data().toString(), QString("OGA ILA EROBAK AWA"));
        QCOMPARE(m.index(0, 0).data(Model::LinesRole).toStringList(), (QStringList{"OGA", "Ila erobak awa"}));
        // The controls are taken out in data(), for the display text and for LinesRole alike.
        // cellLines() still holds them, so code that paints from cellLines() directly would show
        // the name reordered.
        QCOMPARE(m.cellLines(0, 1), QStringList{stored.toUpper()});
    }

    void aMemberSetByIdRepaintsItsRow() {
        Model m({Column{QStringLiteral("M"), Cell::Text, QStringLiteral("mention_mariage")}}, birthFilters(),
                QStringLiteral("id_sql"));
        // One id_sql is a text and the other a number; setMember finds both by their text. The
        // filter then hides row "7" and leaves row "8" at position 0.
        m.setRows(storeOf({QJsonObject{{"id_sql", "7"}, {"id", "1"}}, QJsonObject{{"id_sql", 8}, {"id", "2"}}}));
        m.setFilter(0, "2");
        QSignalSpy changed(&m, &QAbstractItemModel::dataChanged);
        QVERIFY(m.setMember("8", "mention_mariage", "[5/3/2025] : x"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.cellLines(0, 0), QStringList{"[5/3/2025] : x"});
        // A hidden row is changed as well and true is returned, but nothing is signalled because
        // no visible cell changed. False means only that no row has the id.
        QVERIFY(m.setMember("7", "mention_mariage", "hidden row"));
        QCOMPARE(changed.count(), 1);
        QCOMPARE(m.sourceMember(m.sourceRowOf("7"), "mention_mariage"), QString("hidden row"));
        QVERIFY(!m.setMember("9", "mention_mariage", "no such row"));
        const quint64 before = m.generation();
        m.setRows({});
        QVERIFY(m.generation() != before);
    }

    void fetchOutcomes_data() {
        // The failure travels as an int and is cast back in the test, so the enum needs no
        // registration with Qt's type system.
        QTest::addColumn<int>("failure");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("error");
        const int none = int(HttpResult::Failure::None);
        const QString connection = QStringLiteral("Erreur de connexion au serveur");
        QTest::newRow("rows") << none << 200 << QByteArray(R"({"status":"success","data":[{"id":1},{"id":2}]})") << true
                              << 2 << "";
        QTest::newRow("empty list") << none << 200 << QByteArray(R"({"status":"success","data":[]})") << true << 0
                                    << "";
        QTest::newRow("refused") << none << 200 << QByteArray(R"({"status":"error","message":"Base occupée"})") << false
                                 << 0 << "Base occupée";
        QTest::newRow("refused, numeric message")
            << none << 200 << QByteArray(R"({"status":"error","message":42})") << false << 0 << "42";
        QTest::newRow("refused without message")
            << none << 200 << QByteArray(R"({"status":"error"})") << false << 0 << connection;
        // The HTTP status is judged before the body: a 500 fails even though its body says success
        // and holds a list.
        QTest::newRow("http 500") << none << 500 << QByteArray(R"({"status":"success","data":[]})") << false << 0
                                  << "Erreur serveur : 500";
        // A success without a list is a failure, not an empty register; only "data":[] gives ok
        // with 0 rows. One element that is not an object spoils the whole list, so its good row is
        // not handed on either.
        QTest::newRow("data absent") << none << 200 << QByteArray(R"({"status":"success"})") << false << 0
                                     << connection;
        QTest::newRow("data not a list") << none << 200 << QByteArray(R"({"status":"success","data":{"id":1}})")
                                         << false << 0 << connection;
        QTest::newRow("a list with a text")
            << none << 200 << QByteArray(R"({"status":"success","data":[{"id":1},"x"]})") << false << 0 << connection;
        QTest::newRow("not json") << none << 200 << QByteArray("<b>Warning</b>") << false << 0 << connection;
        QTest::newRow("no connection") << int(HttpResult::Failure::ConnectionRefused) << 0 << QByteArray() << false << 0
                                       << connection;
    }
    void fetchOutcomes() {
        QFETCH(int, failure);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(int, rows);
        QFETCH(QString, error);
        HttpResult r = answer(status, body);
        r.failure = HttpResult::Failure(failure);
        const Fetched f = readFetch(r, FetchTexts{});
        QCOMPARE(f.ok, ok);
        QCOMPARE(f.rows.size(), rows);
        QCOMPARE(f.error, error);
    }

    // The bytes are parsed as they are; only another charset is decoded first.
    void jsonFromTheBytes_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("contentType");
        QTest::addColumn<QString>("nom"); // "" = not read as an object
        QTest::newRow("utf-8, no charset") << QByteArray("{\"nom\":\"Kabor\xC3\xA9\"}") << "application/json"
                                           << "Kaboré";
        QTest::newRow("utf-8 named") << QByteArray("{\"nom\":\"Kabor\xC3\xA9\"}") << "application/json; charset=UTF-8"
                                     << "Kaboré";
        QTest::newRow("latin-1 named") << QByteArray("{\"nom\":\"Kabor\xE9\"}")
                                       << "application/json; charset=iso-8859-1"
                                       << "Kaboré";
        // Without a named charset the body is taken as UTF-8, so the lone 0xE9 becomes U+FFFD and
        // the rest of the answer is still read.
        QTest::newRow("broken utf-8 read as before") << QByteArray("{\"nom\":\"Kabor\xE9\"}") << "application/json"
                                                     << "Kabor\uFFFD";
        QTest::newRow("not json") << QByteArray("{nom}") << "application/json"
                                  << "";
    }
    void jsonFromTheBytes() {
        QFETCH(QByteArray, body);
        QFETCH(QString, contentType);
        QFETCH(QString, nom);
        const std::optional<QJsonObject> o = answer(200, body, contentType).jsonObject();
        QCOMPARE(o.has_value(), !nom.isEmpty());
        if (o) QCOMPARE(o->value("nom").toString(), nom);
        // A bare scalar is still a JSON answer.
        QCOMPARE(answer(200, " 42 ").json(), std::optional<QJsonValue>(QJsonValue(42)));
    }

    // A superseded fetch stops downloading at once instead of waiting for its slow answer.
    void anAbortedRequestEndsAtOnce() {
        FakeServer server;
        server.setJson("get_naissance.php", QJsonObject{{"status", "success"}});
        // Its answer is held: a request that ends while it is still held stopped without it.
        server.hold("get_naissance.php");
        AbortHandle first;
        auto request = Api::get(server.url("get_naissance.php"), 0, first);
        // The request is already running before anything waits on the task. Waiting for the server
        // to hold it makes sure that the abort meets a request under way, not one still to be
        // sent.
        QVERIFY(server.waitForHeld("get_naissance.php"));
        // Should the abort not end it, the answer comes after all and the checks below say so.
        QTimer late;
        late.setSingleShot(true);
        QObject::connect(&late, &QTimer::timeout, [&server] { server.release("get_naissance.php"); });
        late.start(20000);
        first.abort();
        const HttpResult r = QCoro::waitFor(std::move(request));
        // The answer is still held, so the request ended through the abort and not because the
        // timer released it after 20 seconds.
        QCOMPARE(server.heldCount("get_naissance.php"), 1);
        QVERIFY(r.aborted());
        // Aborted before it starts: it never leaves.
        AbortHandle early;
        early.abort();
        QVERIFY(QCoro::waitFor(Api::get(server.url("get_naissance.php"), 0, early)).aborted());
        // The count is still 1 after two calls: the second request never reached the server.
        QCOMPARE(server.count("get_naissance.php"), 1);
        Api::resetNetwork();
    }

    // The network reset while an answer has come only in part (its headers, a few bytes): the request ends as
    // stopped, never as an answer with an empty or cut body that its caller would read as a failed save.
    void aResetCutsNoAnswerShort() {
        for (const QByteArray verb : {"GET", "POST"}) {
            FakeServer server;
            FakeAnswer answer = FakeServer::json(QJsonObject{{"status", "success"}, {"message", "Centre créé"}});
            // The server stops after 5 bytes of the body. By then the client may already know a
            // status of success, which is what makes a cut answer easy to mistake for a real one.
            answer.pauseAt = 5;
            server.setAnswer("create_centre.php", answer);
            auto request = verb == "GET" ? Api::get(server.url("create_centre.php"), 10000)
                                         : Api::postForm(server.url("create_centre.php"), {{"nom", "CSPS"}}, 10000);
            QVERIFY(QTest::qWaitFor([&] { return server.pausedCount() == 1; }, 20000));
            // The zero timer fires once waitFor runs the event loop, so the reset strikes while
            // the caller is waiting for the answer.
            QTimer::singleShot(0, [] { Api::resetNetwork(); });
            const HttpResult r = QCoro::waitFor(std::move(request));
            QVERIFY2(r.aborted(), verb);
            // Nothing of the partial answer may be left in the result: status 0 although the
            // headers were sent, and an empty body although bytes had gone out.
            QCOMPARE(r.status, 0);
            QVERIFY(r.body.isEmpty());
            server.resume();
        }
    }
};

// The test needs no GUI application, since the model and the request layer are tried without
// widgets. The moc file is included below because the Q_OBJECT class is declared in this .cpp and
// not in a header.
VELTARO_TEST_GUILESS_MAIN(TestRegisterList)
#include "test_register_list.moc"
