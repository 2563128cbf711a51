// The bridge's wide property sheet: the caption and the page titles are converted for the call
// and the caller's header and pages get their own pointers back afterwards.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <new>

#include "text/WideText.h"

namespace {
constexpr UINT kMaxPages = 32;
}

INT_PTR WINAPI WidePropertySheet(LPCPROPSHEETHEADERA constHeader) {
    // The caller's structures are changed for the duration of the call only.
    auto* header = const_cast<PROPSHEETHEADERA*>(constHeader);
    const bool pagesInline = (header->dwFlags & PSH_PROPSHEETPAGE) != 0;
    if (pagesInline && header->nPages > kMaxPages) return -1;

    WIDETEXT caption(header->pszCaption);
    const LPCSTR callerCaption = header->pszCaption;
    header->pszCaption = reinterpret_cast<LPCSTR>(caption.Get());

    // Pages may be larger than the base record: step by each page's own size.
    std::unique_ptr<WIDETEXT> titles[kMaxPages];
    LPCSTR callerTitles[kMaxPages] = {};
    auto page = [&](UINT i) {
        auto* base = reinterpret_cast<BYTE*>(const_cast<PROPSHEETPAGEA*>(header->ppsp));
        for (UINT k = 0; k < i; ++k) base += reinterpret_cast<PROPSHEETPAGEA*>(base)->dwSize;
        return reinterpret_cast<PROPSHEETPAGEA*>(base);
    };
    if (pagesInline) {
        for (UINT i = 0; i < header->nPages; ++i) {
            PROPSHEETPAGEA* p = page(i);
            if (!(p->dwFlags & PSP_USETITLE)) continue;
            titles[i].reset(new (std::nothrow) WIDETEXT(p->pszTitle));
            if (!titles[i]) continue;
            callerTitles[i] = p->pszTitle;
            p->pszTitle = reinterpret_cast<LPCSTR>(titles[i]->Get());
        }
    }

    INT_PTR result = PropertySheetW(reinterpret_cast<PROPSHEETHEADERW*>(header));

    if (pagesInline) {
        for (UINT i = 0; i < header->nPages; ++i) {
            if (titles[i]) page(i)->pszTitle = callerTitles[i];
        }
    }
    header->pszCaption = callerCaption;
    return result;
}
