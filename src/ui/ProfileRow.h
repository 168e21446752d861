#pragma once
// One row of the main window's profile list, which draws its rows itself:
// the list's items stay the bare names, and only what a row shows grows.
#include <windows.h>

#include <string_view>

// Draws the row of item in its list: the profile's name on the left, cut
// with an ellipsis before it reaches the time; time right-aligned in the
// system's grey text; a selected row in the highlight colours, the time too;
// the focus rectangle where the row has the focus. margin is the gap at
// either end of the row; twice it lies between the name and the time. Every colour is
// the system's at the time of painting, so a high-contrast scheme shows.
// An empty list (itemID -1) shows the focus rectangle alone, while it has the
// focus.
void DrawProfileRow(const DRAWITEMSTRUCT& item, std::wstring_view time, int margin);

// The height of a row whose font's cell (its ascent and descent, tmHeight)
// is fontCellHeight: the whole cell, so that no letter is cut at either
// edge, and never less than the 13 pixels the window was laid out for at 96
// DPI, scaled to dpi. A face's cell does not grow in proportion to the DPI
// (hinting rounds it), so the scaled 13 alone can be a pixel short.
int ProfileRowHeight(int fontCellHeight, UINT dpi);

// ProfileRowHeight for the font list draws its rows in, measured, at dpi.
int ProfileRowHeightOf(HWND list, UINT dpi);
