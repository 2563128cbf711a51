#include "text/ExtSjis.h"

#include <stdint.h>
#include <string.h>

#include <atomic>
#include <memory>
#include <new>

#include "text/DiagnosticBox.h"

namespace {

constexpr UINT kCodePage = 932;

// Asking the system once per character is far too slow for megabytes of mail text, so every
// answer is kept: one table entry per possible character, filled the first time that character
// is met. Entries are written whole and always with the same value, so threads that fill the
// same entry at once do no harm. An entry of 0 means "not asked yet".
constexpr uint32_t kKnown = 0x80000000u;

// Double-byte characters: 60 lead bytes times 256 trail bytes.
constexpr int kLeadCount = 60;
std::atomic<uint32_t> g_doubleUnits[kLeadCount * 256];
// Single bytes 0x80..0xFF (and lead bytes with nothing behind them).
std::atomic<uint32_t> g_singleUnits[128];

// UTF-16 unit -> bytes: kind in bits 28-29, byte count in bits 16-18, bytes in bits 0-15.
enum : uint32_t { kBytes = 0, kEscape = 1, kFailed = 2, kUncached = 3 };
std::atomic<uint32_t> g_unitBytes[65536];

inline int LeadIndex(unsigned char lead) { return lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31; }

// One character of code page 932 as one unit; anything else (no result, or more than one unit)
// is "?".
uint32_t AskSystemForUnit(const char* bytes, int count) {
    WCHAR unit = 0;
    if (MultiByteToWideChar(kCodePage, 0, bytes, count, &unit, 1) != 1) unit = L'?';
    return kKnown | unit;
}

// The first meeting with a character asks the system; kept out of line so that the lookups
// stay small enough to inline into the conversion loops.
__attribute__((noinline)) uint32_t FillEntry(std::atomic<uint32_t>& slot, const char* bytes,
                                             int count) {
    uint32_t entry = AskSystemForUnit(bytes, count);
    slot.store(entry, std::memory_order_relaxed);
    return entry;
}

inline uint32_t SingleEntry(unsigned char byte) {
    std::atomic<uint32_t>& slot = g_singleUnits[byte - 0x80];
    uint32_t entry = slot.load(std::memory_order_relaxed);
    if (entry) return entry;
    const char c = static_cast<char>(byte);
    return FillEntry(slot, &c, 1);
}

inline uint32_t DoubleEntry(unsigned char lead, unsigned char trail) {
    std::atomic<uint32_t>& slot = g_doubleUnits[LeadIndex(lead) * 256 + trail];
    uint32_t entry = slot.load(std::memory_order_relaxed);
    if (entry) return entry;
    const char pair[2] = {static_cast<char>(lead), static_cast<char>(trail)};
    return FillEntry(slot, pair, 2);
}

int AskSystemForBytes(wchar_t unit, char* out) {
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(kCodePage, WC_NO_BEST_FIT_CHARS, &unit, 1, out, 4, nullptr,
                                &usedDefault);
    if (usedDefault) return -1;
    return n;
}

uint32_t UnitEntry(wchar_t unit) {
    std::atomic<uint32_t>& slot = g_unitBytes[static_cast<uint16_t>(unit)];
    uint32_t entry = slot.load(std::memory_order_relaxed);
    if (!entry) {
        unsigned char bytes[4] = {};
        int n = AskSystemForBytes(unit, reinterpret_cast<char*>(bytes));
        if (n < 0) {
            entry = kKnown | (kEscape << 28);
        } else if (n == 0) {
            entry = kKnown | (kFailed << 28);
        } else if (n <= 2) {
            entry = kKnown | (uint32_t(n) << 16) | bytes[0] | (uint32_t(bytes[1]) << 8);
        } else {
            entry = kKnown | (kUncached << 28);
        }
        slot.store(entry, std::memory_order_relaxed);
    }
    return entry;
}

inline bool EscapeAt(const unsigned char* p, size_t avail) {
    return avail >= kEscapeLength && IsTextEscape(reinterpret_cast<const char*>(p));
}

}  // namespace

bool IsFullWidthUnit(wchar_t unit) {
    unsigned u = static_cast<uint16_t>(unit);
    return (u >= 0x3000 && u <= 0x33FF) || (u >= 0x4E00 && u <= 0x9FFF) ||
           (u >= 0xAC00 && u <= 0xD7FF) || (u >= 0xF900 && u <= 0xFAFF) ||
           (u >= 0xFF00 && u <= 0xFF5E) || (u >= 0xFFE0 && u <= 0xFFE5);
}

void EncodeTextEscape(char* out, wchar_t unit) {
    unsigned u = static_cast<uint16_t>(unit);
    unsigned flag = 0x84 | ((u >> 7) & 1) | (((u >> 15) & 1) << 1);
    if (IsFullWidthUnit(unit)) flag |= 0x08;
    out[0] = static_cast<char>(kEscapeByte);
    out[1] = static_cast<char>((u & 0xFF) | 0x80);
    out[2] = static_cast<char>((u >> 8) | 0x80);
    out[3] = static_cast<char>(flag);
}

wchar_t DecodeTextEscape(const char* p) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    unsigned low = (b[1] & 0x7F) | ((b[3] & 1) << 7);
    unsigned high = (b[2] & 0x7F) | ((b[3] & 2) << 6);
    return static_cast<wchar_t>(low | (high << 8));
}

int DecodeTextChar(const char* p, size_t avail, wchar_t* unit) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(p);
    if (b[0] < 0x80) {
        if (b[0] == kEscapeByte && EscapeAt(b, avail)) {
            *unit = DecodeTextEscape(p);
            return kEscapeLength;
        }
        *unit = b[0];
        return 1;
    }
    if (IsSjisLeadByte(b[0]) && avail >= 2 && b[1] != 0) {
        *unit = static_cast<wchar_t>(DoubleEntry(b[0], b[1]) & 0xFFFF);
        return 2;
    }
    *unit = static_cast<wchar_t>(SingleEntry(b[0]) & 0xFFFF);
    return 1;
}

int EncodeTextUnit(wchar_t unit, char* out) {
    if (unit < 0x80 && unit != kEscapeByte) {
        out[0] = static_cast<char>(unit);
        return 1;
    }
    uint32_t entry = unit < 0x80 ? kKnown | (kEscape << 28) : UnitEntry(unit);
    switch ((entry >> 28) & 3) {
        case kBytes:
            out[0] = static_cast<char>(entry & 0xFF);
            if (((entry >> 16) & 7) == 1) return 1;
            out[1] = static_cast<char>((entry >> 8) & 0xFF);
            return 2;
        case kEscape: EncodeTextEscape(out, unit); return kEscapeLength;
        case kFailed: out[0] = '?'; return 1;
        default: {
            int n = AskSystemForBytes(unit, out);
            if (n > 0) return n;
            if (n < 0) {
                EncodeTextEscape(out, unit);
                return kEscapeLength;
            }
            out[0] = '?';
            return 1;
        }
    }
}

wchar_t* TextToWide(wchar_t* output, const char* text, int count) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    const unsigned char* end = p + (count > 0 ? count : 0);
    while (p < end) {
        unsigned char b = *p;
        if (b < 0x80) {
            // The common case: plain ASCII, one byte to one unit.
            if (b != kEscapeByte || !EscapeAt(p, end - p)) {
                *output++ = b;
                ++p;
            } else {
                *output++ = DecodeTextEscape(reinterpret_cast<const char*>(p));
                p += kEscapeLength;
            }
        } else if (IsSjisLeadByte(b) && end - p >= 2 && p[1] != 0) {
            *output++ = static_cast<wchar_t>(DoubleEntry(b, p[1]) & 0xFFFF);
            p += 2;
        } else {
            *output++ = static_cast<wchar_t>(SingleEntry(b) & 0xFFFF);
            ++p;
        }
    }
    return output;
}

int TextToWideBounded(wchar_t* output, const char* text, int capacity) {
    if (capacity <= 0) return 0;
    size_t n = strlen(text);
    // A character never gives more units than it has bytes, so n + 1 units always suffice.
    if (n + 1 <= static_cast<size_t>(capacity)) {
        return static_cast<int>(TextToWide(output, text, static_cast<int>(n + 1)) - output) - 1;
    }
    std::unique_ptr<wchar_t[]> temp(new (std::nothrow) wchar_t[n + 1]);
    if (!temp) {
        output[0] = 0;
        return 0;
    }
    size_t units = TextToWide(temp.get(), text, static_cast<int>(n + 1)) - temp.get() - 1;
    size_t keep = units < static_cast<size_t>(capacity) ? units : capacity - 1;
    memcpy(output, temp.get(), keep * sizeof(wchar_t));
    output[keep] = 0;
    return static_cast<int>(keep);
}

char* WideToText(char* output, const wchar_t* wide, int count) {
    unsigned char* out = reinterpret_cast<unsigned char*>(output);
    for (int i = 0; i < count; ++i) {
        wchar_t unit = wide[i];
        if (unit < 0x80 && unit != kEscapeByte) {
            *out++ = static_cast<unsigned char>(unit);
            continue;
        }
        uint32_t entry = unit < 0x80 ? 0 : UnitEntry(unit);
        if (entry && ((entry >> 28) & 3) == kBytes) {
            *out++ = static_cast<unsigned char>(entry & 0xFF);
            if (((entry >> 16) & 7) == 2) *out++ = static_cast<unsigned char>(entry >> 8);
        } else {
            out += EncodeTextUnit(unit, reinterpret_cast<char*>(out));
        }
    }
    return reinterpret_cast<char*>(out);
}

int WideToTextBounded(char* output, const wchar_t* wide, int capacity) {
    if (capacity <= 0) return 0;
    size_t units = wcslen(wide);
    size_t worst = 4 * (units + 1);
    if (worst <= static_cast<size_t>(capacity)) {
        return static_cast<int>(WideToText(output, wide, static_cast<int>(units + 1)) - output) - 1;
    }
    std::unique_ptr<char[]> temp(new (std::nothrow) char[worst]);
    if (!temp) {
        output[0] = 0;
        return 0;
    }
    size_t bytes = WideToText(temp.get(), wide, static_cast<int>(units + 1)) - temp.get() - 1;
    size_t keep = bytes < static_cast<size_t>(capacity) ? bytes : capacity - 1;
    memcpy(output, temp.get(), keep);
    output[keep] = 0;
    return static_cast<int>(keep);
}

int CopyTextBounded(char* output, const char* text, int size) {
    if (size < 0) {
        ShowDiagnostic(L"エラー, idString=%u", 0u);
        output[0] = 0;
        return 0;
    }
    if (size == 0) return 0;
    size_t n = strlen(text);
    if (n < static_cast<size_t>(size)) {
        memcpy(output, text, n + 1);
        return static_cast<int>(n);
    }
    size_t keep = size - 1;
    // Walk whole characters up to the cut: a character that would end past it is left out whole.
    // The walk decides what is a character, so a 0x1A that is the second byte of a pair or an
    // ordinary U+001A never counts as the start of an escape.
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < keep;) {
        size_t bytes = 1;
        if (IsTextEscape(text + i)) {
            bytes = kEscapeLength;
        } else if (IsSjisLeadByte(b[i]) && b[i + 1] != 0) {
            bytes = 2;
        }
        if (i + bytes > keep) {
            keep = i;
            break;
        }
        i += bytes;
    }
    memcpy(output, text, keep);
    output[keep] = 0;
    return static_cast<int>(keep);
}

const char* FindLastBackslash(const char* text) {
    const char* found = nullptr;
    const unsigned char* b = reinterpret_cast<const unsigned char*>(text);
    size_t i = 0;
    while (b[i]) {
        if (IsTextEscape(text + i)) {
            i += kEscapeLength;
        } else if (IsSjisLeadByte(b[i]) && b[i + 1] != 0) {
            i += 2;
        } else {
            if (b[i] == '\\') found = text + i;
            ++i;
        }
    }
    return found;
}
