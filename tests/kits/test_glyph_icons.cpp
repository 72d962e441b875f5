#include "screen_test_base.h"
#include "test_registry.h"
#include "widgets/controls.h"
#include "widgets/glyph_icons.h"

#include <QImage>
#include <QLabel>
#include <QTest>

// Glyph icons are drawn once per glyph, colour and size: later asks share the drawn icon, and a different
// colour or size is a different icon of its own.
class TestGlyphIcons : public ScreenTestBase {
    Q_OBJECT

    // The colour most of the icon's opaque pixels have (the glyph's own colour for a plain symbol).
    static QRgb inkOf(const QIcon& icon, int size) {
        const QImage image = icon.pixmap(QSize(size, size), 2.0).toImage().convertToFormat(QImage::Format_ARGB32);
        QHash<QRgb, int> counts;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qAlpha(image.pixel(x, y)) == 255) ++counts[image.pixel(x, y) | 0xFF000000];
        QRgb best = 0;
        int most = 0;
        for (auto it = counts.cbegin(); it != counts.cend(); ++it)
            if (it.value() > most) most = it.value(), best = it.key();
        return best;
    }

private slots:
    void drawnOncePerGlyphColourAndSize() {
        const int before = GlyphIcons::drawnCount();
        const QIcon first = FormKit::glyphIcon(QStringLiteral("✎"), Qt::red, 20);
        QCOMPARE(GlyphIcons::drawnCount(), before + 1);
        for (int i = 0; i < 50; ++i)
            QCOMPARE(FormKit::glyphIcon(QStringLiteral("✎"), Qt::red, 20).cacheKey(), first.cacheKey());
        QCOMPARE(GlyphIcons::drawnCount(), before + 1);

        const QIcon blue = FormKit::glyphIcon(QStringLiteral("✎"), Qt::blue, 20);
        const QIcon larger = FormKit::glyphIcon(QStringLiteral("✎"), Qt::red, 40);
        const QIcon other = FormKit::glyphIcon(QStringLiteral("✖"), Qt::red, 20);
        QCOMPARE(GlyphIcons::drawnCount(), before + 4);
        QSet<qint64> keys{first.cacheKey(), blue.cacheKey(), larger.cacheKey(), other.cacheKey()};
        QCOMPARE(keys.size(), 4);

        // Each shared icon is the one asked for: its colour and its size.
        QCOMPARE(inkOf(first, 20), QColor(Qt::red).rgb());
        QCOMPARE(inkOf(FormKit::glyphIcon(QStringLiteral("✎"), Qt::blue, 20), 20), QColor(Qt::blue).rgb());
        QCOMPARE(first.availableSizes().value(0), QSize(40, 40));
        QCOMPARE(larger.availableSizes().value(0), QSize(80, 80));
        QCOMPARE(GlyphIcons::drawnCount(), before + 4);
    }

    // A label showing the drawn glyph paints what a plain-text label of that glyph, font and colour paints, and
    // each glyph, font and colour is drawn once.
    void textPixmapPaintsAsTheLabelWould_data() {
        QTest::addColumn<QString>("glyph");
        QTest::addColumn<int>("px");
        QTest::newRow("colour emoji") << QStringLiteral("👶") << 38;
        QTest::newRow("emoji, small") << QStringLiteral("📊") << 16;
        QTest::newRow("symbol") << QStringLiteral("✎") << 26;
    }
    void textPixmapPaintsAsTheLabelWould() {
        QFETCH(QString, glyph);
        QFETCH(int, px);
        QWidget window;
        auto* asText = new QLabel(glyph, &window);
        auto* asPicture = new QLabel(&window);
        asText->setTextFormat(Qt::PlainText);
        // The size and colour as the menu gives its texts.
        asText->setStyleSheet(QStringLiteral("font-size:%1px;color:#006400;background:transparent;").arg(px));
        asText->ensurePolished();
        const QFont font = asText->font();
        QCOMPARE(font.pixelSize(), px);
        const int before = GlyphIcons::drawnCount();
        const QPixmap drawn = GlyphIcons::textPixmap(glyph, font, QColor(0x00, 0x64, 0x00), 1.0);
        QCOMPARE(GlyphIcons::textPixmap(glyph, font, QColor(0x00, 0x64, 0x00), 1.0).cacheKey(), drawn.cacheKey());
        QCOMPARE(GlyphIcons::drawnCount(), before + 1);
        QVERIFY(GlyphIcons::textPixmap(glyph, font, Qt::red, 1.0).cacheKey() != drawn.cacheKey());
        asPicture->setPixmap(drawn);
        QCOMPARE(asPicture->sizeHint(), asText->sizeHint());
        // Side by side on one window: each painted over the same background.
        asText->setGeometry(QRect(QPoint(0, 0), asText->sizeHint()));
        asPicture->setGeometry(QRect(QPoint(0, 100), asPicture->sizeHint()));
        window.resize(200, 200);
        QCOMPARE(window.grab(asPicture->geometry()).toImage(), window.grab(asText->geometry()).toImage());
    }

    void emptyGlyphGivesNoIcon() {
        const int before = GlyphIcons::drawnCount();
        QVERIFY(FormKit::glyphIcon(QString(), Qt::red, 20).isNull());
        QCOMPARE(GlyphIcons::drawnCount(), before);
    }
};

VELTARO_TEST_MAIN(TestGlyphIcons)
#include "test_glyph_icons.moc"
