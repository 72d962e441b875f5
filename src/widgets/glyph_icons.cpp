#include "widgets/glyph_icons.h"

#include <QFont>
#include <QHash>
#include <QPainter>
#include <QPixmap>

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

} // namespace

QIcon icon(const QString& glyph, const QColor& colour, int size) {
    if (glyph.isEmpty()) return {};
    const Key key{glyph, colour.rgba(), size};
    auto& icons = cache();
    if (const auto it = icons.constFind(key); it != icons.constEnd()) return *it;
    if (icons.size() >= kMaxCached) icons.clear();
    return *icons.insert(key, draw(glyph, colour, size));
}

int drawnCount() {
    return g_drawn;
}

} // namespace GlyphIcons
