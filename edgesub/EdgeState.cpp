/*
 * Keeps the one process-wide EdgeProcess and builds the library's message boxes from it: the owner
 * window comes from the client's services table, and the English flag picks caption and text. It
 * also installs a runtime invalid-parameter handler. That handler reports the last table operation
 * and the marker to the client's log, to the user in a system-modal box and, when the client
 * supplies one, to its fatal-error service.
 */
#include "edgesub/EdgeState.h"

#include <stdlib.h>

#include "text/BoundedFormat.h"

namespace edgesub {

// A function-local static, built on the first call and shared by every caller.
EdgeProcess& State() {
    static EdgeProcess state;
    return state;
}

HWND MessageOwner() {
    auto owner =
        reinterpret_cast<PmFnGetOwnerWindow>(State().services.entries[PmSvcGetOwnerWindow]);
    // A null service slot gives a null owner, so the box then has no owner window.
    return owner ? owner() : nullptr;
}

const wchar_t* BoxCaption() {
    return State().english ? L"HTML Mail Editor" : L"HTMLメール編集アドイン";
}

void ShowErrorBox(const wchar_t* english, const wchar_t* japanese) {
    MessageBoxW(MessageOwner(), State().english ? english : japanese, BoxCaption(), MB_ICONERROR);
}

namespace {

void __cdecl OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned,
                                uintptr_t) {
    EdgeProcess& s = State();
    const char* api = s.lastApi ? s.lastApi : "(null)";
    char line[512];
    BoundedPrintf(line, sizeof line, "EdgeSub myInvalidParameterHandler LastAPI=%s line=%d", api,
                  s.marker);
    if (auto log = reinterpret_cast<PmFnWriteLog>(s.services.entries[PmSvcWriteLog])) log(line, 22);

    wchar_t box[512];
    BoundedPrintfW(box, 512,
                   L"HTMLメール編集アドイン内部エラー(EdgeSub,invalid_parameter_handler)。"
                   L"作者に連絡ください。\nLastAPI=%hs line=%d",
                   api, s.marker);
    MessageBoxW(nullptr, box, nullptr, MB_ICONERROR | MB_SYSTEMMODAL | MB_SETFOREGROUND);

    auto report = reinterpret_cast<PmFnReportFatalError>(s.services.entries[PmSvcReportFatalError]);
    if (report) {
        // The host takes its own 8-bit text: the Japanese text in code page 932.
        static const char kReport[] =
            "HTML\x83\x81\x81\x5B\x83\x8B\x95\xD2\x8F\x57\x83\x41\x83\x68\x83\x43\x83\x93\x93\xE0"
            "\x95\x94\x83\x47\x83\x89\x81\x5B(EdgeSub,invalid_parameter_handler)";
        report(kReport);
    }
}

}  // namespace

void InstallInvalidParameterHandler() { _set_invalid_parameter_handler(OnInvalidParameter); }

}  // namespace edgesub
