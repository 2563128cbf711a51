// CAddBuffer: growable byte text with a zero always kept behind the content.
//
// Growth goes in steps (4 KB granules below 64 KB, 64 KB below 1 MB, 1 MB below 2 MB, 2 MB from
// there on) so that appending piece by piece costs few reallocations. Blocks below 2 MB are
// moveable local memory kept locked while in use; from 2 MB on the buffer holds whole committed
// virtual memory. Positions and counts are in bytes. Functions returning int give 1 on success
// and 0 when memory ran out (after a diagnostic box); the buffer stays usable either way.
#pragma once

#include <windows.h>

#include <stdint.h>

class CAddBuffer {
public:
    // From this capacity on the buffer lives in virtual memory.
    static constexpr int kVirtualFrom = 0x200000;

    CAddBuffer() noexcept;
    virtual ~CAddBuffer();
    CAddBuffer(CAddBuffer&& other) noexcept;
    CAddBuffer& operator=(CAddBuffer&& other) noexcept;
    CAddBuffer(const CAddBuffer&) = delete;
    CAddBuffer& operator=(const CAddBuffer&) = delete;

    // The content, always followed by a zero. Before the first growth it is a shared empty text
    // that must not be written to.
    char* Data() const { return data_; }
    // The content read as UTF-16, after ConvertToWide.
    const wchar_t* WideData() const { return reinterpret_cast<const wchar_t*>(data_); }
    int Length() const { return length_; }
    // Usable bytes of the block; 0 before the first growth.
    int Capacity() const { return capacity_; }

    // Empties the content, keeping the block.
    void Clear();
    // Shortens the content to newLength bytes (0 <= newLength <= Length()).
    void Truncate(int newLength);

    // Appends count bytes of data; with data null only makes room (the new bytes are left as
    // they are, for the caller to fill).
    int Append(const void* data, int count);
    int AppendByte(char byte);
    // Opens count bytes at pos, moving the tail up. A pos past the end is reported and taken as
    // the end.
    int InsertGap(int pos, int count);
    // Removes count bytes at pos. A range past the end is reported and cut to the end.
    void Delete(int pos, int count);
    // Replaces deleteCount bytes at pos by count bytes of data (or by room for count bytes, for
    // the caller to fill, when data is null). Ranges past the end are reported and cut to the
    // end.
    int Replace(int pos, int deleteCount, const void* data, int count);
    int InsertString(int pos, const char* text);

    // Appends UTF-16 text as extended Shift_JIS, dropping byte order marks (U+FEFF).
    int AppendWide(const wchar_t* text);
    int AppendWide(const wchar_t* text, int count);

    // Replaces the content by its UTF-16 form, followed by a zero unit; returns the UTF-16 byte
    // count without that zero. Besides the usual escapes, 0x1A "u" and four hexadecimal digits
    // give the unit those digits name.
    int ConvertToWide();
    // Replaces the content by its UTF-8 form (characters decoded as by ConvertToWide, surrogate
    // pairs joined). scratch is emptied and used as the work area.
    int ConvertToUtf8(CAddBuffer& scratch);

private:
    bool Grow(int64_t need);
    bool Reserve(int64_t extra);
    bool OutOfMemory(int64_t capacity, DWORD error);
    void ReleaseBlock();
    void ResetEmpty();
    void Terminate();
    void Swap(CAddBuffer& other) noexcept;
    bool IsVirtual() const { return capacity_ >= kVirtualFrom; }

    void* block_;
    char* data_;
    int32_t length_;
    int32_t capacity_;
};

// One character as ConvertToWide reads it: a text escape, a double-byte character, or 0x1A "u"
// and four hexadecimal digits; avail (>= 1) bytes may be read. Returns the bytes it takes.
int DecodeBufferChar(const char* p, size_t avail, wchar_t* unit);
