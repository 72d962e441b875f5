#pragma once
// Icons drawn from a text glyph (an emoji or a symbol) in one colour. Drawing a colour-emoji glyph decodes the
// font's PNG each time, so each glyph, colour and size is drawn once and the icon shared afterwards.

#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>
#include <QString>

namespace GlyphIcons {

// The glyph drawn at `size` logical pixels (twice that in device pixels); a null icon for an empty glyph.
// User-interface thread only.
QIcon icon(const QString& glyph, const QColor& colour, int size);

// The glyph as a label of that font and colour shows it, drawn once per glyph, font, colour and pixel ratio: a
// label holding a colour emoji as text decodes its PNG again at every layout pass and every paint.
QPixmap textPixmap(const QString& glyph, const QFont& font, const QColor& colour, qreal pixelRatio);

// How many icons have been drawn since the process started (the rest came from the cache).
int drawnCount();

} // namespace GlyphIcons
