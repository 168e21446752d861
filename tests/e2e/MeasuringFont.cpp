#include "MeasuringFont.h"

#include <vector>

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
