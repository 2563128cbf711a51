// Page frames arrive as encoded images; WIC turns them into bitmaps that WM_PAINT can draw.
#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>

#include <string>

#include "platform/browser/Controller.h"
#include "text/Base64.h"

namespace pmb {

namespace {

// Releases its pointer when the scope ends, so every early return in DecodeFrame frees the COM
// objects made so far.
template <typename T>
struct ComRelease {
    T* p = nullptr;
    ~ComRelease() {
        if (p != nullptr) p->Release();
    }
};

}  // namespace

std::string Unbase64(const std::string& text) { return DecodeBase64(text.data(), text.size()); }

namespace {

// COM for WIC on the calling thread, for as long as one frame takes; a thread that already has
// COM (of either kind) keeps it as it is.
struct ComScope {
    // CoInitializeEx gives S_FALSE when the thread already has the same apartment, and that still
    // counts as success, so the uninitialize stays balanced. RPC_E_CHANGED_MODE for a
    // multithreaded thread is a failure, so that thread's COM is left untouched.
    HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    ~ComScope() {
        if (SUCCEEDED(hr)) CoUninitialize();
    }
};

}  // namespace

HBITMAP DecodeFrame(const std::string& encoded, SIZE* size) {
    ComScope com;
    ComRelease<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory.p))))
        return nullptr;
    ComRelease<IStream> stream;
    stream.p = SHCreateMemStream(reinterpret_cast<const BYTE*>(encoded.data()),
                                 static_cast<UINT>(encoded.size()));
    ComRelease<IWICBitmapDecoder> decoder;
    ComRelease<IWICBitmapFrameDecode> frame;
    ComRelease<IWICFormatConverter> converter;
    // The first failing step ends the chain, and the destructors release whatever was created.
    if (stream.p == nullptr ||
        FAILED(factory.p->CreateDecoderFromStream(stream.p, nullptr, WICDecodeMetadataCacheOnDemand,
                                                  &decoder.p)) ||
        FAILED(decoder.p->GetFrame(0, &frame.p)) ||
        FAILED(factory.p->CreateFormatConverter(&converter.p)) ||
        FAILED(converter.p->Initialize(frame.p, GUID_WICPixelFormat32bppBGRA,
                                       WICBitmapDitherTypeNone, nullptr, 0,
                                       WICBitmapPaletteTypeCustom)))
        return nullptr;
    UINT width = 0, height = 0;
    // An image with zero width or height is rejected before any bitmap is made.
    if (FAILED(converter.p->GetSize(&width, &height)) || width == 0 || height == 0) return nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    // A negative height makes the DIB top-down, so WIC's first row becomes the bitmap's top row.
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap == nullptr) return nullptr;
    // Rows are width * 4 bytes with no padding: an 800 by 600 frame copies 3200-byte rows into a
    // buffer of 1,920,000 bytes.
    if (FAILED(converter.p->CopyPixels(nullptr, width * 4, width * height * 4,
                                       static_cast<BYTE*>(bits)))) {
        DeleteObject(bitmap);
        return nullptr;
    }
    // `size` is written only on success, so a null result leaves the caller's size unchanged.
    size->cx = static_cast<LONG>(width);
    size->cy = static_cast<LONG>(height);
    return bitmap;
}

}  // namespace pmb
