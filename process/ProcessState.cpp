/*
 * Keeps the single ProcessState in a function-local static and answers module questions from it.
 * LibraryInstance falls back to the module containing this code, DialogModule prefers the resource
 * module only when it carries the dialog, and HostLog formats a 1024-byte line for the host's log
 * service.
 */
#include "process/ProcessState.h"

#include <stdarg.h>

#include "text/BoundedFormat.h"

ProcessState& Process() {
    static ProcessState state;
    return state;
}

HMODULE ThisModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
        reinterpret_cast<LPCWSTR>(&ThisModule), &module);
    return module;
}

HINSTANCE LibraryInstance() {
    ProcessState& p = Process();
    if (!p.moduleInstance) p.moduleInstance = ThisModule();
    return p.moduleInstance;
}

HINSTANCE DialogModule(int dialogId) {
    HMODULE resources = Process().resourceModule;
    if (resources && FindResourceW(resources, MAKEINTRESOURCEW(dialogId), MAKEINTRESOURCEW(5)))
        return resources;
    return LibraryInstance();
}

void HostLog(int callSite, const char* format, ...) {
    auto writeLog = HostService<PmFnWriteLog>(PmSvcWriteLog);
    if (!writeLog) return;
    char line[1024];
    va_list args;
    va_start(args, format);
    BoundedVPrintf(line, sizeof line, format, args);
    va_end(args);
    writeLog(line, callSite);
}
