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
void DrawProfileRow(const DRAWITEMSTRUCT& item, std::wstring_view time, int margin);
