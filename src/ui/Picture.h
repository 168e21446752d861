#pragma once
// Pictures with transparency, stored ready to draw: each size a bitmap
// resource of 32-bit premultiplied pixels, which becomes the drawing bitmap as
// it is (no decoder is loaded) and is drawn alpha-blended. A picture is kept
// at several sizes, one per common scale, and the one that fits the window's
// DPI is used as it is; only in between is it scaled, down from the next
// larger size by area-averaging, so it stays sharp.
#include <windows.h>

#include <span>

#include "common/UniqueHandle.h"

// One stored size of a picture: its edge length in pixels and its resource.
struct PictureSource {
    int size;
    int resourceId;
};

class Picture {
public:
    Picture() = default;
    // The picture edge pixels wide and high, from the best of the sources.
    // Throws when the resource is missing or not such a bitmap.
    static Picture Load(std::span<const PictureSource> sources, int edge);

    explicit operator bool() const noexcept { return static_cast<bool>(bitmap_); }
    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }

    // A grey, lighter copy with the same transparency: the disabled look.
    Picture Greyed() const;

    // Blends the picture with its top-left corner at x, y, clipped to clip.
    void Draw(HDC dc, int x, int y, const RECT& clip) const;

private:
    Picture(UniqueBitmap bitmap, void* bits, int width, int height)
        : bitmap_(std::move(bitmap)), bits_(bits), width_(width), height_(height) {}
    static Picture Blank(int width, int height);

    UniqueBitmap bitmap_;
    void* bits_ = nullptr;  // top-down rows of premultiplied BGRA, owned by bitmap_
    int width_ = 0;
    int height_ = 0;
};

// Which stored size serves for edge pixels: the exact one, else the
// smallest larger one, else the largest. Index into sources.
size_t BestPictureSource(std::span<const PictureSource> sources, int edge);

// Scales premultiplied 32-bit pixels (rows without padding) down, or keeps
// their size: each new pixel is the mean of the old pixels under it, each
// weighted by how much of it lies under the new one. Averaged premultiplied,
// transparent pixels lend no colour to the edges they meet.
void ScalePixelsDown(const BYTE* from, int fromWidth, int fromHeight, BYTE* to, int toWidth, int toHeight);
