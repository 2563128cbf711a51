// Each completed document of the IE-engine view.
#include "engine/DocumentComplete.h"

#include <wchar.h>

#include "engine/DocHostUIHandler.h"
#include "engine/EditorBrowser.h"
#include "host/ProcessState.h"
#include "host/Settings.h"
#include "host/SystemInfo.h"
#include "platform/htmlview/HtmlView.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

constexpr DWORD kSlowDisplayMs = 30000;
constexpr DWORD kIe11Emulation = 11000;
constexpr WPARAM kHostOverwriteToggle = 79;

void FreePendingHtml(EditorWindow* editor) {
    if (editor->pendingHtml == nullptr) return;
    SysFreeString(editor->pendingHtml);
    editor->pendingHtml = nullptr;
}

bool FocusBelongsToView(EditorWindow* editor, CEditorBrowser* browser) {
    HWND focus = GetFocus();
    return focus != nullptr && (focus == editor->window || focus == browser->Window() ||
                                focus == browser->ServerWindow());
}

void PrepareDocument(CEditorBrowser* browser, EditorWindow* editor, pmv::Document* document) {
    if (editor->pendingHtml != nullptr) {
        // Taken out of the record first: the write completes a document of its own.
        BSTR pending = editor->pendingHtml;
        editor->pendingHtml = nullptr;
        document->Write(pending);
        SysFreeString(pending);
    }
    if (!editor->bodyOnly) document->PutDesignMode(L"On");
    if (Settings().autoUrlDetect == 0) {
        VARIANT off;
        VariantInit(&off);
        off.vt = VT_BOOL;
        off.boolVal = VARIANT_FALSE;
        document->Exec(pmv::kCommandAutoUrlDetectMode, &off);
    }
    // A freshly loaded document is in insert mode; the host's indicator must agree.
    auto overwriteMode = HostService<PmFnGetOverwriteMode>(PmSvcGetOverwriteMode);
    if (overwriteMode != nullptr && overwriteMode() != 0)
        SendMessageW(GetParent(editor->window), WM_COMMAND, kHostOverwriteToggle, 0);
    if (editor->currentField == kFieldBody &&
        (!editor->bodyOnly || FocusBelongsToView(editor, browser))) {
        editor->caretClickDone = false;
        FocusEditingArea(editor, false);
    }
    if (editor->docHostHandler == nullptr) {
        editor->docHostHandler = new CDocHostUIHandler(editor);
        document->SetUIHandler(editor->docHostHandler);
    }
    if (!editor->bodyOnly) SetTimer(editor->window, kTimerImageCheck, 100, nullptr);
}

}  // namespace

void CheckSlowDisplay(EditorWindow* editor, DWORD now) {
    if (editor->navigationStartTick == 0) return;
    const DWORD elapsed = now - editor->navigationStartTick;
    editor->navigationStartTick = 0;
    if (elapsed < kSlowDisplayMs || ReadEmulationValueWithFallback() == kIe11Emulation) return;
    if (Settings().slowDetectedNotIE11 != 0) return;
    Settings().slowDetectedNotIE11 = 1;
    SaveSettings(Settings());
}

void OnViewDocumentComplete(CEditorBrowser* browser, const wchar_t* url) {
    EditorWindow* editor = browser->Owner();
    if (editor == nullptr) return;
    // about: pages are the view's own blank states, not the mail; the one exception is the
    // blank page that pending in-memory text was meant for (the body could not go to a file),
    // which would otherwise stay blank and lose the mail on display.
    const bool aboutPage = url != nullptr && _wcsnicmp(url, L"about:", 6) == 0;
    if (aboutPage && editor->pendingHtml == nullptr) return;
    if (pmv::Document* document = browser->GetDocument())
        PrepareDocument(browser, editor, document);
    FreePendingHtml(editor);
    SetTimer(editor->window, kTimerToolbarRefresh, 100, nullptr);
    editor->documentReady = true;
    ApplyEditingAreaZoom(editor);
    CheckSlowDisplay(editor, GetTickCount());
    if (editor->printState == 1) SetTimer(editor->window, kTimerPrint, 1000, nullptr);
}
