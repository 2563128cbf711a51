/*
 * Drives the editor's settings sheet as a user would, from a second thread, while the host's
 * thread is blocked inside the modal ShowSettingsDialog slot. The worker finds the sheet and shows
 * each page in turn, recording its tab caption and, when a prefix is given, a PNG and a colour
 * count. It then types the line count on page 0 and posts OK. The `shots` vector is written only
 * by the worker and read only after `join`, so it needs no lock. The exit code then combines the
 * dialog's result with the MultLineCount value read back from the registry.
 */
#include "testhost/SettingsSheetJob.h"

#include <commctrl.h>
#include <prsht.h>
#include <stdio.h>

#include <thread>
#include <vector>

#include "testhost/SheetControls.h"
#include "testhost/WindowShot.h"

namespace {

// The general page's field of the number of lines (dialog 133).
constexpr int kLinesField = 1043;
// How long the worker polls for the sheet to appear after the host thread opens it.
constexpr DWORD kSheetTimeoutMs = 30000;

// The length of -1 makes `n` count the terminator, so the string holds n-1 characters; when
// conversion fails, `n` is 0 and the result is empty.
std::string Utf8(const std::wstring& text) {
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, out.data(), n, nullptr, nullptr);
    return out;
}

// Reads the caption of tab `index` (at most 127 characters). The buffer starts zeroed, so a
// timed-out or refused query yields an empty caption.
std::wstring TabText(HWND sheet, int index) {
    HWND tab = reinterpret_cast<HWND>(sheet::Send(sheet, PSM_GETTABCONTROL, 0, 0));
    wchar_t text[128] = {};
    TCITEMW item{};
    item.mask = TCIF_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    sheet::Send(tab, TCM_GETITEMW, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
    return text;
}

// A page's record. `result` stays E_FAIL and `colours` stays 0 when no picture is taken because
// the prefix is empty.
struct PageShot {
    std::wstring caption;
    std::wstring path;
    HRESULT result;
    int colours;
};

// Runs on a thread of its own while the sheet is modal on the host's thread.
void WorkTheSheet(const SettingsSheetOptions& options, std::vector<PageShot>* shots) {
    // Returns with `shots` empty when no sheet appears; RunSettingsSheet then reports "no sheet".
    HWND s = sheet::FindSheet(kSheetTimeoutMs);
    if (!s) return;
    HWND tab = reinterpret_cast<HWND>(sheet::Send(s, PSM_GETTABCONTROL, 0, 0));
    const int count = static_cast<int>(sheet::Send(tab, TCM_GETITEMCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        sheet::ShowPage(s, i);
        // The page is painted before its picture is taken.
        RedrawWindow(s, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
        // A round trip through the sheet thread's queue: Send returns only once that thread has
        // handled WM_NULL, which comes after the painting queued before it.
        sheet::Send(s, WM_NULL, 0, 0);
        // With prefix L"out\\s" and page 2, the path is L"out\\s-2.png".
        PageShot shot{TabText(s, i), options.shotPrefix + L"-" + std::to_wstring(i) + L".png",
                      E_FAIL, 0};
        if (!options.shotPrefix.empty()) {
            shot.result = SaveWindowShot(s, shot.path);
            shot.colours = CountWindowColours(s);
        }
        shots->push_back(shot);
    }
    // The loop left the last page shown, so page 0 (the general page) is brought back before its
    // field is typed into.
    HWND general = sheet::ShowPage(s, 0);
    sheet::SetText(general, kLinesField, std::to_wstring(options.lines));
    // Press posts OK and returns at once, so the worker ends while the sheet closes, and then
    // ShowSettingsDialog returns on the host thread.
    sheet::Press(s, IDOK);
}

}  // namespace

int RunSettingsSheet(const PmEditorFunctionTable* table, HWND hostWindow,
                     const SettingsSheetOptions& options) {
    std::vector<PageShot> shots;
    // The worker must start before the modal call, which does not return until the sheet closes.
    // `std::cref` passes options by reference rather than by copy.
    std::thread user(WorkTheSheet, std::cref(options), &shots);
    const int result = table->ShowSettingsDialog(hostWindow);
    // Joining first guarantees the worker has finished writing `shots` before they are read.
    user.join();
    for (size_t i = 0; i < shots.size(); ++i) {
        printf("settings_page_%zu %s\n", i, Utf8(shots[i].caption).c_str());
        if (options.shotPrefix.empty()) continue;
        printf("settings_page_%zu_shot %s colours %d\n", i,
               SUCCEEDED(shots[i].result) ? Utf8(shots[i].path).c_str() : "(failed)",
               shots[i].colours);
    }
    printf("settings_result %d\n", result);
    // `size` is in/out: the buffer size going in, the bytes written coming back.
    DWORD lines = 0, size = sizeof lines;
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor",
                     L"MultLineCount", RRF_RT_REG_DWORD, nullptr, &lines, &size) != ERROR_SUCCESS) {
        printf("settings_error registry\n");
        return 21;
    }
    printf("settings_registry_MultLineCount %lu\n", lines);
    if (shots.empty()) {
        printf("settings_error no sheet\n");
        return 22;
    }
    // 0 only when the dialog returned 1 and the registry holds the typed count; for example,
    // typing 7 and reading back 7 gives 0, while reading back 5 gives 23.
    return result == 1 && lines == static_cast<DWORD>(options.lines) ? 0 : 23;
}
