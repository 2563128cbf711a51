// Bounded formatting and copying with the strsafe rules: sizes count characters including the
// terminating zero, and a truncated result still ends in a zero. Each returns the strsafe
// HRESULT: S_OK, or kBoundedCut (strsafe's STRSAFE_E_INSUFFICIENT_BUFFER) when the result was
// cut.
#pragma once

#include <windows.h>

#include <stdarg.h>
#include <stddef.h>

// strsafe.h stays out of headers (it renames the C string functions), so its code is repeated.
constexpr HRESULT kBoundedCut = static_cast<HRESULT>(0x8007007AL);

HRESULT BoundedPrintf(char* output, size_t size, const char* format, ...);
HRESULT BoundedVPrintf(char* output, size_t size, const char* format, va_list args);
HRESULT BoundedPrintfW(wchar_t* output, size_t size, const wchar_t* format, ...);
HRESULT BoundedVPrintfW(wchar_t* output, size_t size, const wchar_t* format, va_list args);
HRESULT BoundedCopy(char* output, size_t size, const char* text);
HRESULT BoundedCopyW(wchar_t* output, size_t size, const wchar_t* text);
HRESULT BoundedCat(char* output, size_t size, const char* text);
