// The engine function table: each slot records its name (1-26), checks the handle's signature
// and hands over to the instance.
#include <new>

#include "edgesub/Edge.h"
#include "edgesub/EdgeState.h"
#include "edgesub/EngineTable.h"
#include "edgesub/ScriptText.h"
#include "platform/Barrier.h"
#include "text/WideText.h"

namespace edgesub {

namespace {

// Stores the stringized name, a literal with static storage, so the pointer stays valid for
// GetLastApiName and the invalid-parameter handler after the call returns.
#define PM_API(name) State().lastApi = #name

// Returns the CEdge itself as the handle. A failed allocation or a failed Create yields null, and
// a half-built instance is deleted first.
PmEdgeHandle PMCALL CreateEdge(HWND parent) {
    return barrier::Run("CreateEdge", PmEdgeHandle{}, [&]() -> PmEdgeHandle {
        PM_API(CreateEdge);
        CEdge* edge = new (std::nothrow) CEdge(parent);
        if (!edge) return nullptr;
        if (!edge->Create()) {
            delete edge;
            return nullptr;
        }
        return edge;
    });
}

void PMCALL DestroyEdge(PmEdgeHandle h) {
    barrier::Run("DestroyEdge", [&] {
        PM_API(DestroyEdge);
        // Only a non-null result from CheckedEdge is deleted; otherwise nothing happens.
        if (CEdge* e = CheckedEdge(h, 11972)) delete e;
    });
}

// Answers at once without waiting: 1 only when the instance's view exists.
int PMCALL IsWebViewReady(PmEdgeHandle h) {
    return barrier::Run("IsWebViewReady", int{}, [&]() -> int {
        PM_API(IsWebViewReady);
        CEdge* e = CheckedEdge(h, 11987);
        return e && e->view ? 1 : 0;
    });
}

// Blocks up to the ready timeout. On timeout CEdge::WaitWebViewReady sets the ready-timeout error,
// which GetEdgeSubLastError then reports.
int PMCALL WaitWebViewReady(PmEdgeHandle h) {
    return barrier::Run("WaitWebViewReady", int{}, [&]() -> int {
        PM_API(WaitWebViewReady);
        CEdge* e = CheckedEdge(h, 11998);
        return e ? e->WaitWebViewReady() : 0;
    });
}

// The narrow URL is widened through WIDETEXT. The result is 1 for any accepted handle, whatever
// NavigateTo does.
int PMCALL Navigate(PmEdgeHandle h, const char* url) {
    return barrier::Run("Navigate", int{}, [&]() -> int {
        PM_API(Navigate);
        CEdge* e = CheckedEdge(h, 12011);
        if (!e) return 0;
        WIDETEXT wide(url);
        e->NavigateTo(wide);
        return 1;
    });
}

// Read and clear: a second call with no error in between returns 0.
uint32_t PMCALL GetEdgeSubLastError() {
    return barrier::Run("GetEdgeSubLastError", uint32_t{}, [&]() -> uint32_t {
        PM_API(GetEdgeSubLastError);
        uint32_t code = State().lastError;
        State().lastError = 0;
        return code;
    });
}

// Width and height become the right and bottom edges: x 10, y 20, width 300, height 200 give the
// rectangle 10,20,310,220. The control is also made visible on every call.
void PMCALL SetEdgeWindowPos(PmEdgeHandle h, int x, int y, int width, int height) {
    barrier::Run("SetEdgeWindowPos", [&] {
        PM_API(SetEdgeWindowPos);
        CEdge* e = CheckedEdge(h, 12047);
        if (!e || !e->controller) return;
        e->controller->PutBounds(RECT{x, y, x + width, y + height});
        e->controller->PutIsVisible(TRUE);
    });
}

void PMCALL SetZoom(PmEdgeHandle h, int percent) {
    barrier::Run("SetZoom", [&] {
        PM_API(SetZoom);
        CEdge* e = CheckedEdge(h, 12060);
        // The percent becomes a factor: 125 gives 1.25.
        if (e && e->controller) e->controller->PutZoomFactor(percent / 100.0);
    });
}

int PMCALL IsSelecting(PmEdgeHandle h) {
    return barrier::Run("IsSelecting", int{}, [&]() -> int {
        PM_API(IsSelecting);
        CEdge* e = CheckedEdge(h, 12071);
        return e ? e->IsSelecting() : 0;
    });
}

int PMCALL ProcessCommand(PmEdgeHandle h, int id) {
    return barrier::Run("ProcessCommand", int{}, [&]() -> int {
        PM_API(ProcessCommand);
        CEdge* e = CheckedEdge(h, 12082);
        return e ? e->ProcessCommand(id) : 0;
    });
}

// Asks the instance, whereas IsCommandExecuting reads the busy flag directly.
int PMCALL IsBusy(PmEdgeHandle h) {
    return barrier::Run("IsBusy", int{}, [&]() -> int {
        PM_API(IsBusy);
        CEdge* e = CheckedEdge(h, 12093);
        return e ? e->IsBusy() : 0;
    });
}

int PMCALL ShowHide(PmEdgeHandle h, int show) {
    return barrier::Run("ShowHide", int{}, [&]() -> int {
        PM_API(ShowHide);
        CEdge* e = CheckedEdge(h, 12117);
        return e ? e->ShowHide(show) : 0;
    });
}

int PMCALL SimulateInput(PmEdgeHandle h, UINT message, WPARAM key, LPARAM keyData) {
    return barrier::Run("SimulateInput", int{}, [&]() -> int {
        PM_API(SimulateInput);
        CEdge* e = CheckedEdge(h, 12128);
        return e ? e->SimulateInput(message, key, keyData) : 0;
    });
}

// This setter and the ones like it only store the value on the instance and return 1 for an
// accepted handle.
int PMCALL EnableImageDownload(PmEdgeHandle h, int enable) {
    return barrier::Run("EnableImageDownload", int{}, [&]() -> int {
        PM_API(EnableImageDownload);
        CEdge* e = CheckedEdge(h, 12140);
        if (!e) return 0;
        e->imageDownload = enable;
        return 1;
    });
}

int PMCALL ForceOffline(PmEdgeHandle h, int offline) {
    return barrier::Run("ForceOffline", int{}, [&]() -> int {
        PM_API(ForceOffline);
        CEdge* e = CheckedEdge(h, 12151);
        if (!e) return 0;
        e->offline = offline;
        return 1;
    });
}

// Same as Navigate, but the wide URL goes through unchanged.
int PMCALL NavigateW(PmEdgeHandle h, const wchar_t* url) {
    return barrier::Run("NavigateW", int{}, [&]() -> int {
        PM_API(NavigateW);
        CEdge* e = CheckedEdge(h, 12028);
        if (!e) return 0;
        e->NavigateTo(url);
        return 1;
    });
}

BSTR PMCALL GetDocumentSourceBSTR(PmEdgeHandle h) {
    return barrier::Run("GetDocumentSourceBSTR", BSTR{}, [&]() -> BSTR {
        PM_API(GetDocumentSourceBSTR);
        CEdge* e = CheckedEdge(h, 12162);
        return e ? e->GetDocumentSourceBSTR() : nullptr;
    });
}

// Reads the busy flag that CEdge::RunBusy raises until its script completes, or clears at once
// when the script is refused.
int PMCALL IsCommandExecuting(PmEdgeHandle h) {
    return barrier::Run("IsCommandExecuting", int{}, [&]() -> int {
        PM_API(IsCommandExecuting);
        CEdge* e = CheckedEdge(h, 12173);
        return e ? e->life->busy : 0;
    });
}

// Needs no handle. With size above 0 it copies at most size-1 characters and terminates: a found
// string of 12 characters into size 8 gives 7 characters and a null. With size 0 or less nothing
// is written, yet 1 is still returned when a browser is found.
int PMCALL IsEdgeUseable(wchar_t* version, int size) {
    return barrier::Run("IsEdgeUseable", int{}, [&]() -> int {
        PM_API(IsEdgeUseable);
        std::wstring found;
        if (FAILED(pmb::GetAvailableBrowserVersionString(nullptr, &found))) return 0;
        if (size > 0) {
            size_t n = found.size() < static_cast<size_t>(size - 1) ? found.size() : size - 1;
            found.copy(version, n);
            version[n] = 0;
        }
        return 1;
    });
}

// Both ints count as true for any nonzero value.
int PMCALL NextPrevPage(PmEdgeHandle h, int next, int smooth) {
    return barrier::Run("NextPrevPage", int{}, [&]() -> int {
        PM_API(NextPrevPage);
        CEdge* e = CheckedEdge(h, 12214);
        return e ? e->NextPrevPage(next != 0, smooth != 0) : 0;
    });
}

// Process-wide: the flag applies to every instance.
int PMCALL DisableSmoothScroll(int disable) {
    return barrier::Run("DisableSmoothScroll", int{}, [&]() -> int {
        PM_API(DisableSmoothScroll);
        State().smoothScrollOff = disable;
        return 1;
    });
}

// Process-wide. Null clears the stored script and frees its memory; other text is turned into the
// script added after each load.
int PMCALL SetStyleSheet(const wchar_t* css) {
    return barrier::Run("SetStyleSheet", int{}, [&]() -> int {
        PM_API(SetStyleSheet);
        EdgeProcess& s = State();
        if (!css) {
            s.styleSheetScript.clear();
            s.styleSheetScript.shrink_to_fit();
            s.haveStyleSheet = false;
            return 1;
        }
        s.styleSheetScript = BuildStyleSheetScript(css);
        s.haveStyleSheet = true;
        return 1;
    });
}

// Copies at most the buffer size less one bytes and always terminates, so longer text is cut; null
// text stores an empty string. The completed-navigation handler is then set for the instance.
int PMCALL NavigateAfter(PmEdgeHandle h, const char* text) {
    return barrier::Run("NavigateAfter", int{}, [&]() -> int {
        PM_API(NavigateAfter);
        CEdge* e = CheckedEdge(h, 12240);
        if (!e) return 0;
        size_t n = 0;
        if (text)
            while (n < sizeof e->navigateAfter - 1 && text[n]) ++n;
        memcpy(e->navigateAfter, text ? text : "", n);
        e->navigateAfter[n] = 0;
        e->SetNavigationCompletedHandler();
        return 1;
    });
}

int PMCALL SetPagePercent(int percent) {
    return barrier::Run("SetPagePercent", int{}, [&]() -> int {
        PM_API(SetPagePercent);
        // Clamped to 20..100: 150 stores 100, and 5 stores 20.
        State().pagePercent = ClampPagePercent(percent);
        return 1;
    });
}

int PMCALL SetFocusable(PmEdgeHandle h, int value) {
    return barrier::Run("SetFocusable", int{}, [&]() -> int {
        PM_API(SetFocusable);
        CEdge* e = CheckedEdge(h, 12270);
        if (!e) return 0;
        e->focusable = value;
        return 1;
    });
}

int PMCALL IsScrollUpable(PmEdgeHandle h) {
    return barrier::Run("IsScrollUpable", int{}, [&]() -> int {
        PM_API(IsScrollUpable);
        CEdge* e = CheckedEdge(h, 12227);
        return e ? e->IsScrollUpable() : 0;
    });
}

// Returns the pointer PM_API stored, or null before any recorded call.
const char* PMCALL GetLastApiName() {
    return barrier::Run("GetLastApiName", static_cast<const char*>(nullptr),
                        [&]() -> const char* { return State().lastApi; });
}

// Returns the progress marker last set by Mark.
int PMCALL GetLastApiLine() {
    return barrier::Run("GetLastApiLine", int{}, [&]() -> int { return State().marker; });
}

// From here on the slots do not set lastApi, so GetLastApiName keeps naming the last earlier
// operation.
int PMCALL SetCallbackContext(PmEdgeHandle h, void* context) {
    return barrier::Run("SetCallbackContext", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12292);
        if (!e) return 0;
        e->callbackContext = context;
        return 1;
    });
}

int PMCALL ExecFormatCommand(PmEdgeHandle h, int index, const wchar_t* argument) {
    return barrier::Run("ExecFormatCommand", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12304);
        return e ? e->ExecFormatCommand(index, argument) : 0;
    });
}

int PMCALL MoveFocus(PmEdgeHandle h, int reason) {
    return barrier::Run("MoveFocus", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12319);
        if (!e || !e->controller) return 0;
        // The int is cast to pmb::MoveFocusReason as given; the result is 1 only when the
        // controller accepts the move.
        return SUCCEEDED(e->controller->MoveFocus(static_cast<pmb::MoveFocusReason>(reason))) ? 1
                                                                                              : 0;
    });
}

int PMCALL ExecCommandValue(PmEdgeHandle h, const wchar_t* name, const wchar_t* value) {
    return barrier::Run("ExecCommandValue", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12329);
        return e ? e->ExecCommandValue(name, value) : 0;
    });
}

int PMCALL GetSelectionText(PmEdgeHandle h, wchar_t* buffer, int size) {
    return barrier::Run("GetSelectionText", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12372);
        return e ? e->GetSelectionText(buffer, size) : 0;
    });
}

int PMCALL GetFontFaceSize(PmEdgeHandle h, wchar_t* buffer, int size) {
    return barrier::Run("GetFontFaceSize", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12525);
        return e ? e->GetFontFaceSize(buffer, size) : 0;
    });
}

int PMCALL RestoreSelection(PmEdgeHandle h) {
    return barrier::Run("RestoreSelection", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12395);
        return e ? e->RestoreSelection() : 0;
    });
}

BSTR PMCALL GetBodyInnerHTML(PmEdgeHandle h) {
    return barrier::Run("GetBodyInnerHTML", BSTR{}, [&]() -> BSTR {
        CEdge* e = CheckedEdge(h, 12513);
        return e ? e->GetBodyInnerHTML() : nullptr;
    });
}

// Unlike most slots, this one also requires the view before calling the instance.
int PMCALL ReplaceBodyInnerHTML(PmEdgeHandle h, const wchar_t* html) {
    return barrier::Run("ReplaceBodyInnerHTML", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12406);
        return e && e->view ? e->ReplaceBodyInnerHTML(html) : 0;
    });
}

// Process-wide; kDetailDesignMode (4) in these flags turns on design mode after each load.
void PMCALL SetDetailFlags(int flags) {
    barrier::Run("SetDetailFlags", [&] { State().detailFlags = flags; });
}

// The second argument tells InsertAtCaret whether the text is HTML (true) or plain text (false).
int PMCALL InsertHtmlAtCaret(PmEdgeHandle h, const wchar_t* html) {
    return barrier::Run("InsertHtmlAtCaret", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12452);
        return e ? e->InsertAtCaret(html, true) : 0;
    });
}

int PMCALL InsertTextAtCaret(PmEdgeHandle h, const wchar_t* text) {
    return barrier::Run("InsertTextAtCaret", int{}, [&]() -> int {
        CEdge* e = CheckedEdge(h, 12452);
        return e ? e->InsertAtCaret(text, false) : 0;
    });
}

#undef PM_API

// Positional aggregate: after the size and version fields, each entry fills the next
// function-pointer slot of PmEngineFunctionTable, so the order must match its declaration. The
// final {} and any members after it are zero-initialised.
const PmEngineFunctionTable kTable = {
    sizeof(PmEngineFunctionTable),
    PM_ENGINE_TABLE_VERSION,
    CreateEdge,
    DestroyEdge,
    IsWebViewReady,
    WaitWebViewReady,
    Navigate,
    GetEdgeSubLastError,
    SetEdgeWindowPos,
    SetZoom,
    IsSelecting,
    ProcessCommand,
    IsBusy,
    ShowHide,
    SimulateInput,
    EnableImageDownload,
    ForceOffline,
    NavigateW,
    GetDocumentSourceBSTR,
    IsCommandExecuting,
    IsEdgeUseable,
    NextPrevPage,
    DisableSmoothScroll,
    SetStyleSheet,
    NavigateAfter,
    SetPagePercent,
    SetFocusable,
    IsScrollUpable,
    GetLastApiName,
    GetLastApiLine,
    SetCallbackContext,
    ExecFormatCommand,
    MoveFocus,
    ExecCommandValue,
    GetSelectionText,
    GetFontFaceSize,
    RestoreSelection,
    GetBodyInnerHTML,
    ReplaceBodyInnerHTML,
    SetDetailFlags,
    InsertHtmlAtCaret,
    InsertTextAtCaret,
    {},
};

}  // namespace

// Every call returns the address of the same constant table.
const PmEngineFunctionTable* EngineTable() { return &kTable; }

}  // namespace edgesub
