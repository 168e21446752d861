/*
 * Turns bitmap resources into drawing bitmaps and blends them onto a device context. Load picks a
 * stored size, checks the resource and either copies its pixels or scales them down into a bitmap
 * from Blank. Greyed derives a second picture from the first one's pixels, and Draw shows either.
 * Pixels stay premultiplied throughout, which the averaging, the greying and the final blend all
 * rely on.
 */
#include "ui/Picture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "common/TopDownBitmap.h"

namespace {
// A bitmap resource as the build makes it: the header, then the pixels, 32
// bits each, premultiplied, rows top-down.
struct StoredBitmap {
    int width;
    int height;
    // Points into the program's own resource data, so it is not freed.
    const BYTE* pixels;
};

StoredBitmap ResourceBitmap(int id) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_BITMAP);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) throw std::runtime_error("The picture resource " + std::to_string(id) + " is missing");
    const DWORD size = ::SizeofResource(module, found);
    BITMAPINFOHEADER header{};
    // A resource too short for a header leaves the header zeroed, and the check below refuses it.
    if (size >= sizeof header) std::memcpy(&header, data, sizeof header);
    // A top-down bitmap states its height as a negative number: -32 means 32 rows. A bottom-up one
    // comes out negative here and is refused.
    const long long rows = -static_cast<long long>(header.biHeight);
    const long long bytes = static_cast<long long>(header.biWidth) * rows * 4;
    if (size < sizeof header || header.biSize < sizeof header || header.biPlanes != 1 || header.biBitCount != 32 ||
        header.biCompression != BI_RGB || header.biClrUsed != 0 || header.biWidth <= 0 || rows <= 0 ||
        bytes > static_cast<long long>(size) - header.biSize)
        throw std::runtime_error("The picture resource " + std::to_string(id) + " is not a top-down 32-bit bitmap");
    return {static_cast<int>(header.biWidth), static_cast<int>(rows), static_cast<const BYTE*>(data) + header.biSize};
}

// Along one axis, the old pixels under each new one and the share each has
// in it.
struct Share {
    int from;
    double weight;
};
// The shares of each new pixel add up to 1. From 3 pixels to 2 the step is 1.5: the first new
// pixel takes 2/3 of old pixel 0 and 1/3 of old pixel 1, the second 1/3 of pixel 1 and 2/3 of
// pixel 2.
std::vector<std::vector<Share>> AreaShares(int from, int to) {
    std::vector<std::vector<Share>> shares(static_cast<size_t>(to));
    const double step = static_cast<double>(from) / to;
    for (int i = 0; i < to; ++i) {
        const double begin = i * step;
        const double end = (i + 1) * step;
        for (int j = static_cast<int>(begin); j < from && j < end; ++j) {
            const double covered = std::min(end, j + 1.0) - std::max(begin, static_cast<double>(j));
            // Drops the slivers that rounding leaves where an edge should fall exactly between two
            // pixels.
            if (covered > 1e-9) shares[static_cast<size_t>(i)].push_back({j, covered / step});
        }
    }
    return shares;
}
}  // namespace

// With sizes 16, 24 and 32, an edge of 20 gives 24 and an edge of 40 gives 32. An empty list gives
// 0, which is no valid index, so callers check for that first.
size_t BestPictureSource(std::span<const PictureSource> sources, int edge) {
    size_t best = 0;
    for (size_t i = 0; i < sources.size(); ++i) {
        const int size = sources[i].size;
        const int bestSize = sources[best].size;
        // A larger stored size scales down cleanly; a smaller one would blur.
        if (size == edge) return i;
        if (size > edge && (bestSize < edge || size < bestSize)) best = i;
        if (size < edge && bestSize < edge && size > bestSize) best = i;
    }
    return best;
}

void ScalePixelsDown(const BYTE* from, int fromWidth, int fromHeight, BYTE* to, int toWidth, int toHeight) {
    // Across first, into rows of the new width, then down.
    const auto across = AreaShares(fromWidth, toWidth);
    const auto down = AreaShares(fromHeight, toHeight);
    // Kept as doubles, so that rounding happens once, at the end, and not in both passes.
    std::vector<double> rows(static_cast<size_t>(fromHeight) * toWidth * 4);
    for (int y = 0; y < fromHeight; ++y)
        for (int x = 0; x < toWidth; ++x)
            for (const Share& share : across[static_cast<size_t>(x)])
                for (int c = 0; c < 4; ++c)
                    rows[(static_cast<size_t>(y) * toWidth + x) * 4 + c] +=
                        share.weight * from[(static_cast<size_t>(y) * fromWidth + share.from) * 4 + c];
    for (int y = 0; y < toHeight; ++y)
        for (int x = 0; x < toWidth; ++x)
            for (int c = 0; c < 4; ++c) {
                double sum = 0;
                for (const Share& share : down[static_cast<size_t>(y)])
                    sum += share.weight * rows[(static_cast<size_t>(share.from) * toWidth + x) * 4 + c];
                // Adding 0.5 rounds to the nearest value; the clamp keeps the result within a
                // byte.
                to[(static_cast<size_t>(y) * toWidth + x) * 4 + c] =
                    static_cast<BYTE>(std::clamp(sum + 0.5, 0.0, 255.0));
            }
}

Picture Picture::Blank(int width, int height) {
    void* bits = nullptr;
    UniqueBitmap bitmap = TopDownBitmap(width, height, bits);
    if (!bitmap) throw std::runtime_error("No memory for a picture");
    return Picture(std::move(bitmap), bits, width, height);
}

Picture Picture::Load(std::span<const PictureSource> sources, int edge) {
    // An empty picture is no error: it has no size, and Draw and Greyed accept it.
    if (sources.empty() || edge <= 0) return {};
    const StoredBitmap stored = ResourceBitmap(sources[BestPictureSource(sources, edge)].resourceId);
    // Only ever smaller: a picture smaller than its frame is drawn as it is.
    const int width = std::min(edge, stored.width);
    // With an edge of 20, a stored 24 shrinks to 20; with an edge of 40, a stored 32 stays 32, so
    // callers must ask the picture for its size.
    const int height = std::min(edge, stored.height);

    Picture picture = Blank(width, height);
    auto* bits = static_cast<BYTE*>(picture.bits_);
    if (width == stored.width && height == stored.height)
        std::memcpy(bits, stored.pixels, static_cast<size_t>(width) * height * 4);
    else
        ScalePixelsDown(stored.pixels, stored.width, stored.height, bits, width, height);
    return picture;
}

Picture Picture::Greyed() const {
    if (!bitmap_) return {};
    Picture grey = Blank(width_, height_);
    const auto* from = static_cast<const BYTE*>(bits_);
    auto* to = static_cast<BYTE*>(grey.bits_);
    for (int i = 0; i < width_ * height_; ++i, from += 4, to += 4) {
        // The luminance weights below add up to 256, so the shift by 8 brings the sum back to the
        // range of a byte.
        const int alpha = from[3];
        // Luminance, lifted towards white as a disabled control's text is,
        // and premultiplied again.
        const int luminance = (from[2] * 77 + from[1] * 150 + from[0] * 29) >> 8;
        // In premultiplied pixels white equals alpha, so this goes three fifths of the way there:
        // opaque black becomes 153. As no colour exceeds its alpha, the result does not either.
        const int lifted = luminance + (alpha - luminance) * 3 / 5;
        to[0] = to[1] = to[2] = static_cast<BYTE>(lifted);
        to[3] = static_cast<BYTE>(alpha);
    }
    return grey;
}

void Picture::Draw(HDC dc, int x, int y, const RECT& clip) const {
    if (!bitmap_) return;
    RECT picture{x, y, x + width_, y + height_};
    RECT visible;
    // Only the overlap is blended, because GdiAlphaBlend fails when the source rectangle reaches
    // outside the bitmap. With x at -3 and the clip starting at 0, reading starts at the picture's
    // column 3.
    if (!::IntersectRect(&visible, &picture, &clip)) return;
    MemoryDC memory(dc);
    SelectObjectGuard select(memory.get(), bitmap_.get());
    // The constant alpha of 255 leaves the transparency to each pixel's own alpha.
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top,
                    memory.get(), visible.left - x, visible.top - y, visible.right - visible.left,
                    visible.bottom - visible.top, blend);
}
