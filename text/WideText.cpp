#include "text/WideText.h"

#include <string.h>

#include "text/DiagnosticBox.h"
#include "text/ExtSjis.h"

namespace {
constexpr size_t kBlockGranule = 8192;
}

bool WIDETEXT::IsPassThrough(const void* value) {
    uintptr_t v = reinterpret_cast<uintptr_t>(value);
    return v < 0x10000 || v == ~uintptr_t(0);
}

WIDETEXT::WIDETEXT(const char* source) : text(nullptr), guard(kGuard), length(0) {
    if (IsPassThrough(source)) {
        text = reinterpret_cast<wchar_t*>(const_cast<char*>(source));
        return;
    }
    size_t n = strlen(source);
    if (n + 1 < kInlineUnits) {
        text = inlineText;
    } else {
        // Larger texts come and go in whole granules, which keeps the local heap tidy.
        size_t bytes = 2 * (n + 1) + 4;
        bytes = (bytes + kBlockGranule - 1) / kBlockGranule * kBlockGranule;
        text = static_cast<wchar_t*>(LocalAlloc(LPTR, bytes));
        if (!text) {
            // Out of memory: an empty text is better than a null one to a Windows call.
            inlineText[0] = 0;
            text = inlineText;
            return;
        }
    }
    length = static_cast<int32_t>(TextToWide(text, source, static_cast<int>(n + 1)) - text) - 1;
}

void WIDETEXT::Free() {
    if (guard != kGuard) {
        ShowDiagnostic(L"Buffer overrun at WIDETEXT::Free()");
        // Reported once; the destructor's own Free must not report the same damage again.
        guard = kGuard;
    }
    if (!IsPassThrough(text) && text != inlineText) {
        LocalFree(text);
        text = nullptr;
    }
}
