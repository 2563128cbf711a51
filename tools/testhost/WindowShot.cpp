/*
 * Takes pictures of what the display shows in a window's screen rectangle, so anything covering
 * the window appears too. All three public functions share CaptureScreen, which yields top-down
 * BGRA rows with alpha forced opaque. SaveWindowShot encodes those rows as PNG through WIC,
 * CountWindowColours counts distinct RGB values, and ScreenAreaHash folds every byte into a 64-bit
 * FNV-1a hash. A failed capture gives E_FAIL, -1 or 0 respectively.
 */
#include "testhost/WindowShot.h"

#include <wincodec.h>
#include <wrl/client.h>

#include <set>
#include <vector>

using Microsoft::WRL::ComPtr;

namespace {

// A rectangle of the display as top-down 32-bit BGRA pixels.
bool CaptureScreen(const RECT& rect, int* width, int* height, std::vector<BYTE>* pixels) {
    *width = rect.right - rect.left;
    *height = rect.bottom - rect.top;
    // An empty or inverted rectangle fails before any GDI object is made.
    if (*width <= 0 || *height <= 0) return false;
    HDC screen = GetDC(nullptr);
    if (screen == nullptr) return false;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, *width, *height);
    HGDIOBJ old = SelectObject(memory, bitmap);
    BOOL copied =
        BitBlt(memory, 0, 0, *width, *height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    // The bitmap is deselected first because GetDIBits requires it not to be selected into a
    // device context.
    SelectObject(memory, old);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = *width;
    // A negative height asks for top-down rows, the order WritePixels expects.
    info.bmiHeader.biHeight = -*height;  // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    pixels->assign(static_cast<size_t>(*width) * *height * 4, 0);
    int lines =
        copied ? GetDIBits(memory, bitmap, 0, *height, pixels->data(), &info, DIB_RGB_COLORS) : 0;
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    // The alpha bytes from the screen copy are not meaningful, so they are set to 0xFF; this keeps
    // the PNG opaque and the hash stable.
    for (size_t i = 3; i < pixels->size(); i += 4) (*pixels)[i] = 0xFF;  // opaque
    // Succeeds only when every row was copied.
    return lines == *height;
}

bool CaptureWindow(HWND window, int* width, int* height, std::vector<BYTE>* pixels) {
    RECT rect;
    return GetWindowRect(window, &rect) && CaptureScreen(rect, width, height, pixels);
}

}  // namespace

HRESULT SaveWindowShot(HWND window, const std::wstring& pngPath) {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    if (!CaptureWindow(window, &width, &height, &pixels)) return E_FAIL;
    // COM is initialised per call and released only if this call's initialisation succeeded,
    // S_FALSE included; a thread in another apartment mode goes on without releasing.
    HRESULT init = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    HRESULT hr = S_OK;
    {
        ComPtr<IWICImagingFactory> factory;
        ComPtr<IWICStream> stream;
        ComPtr<IWICBitmapEncoder> encoder;
        ComPtr<IWICBitmapFrameEncode> frame;
        WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
        if (SUCCEEDED(hr))
            hr = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                  IID_PPV_ARGS(&factory));
        if (SUCCEEDED(hr)) hr = factory->CreateStream(&stream);
        if (SUCCEEDED(hr)) hr = stream->InitializeFromFilename(pngPath.c_str(), GENERIC_WRITE);
        if (SUCCEEDED(hr)) hr = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder);
        if (SUCCEEDED(hr)) hr = encoder->Initialize(stream.Get(), WICBitmapEncoderNoCache);
        if (SUCCEEDED(hr)) hr = encoder->CreateNewFrame(&frame, nullptr);
        if (SUCCEEDED(hr)) hr = frame->Initialize(nullptr);
        if (SUCCEEDED(hr)) hr = frame->SetSize(width, height);
        if (SUCCEEDED(hr)) hr = frame->SetPixelFormat(&format);
        if (SUCCEEDED(hr))
            hr = frame->WritePixels(height, width * 4, static_cast<UINT>(pixels.size()),
                                    pixels.data());
        if (SUCCEEDED(hr)) hr = frame->Commit();
        if (SUCCEEDED(hr)) hr = encoder->Commit();
    }
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

int CountWindowColours(HWND window) {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    if (!CaptureWindow(window, &width, &height, &pixels)) return -1;
    std::set<DWORD> colours;
    for (size_t i = 0; i + 3 < pixels.size(); i += 4)
        colours.insert(pixels[i] | pixels[i + 1] << 8 | pixels[i + 2] << 16);
    return static_cast<int>(colours.size());
}

unsigned long long ScreenAreaHash(const RECT& screenRect) {
    int width = 0, height = 0;
    std::vector<BYTE> pixels;
    if (!CaptureScreen(screenRect, &width, &height, &pixels)) return 0;
    // The 64-bit FNV-1a offset basis and prime; every byte, including the forced alpha, is hashed.
    unsigned long long hash = 14695981039346656037ull;  // FNV-1a
    for (BYTE b : pixels) hash = (hash ^ b) * 1099511628211ull;
    return hash;
}
