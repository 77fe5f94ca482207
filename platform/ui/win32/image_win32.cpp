/*
 * Moves images between encoded bytes, in-memory pixels and GDI objects through the Windows Imaging
 * Component. DecodeImage turns file bytes into 32-bit straight-alpha BGRA pixels. BitmapOver and
 * IconOf turn those pixels into a bitmap flattened onto a colour or into an alpha icon, and
 * SavePng writes a bitmap out as a PNG file. The decode and save calls each open COM on the
 * calling thread for their duration. Every interface they hold is wrapped in Ref and released in
 * reverse order of creation when the function returns.
 */
#include "platform/ui/win32/win32_common.h"
#include "platform/ui/win32/image_win32.h"

#include <wincodec.h>


namespace ui::win32 {
namespace {

// COM for the calling thread for as long as the object lives.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // SUCCEEDED covers S_FALSE, which means COM was already open on this thread; that call
        // must be balanced too. A failed call, such as a different apartment mode, is not undone.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }

private:
    HRESULT hr_;
};

template <class T>
struct Ref {
    T* p = nullptr;
    ~Ref() {
        if (p) p->Release();
    }
    // Taking the address hands the inner pointer straight to COM out-parameters. Each Ref here is
    // passed this way only while still empty.
    T** operator&() { return &p; }
    T* operator->() const { return p; }
    explicit operator bool() const { return p != nullptr; }
};

bool Factory(Ref<IWICImagingFactory>& factory) {
    return SUCCEEDED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER, IID_IWICImagingFactory,
                                      reinterpret_cast<void**>(&factory)));
}

HBITMAP DibSection(int width, int height, void** bits) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(bi.bmiHeader);
    bi.bmiHeader.biWidth = width;
    // Negative height makes the DIB top-down, matching the row order of Pixels. The DIB is 32 bits
    // per pixel, with memory in bits owned by the returned bitmap.
    bi.bmiHeader.biHeight = -height;  // top row first
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    return CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, bits, nullptr, 0);
}

}  // namespace

bool DecodeImage(const std::vector<uint8_t>& bytes, Pixels& out) {
    if (bytes.empty()) return false;
    ComScope com;
    Ref<IWICImagingFactory> factory;
    Ref<IWICStream> stream;
    Ref<IWICBitmapDecoder> decoder;
    Ref<IWICBitmapFrameDecode> frame;
    Ref<IWICFormatConverter> converter;
    // Each step runs only if the previous one succeeded. Only frame 0 is decoded, so later frames
    // of a multi-frame image are ignored, and the converter turns any source format into 32bpp
    // BGRA.
    if (!Factory(factory) || FAILED(factory->CreateStream(&stream)) ||
        FAILED(stream->InitializeFromMemory(const_cast<BYTE*>(bytes.data()), DWORD(bytes.size()))) ||
        FAILED(factory->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)) || FAILED(factory->CreateFormatConverter(&converter)) ||
        FAILED(converter->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA, WICBitmapDitherTypeNone, nullptr, 0.0,
                                     WICBitmapPaletteTypeCustom)))
        return false;
    UINT w = 0, h = 0;
    if (FAILED(converter->GetSize(&w, &h)) || w == 0 || h == 0) return false;
    out.width = int(w);
    out.height = int(h);
    // Stride is w*4 bytes per row and the buffer size is in bytes, so the uint32 count is
    // multiplied by 4.
    out.bgra.assign(size_t(w) * h, 0);
    return SUCCEEDED(converter->CopyPixels(nullptr, w * 4, UINT(out.bgra.size() * 4),
                                           reinterpret_cast<BYTE*>(out.bgra.data())));
}

HBITMAP BitmapOver(const Pixels& pixels, COLORREF back) {
    void* bits = nullptr;
    HBITMAP bmp = DibSection(pixels.width, pixels.height, &bits);
    if (!bmp) return nullptr;
    auto* dst = static_cast<uint32_t*>(bits);
    // BitmapOver needs bgra to hold width*height entries. Read as a little-endian uint32, a BGRA
    // pixel is 0xAARRGGBB, hence the shifts below.
    const uint32_t br = GetRValue(back), bg = GetGValue(back), bb = GetBValue(back);
    for (size_t i = 0; i < pixels.bgra.size(); ++i) {
        const uint32_t p = pixels.bgra[i];
        const uint32_t a = p >> 24, r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        // Straight-alpha blend onto the background. For example, r=200, a=128, br=255 gives (25600
        // + 32385) / 255 = 227.
        const uint32_t R = (r * a + br * (255 - a)) / 255, G = (g * a + bg * (255 - a)) / 255,
                       B = (b * a + bb * (255 - a)) / 255;
        dst[i] = (R << 16) | (G << 8) | B;  // no alpha left: the control shows it as it is
    }
    return bmp;
}

HICON IconOf(const Pixels& pixels) {
    void* bits = nullptr;
    HBITMAP color = DibSection(pixels.width, pixels.height, &bits);
    if (!color) return nullptr;
    // The straight-alpha BGRA pixels go in unchanged, giving the icon its per-pixel alpha.
    memcpy(bits, pixels.bgra.data(), pixels.bgra.size() * 4);
    HBITMAP mask = CreateBitmap(pixels.width, pixels.height, 1, 1, nullptr);
    ICONINFO info{TRUE, 0, 0, mask, color};
    HICON icon = CreateIconIndirect(&info);
    // CreateIconIndirect copies both bitmaps, so they are freed here; the caller owns the returned
    // icon.
    DeleteObject(color);
    DeleteObject(mask);
    return icon;
}

bool SavePng(HBITMAP bitmap, const std::string& utf8Path) {
    ComScope com;
    Ref<IWICImagingFactory> factory;
    Ref<IWICBitmap> source;
    Ref<IWICStream> stream;
    Ref<IWICBitmapEncoder> encoder;
    Ref<IWICBitmapFrameEncode> frame;
    const std::wstring path = Utf8ToWide(utf8Path);
    // Alpha is ignored on the way in, and the output is requested as 24-bit BGR. The path is
    // converted from UTF-8 so names outside the ANSI code page work.
    if (!Factory(factory) || FAILED(factory->CreateBitmapFromHBITMAP(bitmap, nullptr, WICBitmapIgnoreAlpha, &source)) ||
        FAILED(factory->CreateStream(&stream)) || FAILED(stream->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(stream.p, WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&frame, nullptr)) || FAILED(frame->Initialize(nullptr)))
        return false;
    UINT w = 0, h = 0;
    source->GetSize(&w, &h);
    WICPixelFormatGUID format = GUID_WICPixelFormat24bppBGR;
    // SetPixelFormat may replace format with the closest one PNG supports, and WriteSource
    // converts to it. The frame must be committed before the encoder.
    if (FAILED(frame->SetSize(w, h)) || FAILED(frame->SetPixelFormat(&format)) ||
        FAILED(frame->WriteSource(source.p, nullptr)) || FAILED(frame->Commit()) || FAILED(encoder->Commit()))
        return false;
    return true;
}

}  // namespace ui::win32
