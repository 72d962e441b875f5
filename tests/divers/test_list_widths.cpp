// The register lists at the window's usual widths: every column holds its heading and its usual content
// in the fonts they are painted in, and the table scrolls sideways rather than cut them.
#include "screen_test_base.h"
#include "screen_world.h"
#include "screens/deces/liste_deces.h"
#include "screens/mariage/liste_mariages.h"
#include "screens/naissance/liste_naissances.h"
#include "screens/registres/register_list_delegate.h"
#include "test_registry.h"

#include <QHeaderView>
#include <QJsonArray>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

namespace {

// Rows as the server sends them, with the longest usual values.
QJsonArray birthRows() {
    // The first row fills every key with long values. The second has neither centre nor parents
    // and writes its date year first, so both date forms and missing values go through the same
    // measurements.
    return {QJsonObject{{"id_sql", 30},
                        {"id", "0030/2021"},
                        {"date", "28/12/2021"},
                        {"nom", "OUÉDRAOGO Awa Marie"},
                        {"centre", "Centre de Koudougou"},
                        {"pere", "OUÉDRAOGO Boukary"},
                        {"mere", "SAWADOGO Mariam"}},
            QJsonObject{{"id_sql", 31}, {"id", "0031/2021"}, {"date", "2021-12-30"}, {"nom", "ZONGO Ali"}}};
}
QJsonArray marriageRows() {
    // The three rows exist for their three regimes, which differ in length. The later rows leave
    // out the spouses, and the last its date as well, so the cells must also cope with absent
    // values.
    return {
        QJsonObject{{"id_sql", 30},
                    {"id", "0030/2021"},
                    {"date", "28/12/2021"},
                    {"epoux_nom_prenoms", "KABORÉ Issa"},
                    {"epouse_nom_prenoms", "ZONGO Awa"},
                    {"regime", "Monogamie biens communs"}},
        QJsonObject{{"id_sql", 31}, {"id", "0031/2021"}, {"date", "2021-12-30"}, {"regime", "Monogamie biens séparés"}},
        QJsonObject{{"id_sql", 32}, {"id", "0032/2021"}, {"regime", "Polygamie biens séparés"}}};
}
QJsonArray deathRows() {
    // This list calls its date date_deces where the other two say date. The second row holds
    // nothing but its identifiers and that date.
    return {QJsonObject{{"id_sql", 30},
                        {"id", "0030/2021"},
                        {"date_deces", "28/12/2021"},
                        {"nom", "SOMÉ Jean-Baptiste"},
                        {"lieu", "CHU Yalgado Ouédraogo"},
                        {"pere", "SOMÉ Boukary"},
                        {"mere", "SAWADOGO Mariam"}},
            QJsonObject{{"id_sql", 31}, {"id", "0031/2021"}, {"date_deces", "2021-12-30"}}};
}

} // namespace

// openList prepares the server and opens one of the three lists; the tests then size the window
// and measure the real view, its header and its delegate. Measurements start only after the page
// has reached its width and the scroll range has settled, since the layout follows a resize later.
class TestListWidths : public WorldTestBase<RegisterListWorld> {
    Q_OBJECT

    RegisterListPage* openList(Server& server, const QString& list) {
        // The answer is registered before the page opens so that its first load finds the rows. A
        // name other than "birth" or "marriage" falls through to the deaths, so a misspelt name
        // would test that list without warning.
        if (list == "birth") {
            server.setJson("get_naissance.php", listAnswer(birthRows()));
            return openRegisterList<ListeNaissancesPage>(server, "Administrateur");
        }
        if (list == "marriage") {
            server.setJson("get_liste_mariages.php", listAnswer(marriageRows()));
            return openRegisterList<ListeMariagesPage>(server, "Administrateur");
        }
        server.setJson("get_deces.php", listAnswer(deathRows()));
        return openRegisterList<ListeDecesPage>(server, "Administrateur");
    }

private Q_SLOTS:
    void columnsHoldTheirContent_data() {
        QTest::addColumn<int>("width");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QList<int>>("hidden"); // the columns a narrow window leaves out
        QTest::addColumn<bool>("scrolls");
        // Three widths by three lists give nine rows. For instance 1200 with "death" hides nothing
        // and does not scroll, 800 with "birth" hides column 3 and scrolls, and 683 with
        // "marriage" scrolls with all its columns kept.
        for (const int width : {1200, 800, 683}) {
            const bool narrow = width < 1100;
            for (const QString& list : {"birth", "marriage", "death"}) {
                const QList<int> hidden = narrow && list != "marriage" ? QList<int>{3} : QList<int>{};
                QTest::addRow("%d %s", width, qPrintable(list)) << width << list << hidden << (width < 1000);
            }
        }
    }
    void columnsHoldTheirContent() {
        QFETCH(int, width);
        QFETCH(QString, list);
        QFETCH(QList<int>, hidden);
        QFETCH(bool, scrolls);
        Server server;
        RegisterListPage* page = openList(server, list);
        window->resize(width, 800);
        QTRY_COMPARE_WITH_TIMEOUT(page->width(), width, 20000);
        QTableView* view = page->view();
        QHeaderView* header = view->horizontalHeader();
        QScrollBar* bar = view->horizontalScrollBar();
        // Settled: the scroll range is what the table's width leaves outside the view.
        QTRY_VERIFY_WITH_TIMEOUT(bar->maximum() == qMax(0, header->length() - view->viewport()->width()), 20000);
        // The columns together must at least fill the view, so no empty strip is left on the
        // right; what they exceed it by is the scroll range.
        QVERIFY(header->length() >= view->viewport()->width());
        QCOMPARE(bar->maximum() > 0, scrolls);

        auto* delegate = qobject_cast<RegisterListDelegate*>(view->itemDelegate());
        QVERIFY(delegate);
        const int pad = delegate->padding();
        QFont headingFont = header->font();
        // Headings are measured in bold. The header's own font may be lighter and narrower, and
        // measuring with it could pass a heading that is cut when painted.
        headingFont.setBold(true);
        const QList<RegisterList::Column>& columns = page->model()->columns();
        for (int c = 0; c < columns.size(); ++c) {
            QCOMPARE(view->isColumnHidden(c), hidden.contains(c));
            // A hidden section has a width of 0 in Qt, so the room computed below would be
            // negative and every text would seem cut.
            if (view->isColumnHidden(c)) continue;
            const RegisterList::Column& column = columns.at(c);
            // The text has the column's width less the padding on both sides: with a padding of
            // 10, a column of 120 pixels would leave 100.
            const int room = view->columnWidth(c) - 2 * pad;
            QVERIFY2(QFontMetrics(headingFont).horizontalAdvance(column.heading) <= room, qPrintable(column.heading));
            // This cell holds buttons instead of text, so its rectangles are checked in place of
            // its lines. QRect::right() is the last pixel inside: in a column 100 wide it may be
            // 99 at most, hence the strict comparison.
            if (column.cell == RegisterList::Cell::Actions) {
                for (const QRect& r : delegate->actionRects(QRect(0, 0, view->columnWidth(c), 60)))
                    QVERIFY(r.right() < view->columnWidth(c));
                continue;
            }
            // The name cells keep their fixed width and cut a long name, as the lists say.
            if (column.width > 0) continue;
            // A cell can hold several lines in different fonts, so each line is measured with the
            // font of the same index and not with the view's font.
            const QList<QFont> fonts = RegisterListDelegate::lineFonts(column, view->font());
            for (int r = 0; r < page->model()->rowCount(); ++r) {
                const QStringList lines = page->model()->cellLines(r, c);
                for (int l = 0; l < lines.size(); ++l) {
                    // elidedText gives the text back unchanged when it fits the room and shortens
                    // it otherwise, so equality with the original means nothing is cut.
                    const QString shown = QFontMetrics(fonts.value(l)).elidedText(lines.at(l), Qt::ElideRight, room);
                    QCOMPARE(shown, lines.at(l));
                }
            }
        }
    }

    void theWindowKeepsItsLeastSize() {
        Server server;
        RegisterListPage* page = openList(server, "marriage");
        // The size asked for is below the window's minimum, and QWidget::resize holds it to that
        // minimum. The window's size can be compared at once, whereas the page's width follows
        // through the layout and has to be waited for.
        window->resize(300, 300);
        QCOMPARE(window->size(), MyApp::kLeastSize);
        QTRY_COMPARE_WITH_TIMEOUT(page->width(), MyApp::kLeastSize.width(), 20000);
        // Even there every column is whole: the table scrolls sideways.
        QTRY_VERIFY_WITH_TIMEOUT(page->view()->horizontalScrollBar()->maximum() > 0, 20000);
        // The marriage list is used because it keeps its columns at narrow widths, where the other
        // two hide one; the loop covers its six columns.
        for (int c = 0; c < 6; ++c)
            QVERIFY(!page->view()->isColumnHidden(c));
    }
};

VELTARO_TEST_MAIN(TestListWidths)
#include "test_list_widths.moc"
