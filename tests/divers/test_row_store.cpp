// How the row store keeps a list's values: each as the server sent it, whatever its length, a value many rows
// repeat kept once, a large register across many blocks; and the model's filters over it, judged in parts and
// narrowed as the agent types, against a plain QString reading of the same rows.
#include "services/list_rows.h"
#include "services/register_list.h"
#include "test_base.h"
#include "test_registry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace RegisterList;

namespace {

QJsonObject storedRow(const ListRows::RowStore& store, int row) {
    return store.object(row);
}

QString letters(int n, char32_t c = U'a') {
    QString s;
    for (int i = 0; i < n; ++i)
        s += QChar(char16_t(c + char32_t(i % 26)));
    return s;
}

// The rows a Contains filter on `keys` lets through, read as QString does.
QStringList referenceIds(const ListRows::RowStore& store, const QStringList& keys, const QString& text) {
    QStringList ids;
    const int id = store.keyIndex("id");
    for (int r = 0; r < store.size(); ++r) {
        bool pass = text.isEmpty();
        for (const QString& k : keys)
            pass = pass || store.textOr(r, store.keyIndex(k)).toLower().contains(text.toLower());
        if (pass) ids << store.textOr(r, id);
    }
    return ids;
}

QStringList shownIds(const Model& m) {
    QStringList ids;
    for (int i = 0; i < m.rowCount(); ++i)
        ids << m.member(i, "id");
    return ids;
}

} // namespace

class TestRowStore : public TestBase {
    Q_OBJECT

private Q_SLOTS:
    // Every length a value can have around the store's thresholds, repeated or not, read back as written, and
    // read from the same bytes as Qt reads them.
    void keepsEveryValueAsGiven() {
        const QList<int> lengths{0, 1, 2, 3, 63, 64, 65, 127, 128, 129, 255, 256, 70000};
        QJsonArray rows;
        for (int i = 0; i < 300; ++i) {
            QJsonObject row{{"id", QString::number(i)},
                            {"nom", QStringLiteral("OUÉDRAOGO Awa %1").arg(i)},
                            {"centre", i % 2 ? "Mairie centrale de Ziniaré" : "CMA"},
                            {"age", i},
                            {"vivant", i % 3 == 0},
                            {"note", QJsonValue::Null},
                            {"liste", QJsonArray{1, "deux"}}};
            const int length = lengths.at(i % lengths.size());
            row.insert("texte", letters(length));
            row.insert("accents", QString(length / 2 + 1, QChar(u'é')));
            rows.append(row);
        }
        ListRows::RowStore built;
        for (const QJsonValue& v : rows)
            built.append(v.toObject());
        const QByteArray body = QJsonDocument(QJsonObject{{"status", "success"}, {"data", rows}}).toJson();
        const ListRows::ListAnswer read = ListRows::read(body);
        QCOMPARE(read.rows.size(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i) {
            QCOMPARE(storedRow(built, i), rows.at(i).toObject());
            QCOMPARE(storedRow(read.rows, i), rows.at(i).toObject());
        }
        // The centre is kept once for every row; the names, all different, stop being looked up.
        const int centre = read.rows.keyIndex("centre");
        QVERIFY(read.rows.stringMember(1, centre).shared >= 0);
        QCOMPARE(read.rows.stringMember(1, centre).shared, read.rows.stringMember(299, centre).shared);
        QCOMPARE(read.rows.stringMember(299, read.rows.keyIndex("nom")).shared, -1);
        QVERIFY(read.rows.sharedCount() < 200);
        QCOMPARE(read.rows.stringMember(0, read.rows.keyIndex("age")).isString, false);
    }

    // A register larger than a block, a row larger than any block, a member set after the store was squeezed.
    void growsPastItsBlocksAndSqueezes() {
        ListRows::RowStore store;
        QList<QJsonObject> rows;
        for (int i = 0; i < 30000; ++i) {
            QJsonObject row{{"id", QString::number(i)}, {"nom", QStringLiteral("KABORÉ Issa n° %1").arg(i)}};
            if (i == 12345) row.insert("mention", letters(3 * 1024 * 1024));
            rows << row;
            store.append(row);
        }
        store.squeeze();
        store.setText(7, "nom", "ZONGO Ali");
        rows[7].insert("nom", "ZONGO Ali");
        store.setText(12345, "ajout", "après");
        rows[12345].insert("ajout", "après");
        const QJsonObject last{{"id", "30000"}, {"nom", "SANOU Adama"}};
        store.append(last);
        rows << last;
        QCOMPARE(store.size(), int(rows.size()));
        for (int i = 0; i < rows.size(); ++i)
            QCOMPARE(storedRow(store, i), rows.at(i));
    }

    // More repeated values than can be kept once: the rest stay in their rows, and filters find both kinds.
    void moreRepeatedValuesThanThePoolHolds() {
        Filter lieu{QStringLiteral("Lieu"), QStringLiteral("filterLieu"), {}, {QStringLiteral("lieu")}};
        lieu.match = Match::Exact;
        lieu.allValue = QStringLiteral("Tous");
        Filter contains{QStringLiteral("Lieu"), QStringLiteral("filterLieuTexte"), {}, {QStringLiteral("lieu")}};
        ListRows::RowStore store;
        for (int i = 0; i < 40000; ++i)
            store.append({{"id", QString::number(i)}, {"lieu", QStringLiteral("Secteur %1").arg(i / 2)}});
        QVERIFY(store.stringMember(0, store.keyIndex("lieu")).shared >= 0);
        QCOMPARE(store.stringMember(39999, store.keyIndex("lieu")).shared, -1);
        ListRows::RowStore reference;
        for (int r = 0; r < store.size(); ++r)
            reference.append(store.object(r));
        Model m({}, {lieu, contains}, QStringLiteral("id"));
        m.setRows(std::move(store));
        for (const auto& [value, ids] : QList<QPair<QString, QStringList>>{{"Secteur 3", {"6", "7"}},
                                                                           {"Secteur 19999", {"39998", "39999"}}}) {
            m.setFilters({value, ""});
            QCOMPARE(shownIds(m), ids);
            m.setFilters({"Tous", value.toUpper()});
            QCOMPARE(shownIds(m), referenceIds(reference, {"lieu"}, value));
        }
    }

    // A large register judged in parts, the texts typed one letter at a time, rubbed out, changed: each time the
    // rows a plain reading lets through, in their order.
    void filtersAsAPlainReadingDoes() {
        const QStringList surnames{"OUÉDRAOGO", "KABORÉ", "İLBOUDO", "ZONGO", "\u212AONÉ", "Sawadogo", "ÀÖØÞ×ß÷ÿ"};
        ListRows::RowStore store;
        for (int i = 0; i < 66000; ++i) {
            QJsonObject row{{"id", QString::number(i)},
                            {"nom", surnames.at(i % surnames.size()) + QStringLiteral(" Awa %1").arg(i)},
                            {"centre", i % 3 ? "Mairie centrale de Ziniaré" : "CMA de Ziniaré"}};
            if (i % 5 == 0) row.insert("centre", i);
            if (i % 7 == 0) row.remove("nom");
            store.append(row);
        }
        const ListRows::RowStore& reference = store;
        const QStringList keys{"nom", "centre"};
        QList<Filter> filters{{QStringLiteral("Nom"), QStringLiteral("filterNom"), {}, keys}};
        Model m({}, filters, QStringLiteral("id"));
        ListRows::RowStore copy;
        for (int r = 0; r < reference.size(); ++r)
            copy.append(reference.object(r));
        m.setRows(std::move(copy));
        for (const QString& text :
             {"o", "ou", "oué", "ouéd", "o", "", "k", "ko", "i̇l", "cma", "12", " awa 6599", "àöøþ×ß÷ÿ", "×"}) {
            m.setFilter(0, text);
            QCOMPARE(shownIds(m), referenceIds(reference, keys, text));
        }
    }

    // A member changed while a filter is typed: the next, narrower text still judges that row.
    void aChangedMemberMeetsTheNextText() {
        QList<Filter> filters{{QStringLiteral("Nom"), QStringLiteral("filterNom"), {}, {QStringLiteral("nom")}}};
        Model m({}, filters, QStringLiteral("id"));
        ListRows::RowStore store;
        store.append({{"id", "1"}, {"nom", "ZONGO Ali"}});
        store.append({{"id", "2"}, {"nom", "KABORÉ Awa"}});
        m.setRows(std::move(store));
        m.setFilter(0, "z");
        QCOMPARE(shownIds(m), QStringList{"1"});
        QVERIFY(m.setMember("2", "nom", "ZOUNGRANA Awa"));
        m.setFilter(0, "zou");
        QCOMPARE(shownIds(m), QStringList{"2"});
    }
};

VELTARO_TEST_GUILESS_MAIN(TestRowStore)
#include "test_row_store.moc"
