// The wide forms of the bridge's 25 entries: each converts its extended Shift_JIS texts through
// WIDETEXT, calls the W function, and converts text results back with WideToTextBounded into
// the caller's buffer size. Identifiers below 0x10000 pass through WIDETEXT untouched.
#include <windows.h>

#include <string.h>

#include <memory>
#include <new>

#include "process/AnsiBridge.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

// A heap scratch buffer of count elements, or null when memory is short.
template <typename T>
std::unique_ptr<T[]> Scratch(size_t count) {
    // The trailing () zero-fills every element, so a buffer that a call leaves unwritten reads as
    // empty text; a failed allocation gives a null pointer instead of throwing.
    return std::unique_ptr<T[]>(new (std::nothrow) T[count]());
}

// count bytes of text as UTF-16: short runs inline, longer ones in whole 8 KB granules, as
// WIDETEXT keeps them.
class CountedWide {
public:
    CountedWide(const char* text, int count) {
        // Texts whose count plus the zero reaches 128 units go to the heap. For example, count 200
        // needs 2 * 201 + 4 = 406 bytes, which rounds up to one 8192-byte granule.
        if (count + 1 >= kInline) {
            size_t bytes = (2 * (static_cast<size_t>(count) + 1) + 4 + 8191) / 8192 * 8192;
            block_.reset(static_cast<HLOCAL>(LocalAlloc(LPTR, bytes)));
            text_ = static_cast<wchar_t*>(block_.get());
        }
        // Reached for short texts and when LocalAlloc failed. In the second case count is forced
        // to 0, so the text becomes empty rather than overrunning the 128-unit array.
        if (!text_) {
            text_ = inline_;
            count = count + 1 < kInline ? count : 0;
        }
        // Units is the number of UTF-16 units TextToWide produced, taken from the end pointer it
        // returns. This can differ from count, because bytes and units of a text need not match.
        units_ = static_cast<int>(TextToWide(text_, text, count) - text_);
    }
    const wchar_t* Text() const { return text_; }
    int Units() const { return units_; }

private:
    struct LocalFreer {
        void operator()(HLOCAL h) const { LocalFree(h); }
    };
    static constexpr int kInline = 128;
    wchar_t inline_[kInline];
    wchar_t* text_ = nullptr;
    int units_ = 0;
    // The heap block came from LocalAlloc, so the deleter releases it with LocalFree; it stays
    // null when the text is inline.
    std::unique_ptr<void, LocalFreer> block_;
};

BOOL WINAPI WideSetWindowText(HWND window, LPCSTR text) {
    WIDETEXT wide(text);
    return SetWindowTextW(window, wide);
}

int WINAPI WideGetWindowText(HWND window, LPSTR buffer, int size) {
    if (!buffer || size <= 0) return 0;
    // The scratch holds size units, so GetWindowTextW keeps at most size - 1 of them.
    // WideToTextBounded then fits the converted text into the caller's size bytes and gives the
    // returned count.
    auto wide = Scratch<wchar_t>(size);
    // On a failed allocation the caller's buffer is left untouched and 0 is returned.
    if (!wide) return 0;
    GetWindowTextW(window, wide.get(), size);
    return WideToTextBounded(buffer, wide.get(), size);
}

BOOL WINAPI WideSetDlgItemText(HWND dialog, int id, LPCSTR text) {
    return WideSetWindowText(GetDlgItem(dialog, id), text);
}

UINT WINAPI WideGetDlgItemText(HWND dialog, int id, LPSTR buffer, int size) {
    return static_cast<UINT>(WideGetWindowText(GetDlgItem(dialog, id), buffer, size));
}

// The A or W call is chosen to match the window's own character set, which matters when the index
// replaces the window procedure.
LONG WINAPI WideSetWindowLong(HWND window, int index, LONG value) {
    return IsWindowUnicode(window) ? SetWindowLongW(window, index, value)
                                   : SetWindowLongA(window, index, value);
}

LONG_PTR WINAPI WideSetWindowLongPtr(HWND window, int index, LONG_PTR value) {
    return IsWindowUnicode(window) ? SetWindowLongPtrW(window, index, value)
                                   : SetWindowLongPtrA(window, index, value);
}

ATOM WINAPI WideRegisterClass(const WNDCLASSA* windowClass) {
    WIDETEXT name(windowClass->lpszClassName);
    WNDCLASSW wide;
    // lpszMenuName is then cleared instead of converted, so a class registered here gets no menu
    // from its record. The converted class name lives until RegisterClassW returns.
    memcpy(&wide, windowClass, sizeof wide);  // same layout; only the two names differ in type
    wide.lpszMenuName = nullptr;
    wide.lpszClassName = name;
    return RegisterClassW(&wide);
}

LRESULT WINAPI WideDefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return IsWindowUnicode(window) ? DefWindowProcW(window, message, wParam, lParam)
                                   : DefWindowProcA(window, message, wParam, lParam);
}

// Bitmap and owner-drawn items carry a handle or the caller's data where a text would be.
bool MenuFlagsCarryText(UINT flags) { return (flags & (MF_BITMAP | MF_OWNERDRAW)) == 0; }

BOOL WINAPI WideAppendMenu(HMENU menu, UINT flags, UINT_PTR id, LPCSTR text) {
    // For bitmap and owner-drawn items the text argument is passed through unchanged, as a handle
    // or the caller's value.
    if (!MenuFlagsCarryText(flags))
        return AppendMenuW(menu, flags, id, reinterpret_cast<LPCWSTR>(text));
    WIDETEXT wide(text);
    return AppendMenuW(menu, flags, id, wide);
}

int WINAPI WideGetMenuString(HMENU menu, UINT item, LPSTR buffer, int size, UINT flags) {
    constexpr int kUnits = 512;
    wchar_t wide[kUnits];
    // The item is read into 512 units before the buffer is checked. A missing item or an empty
    // text gives 0, and a longer text is cut by GetMenuStringW.
    if (GetMenuStringW(menu, item, wide, kUnits, flags) == 0) return 0;
    if (!buffer || size <= 0) return 0;
    return WideToTextBounded(buffer, wide, size);
}

int WINAPI WideDrawText(HDC dc, LPCSTR text, int count, LPRECT rect, UINT format) {
    // DT_MODIFYSTRING is dropped because DrawTextW would write the changed text into the converted
    // copy, which the caller never sees.
    format &= ~static_cast<UINT>(DT_MODIFYSTRING);
    // A negative count means a zero-terminated text, so WIDETEXT converts up to the zero and
    // Length supplies the unit count.
    if (count < 0) {
        WIDETEXT wide(text);
        return DrawTextW(dc, wide, wide.Length(), rect, format);
    }
    // A given count converts exactly that many bytes, whether or not a zero follows them.
    CountedWide wide(text, count);
    return DrawTextW(dc, wide.Text(), wide.Units(), rect, format);
}

BOOL WINAPI WideGetTextExtentPoint32(HDC dc, LPCSTR text, int count, LPSIZE size) {
    if (count < 0) {
        WIDETEXT wide(text);
        return GetTextExtentPoint32W(dc, wide, wide.Length(), size);
    }
    CountedWide wide(text, count);
    return GetTextExtentPoint32W(dc, wide.Text(), wide.Units(), size);
}

LRESULT WINAPI WideListViewInsertItem(HWND listView, LVITEMA* item) {
    // Without LVIF_TEXT there is no text to convert, so the ANSI message takes the record as it
    // is.
    if (!(item->mask & LVIF_TEXT)) {
        return SendMessageA(listView, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(item));
    }
    // LVITEMA and LVITEMW differ only in the text pointer's type; the caller's pointer comes back.
    WIDETEXT wide(item->pszText);
    char* const callerText = item->pszText;
    item->pszText = reinterpret_cast<char*>(const_cast<wchar_t*>(wide.Get()));
    LRESULT result = SendMessageW(listView, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(item));
    // The caller's pointer is restored before returning, since the record is the caller's own.
    item->pszText = callerText;
    return result;
}

HWND WINAPI WideCreateWindowEx(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style,
                               int x, int y, int width, int height, HWND parent, HMENU menu,
                               HINSTANCE instance, LPVOID param) {
    WIDETEXT wideClass(className);
    WIDETEXT wideName(windowName);
    return CreateWindowExW(exStyle, wideClass, wideName, style, x, y, width, height, parent, menu,
                           instance, param);
}

HWND WINAPI WideCreateDialogParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                  DLGPROC procedure, LPARAM param) {
    WIDETEXT wide(templateName);
    return CreateDialogParamW(instance, wide, owner, procedure, param);
}

INT_PTR WINAPI WideDialogBoxParam(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                  DLGPROC procedure, LPARAM param) {
    WIDETEXT wide(templateName);
    return DialogBoxParamW(instance, wide, owner, procedure, param);
}

BOOL WINAPI WideModifyMenu(HMENU menu, UINT item, UINT flags, UINT_PTR id, LPCSTR text) {
    if (!MenuFlagsCarryText(flags)) {
        return ModifyMenuW(menu, item, flags, id, reinterpret_cast<LPCWSTR>(text));
    }
    WIDETEXT wide(text);
    return ModifyMenuW(menu, item, flags, id, wide);
}

// With MIIM_STRING, dwTypeData is always text. Under the older MIIM_TYPE it is text only when the
// type is not a bitmap, owner-drawn item or separator.
bool MenuInfoCarriesText(const MENUITEMINFOA& info) {
    if (info.fMask & MIIM_STRING) return true;
    return (info.fMask & MIIM_TYPE) &&
           (info.fType & (MFT_BITMAP | MFT_OWNERDRAW | MFT_SEPARATOR)) == 0;
}

BOOL WINAPI WideInsertMenuItem(HMENU menu, UINT item, BOOL byPosition, LPCMENUITEMINFOA info) {
    // The caller's record stays as it is; the W call gets a copy with the text converted.
    MENUITEMINFOW copy{};
    // Copying at most cbSize bytes keeps a shorter record from being read past its end. The fields
    // beyond it stay zero, and copy.cbSize still carries the caller's size to the W call.
    const size_t bytes = info->cbSize < sizeof copy ? info->cbSize : sizeof copy;
    memcpy(&copy, info, bytes);
    if (!MenuInfoCarriesText(*info) || !info->dwTypeData) {
        return InsertMenuItemW(menu, item, byPosition, &copy);
    }
    WIDETEXT wide(info->dwTypeData);
    copy.dwTypeData = const_cast<wchar_t*>(wide.Get());
    // cch counts the converted UTF-16 units, not the caller's bytes.
    copy.cch = static_cast<UINT>(wide.Length());
    return InsertMenuItemW(menu, item, byPosition, &copy);
}

int WINAPI WideLoadString(HINSTANCE module, UINT id, LPSTR buffer, int size) {
    constexpr int kUnits = 8192;
    auto wide = Scratch<wchar_t>(kUnits);
    // Up to 8192 units are loaded. A failed allocation counts as a missing string.
    int found = wide ? LoadStringW(module, id, wide.get(), kUnits) : 0;
    // With no buffer or no room, 0 is returned and nothing is written. A missing string otherwise
    // leaves an empty buffer.
    if (!buffer || size <= 0) return 0;
    if (found <= 0) {
        buffer[0] = 0;
        return 0;
    }
    return WideToTextBounded(buffer, wide.get(), size);
}

HINSTANCE WINAPI WideShellExecute(HWND owner, LPCSTR operation, LPCSTR file, LPCSTR parameters,
                                  LPCSTR directory, INT show) {
    WIDETEXT wideOperation(operation);
    WIDETEXT wideFile(file);
    WIDETEXT wideParameters(parameters);
    WIDETEXT wideDirectory(directory);
    return ShellExecuteW(owner, wideOperation, wideFile, wideParameters, wideDirectory, show);
}

LRESULT WINAPI WideSendTextMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // An ANSI window reads the message's text as extended Shift_JIS directly, so only a Unicode
    // window needs the converted copy.
    if (!IsWindowUnicode(window)) return SendMessageA(window, message, wParam, lParam);
    WIDETEXT wide(reinterpret_cast<const char*>(lParam));
    return SendMessageW(window, message, wParam, reinterpret_cast<LPARAM>(wide.Get()));
}

INT_PTR WINAPI WideDialogBoxByName(HINSTANCE instance, LPCSTR templateName, HWND owner,
                                   DLGPROC procedure) {
    WIDETEXT wide(templateName);
    // This is the same as the DialogBoxParam form, with the initialization parameter fixed at 0.
    return DialogBoxParamW(instance, wide, owner, procedure, 0);
}

}  // namespace

// Defined in AnsiBridgeRegistry.cpp and AnsiBridgeSheet.cpp.
INT_PTR WINAPI WidePropertySheet(LPCPROPSHEETHEADERA header);
LSTATUS WINAPI WideRegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                   LPBYTE data, LPDWORD size);
LSTATUS WINAPI WideRegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                 const BYTE* data, DWORD size);

const AnsiBridgeTable& AnsiBridgeWideTargets() {
    // The entries are positional. Each must sit at its member's place in AnsiBridgeTable, and the
    // compiler checks only its type against that member. The table is built once, on the first
    // call.
    static const AnsiBridgeTable table = {
        WideSetWindowText,      WideGetWindowText,  WideSetDlgItemText,
        WideGetDlgItemText,     WideSetWindowLong,  WideSetWindowLongPtr,
        WideRegisterClass,      WideDefWindowProc,  WideAppendMenu,
        WideGetMenuString,      WideDrawText,       WideGetTextExtentPoint32,
        WideListViewInsertItem, WideCreateWindowEx, WideCreateDialogParam,
        WideDialogBoxParam,     WideModifyMenu,     WideInsertMenuItem,
        WideLoadString,         WideShellExecute,   WidePropertySheet,
        WideRegQueryValueEx,    WideRegSetValueEx,  WideSendTextMessage,
        WideDialogBoxByName,
    };
    return table;
}
