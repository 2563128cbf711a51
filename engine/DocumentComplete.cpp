// Each completed document of the IE-engine view.
#include "engine/DocumentComplete.h"

#include <oleauto.h>

#include <string>

#include "engine/EditingAreaEvents.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "process/SystemInfo.h"
#include "platform/htmlview/HtmlView.h"

namespace {

constexpr DWORD kSlowDisplayMs = 30000;
constexpr DWORD kIe11Emulation = 11000;
constexpr WPARAM kHostOverwriteToggle = 79;

}  // namespace

void PrepareViewDocument(pmv::Document* document, EditingAreaEvents* events) {
    std::wstring pending;
    // Taken from the editor first: the write completes a document of its own.
    if (events->TakePendingDocument(&pending)) document->Write(pending.c_str());
    if (!events->ShowsMailOnly()) document->PutDesignMode(L"On");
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
        SendMessageW(GetParent(events->EditorWindowHandle()), WM_COMMAND, kHostOverwriteToggle, 0);
}

void CheckSlowDisplay(DWORD started, DWORD now) {
    const DWORD elapsed = now - started;
    if (elapsed < kSlowDisplayMs || ReadEmulationValueWithFallback() == kIe11Emulation) return;
    if (Settings().slowDetectedNotIE11 != 0) return;
    Settings().slowDetectedNotIE11 = 1;
    SaveSettings(Settings());
}
