/*
 * The test host's side of the editor interface. The constructor makes this object the process's
 * current host, resets the mail and print state, and fills the services table with plain
 * functions. It also creates a temporary base folder containing TempMail, and the parent window.
 * The services take no context, so each reaches the host through Current() and appends what the
 * editor passed to a public record field; the parent window procedure records commands, close
 * requests and dropped-file lists the same way. Only the log is guarded by a critical section.
 * Call order: construct, LoadEditor, then Entry; Current dereferences the pointer, so a live host
 * is required.
 */
#include "testhost/TestHost.h"

#include "testhost/HostFiles.h"
#include "testhost/HostMail.h"
#include "testhost/HostMenu.h"
#include "testhost/HostPrint.h"

#include <stdio.h>
#include <wchar.h>
#include <string.h>

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that host, so a
// newer host replaces an older one.
TestHost* g_current = nullptr;
// Static and independent of any host, so the macro flag can be set during argument parsing, before
// the host exists; it is a LONG for InterlockedExchange.
volatile LONG g_macroExecuting = 0;

// The mail client's main window class, which the editor's host is looked up by.
constexpr wchar_t kParentClass[] = L"PellimorOuterView";
constexpr UINT kMsgDroppedFiles = WM_USER + 508;

// The dropped-file list: a 16-bit zero, then zero-terminated paths up to an empty one.
std::vector<std::wstring> ReadDroppedList(LPARAM data) {
    std::vector<std::wstring> paths;
    const wchar_t* p = reinterpret_cast<const wchar_t*>(data);
    if (!p) return paths;
    // Skips the leading 16-bit zero, then takes paths until an empty one: L"\0a\0bc\0\0" gives
    // {"a", "bc"}.
    for (++p; *p; p += wcslen(p) + 1) paths.emplace_back(p);
    return paths;
}

LRESULT CALLBACK ParentProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    // HostMenu sees messages first; whatever it handles is not recorded.
    if (HostMenu::OnHostMessage(message, wParam, lParam)) return 0;
    if (g_current && message == WM_COMMAND) g_current->hostCommands.push_back(LOWORD(wParam));
    // WM_CLOSE never reaches DefWindowProc, so the window is not destroyed; the request is only
    // counted.
    if (message == WM_CLOSE) {
        if (g_current) ++g_current->closeRequests;
        return 0;
    }
    if (g_current && message == kMsgDroppedFiles)
        g_current->droppedLists.push_back(ReadDroppedList(lParam));
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void CopyOut(char* buffer, int size, const std::string& text) {
    if (!buffer || size <= 0) return;
    // Copies at most size-1 bytes and then a zero: with size 4, "abcdef" becomes "abc".
    size_t n = text.size() < static_cast<size_t>(size - 1) ? text.size() : size - 1;
    memcpy(buffer, text.data(), n);
    buffer[n] = 0;
}

std::string Narrow(const std::wstring& wide) { return Narrow932(wide); }

// --- services -----------------------------------------------------------------------------
HMODULE PMCALL SvcGetHostModule() {
    HMODULE module = TestHost::Current().Options().hostModule;
    // A null module falls back to this program, which exports the macro query below.
    return module ? module : GetModuleHandleW(nullptr);
}
HWND PMCALL SvcGetOwnerWindow() { return TestHost::Current().ParentWindow(); }
void PMCALL SvcGetBaseFolder(char* buffer, int size) {
    CopyOut(buffer, size, Narrow(TestHost::Current().BaseFolder()));
}
// The user picks the file the test chose (code page 932), or cancels when it chose none.
int PMCALL SvcShowOpenFileDialog(HWND, char* buffer, int size, const char* title,
                                 const char* filter) {
    TestHost& host = TestHost::Current();
    host.openDialogTitles.emplace_back(title ? title : "");
    std::string filters;
    // The filter is a double-zero-terminated list, and each entry is ended with '|':
    // "HTML\0*.htm\0\0" becomes "HTML|*.htm|".
    for (const char* p = filter; p && *p; p += strlen(p) + 1) filters.append(p).append(1, '|');
    host.openDialogFilters.push_back(filters);
    // The call is recorded even when it returns 0, which stands for cancel.
    if (host.nextOpenFile.empty()) return 0;
    CopyOut(buffer, size, host.nextOpenFile);
    return 1;
}
void PMCALL SvcBeginModal() {
    // The depth tracks nesting and falls again in SvcEndModal; the call count only rises.
    TestHost::Current().modalDepth++;
    TestHost::Current().modalCalls++;
}
void PMCALL SvcEndModal() { TestHost::Current().modalDepth--; }
void PMCALL SvcSetStatusText(const char* text) {
    TestHost::Current().statusTexts.emplace_back(text ? text : "");
}
void PMCALL SvcWriteLog(const char* text, int callSite) {
    TestHost::Current().RecordLog(text, callSite);
}
int PMCALL SvcGetHostVersion() { return TestHost::Current().Options().hostVersion; }
void PMCALL SvcAttachWindow(HWND) {}
void PMCALL SvcAttachListCombo(HWND combo) { TestHost::Current().listCombos.push_back(combo); }
void PMCALL SvcAttachFontCombo(HWND combo) { TestHost::Current().fontCombos.push_back(combo); }
// The character classes of a mail client's link finder. A URL holds the unreserved and reserved
// characters of RFC 3986 and "%"; an address holds the characters of RFC 5322's dot-atom and "@".
// Blanks, controls and bytes from 0x80 up (Japanese text) are neither.
bool IsAsciiAlnum(int byte) {
    return (byte >= '0' && byte <= '9') || (byte >= 'A' && byte <= 'Z') ||
           (byte >= 'a' && byte <= 'z');
}
int PMCALL SvcIsUrlChar(int byte) {
    // The range check also stops a byte of 0 from matching strchr's terminator.
    return IsAsciiAlnum(byte) ||
           (byte > 0x20 && byte < 0x7F && strchr("-._~:/?#[]@!$&'()*+,;=%", byte));
}
int PMCALL SvcIsMailAddressChar(int byte) {
    return IsAsciiAlnum(byte) ||
           (byte > 0x20 && byte < 0x7F && strchr(".!#$%&'*+-/=?^_`{|}~@", byte));
}
int PMCALL SvcFilterEditorKey(void*, MSG*) { return 0; }
void PMCALL SvcGetHeaderOrder(char* buffer, int size) {
    CopyOut(buffer, size, "From\r\nSubject\r\nTo\r\nCc\r\nBcc\r\n");
}
int PMCALL SvcGetOverwriteMode() { return 0; }
void PMCALL SvcSetModified(int what) { TestHost::Current().modified.push_back(what); }
void* PMCALL SvcCreateAddressHelper(HWND edit) {
    TestHost::Current().liveAddressHelpers++;
    // The edit handle itself serves as the helper token; only the live count is tracked.
    return edit;
}
void PMCALL SvcReleaseAddressHelper(void*) { TestHost::Current().liveAddressHelpers--; }
void PMCALL SvcShowHeaderPicker(const char*, int, int) {}
void PMCALL SvcOpenUrl(const char* address) {
    TestHost::Current().openedUrls.emplace_back(address ? address : "");
}
int PMCALL SvcQueryHostOption(int which) {
    const TestHostOptions& o = TestHost::Current().Options();
    // 1 selects poolingAllowed and 2 selects hostFlags; any other query answers 0.
    return which == 1 ? o.poolingAllowed : which == 2 ? o.hostFlags : 0;
}
void PMCALL SvcVoid() {}
// The mail client's header font is one for Japanese text: the dialog font with the Shift_JIS
// character set, which every Windows maps to a face with Japanese glyphs, whatever its locale.
HFONT PMCALL SvcGetHeaderFont() {
    // Built once, on the first call, and shared with SvcGetPaneFont; it is never deleted.
    static HFONT font = [] {
        LOGFONTW face{};
        GetObjectW(GetStockObject(DEFAULT_GUI_FONT), sizeof face, &face);
        face.lfCharSet = SHIFTJIS_CHARSET;
        return CreateFontIndirectW(&face);
    }();
    return font;
}
HFONT PMCALL SvcGetPaneFont(HWND) { return SvcGetHeaderFont(); }
void PMCALL SvcNotifyAddressFocus(int lost) {
    TestHost::Current().addressFocusCalls.push_back(lost);
}
void PMCALL SvcReportFatalError(const char* text) {
    // Fatal errors go to the same log, marked with call site -1.
    TestHost::Current().RecordLog(text ? text : "", -1);
}
int PMCALL SvcLookupHostAccelerator(HWND, int key, int) {
    TestHost& host = TestHost::Current();
    host.acceleratorKeys.push_back(key);
    // Every key asked for is recorded; the first pair with a matching key gives the answer.
    for (const auto& [assigned, command] : host.accelerators)
        if (assigned == key) return command;
    return 0;
}

template <typename Fn>
void Put(PmHostServices& s, PmHostServiceIndex index, Fn fn) {
    s.entries[index] = reinterpret_cast<void*>(fn);
}

}  // namespace

TestHost::TestHost(const TestHostOptions& options) : options_(options) {
    InitializeCriticalSection(&lock_);
    g_current = this;
    // Mail and print state live outside the host, so they are reset here to give each host a blank
    // start.
    CurrentMail() = HostMail{};
    CurrentHostPrint() = HostPrint{};
    FillServices();
    // The host's base folder, with the "TempMail" folder the editor writes into.
    baseFolder_ = MakeTempFolder(L"PmTestHost");
    // The result is ignored, so a TempMail folder that already exists is fine.
    CreateDirectoryW((baseFolder_ + L"TempMail").c_str(), nullptr);
    WNDCLASSW wc{};
    wc.lpfnWndProc = ParentProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = kParentClass;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    RegisterClassW(&wc);
    // Created but not shown here.
    parent_ = CreateWindowExW(0, kParentClass, L"OrvaneMail test host", WS_OVERLAPPEDWINDOW, 0, 0,
                              900, 700, nullptr, nullptr, wc.hInstance, nullptr);
}

TestHost::~TestHost() {
    if (parent_) DestroyWindow(parent_);
    if (editor_) FreeLibrary(editor_);
    RemoveFolderTree(baseFolder_);
    if (g_current == this) g_current = nullptr;
    DeleteCriticalSection(&lock_);
}

TestHost& TestHost::Current() { return *g_current; }

void TestHost::SetMacroExecuting(bool running) {
    InterlockedExchange(&g_macroExecuting, running ? 1 : 0);
}

bool TestHost::MacroExecuting() { return g_macroExecuting != 0; }

// Looked up by name in the host's module, as the mail client exports it.
extern "C" __declspec(dllexport) int IsOrvaneMacroExecuting(void) {
    // Each query's tick is recorded only while a host exists; the answer comes from the static
    // flag either way.
    if (g_current) g_current->macroQueries.push_back(GetTickCount());
    return g_macroExecuting != 0;
}

void TestHost::FillServices() {
    // Services left unset stay null, so without optionalServices the editor sees the whole second
    // group as null.
    memset(&services_, 0, sizeof services_);
    PmHostServices& s = services_;
    Put(s, PmSvcGetHostModule, SvcGetHostModule);
    Put(s, PmSvcGetOwnerWindow, SvcGetOwnerWindow);
    Put(s, PmSvcGetBaseFolder, SvcGetBaseFolder);
    Put(s, PmSvcShowOpenFileDialog, SvcShowOpenFileDialog);
    Put(s, PmSvcBeginModal, SvcBeginModal);
    Put(s, PmSvcEndModal, SvcEndModal);
    Put(s, PmSvcSetStatusText, SvcSetStatusText);
    Put(s, PmSvcWriteLog, SvcWriteLog);
    Put(s, PmSvcGetHostVersion, SvcGetHostVersion);
    Put(s, PmSvcAttachListCombo, SvcAttachListCombo);
    Put(s, PmSvcAttachFontCombo, SvcAttachFontCombo);
    Put(s, PmSvcIsUrlChar, SvcIsUrlChar);
    Put(s, PmSvcIsMailAddressChar, SvcIsMailAddressChar);
    Put(s, PmSvcFilterEditorKey, SvcFilterEditorKey);
    Put(s, PmSvcGetHeaderOrder, SvcGetHeaderOrder);
    Put(s, PmSvcGetOverwriteMode, SvcGetOverwriteMode);
    Put(s, PmSvcAddAttach, HostMailAddAttach);
    Put(s, PmSvcSetModified, SvcSetModified);
    Put(s, PmSvcCreateAddressHelper, SvcCreateAddressHelper);
    Put(s, PmSvcReleaseAddressHelper, SvcReleaseAddressHelper);
    Put(s, PmSvcShowHeaderPicker, SvcShowHeaderPicker);
    Put(s, PmSvcOpenUrl, SvcOpenUrl);
    Put(s, PmSvcQueryHostOption, SvcQueryHostOption);
    if (!options_.optionalServices) return;
    Put(s, PmSvcOnTempFileWritten, SvcVoid);
    Put(s, PmSvcRemoveAttachments, HostMailRemoveAttachments);
    Put(s, PmSvcAttachEditControl, SvcAttachWindow);
    Put(s, PmSvcGetHeaderFont, SvcGetHeaderFont);
    Put(s, PmSvcGetPaneFont, SvcGetPaneFont);
    Put(s, PmSvcNotifyAddressFocus, SvcNotifyAddressFocus);
    Put(s, PmSvcRewriteAttachPath, HostMailRewriteAttachPath);
    Put(s, PmSvcReportFatalError, SvcReportFatalError);
    Put(s, PmSvcLookupHostAccelerator, SvcLookupHostAccelerator);
}

bool TestHost::LoadEditor(const std::wstring& folder) {
    std::wstring dir = folder.empty() ? ProgramFolder() : folder;
    // A backslash is added unless the folder is empty, in which case only the bare file name is
    // passed to LoadLibraryW.
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    editor_ = LoadLibraryW((dir + L"PmHtmlEdit.dll").c_str());
    return editor_ != nullptr;
}

INT_PTR TestHost::NotifyPellimorInfo(uint32_t english) {
    auto fn =
        reinterpret_cast<PmFnNotifyPellimorInfo>(GetProcAddress(editor_, "NotifyPellimorInfo"));
    PmHostLanguageInfo info{0, english};
    // 0 when the editor lacks this export.
    return fn ? fn(&info) : 0;
}

const PmEditorFunctionTable* TestHost::Entry() {
    auto fn = reinterpret_cast<PmFnHtmlEditorEntry>(GetProcAddress(editor_, "HtmlEditorEntry"));
    // Hands over the address of `services_`, which stays valid only while this host lives; null
    // when the export is missing.
    return fn ? fn(&services_) : nullptr;
}

int TestHost::ExportedVersion() {
    auto fn =
        reinterpret_cast<PmFnGetHtmlEditorVersion>(GetProcAddress(editor_, "GetHtmlEditorVersion"));
    // -1 marks a missing export.
    return fn ? fn() : -1;
}

void TestHost::RecordLog(const char* text, int callSite) {
    EnterCriticalSection(&lock_);
    log_.push_back({text ? text : "", callSite});
    LeaveCriticalSection(&lock_);
}

std::vector<HostLogLine> TestHost::LogLines() const {
    EnterCriticalSection(&lock_);
    // Copied under the lock so the caller can read the log without holding it.
    std::vector<HostLogLine> copy = log_;
    LeaveCriticalSection(&lock_);
    return copy;
}

void TestHost::ClearLog() {
    EnterCriticalSection(&lock_);
    log_.clear();
    LeaveCriticalSection(&lock_);
}
