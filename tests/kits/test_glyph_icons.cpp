#include "screen_test_base.h"
#include "test_registry.h"
#include "widgets/controls.h"
#include "widgets/glyph_icons.h"

#include <QImage>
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

    void emptyGlyphGivesNoIcon() {
        const int before = GlyphIcons::drawnCount();
        QVERIFY(FormKit::glyphIcon(QString(), Qt::red, 20).isNull());
        QCOMPARE(GlyphIcons::drawnCount(), before);
    }
};

VELTARO_TEST_MAIN(TestGlyphIcons)
#include "test_glyph_icons.moc"
