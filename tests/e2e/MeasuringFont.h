#pragma once
// A font asked for by face name, pixel height and weight, selected into a
// device context of the test, the way a window's font is. What the context
// really selects is what the font mapper found on this machine: another face
// when the one asked for is missing.
#include <windows.h>

#include <string>
#include <string_view>

#include "common/UniqueHandle.h"

// A pixel darker than middle grey: part of a text's strokes on a light
// background.
inline bool IsDark(unsigned red, unsigned green, unsigned blue) { return red + green + blue < 3 * 128; }

class MeasuringFont {
public:
    MeasuringFont(const wchar_t* face, int pixelHeight, bool bold);

    // The family of the face selected, as the font file itself names it.
    std::wstring Family() const;
    // The width of a line of text in pixels.
    int Width(std::wstring_view text) const;
    // The height of its cell, ascent and descent (tmHeight): what a line of
    // it takes from the top of its highest letter to the bottom of its lowest.
    int CellHeight() const;
    // The dark pixels of a line of text drawn in black on white: how much
    // ink the face takes for it.
    int DarkPixels(std::wstring_view text) const;

private:
    MemoryDC dc_;
    UniqueFont font_;
    SelectObjectGuard select_;
};
