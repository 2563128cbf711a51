// A picture alone on the clipboard (a screenshot, a picture copied in another program): written
// as a PNG file and inserted as a picture the user chose, so the save attaches it.
#include <windows.h>
#include <shlwapi.h>
#include <wincodec.h>
#include <wrl/client.h>

#include <string>

#include "document/MailSession.h"
#include "platform/ScopedWin.h"
#include "platform/browser/ClipboardBridge.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"

namespace {

using Microsoft::WRL::ComPtr;

// The picture's bytes as a file the image decoders read: PNG as it is, a DIB behind a bitmap
// file header. Empty when the clipboard holds text or HTML (the area pastes those) or no picture.
std::string ClipboardPictureFile(HWND owner) {
    ScopedClipboard clipboard(owner, pmb::kClipboardPatienceMs);
    if (!clipboard.IsOpen() || IsClipboardFormatAvailable(CF_UNICODETEXT) ||
        IsClipboardFormatAvailable(CF_TEXT) ||
        IsClipboardFormatAvailable(pmb::HtmlClipboardFormat()))
        return {};
    std::string bytes;
    if (pmb::ReadClipboardBlock(RegisterClipboardFormatW(L"PNG"), &bytes)) return bytes;
    std::string dib;
    if (!pmb::ReadClipboardBlock(CF_DIB, &dib) || dib.size() < sizeof(BITMAPINFOHEADER))
        return {};
    const auto* info = reinterpret_cast<const BITMAPINFOHEADER*>(dib.data());
    DWORD colours = info->biClrUsed;
    if (colours == 0 && info->biBitCount <= 8) colours = 1u << info->biBitCount;
    DWORD masks = info->biCompression == BI_BITFIELDS && info->biSize == sizeof(BITMAPINFOHEADER)
                      ? 3 * sizeof(DWORD)
                      : 0;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfSize = static_cast<DWORD>(sizeof file + dib.size());
    file.bfOffBits = static_cast<DWORD>(sizeof file + info->biSize + masks +
                                        colours * sizeof(RGBQUAD));
    bytes.assign(reinterpret_cast<const char*>(&file), sizeof file);
    bytes += dib;
    return bytes;
}

// Decodes the picture and writes it as PNG; a picture the decoders refuse writes nothing.
bool WritePng(const std::string& picture, const std::wstring& path) {
    ComPtr<IWICImagingFactory> factory;
    if (FAILED(CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                                IID_PPV_ARGS(&factory))))
        return false;
    ComPtr<IStream> source;
    source.Attach(SHCreateMemStream(reinterpret_cast<const BYTE*>(picture.data()),
                                    static_cast<UINT>(picture.size())));
    ComPtr<IWICBitmapDecoder> decoder;
    ComPtr<IWICBitmapFrameDecode> frame;
    if (!source ||
        FAILED(factory->CreateDecoderFromStream(source.Get(), nullptr,
                                                WICDecodeMetadataCacheOnDemand, &decoder)) ||
        FAILED(decoder->GetFrame(0, &frame)))
        return false;
    ComPtr<IWICStream> target;
    ComPtr<IWICBitmapEncoder> encoder;
    ComPtr<IWICBitmapFrameEncode> out;
    if (FAILED(factory->CreateStream(&target)) ||
        FAILED(target->InitializeFromFilename(path.c_str(), GENERIC_WRITE)) ||
        FAILED(factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, &encoder)) ||
        FAILED(encoder->Initialize(target.Get(), WICBitmapEncoderNoCache)) ||
        FAILED(encoder->CreateNewFrame(&out, nullptr)) || FAILED(out->Initialize(nullptr)))
        return false;
    UINT width = 0, height = 0;
    frame->GetSize(&width, &height);
    WICPixelFormatGUID format = GUID_WICPixelFormat32bppBGRA;
    return SUCCEEDED(out->SetSize(width, height)) && SUCCEEDED(out->SetPixelFormat(&format)) &&
           SUCCEEDED(out->WriteSource(frame.Get(), nullptr)) && SUCCEEDED(out->Commit()) &&
           SUCCEEDED(encoder->Commit());
}

// A new file name in the temporary folder for a pasted picture.
std::wstring PastedPicturePath() {
    wchar_t folder[MAX_PATH];
    if (GetTempPathW(MAX_PATH, folder) == 0) return {};
    std::wstring path = folder;
    path += L"PmHtmlEditPaste";
    CreateDirectoryW(path.c_str(), nullptr);
    wchar_t name[64];
    static unsigned serial = 0;
    wsprintfW(name, L"\\paste%u-%u-%u.png", GetCurrentProcessId(), GetTickCount(), ++serial);
    return path + name;
}

}  // namespace

int PasteClipboardPicture(EditorWindow* editor) {
    const std::string picture = ClipboardPictureFile(editor->window);
    if (picture.empty()) return 0;
    const std::wstring path = PastedPicturePath();
    if (path.empty() || !WritePng(picture, path)) {
        DeleteFileW(path.c_str());
        return 0;
    }
    std::string text(path.size() * kEscapeLength + 1, '\0');
    *WideToText(text.data(), path.c_str(), static_cast<int>(path.size())) = 0;
    return InsertImage(editor, text.c_str());
}
