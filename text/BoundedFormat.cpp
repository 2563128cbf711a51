/*
 * Thin wrappers that route formatting, copying and appending through the strsafe character-count
 * functions and return their HRESULT unchanged. The variadic forms only package their arguments
 * for the va_list forms.
 */
#include "text/BoundedFormat.h"

// Only this file sees strsafe.h; without this it would rename the C string functions of every
// file that includes it.
#define STRSAFE_NO_DEPRECATE
#include <strsafe.h>

// The header repeats strsafe's code, so callers that compare against kBoundedCut see a cut result;
// if the two ever differ, the build stops here.
static_assert(kBoundedCut == STRSAFE_E_INSUFFICIENT_BUFFER);

HRESULT BoundedVPrintf(char* output, size_t size, const char* format, va_list args) {
    return StringCchVPrintfA(output, size, format, args);
}

HRESULT BoundedPrintf(char* output, size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    HRESULT hr = BoundedVPrintf(output, size, format, args);
    va_end(args);
    return hr;
}

HRESULT BoundedVPrintfW(wchar_t* output, size_t size, const wchar_t* format, va_list args) {
    return StringCchVPrintfW(output, size, format, args);
}

HRESULT BoundedPrintfW(wchar_t* output, size_t size, const wchar_t* format, ...) {
    va_list args;
    va_start(args, format);
    HRESULT hr = BoundedVPrintfW(output, size, format, args);
    va_end(args);
    return hr;
}

HRESULT BoundedCopy(char* output, size_t size, const char* text) {
    return StringCchCopyA(output, size, text);
}

HRESULT BoundedCopyW(wchar_t* output, size_t size, const wchar_t* text) {
    return StringCchCopyW(output, size, text);
}

HRESULT BoundedCat(char* output, size_t size, const char* text) {
    return StringCchCatA(output, size, text);
}
