// Text values of the editor's settings. On a Japanese system, or through the host's registry
// library, text is stored as the extended Shift_JIS bytes (REG_SZ), or as UTF-16 (REG_BINARY)
// when it holds characters outside code page 932. On any other system without the library the
// ANSI registry calls would misread the bytes, so text goes through the wide calls.
#include <string.h>
#include <wchar.h>

#include <memory>
#include <new>

#include "process/ProcessState.h"
#include "process/RegistryBinding.h"
#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "text/GuardedMemory.h"
#include "text/WideText.h"

namespace {

bool ThroughAnsiCalls() { return !Process().nonJapaneseSystem || Registry().libraryBound; }

// A guarded fixed block that is freed (and its guard checked) when the owner ends.
class GuardedBlock {
public:
    GuardedBlock(SIZE_T size, unsigned line)
        : line_(line), block_(GuardedLocalAlloc(LPTR, size, "HtmlEditConfig", line)) {}
    ~GuardedBlock() {
        if (block_) GuardedLocalFree(block_, "HtmlEditConfig", line_);
    }
    GuardedBlock(const GuardedBlock&) = delete;
    GuardedBlock& operator=(const GuardedBlock&) = delete;
    BYTE* Bytes() const { return static_cast<BYTE*>(block_); }

private:
    unsigned line_;
    HLOCAL block_;
};

// units of UTF-16 (not necessarily terminated) into buffer as extended Shift_JIS.
void CopyWideAsText(char* buffer, int size, const wchar_t* wide, size_t units) {
    std::unique_ptr<char[]> text(new (std::nothrow) char[4 * (units + 1)]);
    if (!text) {
        buffer[0] = 0;
        return;
    }
    *WideToText(text.get(), wide, static_cast<int>(units)) = 0;
    CopyTextBounded(buffer, text.get(), size);
}

void ReadThroughAnsiCalls(HKEY key, const char* name, char* buffer, int size) {
    // Read aside first: a failed read must leave the caller's buffer as it was.
    if (!Registry().queryValue) return;
    GuardedBlock value(static_cast<SIZE_T>(size) + 2, __LINE__);
    if (!value.Bytes()) return;
    DWORD type = 0, got = static_cast<DWORD>(size);
    if (Registry().queryValue(key, name, nullptr, &type, value.Bytes(), &got) != ERROR_SUCCESS) {
        return;
    }
    const BYTE* b = value.Bytes();
    if (type == REG_SZ) {
        // A value stored without its zero still ends inside the buffer.
        const size_t n = strnlen(reinterpret_cast<const char*>(b), got);
        const size_t keep = n < static_cast<size_t>(size) ? n : size - 1;
        memcpy(buffer, b, keep);
        buffer[keep] = 0;
    } else if (type == REG_BINARY && got > 1 && b[got - 1] == 0 && b[got - 2] == 0) {
        const size_t units = got / 2;
        std::unique_ptr<wchar_t[]> wide(new (std::nothrow) wchar_t[units + 1]);
        if (!wide) return;
        memcpy(wide.get(), b, units * 2);
        wide[units] = 0;
        CopyWideAsText(buffer, size, wide.get(), wcslen(wide.get()));
    } else {
        buffer[0] = 0;
    }
}

void ReadThroughWideCalls(HKEY key, const char* name, char* buffer, int size) {
    // Two spare bytes keep a value that fills the block terminated.
    const DWORD bytes = 2 * static_cast<DWORD>(size);
    GuardedBlock value(bytes + 2, __LINE__);
    if (!value.Bytes()) return;
    WIDETEXT wideName(name);
    DWORD type = 0, got = bytes;
    if (RegQueryValueExW(key, wideName, nullptr, &type, value.Bytes(), &got) != ERROR_SUCCESS) {
        return;
    }
    if (type != REG_SZ && type != REG_BINARY) return;
    const wchar_t* wide = reinterpret_cast<const wchar_t*>(value.Bytes());
    CopyWideAsText(buffer, size, wide, wcsnlen(wide, got / 2));
}

}  // namespace

void ReadTextValue(HKEY key, const char* name, char* buffer, int size) {
    if (!key || !buffer || size <= 0) return;
    if (ThroughAnsiCalls()) {
        ReadThroughAnsiCalls(key, name, buffer, size);
    } else {
        ReadThroughWideCalls(key, name, buffer, size);
    }
}

void WriteTextValue(HKEY key, const char* name, const char* text) {
    if (!key) return;
    const DWORD length = static_cast<DWORD>(strlen(text));
    if (!ThroughAnsiCalls()) {
        WIDETEXT wideName(name);
        WIDETEXT wideText(text);
        RegSetValueExW(key, wideName, 0, REG_SZ, reinterpret_cast<const BYTE*>(wideText.Get()),
                       static_cast<DWORD>((wideText.Length() + 1) * sizeof(wchar_t)));
        return;
    }
    if (!Registry().setValue) return;
    if (!memchr(text, kEscapeByte, length)) {
        Registry().setValue(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text), length + 1);
        return;
    }
    WIDETEXT wideText(text);
    Registry().setValue(key, name, 0, REG_BINARY, reinterpret_cast<const BYTE*>(wideText.Get()),
                        static_cast<DWORD>((wideText.Length() + 1) * sizeof(wchar_t)));
}

int ReadPrintHeader(HKEY viewerKey, PrintHeaderSettings* record) {
    record->flags = 0;
    if (!Registry().queryValue) viewerKey = nullptr;
    DWORD type = 0, value = 0, size = sizeof value;
    if (viewerKey &&
        Registry().queryValue(viewerKey, "flags", nullptr, &type, reinterpret_cast<BYTE*>(&value),
                              &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        record->flags = value;
    }
    strcpy(record->fontName, "Tahoma");
    ReadTextValue(viewerKey, "PrintHeaderFont", record->fontName, sizeof record->fontName);
    record->fontSize = 0;
    size = sizeof value;
    if (viewerKey &&
        Registry().queryValue(viewerKey, "PrintHeaderFontSize", nullptr, &type,
                              reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
        type == REG_DWORD) {
        record->fontSize = value;
    }
    if (record->fontSize == 0) record->fontSize = 105;  // 10.5 pt
    if (viewerKey) Registry().closeKey(viewerKey);
    return 1;
}

bool ReadViewerSettings(PrintHeaderSettings* record) {
    HKEY viewer = nullptr;
    if (!Registry().openKey ||
        Registry().openKey(HKEY_CURRENT_USER, kViewerKeyPath, 0, KEY_READ, &viewer) !=
            ERROR_SUCCESS ||
        !viewer) {
        return false;
    }
    return ReadPrintHeader(viewer, record) == 1;
}
