/*
 * Decodes PNG bytes held in memory with WIC into a 32-bit top-down DIB section. BitmapOfPng clears
 * the size, rejects empty or oversized input, keeps COM open for the call through ComScope, and
 * asks DecodePng for the bitmap. DecodePng chains the factory, a memory stream, the decoder, the
 * first frame and a converter to 32bppBGR, each step only when the last one succeeded. It then
 * checks the size and copies the pixels into a new section. The bitmap and the size leave only on
 * full success; otherwise the result is empty and the size zero.
 */
#include "platform/PngBitmap.h"

#include <wincodec.h>
#include <wrl/client.h>

using Microsoft::WRL::ComPtr;

namespace {

// COM for the life of the object, on a thread that may have it already.
class ComScope {
public:
    ComScope() : hr_(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)) {}
    ~ComScope() {
        // CoInitializeEx also succeeds, with S_FALSE, when COM is already open on the thread, and
        // each success needs its own CoUninitialize; a failure, such as a different apartment
        // mode, needs none.
        if (SUCCEEDED(hr_)) CoUninitialize();
    }
    ComScope(const ComScope&) = delete;
    ComScope& operator=(const ComScope&) = delete;

private:
    HRESULT hr_;
};

HRESULT DecodePng(const std::string& png, UINT* width, UINT* height, ScopedGdiObject* bitmap) {
    ComPtr<IWICImagingFactory> factory;
    ComPtr<IWICStream> stream;
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    ComPtr<IWICFormatConverter> converter;
    HRESULT hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory));
    if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
    if (SUCCEEDED(hr))
        hr = stream->InitializeFromMemory(reinterpret_cast<BYTE*>(const_cast<char*>(png.data())),
                                          static_cast<DWORD>(png.size()));
    if (SUCCEEDED(hr))
        hr = factory->CreateDecoderFromStream(stream.Get(), nullptr, WICDecodeMetadataCacheOnDemand,
                                              &decoder);
    if (SUCCEEDED(hr)) hr = decoder->GetFrame(0, &frame);
    if (SUCCEEDED(hr)) hr = factory->CreateFormatConverter(&converter);
    if (SUCCEEDED(hr))
        hr =
            converter->Initialize(frame.Get(), GUID_WICPixelFormat32bppBGR, WICBitmapDitherTypeNone,
                                  nullptr, 0.0, WICBitmapPaletteTypeCustom);
    if (SUCCEEDED(hr)) hr = converter->GetSize(width, height);
    if (FAILED(hr)) return hr;
    if (*width == 0 || *height == 0 || *width > 32768 || *height > 32768) return E_FAIL;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(*width);
    // A negative height makes the section top-down, the row order CopyPixels writes.
    info.bmiHeader.biHeight = -static_cast<LONG>(*height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedGdiObject section(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!section || !bits) return E_OUTOFMEMORY;
    // Rows are packed at four bytes a pixel, so a width of 100 gives a stride of 400.
    const UINT stride = *width * 4;
    hr = converter->CopyPixels(nullptr, stride, stride * *height, static_cast<BYTE*>(bits));
    if (FAILED(hr)) return hr;
    *bitmap = std::move(section);
    return S_OK;
}

}  // namespace

ScopedGdiObject BitmapOfPng(const std::string& png, SIZE* size) {
    size->cx = size->cy = 0;
    if (png.empty() || png.size() > 0x7FFFFFFF) return {};
    ComScope com;
    UINT width = 0, height = 0;
    ScopedGdiObject bitmap;
    if (FAILED(DecodePng(png, &width, &height, &bitmap))) return {};
    size->cx = static_cast<LONG>(width);
    size->cy = static_cast<LONG>(height);
    return bitmap;
}
