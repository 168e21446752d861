#pragma once
// The 32-bit bitmap that the pictures are drawn from and that texts are drawn
// into to count their ink: rows from the top down, four bytes a pixel, its
// pixels in memory at bits. Empty when there is no memory for it.
#include <windows.h>

#include "common/UniqueHandle.h"

inline UniqueBitmap TopDownBitmap(int width, int height, void*& bits) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    bits = nullptr;
    return UniqueBitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
}
