// The font list page (140): which fonts the toolbar's font box offers when the list is in use.
// Every font family of the display is listed with a check box; the ticked ones form the list.
#include <windows.h>

#include <commctrl.h>
#include <prsht.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Barrier.h"
#include "resources/SettingsPageIds.h"
#include "settings/FontListField.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"
#include "text/ExtSjis.h"

namespace {

constexpr int kSearchUnits = 254;  // a stored name is looked for by at most this many units
constexpr int kItemUnits = 256;    // an item's text is read back up to this many units
constexpr UINT kUnchecked = 1;     // state image of a cleared check box

struct FontListPage {
    EditorSettings* record;
};

int FindItem(HWND list, const wchar_t* name) {
    LVFINDINFOW find{};
    find.flags = LVFI_STRING;
    find.psz = name;
    return static_cast<int>(SendMessageW(list, LVM_FINDITEMW, static_cast<WPARAM>(-1),
                                         reinterpret_cast<LPARAM>(&find)));
}

// Families only: vertical ("@") faces and symbol fonts are no text fonts for a mail.
int CALLBACK AddFamily(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    HWND list = reinterpret_cast<HWND>(param);
    if (font->lfFaceName[0] == L'@' || font->lfCharSet == SYMBOL_CHARSET) return 1;
    if (FindItem(list, font->lfFaceName) >= 0) return 1;
    LVITEMW item{};
    item.mask = LVIF_TEXT;
    item.iItem = INT_MAX;
    item.pszText = const_cast<wchar_t*>(font->lfFaceName);
    SendMessageW(list, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    return 1;
}

void ListFamilies(HWND page, HWND list) {
    HDC dc = GetDC(page);
    if (!dc) return;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    EnumFontFamiliesExW(dc, &all, AddFamily, reinterpret_cast<LPARAM>(list), 0);
    ReleaseDC(page, dc);
}

void TickStoredNames(HWND list, const char* field) {
    for (const std::string& name : FontListNames(field)) {
        std::wstring wide(name.size() + 1, L'\0');
        TextToWideBounded(wide.data(), name.c_str(), kSearchUnits + 1);
        const int index = FindItem(list, wide.c_str());
        if (index >= 0) ListView_SetCheckState(list, index, TRUE);
    }
}

int ClientWidth(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return client.right - client.left;
}

void EnableList(HWND page) {
    EnableWindow(GetDlgItem(page, IDC_FONT_LIST), IsChecked(page, IDC_USE_FONT_LIST));
}

INT_PTR OnInit(HWND page, LPARAM param) {
    FontListPage* state =
        AttachPageState(page, std::make_unique<FontListPage>(FontListPage{PageRecord(param)}));
    HWND list = GetDlgItem(page, IDC_FONT_LIST);
    ListView_SetExtendedListViewStyle(list, LVS_EX_DOUBLEBUFFER | LVS_EX_CHECKBOXES);
    LVCOLUMNW column{};
    column.mask = LVCF_WIDTH;
    column.cx = ClientWidth(list);
    SendMessageW(list, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
    ListFamilies(page, list);
    // The filled list shows its vertical scroll bar: the column keeps to what is left.
    ListView_SetColumnWidth(list, 0, ClientWidth(list));
    TickStoredNames(list, state->record->fontList);
    ListView_SetItemState(list, 0, LVIS_FOCUSED, LVIS_FOCUSED);
    SetChecked(page, IDC_USE_FONT_LIST, state->record->useFontList != 0);
    EnableList(page);
    return TRUE;
}

INT_PTR OnCommand(HWND page, int id, int code) {
    if (id == IDC_USE_FONT_LIST && code == BN_CLICKED) return EnableList(page), TRUE;
    return FALSE;
}

// The ticked names in list order, as extended Shift_JIS.
std::vector<std::string> TickedNames(HWND list) {
    std::vector<std::string> names;
    const int count = ListView_GetItemCount(list);
    for (int i = 0; i < count; ++i) {
        const UINT image = (ListView_GetItemState(list, i, LVIS_STATEIMAGEMASK) >> 12) & 0xF;
        if (image == kUnchecked) continue;
        wchar_t text[kItemUnits + 1] = {};
        LVITEMW item{};
        item.iSubItem = 0;
        item.pszText = text;
        item.cchTextMax = kItemUnits + 1;
        SendMessageW(list, LVM_GETITEMTEXTW, static_cast<WPARAM>(i),
                     reinterpret_cast<LPARAM>(&item));
        if (text[0] == 0) continue;
        std::string name(wcslen(text) * 4 + 1, '\0');
        name.resize(static_cast<size_t>(
            WideToText(name.data(), text, static_cast<int>(wcslen(text))) - name.data()));
        names.push_back(std::move(name));
    }
    return names;
}

INT_PTR OnApply(HWND page) {
    EditorSettings& s = *PageState<FontListPage>(page)->record;
    s.useFontList = IsChecked(page, IDC_USE_FONT_LIST) ? 1 : 0;
    BuildFontList(TickedNames(GetDlgItem(page, IDC_FONT_LIST)), s.fontList);
    return AnswerNotification(page, PSNRET_NOERROR);
}

}  // namespace

INT_PTR CALLBACK FontListPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    return barrier::Run("FontListPageProc", INT_PTR{}, [&]() -> INT_PTR {
        switch (message) {
            case WM_INITDIALOG: return OnInit(page, lParam);
            case WM_COMMAND: return OnCommand(page, LOWORD(wParam), HIWORD(wParam));
            case WM_NOTIFY:
                return AnswerPageNotify(page, reinterpret_cast<const NMHDR*>(lParam), kHelpFonts,
                                        OnApply);
            case WM_DESTROY: return DropPageState<FontListPage>(page);
            default: return FALSE;
        }
    });
}
