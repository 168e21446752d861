#pragma once
// The face of a push button that shows a glyph beside its caption, drawn by
// the window that owns the button (an owner-drawn button): the glyph, a gap
// and the caption, centred together; the greyed glyph while the button is
// disabled. The frame is the theme's push button, or the classic one when no
// theme is active.
#include <windows.h>

#include "ui/Picture.h"

// gap: pixels between glyph and caption, already scaled for the DPI.
void DrawGlyphButton(const DRAWITEMSTRUCT& item, const Picture& glyph, const Picture& greyedGlyph, int gap);
