/*
 * Runs a FlowLayout over three shown boxes and one hidden one for a table of alignments and
 * widths. Each row first asks for the height at the given width, then sets that geometry and
 * compares the position of every shown box with the expected points. The size hint is checked in
 * each row too, since it must not depend on the width. A layout without items is checked apart.
 */
#include "screen_test_base.h"
#include "test_registry.h"
#include "widgets/flow_layout.h"

#include <QTest>
#include <QWidget>

// Where the shared flow puts fixed-size boxes: line breaks, alignment inside and across lines, hidden boxes.
class TestFlowLayout : public ScreenTestBase {
    Q_OBJECT

    static QWidget* box(QWidget* parent, int w, int h) {
        auto* b = new QWidget(parent);
        b->setFixedSize(w, h);
        return b;
    }

private slots:
    void placesTheBoxes_data() {
        QTest::addColumn<int>("align");
        QTest::addColumn<int>("width");
        QTest::addColumn<QList<QPoint>>("places");
        QTest::addColumn<int>("height");
        const int leftBottom = int(Qt::AlignLeft | Qt::AlignBottom);
        const int centreTop = int(Qt::AlignHCenter | Qt::AlignTop);
        // Boxes 100x40, 60x20 (hidden), 100x30, 80x40; gaps 10 across and 5 down.
        QTest::newRow("one line, left, bottom edges")
            << leftBottom << 400 << QList<QPoint>{{0, 0}, {110, 10}, {220, 0}} << 40;
        // The first two boxes take 100 + 10 + 100 = 210 of 250; the 80 wide one no longer fits, so
        // it starts at 40 + 5 = 45 and the height is 45 + 40 = 85.
        QTest::newRow("wrapped, left, bottom edges")
            << leftBottom << 250 << QList<QPoint>{{0, 0}, {110, 10}, {0, 45}} << 85;
        QTest::newRow("one line, centred, top edges")
            << centreTop << 400 << QList<QPoint>{{50, 0}, {160, 0}, {270, 0}} << 40;
        // Each line is centred by itself: (250 - 210) / 2 = 20 for the first, (250 - 80) / 2 = 85
        // for the second.
        QTest::newRow("wrapped, centred, top edges")
            << centreTop << 250 << QList<QPoint>{{20, 0}, {130, 0}, {85, 45}} << 85;
        QTest::newRow("narrower than a box: one a line")
            << leftBottom << 50 << QList<QPoint>{{0, 0}, {0, 45}, {0, 80}} << 120;
    }
    void placesTheBoxes() {
        QFETCH(int, align);
        QFETCH(int, width);
        QFETCH(QList<QPoint>, places);
        QFETCH(int, height);
        QWidget host;
        auto* flow = new FlowLayout(&host, 10, 5, Qt::Alignment(align));
        QList<QWidget*> shown{box(&host, 100, 40), box(&host, 100, 30), box(&host, 80, 40)};
        QWidget* hidden = box(&host, 60, 20);
        hidden->hide();
        flow->addWidget(shown[0]);
        flow->addWidget(hidden);
        flow->addWidget(shown[1]);
        flow->addWidget(shown[2]);

        QCOMPARE(flow->heightForWidth(width), height);
        flow->setGeometry(QRect(0, 0, width, height));
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i]->pos(), places[i]);
        // 100 + 10 + 100 + 10 + 80 on one line; the hidden box adds neither width nor gap.
        QCOMPARE(flow->sizeHint(), QSize(300, 40));
    }

    void emptyTakesNoRoom() {
        FlowLayout flow(nullptr, 10, 5);
        QCOMPARE(flow.heightForWidth(300), 0);
        QCOMPARE(flow.sizeHint(), QSize(0, 0));
    }
};

VELTARO_TEST_MAIN(TestFlowLayout)
#include "test_flow_layout.moc"
