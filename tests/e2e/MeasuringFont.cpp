#include "MeasuringFont.h"

#include <vector>

#include "common/TopDownBitmap.h"

MeasuringFont::MeasuringFont(const wchar_t* face, int pixelHeight, bool bold)
    : dc_(nullptr),
      // Asked for as the program asks for its fonts (app/Form.cpp).
      font_(::CreateFontW(-pixelHeight, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET,
                          OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH | FF_SWISS, face)),
      select_(dc_.get(), font_.get()) {}

std::wstring MeasuringFont::Family() const {
    // The outline metrics carry the names in the font file; for a face
    // reached through a substitute, GetTextFaceW answers with the name that
    // was asked for. A bitmap face has no outline metrics, only its name.
    const UINT size = ::GetOutlineTextMetricsW(dc_.get(), 0, nullptr);
    std::vector<BYTE> buffer(size);
    auto* metrics = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
    if (size == 0 || !::GetOutlineTextMetricsW(dc_.get(), size, metrics)) {
        wchar_t face[LF_FACESIZE] = L"";
        ::GetTextFaceW(dc_.get(), LF_FACESIZE, face);
        return face;
    }
    return reinterpret_cast<const wchar_t*>(buffer.data() + reinterpret_cast<size_t>(metrics->otmpFamilyName));
}

int MeasuringFont::Width(std::wstring_view text) const {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc_.get(), text.data(), static_cast<int>(text.size()), &extent);
    return extent.cx;
}

int MeasuringFont::CellHeight() const {
    TEXTMETRICW metrics{};
    return ::GetTextMetricsW(dc_.get(), &metrics) ? metrics.tmHeight : 0;
}

int MeasuringFont::DarkPixels(std::wstring_view text) const {
    SIZE extent{};
    ::GetTextExtentPoint32W(dc_.get(), text.data(), static_cast<int>(text.size()), &extent);
    // A margin of a few pixels on every side, for glyphs that reach beyond
    // their advance.
    const int width = extent.cx + 8, height = extent.cy + 8;
    void* bits = nullptr;
    const UniqueBitmap bitmap = TopDownBitmap(width, height, bits);
    if (!bitmap) return 0;
    SelectObjectGuard selectBitmap(dc_.get(), bitmap.get());
    ::PatBlt(dc_.get(), 0, 0, width, height, WHITENESS);
    ::SetTextColor(dc_.get(), RGB(0, 0, 0));
    ::SetBkMode(dc_.get(), TRANSPARENT);
    ::TextOutW(dc_.get(), 4, 4, text.data(), static_cast<int>(text.size()));
    ::GdiFlush();
    int dark = 0;
    const auto* pixels = static_cast<const DWORD*>(bits);
    for (int i = 0; i < width * height; ++i)
        if (IsDark(pixels[i] & 0xFF, (pixels[i] >> 8) & 0xFF, (pixels[i] >> 16) & 0xFF)) ++dark;
    return dark;
}
