// The library's interface without documents: the table, the entry, handle checks, the last
// error and API name, the runtime query and the removal of the viewer's profile folders.
#include <gtest/gtest.h>

#include <windows.h>
#include <shlobj.h>
#include <knownfolders.h>

#include <functional>

#include <string>

#include "EdgeHarness.h"
#include "testhost/HostFiles.h"

namespace edgesub_api {

using edgesub_harness::Library;

// Returns the table that the global environment bound once at start. Every test in this file uses
// that same table, so the library's recorded name and error code carry over from one test to the
// next.
const PmEngineFunctionTable& T() { return *Library().table; }

TEST(EngineTable, HasItsHeaderAnd40UsedSlots) {
    const PmEngineFunctionTable& t = T();
    // The size covers an 8-byte header and 48 pointer slots: 8 + 48 × 8 = 392 bytes in a 64-bit
    // build, and 8 + 48 × 4 = 200 in a 32-bit build.
    EXPECT_EQ(t.size, 8 + 48 * sizeof(void*));
    EXPECT_EQ(t.version, 1u);
    // The slots start right after the 8-byte header. Reading the table as raw pointers lets the
    // loop check each slot without naming its field.
    void* const* slots = reinterpret_cast<void* const*>(reinterpret_cast<const char*>(&t) + 8);
    // Slots are counted from 1, so slot n sits at index n - 1. The first 40 must be filled and the
    // last 8 must stay empty.
    for (int n = 1; n <= 48; ++n) {
        if (n <= 40)
            EXPECT_NE(slots[n - 1], nullptr) << "slot " << n;
        else
            EXPECT_EQ(slots[n - 1], nullptr) << "slot " << n;
    }
}

TEST(EngineTable, OnlyTheTwoExportsAreNamed) {
    HMODULE module = Library().module;
    // The module handle is the image's load address, so the export names can be read from the
    // loaded headers: the DOS header, then the NT headers at e_lfanew, then the export entry of
    // the data directories.
    auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(reinterpret_cast<const char*>(module) +
                                                         dos->e_lfanew);
    const IMAGE_DATA_DIRECTORY& dir =
        nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
    auto* exports = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(
        reinterpret_cast<const char*>(module) + dir.VirtualAddress);
    // AddressOfNames holds relative addresses of the name strings. Each one is added to the load
    // address to reach a zero-terminated name.
    auto* names = reinterpret_cast<const DWORD*>(reinterpret_cast<const char*>(module) +
                                                 exports->AddressOfNames);
    std::vector<std::string> found;
    for (DWORD i = 0; i < exports->NumberOfNames; ++i)
        found.emplace_back(reinterpret_cast<const char*>(module) + names[i]);
    // The PE format keeps export names sorted, so the expected list is in that order. Any third
    // named export makes the vectors differ.
    EXPECT_EQ(found, (std::vector<std::string>{"DeleteEdgeSubData", "EdgeSubEntry"}));
}

TEST(EdgeSubEntry, WithNullBlocksOnlySwitchesTheLanguage) {
    // With null services and callbacks, only the last argument, the language flag, takes effect.
    // The same table comes back, not a new one.
    const PmEngineFunctionTable* again = Library().entry(nullptr, nullptr, 1);
    EXPECT_EQ(again, Library().table);
    // The earlier callbacks are still there: a bad handle still reports through the same
    // table, and the English flag shows in the busy message tested with documents.
    Library().entry(nullptr, nullptr, 0);
}

// Every operation that takes a handle, given a block with the wrong signature: its failure
// value and its own code, read once.
struct BadHandleCase {
    const char* name;
    uint32_t code;
    // Every call is wrapped to return INT_PTR, so operations returning an int, a BSTR or nothing
    // are all compared against the failure value 0. The wrappers for the void operations return 0
    // themselves.
    std::function<INT_PTR(PmEdgeHandle)> call;
};

// Only the first word is set, to a value that is not the library's signature. The other 15 words
// stay zero, so the test can check afterwards that no call wrote into the block.
uint32_t g_notSigned[16] = {0x87654321};
PmEdgeHandle BadHandle() { return g_notSigned; }

std::vector<BadHandleCase> BadHandleCases() {
    // One buffer of 8 characters serves both operations that write text out, matching the length 8
    // passed to them.
    wchar_t* buffer = new wchar_t[8]{L'x'};
    return {
        {"DestroyEdge", 11972,
         [](PmEdgeHandle h) {
             // DestroyEdge returns nothing, so the case supplies 0 itself. Only the error code
             // shows whether the bad block was noticed.
             T().DestroyEdge(h);
             return INT_PTR(0);
         }},
        {"IsWebViewReady", 11987, [](PmEdgeHandle h) { return INT_PTR(T().IsWebViewReady(h)); }},
        {"WaitWebViewReady", 11998,
         [](PmEdgeHandle h) { return INT_PTR(T().WaitWebViewReady(h)); }},
        {"Navigate", 12011, [](PmEdgeHandle h) { return INT_PTR(T().Navigate(h, "about:blank")); }},
        {"NavigateW", 12028,
         [](PmEdgeHandle h) { return INT_PTR(T().NavigateW(h, L"about:blank")); }},
        {"SetEdgeWindowPos", 12047,
         [](PmEdgeHandle h) {
             T().SetEdgeWindowPos(h, 0, 0, 1, 1);
             return INT_PTR(0);
         }},
        {"SetZoom", 12060,
         [](PmEdgeHandle h) {
             T().SetZoom(h, 100);
             return INT_PTR(0);
         }},
        {"IsSelecting", 12071, [](PmEdgeHandle h) { return INT_PTR(T().IsSelecting(h)); }},
        {"ProcessCommand", 12082,
         [](PmEdgeHandle h) { return INT_PTR(T().ProcessCommand(h, 40008)); }},
        {"IsBusy", 12093, [](PmEdgeHandle h) { return INT_PTR(T().IsBusy(h)); }},
        {"ShowHide", 12117, [](PmEdgeHandle h) { return INT_PTR(T().ShowHide(h, 0)); }},
        {"SimulateInput", 12128,
         [](PmEdgeHandle h) { return INT_PTR(T().SimulateInput(h, 0x100, 0x22, 0)); }},
        {"EnableImageDownload", 12140,
         [](PmEdgeHandle h) { return INT_PTR(T().EnableImageDownload(h, 0)); }},
        {"ForceOffline", 12151, [](PmEdgeHandle h) { return INT_PTR(T().ForceOffline(h, 1)); }},
        {"GetDocumentSourceBSTR", 12162,
         [](PmEdgeHandle h) { return reinterpret_cast<INT_PTR>(T().GetDocumentSourceBSTR(h)); }},
        {"IsCommandExecuting", 12173,
         [](PmEdgeHandle h) { return INT_PTR(T().IsCommandExecuting(h)); }},
        {"NextPrevPage", 12214, [](PmEdgeHandle h) { return INT_PTR(T().NextPrevPage(h, 1, 0)); }},
        {"IsScrollUpable", 12227, [](PmEdgeHandle h) { return INT_PTR(T().IsScrollUpable(h)); }},
        {"NavigateAfter", 12240, [](PmEdgeHandle h) { return INT_PTR(T().NavigateAfter(h, "x")); }},
        {"SetFocusable", 12270, [](PmEdgeHandle h) { return INT_PTR(T().SetFocusable(h, 0)); }},
        {"SetCallbackContext", 12292,
         [](PmEdgeHandle h) { return INT_PTR(T().SetCallbackContext(h, h)); }},
        {"ExecFormatCommand", 12304,
         [](PmEdgeHandle h) { return INT_PTR(T().ExecFormatCommand(h, 3, nullptr)); }},
        {"MoveFocus", 12319, [](PmEdgeHandle h) { return INT_PTR(T().MoveFocus(h, 0)); }},
        {"ExecCommandValue", 12329,
         [](PmEdgeHandle h) { return INT_PTR(T().ExecCommandValue(h, L"bold", nullptr)); }},
        {"GetSelectionText", 12372,
         [buffer](PmEdgeHandle h) { return INT_PTR(T().GetSelectionText(h, buffer, 8)); }},
        {"RestoreSelection", 12395,
         [](PmEdgeHandle h) { return INT_PTR(T().RestoreSelection(h)); }},
        {"ReplaceBodyInnerHTML", 12406,
         [](PmEdgeHandle h) { return INT_PTR(T().ReplaceBodyInnerHTML(h, L"x")); }},
        {"InsertHtmlAtCaret", 12452,
         [](PmEdgeHandle h) { return INT_PTR(T().InsertHtmlAtCaret(h, L"x")); }},
        {"InsertTextAtCaret", 12452,
         [](PmEdgeHandle h) { return INT_PTR(T().InsertTextAtCaret(h, L"x")); }},
        {"GetBodyInnerHTML", 12513,
         [](PmEdgeHandle h) { return reinterpret_cast<INT_PTR>(T().GetBodyInnerHTML(h)); }},
        {"GetFontFaceSize", 12525,
         [buffer](PmEdgeHandle h) { return INT_PTR(T().GetFontFaceSize(h, buffer, 8)); }},
    };
}

TEST(BadHandle, EveryOperationFailsWithItsOwnCode) {
    // Reading the code clears it. This first read drops anything left by earlier tests, so the
    // first case starts from zero.
    T().GetEdgeSubLastError();
    for (const BadHandleCase& c : BadHandleCases()) {
        // Each call must return 0 and leave exactly its own code. The two caret-insertion cases
        // share one code.
        EXPECT_EQ(c.call(BadHandle()), 0) << c.name;
        EXPECT_EQ(T().GetEdgeSubLastError(), c.code) << c.name;
        // The second read must give 0, proving that the first read cleared the code. Without this,
        // a case that set no code could pass on the code left by the case before it.
        EXPECT_EQ(T().GetEdgeSubLastError(), 0u) << c.name << ": reading clears the code";
    }
    // Both words keep their values, so the calls only read the block.
    EXPECT_EQ(g_notSigned[0], 0x87654321u);
    EXPECT_EQ(g_notSigned[1], 0u) << "nothing was written into the block";
}

// Operations 1 to 26 record their name when called, even with a bad handle. Operations from 27 on
// leave the recorded name as it was.
TEST(LastApiName, NamesOperations1To26Only) {
    T().SetZoom(BadHandle(), 150);
    EXPECT_STREQ(T().GetLastApiName(), "SetZoom");
    T().SetPagePercent(50);
    EXPECT_STREQ(T().GetLastApiName(), "SetPagePercent");
    // 27 and on leave the name alone.
    T().SetCallbackContext(BadHandle(), nullptr);
    T().ExecFormatCommand(BadHandle(), 1, nullptr);
    T().GetLastApiLine();
    EXPECT_STREQ(T().GetLastApiName(), "SetPagePercent");
    // GetEdgeSubLastError is one of the named operations, so reading the error code also replaces
    // the recorded name.
    T().GetEdgeSubLastError();
    EXPECT_STREQ(T().GetLastApiName(), "GetEdgeSubLastError");
    T().GetEdgeSubLastError();
    // Sets the page percentage back to 90, since the setting outlives this test and the scrolling
    // tests also use 90.
    T().SetPagePercent(90);
}

TEST(IsEdgeUseable, ReportsTheInstalledBrowsersVersion) {
    wchar_t version[64];
    // Filling the buffer with '#' exposes any character the call leaves unwritten, including a
    // missing terminator.
    wmemset(version, L'#', 64);
    ASSERT_EQ(T().IsEdgeUseable(version, 64), 1);
    std::wstring text = version;
    // Requiring more than three characters and a dot rules out an empty answer. The exact text
    // depends on the installed runtime.
    EXPECT_GT(text.size(), 3u);
    EXPECT_NE(text.find(L'.'), std::wstring::npos) << "a dotted version: " << text.c_str();

    wchar_t untouched[4] = {L'#', L'#', L'#', L'#'};
    // Size 0 still reports the runtime as usable, but must not write even a terminator.
    EXPECT_EQ(T().IsEdgeUseable(untouched, 0), 1);
    EXPECT_EQ(untouched[0], L'#') << "size 0 writes nothing";

    wchar_t cut[4] = {L'#', L'#', L'#', L'#'};
    // Size 3 cuts the copy to two characters plus the terminator, the first two characters of the
    // full text. cut[3] lies past the size and must stay '#'.
    EXPECT_EQ(T().IsEdgeUseable(cut, 3), 1);
    EXPECT_EQ(std::wstring(cut), text.substr(0, 2));
    EXPECT_EQ(cut[3], L'#');
}

bool Exists(const std::wstring& path) {
    // Any attributes at all, whether for a file or a folder, count as existing. A lookup that
    // fails for any reason reads as absent.
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(DeleteEdgeSubData, RemovesTheViewersFoldersOnly) {
    // The scratch folders last for the whole test. Local() and LocalLow() give the two bases in
    // which the deletion is expected to work.
    edgesub_harness::ScratchAppData scratch;
    // Never delete a real profile: the library must see the scratch folders, or the test fails.
    ASSERT_TRUE(scratch.Took()) << scratch.Describe().c_str();
    std::wstring local = scratch.Local();
    std::wstring low = scratch.LocalLow();
    // The parent folder is made in both bases, so the first call below finds the parent present
    // but empty.
    for (const std::wstring& base : {local, low})
        CreateDirectoryW((base + L"\\Kelvaro").c_str(), nullptr);

    // Nothing there yet: success.
    EXPECT_EQ(Library().deleteData(), 1);

    // There is one viewer folder under each base, plus the editor's folder. A sibling whose name
    // only extends the editor's name with an X must also survive.
    std::wstring viewer = local + L"\\Kelvaro\\PmHtmlvEdgeSub";
    std::wstring viewer7 = low + L"\\Kelvaro\\PmHtmlvEdgeSub7";
    std::wstring editor = local + L"\\Kelvaro\\PmHtmleEdgeSub";
    for (const std::wstring& f : {viewer, viewer + L"\\Default", viewer7, editor + L"X"})
        CreateDirectoryW(f.c_str(), nullptr);
    CreateDirectoryW(editor.c_str(), nullptr);
    edgesub_harness::WriteFileBytes(viewer + L"\\Default\\Cookies", "c");
    edgesub_harness::WriteFileBytes(viewer7 + L"\\ro.txt", "r");
    // A read-only file inside a viewer folder must not stop that folder from being removed.
    SetFileAttributesW((viewer7 + L"\\ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);

    EXPECT_EQ(Library().deleteData(), 1);
    EXPECT_FALSE(Exists(viewer));
    EXPECT_FALSE(Exists(viewer7));
    EXPECT_TRUE(Exists(editor)) << "the editor's own profile stays";
    EXPECT_TRUE(Exists(editor + L"X"));
}

// Each case makes one or both base folders unresolvable. The error code is always the no-folder
// code, while the return value depends on whether the normal folder failed.
TEST(DeleteEdgeSubData, AnUnresolvableFolderIsReportedWithItsCode) {
    struct Case {
        const char* name;
        bool local, low;
        bool resultIsSystemError;  // the last step (the normal folder) failed
    } cases[] = {
        {"normal folder", true, false, true},
        {"low-integrity folder", false, true, false},
        {"both", true, true, true},
    };
    for (const Case& c : cases) {
        edgesub_harness::ScratchAppData scratch;
        ASSERT_TRUE(scratch.Took()) << scratch.Describe().c_str();
        ASSERT_TRUE(scratch.Unresolvable(c.local, c.low)) << c.name;
        // Clears any earlier code, so the single read after the call belongs to this case.
        T().GetEdgeSubLastError();
        int result = Library().deleteData();
        EXPECT_EQ(T().GetEdgeSubLastError(), uint32_t{PM_EDGE_ERR_DELETE_NO_FOLDER}) << c.name;
        // If the normal folder fails, the call returns the shell's failure value, a negative
        // HRESULT. If only the low-integrity folder fails, the call still returns 1 and only the
        // error code records the failure.
        if (c.resultIsSystemError) {
            // The shell's own failure value, never a success.
            EXPECT_LT(result, 0) << c.name;
        } else {
            EXPECT_EQ(result, 1) << c.name;
        }
    }
}

}  // namespace edgesub_api
