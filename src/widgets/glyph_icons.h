#pragma once
// Icons drawn from a text glyph (an emoji or a symbol) in one colour. Drawing a colour-emoji glyph decodes the
// font's PNG each time, so each glyph, colour and size is drawn once and the icon shared afterwards.

#include <QColor>
#include <QIcon>
#include <QString>

namespace GlyphIcons {

// The glyph drawn at `size` logical pixels (twice that in device pixels); a null icon for an empty glyph.
// User-interface thread only.
QIcon icon(const QString& glyph, const QColor& colour, int size);

// How many icons have been drawn since the process started (the rest came from the cache).
int drawnCount();

} // namespace GlyphIcons
