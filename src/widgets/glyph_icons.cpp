/*
 * Draws text glyphs into icons and pixmaps and keeps them in two caches, so a repeated request
 * returns a shared image without painting. Both entry points follow the same path: an empty glyph
 * gives a null result, a hit returns at once, and a miss draws, counts and stores. The caches and
 * the counter have no lock, so calls must stay on one thread.
 */
#include "widgets/glyph_icons.h"

#include <QFontMetrics>
#include <QHash>
#include <QPainter>

namespace GlyphIcons {

namespace {

struct Key {
    QString glyph;
    QRgb colour;
    int size;
    bool operator==(const Key&) const = default;
};

size_t qHash(const Key& k, size_t seed = 0) {
    return qHashMulti(seed, k.glyph, k.colour, k.size);
}

// The screens use a few dozen glyphs; a bound keeps a caller that varies colours from growing it for ever.
constexpr qsizetype kMaxCached = 1024;

QHash<Key, QIcon>& cache() {
    static QHash<Key, QIcon> icons;
    return icons;
}

int g_drawn = 0;

// Draws at double resolution: size 24 gives a 48 by 48 pixmap with a 42 pixel font. The ratio is
// set after painting, so the painter works in device pixels and the result still measures 24
// logical pixels.
QIcon draw(const QString& glyph, const QColor& colour, int size) {
    QPixmap pix(size * 2, size * 2);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    QFont f = p.font();
    f.setPixelSize(size * 2 - 6);
    f.setBold(true);
    p.setFont(f);
    p.setPen(colour);
    p.drawText(pix.rect(), Qt::AlignCenter, glyph);
    p.end();
    pix.setDevicePixelRatio(2.0);
    ++g_drawn;
    return QIcon(pix);
}

struct TextKey {
    QString glyph;
    QString font;
    QRgb colour;
    qreal ratio;
    bool operator==(const TextKey&) const = default;
};

size_t qHash(const TextKey& k, size_t seed = 0) {
    return qHashMulti(seed, k.glyph, k.font, k.colour, k.ratio);
}

QHash<TextKey, QPixmap>& textCache() {
    static QHash<TextKey, QPixmap> pixmaps;
    return pixmaps;
}

} // namespace

QPixmap textPixmap(const QString& glyph, const QFont& font, const QColor& colour, qreal pixelRatio) {
    if (glyph.isEmpty()) return {};
    const TextKey key{glyph, font.key(), colour.rgba(), pixelRatio};
    auto& pixmaps = textCache();
    if (const auto it = pixmaps.constFind(key); it != pixmaps.constEnd()) return *it;
    // A full cache is emptied as a whole. Pixmaps already handed out stay valid because their data
    // is implicitly shared.
    if (pixmaps.size() >= kMaxCached) pixmaps.clear();
    // The size a plain-text label gives the same text.
    const QSize size = QFontMetrics(font).size(0, glyph);
    QPixmap pix(size * pixelRatio);
    // Set before painting here, so the text is placed in logical coordinates: a 20 by 16 text at
    // ratio 1.5 fills a 30 by 24 pixmap.
    pix.setDevicePixelRatio(pixelRatio);
    pix.fill(Qt::transparent);
    QPainter p(&pix);
    p.setFont(font);
    p.setPen(colour);
    p.drawText(QRect(QPoint(0, 0), size), Qt::AlignCenter, glyph);
    p.end();
    ++g_drawn;
    return *pixmaps.insert(key, pix);
}

QIcon icon(const QString& glyph, const QColor& colour, int size) {
    if (glyph.isEmpty()) return {};
    const Key key{glyph, colour.rgba(), size};
    auto& icons = cache();
    if (const auto it = icons.constFind(key); it != icons.constEnd()) return *it;
    if (icons.size() >= kMaxCached) icons.clear();
    return *icons.insert(key, draw(glyph, colour, size));
}

// Counts text pixmaps as well as icons, and counts an image again if it is redrawn after its cache
// was emptied.
int drawnCount() {
    return g_drawn;
}

} // namespace GlyphIcons
