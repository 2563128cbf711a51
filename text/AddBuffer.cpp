/*
 * A growable byte buffer that keeps its text zero-terminated and converts it to UTF-16 or UTF-8 in
 * place. An empty buffer points at g_empty and owns no block. Under kVirtualFrom bytes it holds a
 * locked moveable local block; from there it holds a VirtualAlloc block, which first tries to
 * commit further pages where it stands before moving. All growth goes through Reserve and Grow,
 * which keep four spare bytes beyond length_ for terminators. Wide text comes in through
 * EncodeTextUnit and goes out through DecodeBufferChar, which also reads escapes made of
 * kEscapeByte, 'u' and four hex digits.
 */
#include "text/AddBuffer.h"

#include <limits.h>
#include <string.h>
#include <wchar.h>

#include <memory>
#include <new>

#include "text/DiagnosticBox.h"
#include "text/ExtSjis.h"
#include "text/GuardedMemory.h"

namespace {

// How the buffer names itself in memory diagnostics.
constexpr char kFile[] = "AddBuffer";
// Call-site number of the first allocation; the diagnostics have always shown this one, so it
// stays fixed while the file changes around it.
constexpr unsigned kFirstAllocSite = 95;

// Every empty buffer points here: a zero unit's worth of zeros, so that Data() and WideData()
// are valid empty texts before anything was allocated.
alignas(4) char g_empty[4];

// Rounds up to a granule that grows with the size: 4 KB below 64 KB, 64 KB below 1 MB, 1 MB below
// 2 MB, then 2 MB. For example, 5000 becomes 8192 and 70000 becomes 131072.
int64_t RoundCapacity(int64_t need) {
    int64_t granule = need < 0x10000    ? 0x1000
                      : need < 0x100000 ? 0x10000
                      : need < 0x200000 ? 0x100000
                                        : 0x200000;
    return (need + granule - 1) / granule * granule;
}

// Address space a virtual block reserves beyond what it commits, so that it can grow where it
// stands instead of being copied at every 2 MB step.
constexpr int64_t kVirtualReserveMinimum = 16 << 20;

// Capacities over INT_MAX fail because capacity_ is 32-bit. Otherwise the block reserves four
// times the capacity, at least 16 MB, and shrinks the reservation to the capacity if it would pass
// INT_MAX. So 2 MB reserves 16 MB and 8 MB reserves 32 MB.
void* AllocVirtual(int64_t capacity) {
    if (capacity > INT_MAX) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    int64_t reserve = capacity * 4 > kVirtualReserveMinimum ? capacity * 4 : kVirtualReserveMinimum;
    if (reserve > INT_MAX) reserve = capacity;
    void* block = VirtualAlloc(nullptr, static_cast<SIZE_T>(reserve), MEM_RESERVE, PAGE_NOACCESS);
    if (block && VirtualAlloc(block, static_cast<SIZE_T>(capacity), MEM_COMMIT, PAGE_READWRITE)) {
        return block;
    }
    if (block) VirtualFree(block, 0, MEM_RELEASE);
    // Address space may be short: a block of exactly the size asked for.
    return VirtualAlloc(nullptr, static_cast<SIZE_T>(capacity), MEM_RESERVE | MEM_COMMIT,
                        PAGE_READWRITE);
}

// Commits the pages from oldCapacity to newCapacity of a virtual block when its reservation
// reaches that far; false when the block has to move.
bool CommitInPlace(void* block, int64_t oldCapacity, int64_t newCapacity) {
    // The region just past the committed pages must belong to the same reservation, be reserved
    // but not committed, and be long enough for the new pages.
    char* end = static_cast<char*>(block) + oldCapacity;
    MEMORY_BASIC_INFORMATION region;
    if (VirtualQuery(end, &region, sizeof region) != sizeof region) return false;
    if (region.AllocationBase != block || region.State != MEM_RESERVE ||
        int64_t(region.RegionSize) < newCapacity - oldCapacity) {
        return false;
    }
    return VirtualAlloc(end, static_cast<SIZE_T>(newCapacity - oldCapacity), MEM_COMMIT,
                        PAGE_READWRITE) != nullptr;
}

// Writes one code point as 1 to 4 UTF-8 bytes and returns the position after them. For example,
// U+3042 becomes E3 81 82.
unsigned char* PutUtf8(unsigned char* out, uint32_t cp) {
    if (cp < 0x80) {
        *out++ = static_cast<unsigned char>(cp);
    } else if (cp < 0x800) {
        *out++ = static_cast<unsigned char>(0xC0 | cp >> 6);
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        *out++ = static_cast<unsigned char>(0xE0 | cp >> 12);
        *out++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    } else {
        *out++ = static_cast<unsigned char>(0xF0 | cp >> 18);
        *out++ = static_cast<unsigned char>(0x80 | (cp >> 12 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp >> 6 & 0x3F));
        *out++ = static_cast<unsigned char>(0x80 | (cp & 0x3F));
    }
    return out;
}

}  // namespace

namespace {

// Returns a hex digit's value in either case, or -1 for any other byte.
int HexDigit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Decodes one UTF-16 unit and returns the bytes used. A full escape gives its four hex digits'
// value and 6, so "3042" after the escape byte and 'u' gives 0x3042. A short or malformed escape
// goes to DecodeTextChar like any other bytes.
int DecodeBufferChar(const char* p, size_t avail, wchar_t* unit) {
    if (static_cast<unsigned char>(p[0]) == kEscapeByte && avail >= 6 && p[1] == 'u') {
        unsigned value = 0;
        int i = 2;
        for (; i < 6; ++i) {
            int digit = HexDigit(static_cast<unsigned char>(p[i]));
            if (digit < 0) break;
            value = value << 4 | digit;
        }
        if (i == 6) {
            *unit = static_cast<wchar_t>(value);
            return 6;
        }
    }
    return DecodeTextChar(p, avail, unit);
}

// With capacity_ 0, the first Append or AppendByte always goes through Grow.
CAddBuffer::CAddBuffer() noexcept : block_(nullptr), data_(g_empty), length_(0), capacity_(0) {}

CAddBuffer::~CAddBuffer() { ReleaseBlock(); }

// The new buffer starts empty and swaps, which leaves the source empty.
CAddBuffer::CAddBuffer(CAddBuffer&& other) noexcept : CAddBuffer() { Swap(other); }

// Releasing the block and resetting before the swap hands other an empty state, so the moved-from
// buffer owns nothing.
CAddBuffer& CAddBuffer::operator=(CAddBuffer&& other) noexcept {
    if (this != &other) {
        ReleaseBlock();
        ResetEmpty();
        Swap(other);
    }
    return *this;
}

void CAddBuffer::Swap(CAddBuffer& other) noexcept {
    std::swap(block_, other.block_);
    std::swap(data_, other.data_);
    std::swap(length_, other.length_);
    std::swap(capacity_, other.capacity_);
}

void CAddBuffer::ResetEmpty() {
    block_ = nullptr;
    data_ = g_empty;
    length_ = 0;
    capacity_ = 0;
}

// Writes only into an owned block, leaving g_empty untouched.
void CAddBuffer::Terminate() {
    if (block_) data_[length_] = 0;
}

// Local blocks stay locked while they are owned, so they are unlocked before being freed. data_ is
// left for the caller to reset.
void CAddBuffer::ReleaseBlock() {
    if (!block_) return;
    if (IsVirtual()) {
        VirtualFree(block_, 0, MEM_RELEASE);
    } else {
        GuardedLocalUnlock(static_cast<HLOCAL>(block_), kFile, __LINE__);
        GuardedLocalFree(static_cast<HLOCAL>(block_), kFile, __LINE__);
    }
    block_ = nullptr;
}

void CAddBuffer::Clear() {
    length_ = 0;
    Terminate();
}

void CAddBuffer::Truncate(int newLength) {
    if (newLength < 0 || newLength > length_) return;
    length_ = newLength;
    Terminate();
}

// Reports the failure and empties the text, keeping whatever block is left. It returns false so
// callers can return its result directly.
bool CAddBuffer::OutOfMemory(int64_t capacity, DWORD error) {
    ShowDiagnostic(L"メモリ不足です。たぶん死にます。code=%u サイズ=%u",
                   static_cast<unsigned>(error), static_cast<unsigned>(capacity));
    length_ = 0;
    Terminate();
    return false;
}

// Takes one of four paths. A first block is local under kVirtualFrom and virtual above it; a local
// block is reallocated; a virtual block is committed further in place; otherwise the contents are
// copied into a new virtual block. data_ is then taken again: the virtual base, or the local block
// locked once more.
bool CAddBuffer::Grow(int64_t need) {
    int64_t newCapacity = RoundCapacity(need);
    if (!block_) {
        void* block;
        if (newCapacity < kVirtualFrom) {
            block = GuardedLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT,
                                      static_cast<SIZE_T>(newCapacity), kFile, kFirstAllocSite);
        } else {
            block = AllocVirtual(newCapacity);
        }
        if (!block) return OutOfMemory(newCapacity, GetLastError());
        block_ = block;
        capacity_ = static_cast<int32_t>(newCapacity);
    } else if (newCapacity < kVirtualFrom) {
        // Still small: the local block grows where it can, and moves when it must.
        HLOCAL old = static_cast<HLOCAL>(block_);
        // The block is unlocked so LocalReAlloc can move it. If reallocation fails, the old block
        // is locked again so data_ stays usable, and it is dropped if even that fails.
        GuardedLocalUnlock(old, kFile, __LINE__);
        HLOCAL grown = GuardedLocalReAlloc(old, static_cast<SIZE_T>(newCapacity), kFile, __LINE__);
        if (!grown) {
            DWORD error = GetLastError();
            data_ = static_cast<char*>(GuardedLocalLock(old, kFile, __LINE__));
            if (!data_) {
                ReleaseBlock();
                ResetEmpty();
            }
            return OutOfMemory(newCapacity, error);
        }
        block_ = grown;
        capacity_ = static_cast<int32_t>(newCapacity);
    } else if (IsVirtual() && CommitInPlace(block_, capacity_, newCapacity)) {
        capacity_ = static_cast<int32_t>(newCapacity);
    } else {
        // Reached when a local block crosses kVirtualFrom, or when the reservation has no room
        // left.
        void* block = AllocVirtual(newCapacity);
        if (!block) {
            ShowDiagnostic(L"VirtualAllocでエラー、たぶん死にます。code = %u size=%u",
                           static_cast<unsigned>(GetLastError()),
                           static_cast<unsigned>(newCapacity));
            return false;
        }
        memcpy(block, data_, capacity_);
        ReleaseBlock();
        block_ = block;
        capacity_ = static_cast<int32_t>(newCapacity);
    }
    if (IsVirtual()) {
        data_ = static_cast<char*>(block_);
    } else {
        data_ = static_cast<char*>(GuardedLocalLock(static_cast<HLOCAL>(block_), kFile, __LINE__));
        if (!data_) {
            GuardedLocalFree(static_cast<HLOCAL>(block_), kFile, __LINE__);
            ResetEmpty();
            return false;
        }
    }
    return true;
}

// Needs length plus extra plus the four spare bytes. For example, length 10 and extra 3 need 17,
// which Grow rounds up to 4096.
bool CAddBuffer::Reserve(int64_t extra) {
    int64_t need = int64_t(length_) + extra + 4;
    return need <= capacity_ || Grow(need);
}

// With null data it only lengthens the text, which is how InsertGap opens room.
int CAddBuffer::Append(const void* data, int count) {
    if (count < 0) return 0;
    const char* source = static_cast<const char*>(data);
    // Data taken from this very buffer has to be found again once the block has moved.
    ptrdiff_t inside = -1;
    // Keeps an offset, not a pointer, because Grow may move the block.
    if (source && block_ && source >= data_ && source < data_ + capacity_) inside = source - data_;
    if (int64_t(length_) + count + 4 > capacity_) {
        if (!Reserve(count)) return 0;
        if (inside >= 0) source = data_ + inside;
    }
    // memmove, because the source may lie inside the buffer itself.
    if (source && count) memmove(data_ + length_, source, count);
    length_ += count;
    data_[length_] = 0;
    return 1;
}

int CAddBuffer::AppendByte(char byte) {
    // The fast path keeps the four spare bytes after the new byte. Otherwise Append grows the
    // block.
    if (length_ + 5 < capacity_) {
        data_[length_++] = byte;
        data_[length_] = 0;
        return 1;
    }
    return Append(&byte, 1);
}

// Append lengthens the text first, then the tail moves up by count. The gap keeps whatever bytes
// were there. A pos past the end is reported and clamped to the end.
int CAddBuffer::InsertGap(int pos, int count) {
    if (pos > length_) {
        ShowDiagnostic(L"x > cb");
        pos = length_;
    }
    if (pos < 0) pos = 0;
    if (count <= 0) return 1;
    int tail = length_ - pos;
    if (!Append(nullptr, count)) return 0;
    memmove(data_ + pos + count, data_ + pos, tail);
    return 1;
}

void CAddBuffer::Delete(int pos, int count) {
    if (pos < 0 || count <= 0) return;
    // A count running past the end is reported and cut to fit. With length 10, pos 8 and count 5,
    // only 2 bytes go.
    if (int64_t(pos) + count > length_) {
        ShowDiagnostic(L"%d + %d > %d", pos, count, length_);
        count = length_ - pos;
        if (count < 1) return;
    }
    memmove(data_ + pos, data_ + pos + count, length_ - pos - count);
    length_ -= count;
    data_[length_] = 0;
}

// Overwrites deleteCount bytes at pos with count bytes, growing or shrinking by the difference
// first. With length 10, pos 2, delete 3 and count 5, a 2-byte gap opens and the length becomes
// 12.
int CAddBuffer::Replace(int pos, int deleteCount, const void* data, int count) {
    if (pos > length_) {
        ShowDiagnostic(L"x > cb");
        pos = length_;
    }
    if (pos < 0) pos = 0;
    if (deleteCount < 0) deleteCount = 0;
    if (count < 0) return 0;
    if (int64_t(pos) + deleteCount > length_) {
        ShowDiagnostic(L"x + cbDelete > cb");
        deleteCount = length_ - pos;
    }
    // Moving the tail would change data taken from this very buffer: copy it out first.
    const char* source = static_cast<const char*>(data);
    std::unique_ptr<char[]> copy;
    // Any overlap with the block counts, even beyond length_, because the gap or deletion moves
    // bytes there.
    if (source && count && block_ && source < data_ + capacity_ && source + count > data_) {
        copy.reset(new (std::nothrow) char[count]);
        if (!copy) return 0;
        memcpy(copy.get(), source, count);
        source = copy.get();
    }
    if (count > deleteCount) {
        if (!InsertGap(pos, count - deleteCount)) return 0;
    } else if (count < deleteCount) {
        Delete(pos, deleteCount - count);
    }
    if (source && count) memcpy(data_ + pos, source, count);
    return 1;
}

int CAddBuffer::InsertString(int pos, const char* text) {
    return Replace(pos, 0, text, static_cast<int>(strlen(text)));
}

int CAddBuffer::AppendWide(const wchar_t* text) {
    return AppendWide(text, static_cast<int>(wcslen(text)));
}

int CAddBuffer::AppendWide(const wchar_t* text, int count) {
    if (count < 0) return 0;
    // Room for the usual case up front: ASCII takes one byte and code page 932 two; escapes grow
    // the buffer further as they come.
    int64_t room = count;
    // Non-ASCII units count twice, so "aあ" reserves 3 bytes before any escapes.
    for (int i = 0; i < count; ++i) room += text[i] >= 0x80;
    if (!Reserve(room)) return 0;
    for (int i = 0; i < count; ++i) {
        if (text[i] == 0xFEFF) continue;
        // Byte order marks are skipped. Before each unit, kEscapeLength bytes plus the four spare
        // must be free.
        if (int64_t(length_) + kEscapeLength + 4 > capacity_ && !Reserve(kEscapeLength)) return 0;
        length_ += EncodeTextUnit(text[i], data_ + length_);
    }
    Terminate();
    return 1;
}

// Replaces the bytes with their UTF-16 decoding and returns the new length in bytes, or 0 when
// empty or on failure. The reservation allows two bytes per input byte plus a terminator. On
// failure the text is emptied and a second zero is written so it also reads as empty wide text.
int CAddBuffer::ConvertToWide() {
    if (length_ == 0) return 0;
    CAddBuffer wide;
    if (!wide.Reserve(2 * int64_t(length_) + 2)) {
        Clear();
        data_[1] = 0;
        return 0;
    }
    wchar_t* out = reinterpret_cast<wchar_t*>(wide.data_);
    const char* p = data_;
    const char* end = data_ + length_;
    while (p < end) p += DecodeBufferChar(p, end - p, out++);
    *out = 0;
    wide.length_ = static_cast<int32_t>((out - reinterpret_cast<wchar_t*>(wide.data_)) * 2);
    // The wide text moves into this buffer, and the old block moves into the local buffer, which
    // frees it on return.
    Swap(wide);
    return length_;
}

// Re-encodes as UTF-8 through scratch, which is left empty; passing this buffer as scratch uses a
// local buffer instead. A high surrogate followed by a low one becomes a single code point, so
// D83D DE00 gives 0x1F600 in four bytes. A high surrogate with no low one after it is written
// alone in three bytes.
int CAddBuffer::ConvertToUtf8(CAddBuffer& scratch) {
    if (length_ < 0) {
        ShowDiagnostic(L"xStart > cb");
        return 0;
    }
    if (length_ == 0) return 1;
    if (&scratch == this) {
        CAddBuffer local;
        return ConvertToUtf8(local);
    }
    scratch.Clear();
    const char* p = data_;
    const char* end = data_ + length_;
    // Most mail text is ASCII or two-byte Japanese (three in UTF-8): room for half again as much
    // covers the usual mix; the rest grows as it comes.
    if (!scratch.Reserve(int64_t(length_) + length_ / 2)) return 0;
    while (p < end) {
        wchar_t unit;
        p += DecodeBufferChar(p, end - p, &unit);
        uint32_t cp = static_cast<uint16_t>(unit);
        if (cp >= 0xD800 && cp <= 0xDBFF && p < end) {
            wchar_t low;
            int taken = DecodeBufferChar(p, end - p, &low);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                cp = 0x10000 + ((cp - 0xD800) << 10) + (static_cast<uint16_t>(low) - 0xDC00);
                p += taken;
            }
        }
        // Each code point needs at most 4 bytes plus the 4 spare. When that is short, room for
        // half the remaining input is added.
        if (int64_t(scratch.length_) + 4 + 4 > scratch.capacity_ &&
            !scratch.Reserve(4 + (end - p) / 2)) {
            return 0;
        }
        unsigned char* out = reinterpret_cast<unsigned char*>(scratch.data_) + scratch.length_;
        scratch.length_ = static_cast<int32_t>(PutUtf8(out, cp) -
                                               reinterpret_cast<unsigned char*>(scratch.data_));
    }
    scratch.Terminate();
    // After the swap this buffer holds the UTF-8 text, and scratch keeps the old block with its
    // length cleared.
    Swap(scratch);
    scratch.Clear();
    return 1;
}
