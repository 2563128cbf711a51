// The bridge's wide registry forms. Text values are read and written as UTF-16 so that a
// non-Japanese system keeps the Japanese characters; everything else goes to the ANSI calls.
#include <windows.h>

#include <string.h>

#include <memory>
#include <new>

#include "text/ExtSjis.h"
#include "text/WideText.h"

LSTATUS WINAPI WideRegQueryValueEx(HKEY key, LPCSTR name, LPDWORD reserved, LPDWORD type,
                                   LPBYTE data, LPDWORD size) {
    if (!data || !size) return RegQueryValueExA(key, name, reserved, type, data, size);

    // The ANSI query tells the type and a size to start from; only text is read again.
    const DWORD callerSize = *size;
    DWORD ansiType = 0;
    LSTATUS result = RegQueryValueExA(key, name, reserved, &ansiType, data, size);
    if (type) *type = ansiType;
    if (result != ERROR_SUCCESS || ansiType != REG_SZ) return result;

    const DWORD ansiSize = *size;
    DWORD wideBytes = ansiSize < 768 ? 2048 : ansiSize * 2 + 256;
    // Two spare units keep the value terminated even when it was stored without its zero.
    std::unique_ptr<BYTE[]> wide(new (std::nothrow) BYTE[wideBytes + 4]());
    WIDETEXT wideName(name);
    DWORD wideType = 0;
    result = wide ? RegQueryValueExW(key, wideName, nullptr, &wideType, wide.get(), &wideBytes)
                  : static_cast<LSTATUS>(ERROR_OUTOFMEMORY);
    if (result != ERROR_SUCCESS) {
        if (callerSize > 0) data[0] = 0;
        return result;
    }
    const wchar_t* text = reinterpret_cast<const wchar_t*>(wide.get());
    const size_t units = wcsnlen(text, wideBytes / 2);
    std::unique_ptr<char[]> converted(new (std::nothrow) char[4 * (units + 1)]);
    if (!converted) {
        if (callerSize > 0) data[0] = 0;
        return ERROR_OUTOFMEMORY;
    }
    char* end = WideToText(converted.get(), text, static_cast<int>(units));
    *end = 0;
    const size_t bytes = static_cast<size_t>(end - converted.get()) + 1;
    if (bytes > callerSize) {
        memcpy(data, converted.get(), callerSize);
        return ERROR_MORE_DATA;
    }
    memcpy(data, converted.get(), bytes);
    return ERROR_SUCCESS;
}

LSTATUS WINAPI WideRegSetValueEx(HKEY key, LPCSTR name, DWORD reserved, DWORD type,
                                 const BYTE* data, DWORD size) {
    if (type != REG_SZ) return RegSetValueExA(key, name, reserved, type, data, size);
    WIDETEXT wideName(name);
    WIDETEXT wideText(reinterpret_cast<const char*>(data));
    const DWORD bytes = static_cast<DWORD>((wideText.Length() + 1) * sizeof(wchar_t));
    return RegSetValueExW(key, wideName, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideText.Get()),
                          bytes);
}
