#include "ui/Picture.h"

#include <wincodec.h>

#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {
void Check(HRESULT result, const char* what) {
    if (FAILED(result)) {
        char code[16];
        std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(result));
        throw std::runtime_error(std::string("The picture could not be ") + what + " (error 0x" + code + ")");
    }
}

std::span<const BYTE> ResourceBytes(int id) {
    HMODULE module = ::GetModuleHandleW(nullptr);
    HRSRC found = ::FindResourceW(module, MAKEINTRESOURCEW(id), RT_RCDATA);
    HGLOBAL loaded = found ? ::LoadResource(module, found) : nullptr;
    const void* data = loaded ? ::LockResource(loaded) : nullptr;
    if (!data) throw std::runtime_error("The picture resource " + std::to_string(id) + " is missing");
    return {static_cast<const BYTE*>(data), ::SizeofResource(module, found)};
}
}  // namespace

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

Picture Picture::Blank(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // top-down, as WIC hands out rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    UniqueBitmap bitmap(::CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap) throw std::runtime_error("No memory for a picture");
    return Picture(std::move(bitmap), bits, width, height);
}

Picture Picture::Load(std::span<const PictureSource> sources, int edge) {
    if (sources.empty() || edge <= 0) return {};
    const PictureSource& source = sources[BestPictureSource(sources, edge)];
    const std::span<const BYTE> png = ResourceBytes(source.resourceId);

    ComPtr<IWICImagingFactory> factory;
    Check(::CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                             reinterpret_cast<void**>(factory.put())),
          "decoded: no imaging component");
    ComPtr<IWICStream> stream;
    Check(factory->CreateStream(stream.put()), "read");
    Check(stream->InitializeFromMemory(const_cast<BYTE*>(png.data()), static_cast<DWORD>(png.size())), "read");
    ComPtr<IWICBitmapDecoder> decoder;
    Check(factory->CreateDecoderFromStream(stream.get(), nullptr, WICDecodeMetadataCacheOnDemand, decoder.put()),
          "decoded");
    ComPtr<IWICBitmapFrameDecode> frame;
    Check(decoder->GetFrame(0, frame.put()), "decoded");
    // Premultiplied before scaling, so that transparent pixels lend no
    // colour to the edges they are averaged with.
    ComPtr<IWICFormatConverter> converter;
    Check(factory->CreateFormatConverter(converter.put()), "converted");
    Check(converter->Initialize(frame.get(), GUID_WICPixelFormat32bppPBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                WICBitmapPaletteTypeCustom),
          "converted");
    IWICBitmapSource* pixels = converter.get();

    UINT width = 0, height = 0;
    Check(pixels->GetSize(&width, &height), "decoded");
    ComPtr<IWICBitmapScaler> scaler;
    if (static_cast<int>(width) != edge || static_cast<int>(height) != edge) {
        Check(factory->CreateBitmapScaler(scaler.put()), "scaled");
        Check(scaler->Initialize(pixels, static_cast<UINT>(edge), static_cast<UINT>(edge),
                                 WICBitmapInterpolationModeFant),
              "scaled");
        pixels = scaler.get();
        width = height = static_cast<UINT>(edge);
    }

    Picture picture = Blank(static_cast<int>(width), static_cast<int>(height));
    const UINT stride = width * 4;
    Check(pixels->CopyPixels(nullptr, stride, stride * height, static_cast<BYTE*>(picture.bits_)), "decoded");
    ::GdiFlush();
    return picture;
}

Picture Picture::Greyed() const {
    if (!bitmap_) return {};
    Picture grey = Blank(width_, height_);
    const auto* from = static_cast<const BYTE*>(bits_);
    auto* to = static_cast<BYTE*>(grey.bits_);
    for (int i = 0; i < width_ * height_; ++i, from += 4, to += 4) {
        const int alpha = from[3];
        // Luminance, lifted towards white as a disabled control's text is,
        // and premultiplied again.
        const int luminance = (from[2] * 77 + from[1] * 150 + from[0] * 29) >> 8;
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
    if (!::IntersectRect(&visible, &picture, &clip)) return;
    MemoryDC memory(dc);
    SelectObjectGuard select(memory.get(), bitmap_.get());
    BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    ::GdiAlphaBlend(dc, visible.left, visible.top, visible.right - visible.left, visible.bottom - visible.top,
                    memory.get(), visible.left - x, visible.top - y, visible.right - visible.left,
                    visible.bottom - visible.top, blend);
}
