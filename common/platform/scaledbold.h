#pragma once

#include <QtGlobal>

namespace orv::platform {

// Keeps bold text bold on screens whose device pixel ratio is above 1 (Xft.dpi 192, say).
//
// The fonts that stand in for the windows' fonts (IPAPGothic for "ＭＳ Ｐゴシック") have no bold
// face, so Qt emboldens their outlines through FreeType, by a stroke that FreeType measures on
// the font's size without the painter's scale. Above a ratio of 1 Qt renders glyphs at the
// logical size through a scaled glyph cache, so the stroke shrinks with the ratio: at 2 the bold
// title has half its weight and looks regular. Glyphs that Qt draws as outlines instead are
// emboldened at their design size and keep their weight at every scale; Qt draws the glyphs
// above a size as outlines, a size that QT_MAX_CACHED_GLYPH_SIZE sets.
//
// From fromPoints up, text is drawn as outlines on such screens; smaller text keeps the cache
// (hinted and fast). Call once after the application is created and before any text is drawn.
// Nothing changes on screens with a ratio of 1, nor where the user has set
// QT_MAX_CACHED_GLYPH_SIZE; the setting does not pass on to programs started later.
void keepBoldWhenScaled(qreal fromPoints);

// The glyph size (device pixels) above which text is drawn as outlines for keepBoldWhenScaled,
// given the logical pixel size of the smallest bold text and the device pixel ratio; 0 when Qt's
// own limit (64) stays.
int outlineGlyphSizeFor(int fromPixels, qreal devicePixelRatio);

} // namespace orv::platform
