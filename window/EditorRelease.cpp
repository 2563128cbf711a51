// The end of a mail and of a window: what hiding, parking and destroying give back.
#include <windows.h>

#include <oleauto.h>
#include <unknwn.h>

#include "engine/EngineBridge.h"
#include "host/AnsiBridge.h"
#include "host/ProcessState.h"
#include "window/AmbientBypass.h"
#include "window/EditorFrame.h"
#include "window/EditorPool.h"
#include "window/EditorWindow.h"

bool RecordStillCreating(const EditorWindow* editor);

namespace {

void ReleaseHeaderObjects(EditorWindow* editor) {
    auto release = HostService<PmFnReleaseAddressHelper>(PmSvcReleaseAddressHelper);
    for (void*& object : editor->headerObjects) {
        if (object && release) release(object);
        object = nullptr;
    }
}

void DeletePrintCopy(EditorWindow* editor) {
    if (editor->tempHtmlPath.empty()) return;
    TextDeleteFile(editor->tempHtmlPath.c_str());
    editor->tempHtmlPath.clear();
}

void DestroyHeaderPane(EditorWindow* editor) {
    if (!editor->headerPane) return;
    SetWindowLongPtrW(editor->headerPane, GWLP_USERDATA, 0);
    DestroyWindow(editor->headerPane);
    editor->headerPane = nullptr;
}

void DestroyToolbar(EditorWindow* editor) {
    if (editor->toolbarHost) DestroyWindow(editor->toolbarHost);
    editor->toolbarHost = editor->toolbar = nullptr;
    editor->fontNameCombo = editor->fontSizeCombo = nullptr;
    editor->toolbarHeight = 0;
}

// The document-host and drop-target objects are COM objects whose first base is their
// interface, so their IUnknown is at their own address.
template <typename T>
void ReleaseComObject(T*& object) {
    if (!object) return;
    reinterpret_cast<IUnknown*>(object)->Release();
    object = nullptr;
}

}  // namespace

void TearDownPanes(EditorWindow* editor) {
    ReleaseHeaderObjects(editor);
    DestroyHeaderPane(editor);
    DestroyToolbar(editor);
}

void PrepareForPooling(EditorWindow* editor) {
    TearDownPanes(editor);
    editor->currentField = kFieldFrom;
    editor->addressFieldFocused = false;
    editor->caretClickDone = false;
    editor->caretAdvance = 0;
    editor->focusRecheck = true;
    DeletePrintCopy(editor);
    editor->printState = 0;
    editor->printPreview = false;
}

void ReleaseEditorRecord(EditorWindow* editor) {
    if (!editor) return;
    // Cleared whatever the reuse setting says now: it may have changed since the window was
    // parked, and a stale entry would hand out freed memory.
    ForgetPooledEditor(editor);
    DeletePrintCopy(editor);
    ReleaseHeaderObjects(editor);
    ReleaseComObject(editor->docHostHandler);
    ReleaseComObject(editor->dropTarget);
    CloseEditingArea(editor);
    if (editor->pendingHtml) SysFreeString(editor->pendingHtml);
    editor->pendingHtml = nullptr;
    if (editor->uiFont) DeleteObject(editor->uiFont);
    editor->uiFont = nullptr;
    editor->magic = 0;
    delete editor;
}

LRESULT OnEditorDestroy(HWND hwnd) {
    auto* editor = reinterpret_cast<EditorWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!editor || editor->magic != kEditorWindowSignature) return 0;
    LeaveClipboardChain(editor);
    delete editor->ambientHost;
    editor->ambientHost = nullptr;
    // An area that lives as long as its window ends with it; any other ends with the record,
    // after the objects that may still call into it.
    if (editor->area && editor->area->traits().parksWithWindow) CloseEditingArea(editor);
    if (editor->headerPane) SetWindowLongPtrW(editor->headerPane, GWLP_USERDATA, 0);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (!RecordStillCreating(editor)) ReleaseEditorRecord(editor);
    return 0;
}
