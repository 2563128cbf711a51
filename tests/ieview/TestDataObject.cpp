/*
 * Implements a one-format IDataObject for drop tests, plus helpers that build the HGLOBAL blocks
 * it carries. The object starts with one reference and frees its block when Release brings the
 * count to zero. It answers only for its own clipboard format on the HGLOBAL medium, and GetData
 * hands out a fresh copy each time so the receiver can free it. MakeDropFiles and MakeUnicodeText
 * produce blocks for the constructor, which takes ownership of them.
 */
#include "TestDataObject.h"

#include <string.h>

namespace ieview_test {

HRESULT TestDataObject::QueryInterface(REFIID riid, void** object) {
    // Only IUnknown and IDataObject are offered; for anything else the out pointer is nulled.
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG TestDataObject::Release() {
    const ULONG left = --references_;
    // Returns the count after the decrement, and the object is deleted when it reaches zero.
    if (left == 0) delete this;
    return left;
}

HRESULT TestDataObject::QueryGetData(FORMATETC* format) {
    if (format == nullptr) return E_INVALIDARG;
    if (format->cfFormat != format_) return DV_E_FORMATETC;
    // tymed is a bit mask, so any request that includes TYMED_HGLOBAL is accepted.
    if ((format->tymed & TYMED_HGLOBAL) == 0) return DV_E_TYMED;
    return S_OK;
}

HRESULT TestDataObject::GetData(FORMATETC* format, STGMEDIUM* medium) {
    HRESULT hr = QueryGetData(format);
    if (hr != S_OK) return hr;
    // The receiver owns what it gets: a copy of the block.
    const SIZE_T size = GlobalSize(memory_);
    HGLOBAL copy = GlobalAlloc(GMEM_MOVEABLE, size);
    if (copy == nullptr) return E_OUTOFMEMORY;
    memcpy(GlobalLock(copy), GlobalLock(memory_), size);
    GlobalUnlock(memory_);
    GlobalUnlock(copy);
    medium->tymed = TYMED_HGLOBAL;
    medium->hGlobal = copy;
    // With no release object, the receiver frees the copy itself through ReleaseStgMedium.
    medium->pUnkForRelease = nullptr;
    return S_OK;
}

HGLOBAL MakeDropFiles(const std::vector<std::wstring>& paths) {
    // Each path with its zero, then the zero that ends the list (two for an empty list).
    size_t chars = paths.empty() ? 2 : 1;
    for (const auto& path : paths) chars += path.size() + 1;
    HGLOBAL memory =
        GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, sizeof(DROPFILES) + chars * sizeof(wchar_t));
    auto* drop = static_cast<DROPFILES*>(GlobalLock(memory));
    // The list starts right after the header, and fWide marks it as wide characters.
    drop->pFiles = sizeof(DROPFILES);
    drop->fWide = TRUE;
    auto* at = reinterpret_cast<wchar_t*>(drop + 1);
    for (const auto& path : paths) {
        memcpy(at, path.c_str(), (path.size() + 1) * sizeof(wchar_t));
        at += path.size() + 1;
    }
    GlobalUnlock(memory);
    return memory;
}

HGLOBAL MakeUnicodeText(const std::wstring& text) {
    // Sized for the text plus its closing zero.
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(wchar_t));
    memcpy(GlobalLock(memory), text.c_str(), (text.size() + 1) * sizeof(wchar_t));
    GlobalUnlock(memory);
    return memory;
}

}  // namespace ieview_test
