// WIDETEXT: a UTF-16 copy of an extended Shift_JIS text for the length of one Windows call.
//
//   WIDETEXT title(text);
//   SetWindowTextW(hwnd, title);
//
// Short texts live in the object itself, so the common case never allocates. Values that are
// not real pointers (null, resource identifiers below 0x10000, and all bits set) pass through
// unconverted, so the object can stand in for any LPCWSTR argument.
#pragma once

#include <windows.h>

#include <stdint.h>

class WIDETEXT {
public:
    static constexpr int kInlineUnits = 128;
    static constexpr uint32_t kGuard = 0xCCAACCAA;

    explicit WIDETEXT(const char* source);
    ~WIDETEXT() { Free(); }
    WIDETEXT(const WIDETEXT&) = delete;
    WIDETEXT& operator=(const WIDETEXT&) = delete;

    operator const wchar_t*() const { return text; }
    const wchar_t* Get() const { return text; }
    int Length() const { return length; }

    // Checks the guard behind the inline storage and releases an allocated copy. Runs at the
    // end of the object's life; may be called earlier, after which text is null.
    void Free();

    // True for values that are handed through as they are.
    static bool IsPassThrough(const void* value);

    // The converted text, the inline storage, its guard and the length in units (0 for values
    // that pass through). Kept in this order so that a write past the inline storage lands in
    // the guard.
    wchar_t* text;
    wchar_t inlineText[kInlineUnits];
    uint32_t guard;
    int32_t length;
};
