/*
 * Shows the modal settings property sheet, and refuses a second one while g_sheetShown is set.
 * Before the sheet runs, it copies the whole settings record and a few remembered values. Every
 * page gets the same record pointer as its lParam. A cancelled sheet puts the copy back. An
 * accepted one saves the record, then compares the remembered values to decide which notices to
 * show and whether to return kSheetRestartHost.
 */
#include "settings/SettingsSheet.h"

#include <commctrl.h>
#include <prsht.h>

#include <iterator>
#include <vector>

#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "resources/KeyAssignPageIds.h"
#include "resources/SettingsPageIds.h"
#include "settings/PageSupport.h"
#include "settings/SheetPages.h"
#include "window/EditorWindow.h"
#include "settings/KeyAssignPage.h"

namespace {

// One page's dialog template and its dialog procedure.
struct SheetPage {
    int templateId;
    DLGPROC procedure;
};

// The pages in the order the sheet shows them.
constexpr SheetPage kPages[] = {
    {IDD_PAGE_GENERAL, GeneralPageProc}, {IDD_KEY_ASSIGN, KeyAssignPageProc},
    {IDD_PAGE_FONTS, FontListPageProc},  {IDD_PAGE_ENGINE, EnginePageProc},
    {IDD_PAGE_VERSION, VersionPageProc}, {IDD_PAGE_DEBUG, DebugPageProc},
};

// True only while a SheetShownFlag exists, which is during RunSheet.
bool g_sheetShown = false;

// Clears the flag in its destructor, so it is reset even when RunSheet leaves early. It cannot be
// copied, so there is one owner per scope.
class SheetShownFlag {
public:
    SheetShownFlag() { g_sheetShown = true; }
    ~SheetShownFlag() { g_sheetShown = false; }
    SheetShownFlag(const SheetShownFlag&) = delete;
    SheetShownFlag& operator=(const SheetShownFlag&) = delete;
};

// What decides whether the host must restart or editor windows must be opened again.
struct Remembered {
    uint32_t toolbarBig;
    uint32_t autoUrlDetect;
    uint32_t engine;
    uint32_t detail;
    DWORD emulation;
};

Remembered Remember(const EditorSettings& s) {
    // The emulation value comes from ReadEmulationValueWithFallback rather than from the record.
    return {s.toolbarBig, s.autoUrlDetect, s.engine, s.detail, ReadEmulationValueWithFallback()};
}

int StartIndex(SheetStart start) {
    const int version = SheetPageIndex(IDD_PAGE_VERSION);
    // Example: kSheetVersion with the version page at index 4 starts at 4. If SheetPageIndex
    // returns -1, the sheet starts at 0.
    return start == kSheetVersion && version >= 0 ? version : 0;
}

INT_PTR RunSheet(HWND parent, SheetStart start, EditorSettings* record) {
    std::vector<PROPSHEETPAGEW> pages;
    for (const SheetPage& p : kPages) {
        PROPSHEETPAGEW page{};
        page.dwSize = sizeof page;
        page.dwFlags = PSP_HASHELP;
        page.hInstance = DialogModule(p.templateId);
        page.pszTemplate = MAKEINTRESOURCEW(p.templateId);
        page.pfnDlgProc = p.procedure;
        // All pages share one record, so each page's PSN_APPLY writes into the same
        // EditorSettings.
        page.lParam = reinterpret_cast<LPARAM>(record);
        pages.push_back(page);
    }
    PROPSHEETHEADERW header{};
    header.dwSize = sizeof header;
    // With no Apply button, PSN_APPLY reaches the pages only through OK.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW | PSH_HASHELP;
    header.hwndParent = parent;
    header.hInstance = LibraryInstance();
    header.pszCaption = PageText(L"HTMLメール編集アドインの設定", L"HTML mail Editor addin setup");
    header.nPages = static_cast<UINT>(pages.size());
    header.nStartPage = static_cast<UINT>(StartIndex(start));
    header.ppsp = pages.data();
    // PropertySheetW returns a positive value for OK, 0 for cancel and -1 on error. The caller
    // treats <= 0 as cancelled.
    return PropertySheetW(&header);
}

struct EditorWindowSearch {
    DWORD process;
    bool found;
};

// EnumWindows callback. It skips windows of other processes or of another class, and returning
// FALSE stops the enumeration at the first match.
BOOL CALLBACK FindEditorInHostWindow(HWND window, LPARAM param) {
    auto* search = reinterpret_cast<EditorWindowSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    // A class name longer than the buffer is cut short and so fails the comparison.
    wchar_t name[32] = {};
    if (process != search->process || !GetClassNameW(window, name, 32) ||
        lstrcmpW(name, L"PellimorOuterView") != 0)
        return TRUE;
    // With a parent given, FindWindowExW searches only direct children.
    search->found = FindWindowExW(window, nullptr, kEditorWindowClass, nullptr) != nullptr;
    return search->found ? FALSE : TRUE;
}

// An editor window open directly in one of the host's main windows of this process.
bool EditorWindowsOpen() {
    EditorWindowSearch search{GetCurrentProcessId(), false};
    EnumWindows(FindEditorInHostWindow, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

void ShowNotice(HWND parent, const wchar_t* japanese, const wchar_t* english,
                const wchar_t* caption) {
    MessageBoxW(parent, PageText(japanese, english), caption, MB_OK | MB_ICONINFORMATION);
}

}  // namespace

SheetResult ShowSettingsSheet(HWND parent, SheetStart start) {
    // A second request is refused, and the sheet already shown keeps running.
    if (g_sheetShown) {
        MessageBoxW(parent,
                    PageText(L"他の所で設定ダイアログが出ています。",
                             L"The setting dialog box is shown on other place."),
                    nullptr, MB_OK | MB_ICONERROR);
        return kSheetCancelled;
    }
    EditorSettings& record = Settings();
    if (record.slowDetectedNotIE11) {
        ShowNotice(
            parent,
            L"HTMLメール編集アドインによるHTMLメールの表示に非常に時間がかかった形跡があります。"
            L"「互換性」ページでInternet Explorer 11相当にすることで回避できる可能性が高いです"
            L"。",
            L"There is record that it took a very long time to display HTML-mail. There is "
            L"a high possibility that it can be avoided by setting Internet Explorer 11 "
            L"equivalent on the Compatibility page.",
            Process().applicationTitle);
        // The flag is cleared before the copy is taken, so a cancelled sheet does not bring the
        // notice back.
        record.slowDetectedNotIE11 = 0;
    }
    // The key assignment page edits the record directly, and pages that applied before another
    // page refused its apply have written theirs: a cancelled sheet puts the whole record back.
    const EditorSettings before = record;
    const Remembered was = Remember(record);
    INT_PTR result;
    {
        // The scope ends right after RunSheet, so the flag is clear before any notice is shown.
        SheetShownFlag shown;
        result = RunSheet(parent, start, &record);
    }
    if (result <= 0) {
        // This also undoes key-assignment edits and the applies of pages that ran before another
        // page refused.
        record = before;
        return kSheetCancelled;
    }
    SaveSettings(record);
    NoteSettingsAccepted();
    const Remembered now = Remember(record);
    // The reopen notice appears only when an editor window is actually open in a host window of
    // this process.
    if ((now.toolbarBig != was.toolbarBig || now.autoUrlDetect != was.autoUrlDetect) &&
        EditorWindowsOpen()) {
        ShowNotice(
            parent,
            L"一部の設定（ツールバーの大きさなど）を反映させるために、エディタ・ウィンドウを開"
            L"き直してください。",
            L"Some settings (such as toolbar size) will be reflected when you reopen the "
            L"window.",
            nullptr);
    }
    // A restart is needed only if the engine, the emulation value or the kDetailEdgeDesignMode bit
    // changed.
    if (now.engine == was.engine && now.emulation == was.emulation &&
        (now.detail & kDetailEdgeDesignMode) == (was.detail & kDetailEdgeDesignMode))
        return kSheetAccepted;
    ShowNotice(parent,
               L"ブラウザエンジンの設定を反映させるために、Orvaneメールを再起動してください。",
               L"Please restart OrvaneMail to reflect browser engine setting changes.",
               Process().applicationTitle);
    return kSheetRestartHost;
}

int SheetPageIndex(int templateId) {
    // Linear search through kPages. The first page with a matching template wins.
    for (int i = 0; i < static_cast<int>(std::size(kPages)); ++i) {
        if (kPages[i].templateId == templateId) return i;
    }
    return -1;
}
