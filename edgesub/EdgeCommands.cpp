// Document operations that change the document or run viewer commands.
#include <wchar.h>

#include <new>

#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "edgesub/FindDialog.h"
#include "edgesub/ScriptText.h"
#include "platform/PrintJob.h"
#include "text/Base64.h"

namespace edgesub {

namespace {

// The viewer's copy commands: a plain copy, and a copy that ends the selection.
constexpr int kCommandCopy = 40006;
constexpr int kCommandCopyUnselect = 40440;

// The document of Page.printToPDF's answer, {"data":"<Base64>"}; empty when there is none.
std::string PdfOfAnswer(const wchar_t* json) {
    if (!json) return {};
    const wchar_t* data = wcsstr(json, L"\"data\":\"");
    if (!data) return {};
    // Skips the eight characters of "data":" so that data points at the first Base64 character.
    data += 8;
    // The payload ends at the next double quote, since Base64 text holds no quotes. A missing
    // closing quote yields an empty result and so no print.
    const wchar_t* end = wcschr(data, L'"');
    if (!end) return {};
    std::string pdf;
    Base64Decoder decoder;
    decoder.Feed(data, static_cast<size_t>(end - data), &pdf);
    decoder.Finish(&pdf);
    return pdf;
}

}  // namespace

bool CEdge::RunPrint() {
    // The completion holds its own copy of the life record and the owner window, not the instance.
    // It can therefore clear busy even when the instance was destroyed while the PDF was being
    // made.
    std::shared_ptr<EdgeLife> lifeRecord = life;
    lifeRecord->busy = 1;
    const HWND owner = parentWindow;
    HRESULT hr = view->CallDevToolsProtocolMethod(
        L"Page.printToPDF", L"{}", [lifeRecord, owner](HRESULT error, const wchar_t* json) {
            const std::string pdf = SUCCEEDED(error) ? PdfOfAnswer(json) : std::string();
            // A failed call or an answer without data prints nothing, but busy is still cleared
            // below.
            if (!pdf.empty()) PrintPdfDocument(owner, pdf, L"PmHtmleEdgeSub");
            lifeRecord->busy = 0;
            return S_OK;
        });
    // A refused call never completes; it must not leave the instance busy for good.
    if (FAILED(hr)) lifeRecord->busy = 0;
    return SUCCEEDED(hr);
}

int CEdge::ProcessCommand(int id) {
    if (!view) return 1;
    // Busy is set only by RunPrint and RunBusy and is cleared when their script completes. Until
    // then every command here, print and find included, is refused with the message box.
    if (life->busy) {
        ShowErrorBox(L"HTML Mail Editor is now processing other command.",
                     L"HTMLメール編集アドインは現在他のコマンドを実行中です。");
        return 1;
    }
    if (id == PM_EDGE_CMD_PRINT) {
        RunPrint();
        return 1;
    }
    if (id == PM_EDGE_CMD_FIND) {
        // Find itself beeps and does nothing while this selection-clearing script is still busy.
        RunBusy(kClearSelectionScript);
        ShowFindDialog(this);
        return 1;
    }
    // Both copy ids go to the system clipboard, not the page's own. The unselect variant then
    // waits for the selection to be cleared before returning.
    if (id == kCommandCopy || id == kCommandCopyUnselect) {
        ClipboardCommand(L"copy");
        if (id == kCommandCopyUnselect) RunWaited(kClearSelectionScript);
        return 1;
    }
    const CommandScript* entry = FindCommandScript(id);
    // Ids with no table entry return 0 so the caller sees them as not handled; every other path
    // returns 1 whatever the script's outcome.
    if (!entry) return 0;
    scriptResult = 0;
    scriptDone = 0;
    if (entry->waited)
        RunWaited(entry->script);
    else
        RunBusy(entry->script);
    return 1;
}

int CEdge::Find(const wchar_t* text, bool fromTop) {
    if (life->busy) {
        MessageBeep(MB_OK);
        return 0;
    }
    std::wstring script = BuildFindScript(text, fromTop);
    RunBusy(script.c_str());
    return 1;
}

int CEdge::ShowHide(int show) {
    if (!controller) return 0;
    if (!show) RunScript(kEmptyDocumentScript);
    return 1;
}

int CEdge::SimulateInput(UINT message, WPARAM key, LPARAM keyData) {
    if (message != kKeyDownMessage) return 0;
    EdgeProcess& s = State();
    // Bit 30 of a key-down's key data is set when the key was already down, so auto-repeat, like
    // smooth scrolling off, asks for a repeat scroll. For example, 0x40000001 has bit 30 set.
    bool repeat = (keyData & (1L << 30)) != 0 || s.smoothScrollOff;
    std::wstring script = BuildKeyScrollScript(static_cast<unsigned>(key), repeat, s.pagePercent);
    // Keys the builder has no scroll for give an empty script and 0.
    if (script.empty()) return 0;
    RunScript(script.c_str());
    return 1;
}

int CEdge::ExecFormatCommand(int index, const wchar_t* argument) {
    std::wstring script = BuildFormatScript(index, argument);
    if (script.empty()) return 0;
    RunScript(script.c_str());
    return 1;
}

int CEdge::ExecCommandValue(const wchar_t* name, const wchar_t* value) {
    // Clipboard names bypass the page's execCommand and report 1 even when nothing was copied or
    // pasted.
    if (IsClipboardCommand(name)) {
        ClipboardCommand(name);
        return 1;
    }
    std::wstring script = BuildExecCommandScript(name, value);
    if (script.empty()) return 0;
    RunScript(script.c_str());
    return 1;
}

int CEdge::InsertAtCaret(const wchar_t* text, bool html) {
    // The text must not be null. At kMaxInsertText characters or more, nothing runs and the error
    // code is set.
    if (wcslen(text) >= kMaxInsertText) {
        SetLastErrorCode(PM_EDGE_ERR_INSERT_TOO_LONG);
        return 0;
    }
    std::wstring script;
    try {
        script = BuildInsertScript(text, html);
    } catch (const std::bad_alloc&) {
        SetLastErrorCode(PM_EDGE_ERR_INSERT_MEMORY);
        return 0;
    }
    RunScript(script.c_str());
    return 1;
}

int CEdge::RestoreSelection() {
    scriptDone = 0;
    return RunScript(kRestoreSelectionScript) ? 1 : 0;
}

int CEdge::ReplaceBodyInnerHTML(const wchar_t* html) {
    std::wstring script = BuildReplaceBodyScript(html);
    // 1 means only that the view accepted the script; a script that failed or timed out still
    // counts.
    return RunWaited(script.c_str()) ? 1 : 0;
}

}  // namespace edgesub
