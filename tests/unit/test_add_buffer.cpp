/*
 * Tests CAddBuffer, a growable byte buffer that always keeps a zero after its content. It grows in
 * steps, lives in a locked moveable local block with a guard word behind the capacity up to 1 MB,
 * and moves to virtual memory above that. Append, InsertGap, Delete and Replace are checked for
 * growth, clamping and sources inside the buffer itself. ConvertToWide and ConvertToUtf8 rewrite
 * the content in place. Out-of-range positions and failed allocations report message boxes, which
 * each test must list in expectedBoxes for the BoxCheckedTest fixture to pass.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <limits.h>
#include <string.h>

#include <string>
#include <type_traits>
#include <vector>

#include "support/BoxCheckedTest.h"
#include "testhost/MessageBoxWatcher.h"
#include "text/AddBuffer.h"
#include "text/ExtSjis.h"
#include "text/GuardedMemory.h"

namespace {

// The buffer owns its block, so it cannot be copied; moves must not throw, and
// MovingHandsOverTheBlock checks what they hand over.
static_assert(!std::is_copy_constructible_v<CAddBuffer>);
static_assert(!std::is_copy_assignable_v<CAddBuffer>);
static_assert(std::is_nothrow_move_constructible_v<CAddBuffer>);

using Bytes = std::string;

// Copies exactly Length bytes, so the trailing zero is never part of the compared content.
Bytes Content(const CAddBuffer& b) { return Bytes(b.Data(), b.Length()); }

// A virtual-memory allocation starting at the data, committed and writable over the capacity.
bool HeldInVirtualMemory(const CAddBuffer& b) {
    // The data must be the allocation's base address and committed read-write over at least the
    // capacity.
    MEMORY_BASIC_INFORMATION info{};
    return VirtualQuery(b.Data(), &info, sizeof info) == sizeof info &&
           info.AllocationBase == b.Data() && info.State == MEM_COMMIT &&
           info.Protect == PAGE_READWRITE && info.RegionSize >= SIZE_T(b.Capacity());
}

// A moveable local block, locked, with the guard behind the capacity.
bool HeldInLockedLocalMemory(const CAddBuffer& b) {
    // LocalHandle maps the data pointer back to its handle. A handle equal to the pointer means a
    // fixed block, which does not count.
    HLOCAL handle = LocalHandle(b.Data());
    if (!handle || handle == static_cast<HLOCAL>(b.Data())) return false;
    uint32_t guard;
    // The four bytes right after the capacity must hold kLocalGuard; the block is capacity + 4
    // bytes long and locked at least once.
    memcpy(&guard, b.Data() + b.Capacity(), 4);
    return (LocalFlags(handle) & LMEM_LOCKCOUNT) >= 1 &&
           LocalSize(handle) == SIZE_T(b.Capacity()) + 4 && guard == kLocalGuard;
}

// Printable bytes from '!' over 90 values, never zero. Seed 1 starts '"', ')', '0'. Each append
// gets a new seed, so a misplaced piece shows up in the comparison.
Bytes Pattern(size_t length, int seed) {
    Bytes s(length, '\0');
    for (size_t i = 0; i < length; ++i) s[i] = char('!' + (i * 7 + seed) % 90);
    return s;
}

// Every test states the boxes it expects; any other box is a failure too.
using AddBufferTest = BoxCheckedTest;

// Before any append there is no block (capacity 0), yet both Data and WideData point at a zero.
TEST_F(AddBufferTest, EmptyBufferIsAnEmptyTextWithoutABlock) {
    CAddBuffer b;
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), 0);
    ASSERT_NE(b.Data(), nullptr);
    EXPECT_EQ(b.Data()[0], 0);
    EXPECT_EQ(b.WideData()[0], 0);
}

// Four bytes beyond the content are always kept. 4092 + 4 fits 4096, but 4093 needs the next 4 KB
// step, 8192. 65533 + 4 = 65537 jumps to 131072, so the steps above 64 KB are larger. 1048572 + 4
// still fits a 1 MB local block, while 1048573 goes to virtual memory at 2 MB.
TEST_F(AddBufferTest, GrowsInSteps) {
    struct Case {
        std::vector<int> appends;
        int capacity;
        bool isVirtual;
    } cases[] = {
        {{1}, 4096, false},
        {{4092}, 4096, false},
        {{4093}, 8192, false},
        {{65531}, 65536, false},
        {{65533}, 131072, false},
        {{70000}, 131072, false},
        {{1, 70000}, 131072, false},  // local block grown
        {{1048572}, 1048576, false},
        {{1048573}, 2097152, true},
        {{1572864}, 2097152, true},           // need 1572868: 1 MB steps, lands on 2 MB
        {{70000, 1572864}, 2097152, true},    // local content moved to virtual memory
        {{1572864, 2097152}, 4194304, true},  // virtual block grown
        {{1572864, 2097152, 4194304, 4194304}, 12582912, true},  // grown step by step
        {{2097152, 20971520}, 25165824, true},                   // past the room it kept: moved
    };
    // Each case starts from a fresh buffer. It checks the capacity, the content, the zero and
    // which kind of memory holds the block.
    for (const Case& c : cases) {
        CAddBuffer b;
        Bytes expected;
        int seed = 0;
        for (int count : c.appends) {
            Bytes piece = Pattern(count, ++seed);
            ASSERT_EQ(b.Append(piece.data(), count), 1);
            expected += piece;
        }
        // Labels failures by the last append count, since the cases have no names.
        SCOPED_TRACE(c.appends.back());
        EXPECT_EQ(b.Capacity(), c.capacity);
        EXPECT_EQ(b.Length(), int(expected.size()));
        EXPECT_TRUE(Content(b) == expected);
        EXPECT_EQ(b.Data()[b.Length()], 0);
        EXPECT_EQ(HeldInVirtualMemory(b), c.isVirtual);
        EXPECT_EQ(HeldInLockedLocalMemory(b), !c.isVirtual);
    }
}

// A null source lengthens the buffer without writing those bytes: 2 + 5000 + 4 = 5006 needs 8192.
TEST_F(AddBufferTest, AppendWithoutDataOnlyMakesRoom) {
    CAddBuffer b;
    ASSERT_EQ(b.Append("ab", 2), 1);
    ASSERT_EQ(b.Append(nullptr, 5000), 1);
    EXPECT_EQ(b.Length(), 5002);
    EXPECT_EQ(b.Capacity(), 8192);
    EXPECT_EQ(Bytes(b.Data(), 2), "ab");
    EXPECT_EQ(b.Data()[5002], 0);
}

// 8000 + 4 exceeds 4096, so the source lies in the block that growth replaces, yet the copy must
// come out whole.
TEST_F(AddBufferTest, AppendOfItsOwnContentSurvivesGrowth) {
    CAddBuffer b;
    Bytes first = Pattern(4000, 3);
    ASSERT_EQ(b.Append(first.data(), 4000), 1);
    ASSERT_EQ(b.Append(b.Data(), 4000), 1);  // forces the block to grow
    EXPECT_TRUE(Content(b) == first + first);
}

// Appending one byte at a time either way must reach the same capacity, so AppendByte uses the
// same growth steps.
TEST_F(AddBufferTest, AppendByteMatchesAppend) {
    Bytes text = Pattern(10000, 5);
    CAddBuffer bytes, whole;
    for (char c : text) ASSERT_EQ(bytes.AppendByte(c), 1);
    for (char c : text) ASSERT_EQ(whole.Append(&c, 1), 1);
    EXPECT_TRUE(Content(bytes) == text);
    EXPECT_EQ(bytes.Capacity(), whole.Capacity());
    EXPECT_EQ(bytes.Data()[bytes.Length()], 0);
}

// The gap's bytes are left as they were, so the test overwrites them with '_'. Position 9 is past
// the length 4: the gap goes at the end and reports "x > cb". A count of 0 changes nothing.
TEST_F(AddBufferTest, InsertGapMovesTheTail) {
    struct Case {
        int pos, count;
        Bytes result;  // gap shown as "_"
        bool reported;
    } cases[] = {
        {0, 2, "__0123", false}, {2, 3, "01___23", false},
        {4, 1, "0123_", false},  {9, 2, "0123__", true},  // past the end: at the end
        {2, 0, "0123", false},
    };
    for (const Case& c : cases) {
        CAddBuffer b;
        b.Append("0123", 4);
        ASSERT_EQ(b.InsertGap(c.pos, c.count), 1);
        // Mirrors the buffer's clamping of a position past the end.
        int at = c.pos > 4 ? 4 : c.pos;
        memset(b.Data() + at, '_', c.count);
        EXPECT_EQ(Content(b), c.result) << c.pos << "," << c.count;
        EXPECT_EQ(b.Data()[b.Length()], 0);
        if (c.reported) expectedBoxes.push_back(L"x > cb");
    }
}

// A range running past the end is cut there. 10 + 5 on 12 bytes removes "AB" and reports;
// positions 12 and 13 remove nothing but still report. 10 + 2 ends exactly at the end and reports
// nothing.
TEST_F(AddBufferTest, DeleteCutsRangesAtTheEnd) {
    struct Case {
        int pos, count;
        Bytes result;
        const wchar_t* box;
    } cases[] = {
        {0, 3, "3456789AB", nullptr},
        {4, 2, "01236789AB", nullptr},
        {10, 2, "0123456789", nullptr},
        {10, 5, "0123456789", L"10 + 5 > 12"},
        {12, 1, "0123456789AB", L"12 + 1 > 12"},
        {13, 1, "0123456789AB", L"13 + 1 > 12"},
        {5, 0, "0123456789AB", nullptr},
    };
    for (const Case& c : cases) {
        CAddBuffer b;
        b.Append("0123456789AB", 12);
        b.Delete(c.pos, c.count);
        EXPECT_EQ(Content(b), c.result) << c.pos << "," << c.count;
        EXPECT_EQ(b.Data()[b.Length()], 0);
        if (c.box) expectedBoxes.push_back(c.box);
    }
}

// Position 12 past the length 10 appends at the end and reports. 8 + 5 runs past the end, so only
// "89" is replaced by "Q", with a report.
TEST_F(AddBufferTest, ReplaceGrowsOrShrinksInPlace) {
    struct Case {
        int pos, deleteCount;
        Bytes data;
        Bytes result;
        const wchar_t* box;
    } cases[] = {
        {2, 3, "ab", "01ab56789", nullptr},
        {2, 1, "abc", "01abc3456789", nullptr},
        {2, 2, "xy", "01xy456789", nullptr},
        {0, 10, "", "", nullptr},
        {10, 0, "Z", "0123456789Z", nullptr},
        {12, 0, "Z", "0123456789Z", L"x > cb"},
        {8, 5, "Q", "01234567Q", L"x + cbDelete > cb"},
    };
    for (const Case& c : cases) {
        CAddBuffer b;
        b.Append("0123456789", 10);
        ASSERT_EQ(b.Replace(c.pos, c.deleteCount, c.data.data(), int(c.data.size())), 1);
        EXPECT_EQ(Content(b), c.result) << c.pos << "," << c.deleteCount << "," << c.data;
        EXPECT_EQ(b.Data()[b.Length()], 0);
        if (c.box) expectedBoxes.push_back(c.box);
    }
}

// A null source opens 3 bytes in place of 1: the length goes 10 − 1 + 3 = 12, and the tail
// "3456789" now starts at offset 5. The second buffer inserts "567" taken from its own tail, which
// must be read before the shift moves it.
TEST_F(AddBufferTest, ReplaceWithoutDataOrWithItsOwnContent) {
    CAddBuffer b;
    b.Append("0123456789", 10);
    ASSERT_EQ(b.Replace(2, 1, nullptr, 3), 1);
    EXPECT_EQ(b.Length(), 12);
    EXPECT_EQ(Bytes(b.Data(), 2), "01");
    EXPECT_EQ(Bytes(b.Data() + 5, 7), "3456789");

    CAddBuffer own;
    own.Append("0123456789", 10);
    ASSERT_EQ(own.Replace(0, 0, own.Data() + 5, 3), 1);
    EXPECT_EQ(Content(own), "5670123456789");
    ASSERT_EQ(own.InsertString(4, "--"), 1);
    EXPECT_EQ(Content(own), "5670--123456789");
}

// Covers every unit from 1 to 0xFFFF, surrogates included. The expected bytes come from WideToText
// over the same units without U+FEFF, found at index 0xFEFF − 1 because the string starts at 1.
// Four bytes per unit bound the expected size.
TEST_F(AddBufferTest, AppendWideWritesExtendedShiftJisWithoutByteOrderMarks) {
    std::wstring all;
    for (unsigned u = 1; u <= 0xFFFF; ++u) all += wchar_t(u);
    std::wstring withoutMark = all;
    withoutMark.erase(0xFEFF - 1, 1);
    std::vector<char> expected(4 * withoutMark.size() + 1);
    char* end = WideToText(expected.data(), withoutMark.data(), int(withoutMark.size()));

    CAddBuffer b;
    b.Append("<", 1);
    ASSERT_EQ(b.AppendWide(all.c_str()), 1);
    EXPECT_TRUE(Content(b) == "<" + Bytes(expected.data(), end));
    EXPECT_EQ(b.Data()[b.Length()], 0);
    // With an explicit count of 2 the mark is dropped and 'z' is the last byte.
    ASSERT_EQ(b.AppendWide(L"\xFEFFz", 2), 1);
    EXPECT_EQ(b.Data()[b.Length() - 1], 'z');
}

// TextToWide returns the end pointer; one unit per source byte bounds the output.
std::wstring TextToWideString(const Bytes& s) {
    std::vector<wchar_t> out(s.size() + 1);
    return std::wstring(out.data(), TextToWide(out.data(), s.data(), int(s.size())));
}

// The return value and the new Length are both bytes, twice the unit count. Rows with an empty
// wide string expect whatever TextToWide gives. In the others "\x1Au" plus four hex digits decodes
// in either letter case. A non-hex digit, an early end or a missing 'u' leaves the bytes as text.
TEST_F(AddBufferTest, ConvertToWideUnderstandsBothEscapeForms) {
    struct Case {
        Bytes text;
        std::wstring wide;  // empty: as TextToWide
    } cases[] = {
        {"abc", L""},
        {"\x93\xFA\x96\x7B\x8C\xEA", L""},
        {"a\x1A\xAC\xA0\x85z", L""},
        {"\x1A"
         "abc",
         L""},
        {"x\x82", L""},  // lead byte at the end
        {"\x1Au20ac", L"\x20AC"},
        {"\x1Au20AC!", L"\x20AC!"},
        {"\x1Au20ag!", L"\x1Au20ag!"},  // not four hexadecimal digits
        {"\x1Au20", L"\x1Au20"},        // cut by the end
        {"\x1A"
         "d83d\x1Au0041",
         L"\x1A"
         L"d83dA"},  // "u" missing
    };
    for (const Case& c : cases) {
        std::wstring expected = c.wide.empty() ? TextToWideString(c.text) : c.wide;
        CAddBuffer b;
        b.Append(c.text.data(), int(c.text.size()));
        int bytes = b.ConvertToWide();
        EXPECT_EQ(bytes, int(2 * expected.size()));
        EXPECT_EQ(b.Length(), bytes);
        EXPECT_EQ(std::wstring(b.WideData(), bytes / 2), expected) << c.text;
        EXPECT_EQ(b.WideData()[bytes / 2], 0);
    }
    // An empty buffer converts to zero bytes and still offers a wide zero.
    CAddBuffer empty;
    EXPECT_EQ(empty.ConvertToWide(), 0);
    EXPECT_EQ(empty.WideData()[0], 0);
}

// 256 bytes are enough for the short strings used here.
Bytes Utf8(const std::wstring& w) {
    char out[256];
    int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), int(w.size()), out, sizeof out, nullptr, nullptr);
    return Bytes(out, n);
}

// Escapes for a high and a low surrogate in a row, in either escape form, join into one four-byte
// sequence. An unpaired one stays three bytes, line ends are kept, and a lone "\x1A" before "b" is
// kept. The scratch buffer starts with "old" and must end empty.
TEST_F(AddBufferTest, ConvertToUtf8JoinsSurrogatePairs) {
    const Bytes smile = Bytes("\x1A\xBD\xD8\x86", 4) + Bytes("\x1A\x80\xDE\x86", 4);
    struct Case {
        Bytes text;
        Bytes utf8;
    } cases[] = {
        {"abc\r\ndef\rg\n", "abc\r\ndef\rg\n"},
        {"\x93\xFA\x96\x7B\x8C\xEA", Utf8(L"\x65E5\x672C\x8A9E")},
        {"\x1A\xAC\xA0\x85", Utf8(L"\x20AC")},
        {"\x1Au20ac", Utf8(L"\x20AC")},
        {smile, Utf8(L"\xD83D\xDE00")},
        {"\x1Aud83d\x1AuDE00", Utf8(L"\xD83D\xDE00")},
        {Bytes("\x1A\xBD\xD8\x86", 4) + "A",
         "\xED\xA0\xBD"
         "A"},  // unpaired stays 3 bytes
        {"\x1A"
         "b",
         "\x1A"
         "b"},
    };
    for (const Case& c : cases) {
        CAddBuffer b, scratch;
        scratch.Append("old", 3);
        b.Append(c.text.data(), int(c.text.size()));
        ASSERT_EQ(b.ConvertToUtf8(scratch), 1);
        EXPECT_EQ(Content(b), c.utf8) << c.text;
        EXPECT_EQ(b.Data()[b.Length()], 0);
        EXPECT_EQ(scratch.Length(), 0);
    }
    // Converting an empty buffer must not allocate: its capacity stays 0.
    CAddBuffer empty, scratch;
    ASSERT_EQ(empty.ConvertToUtf8(scratch), 1);
    EXPECT_EQ(empty.Length(), 0);
    EXPECT_EQ(empty.Capacity(), 0);
}

// 600000 bytes become 900000, so the conversion cannot fit in a small scratch buffer.
TEST_F(AddBufferTest, LargeUtf8ConversionGrowsTheScratchBuffer) {
    // Hiragana take two bytes here and three in UTF-8.
    Bytes text;
    std::wstring wide;
    for (int i = 0; i < 300000; ++i) {
        text += "\x82\xA0";
        wide += L'\x3042';
    }
    CAddBuffer b, scratch;
    b.Append(text.data(), int(text.size()));
    ASSERT_EQ(b.ConvertToUtf8(scratch), 1);
    std::vector<char> expected(3 * wide.size());
    int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), int(wide.size()), expected.data(),
                                int(expected.size()), nullptr, nullptr);
    EXPECT_EQ(b.Length(), n);
    EXPECT_TRUE(Content(b) == Bytes(expected.data(), n));
}

// The block pointer moves with the buffer; the moved-from buffer is empty with no block and still
// takes appends.
TEST_F(AddBufferTest, MovingHandsOverTheBlock) {
    CAddBuffer a;
    a.Append("xyz", 3);
    const char* block = a.Data();
    CAddBuffer b(std::move(a));
    EXPECT_EQ(b.Data(), block);
    EXPECT_EQ(Content(b), "xyz");
    EXPECT_EQ(a.Length(), 0);
    EXPECT_EQ(a.Capacity(), 0);
    ASSERT_EQ(a.Append("again", 5), 1);

    CAddBuffer c;
    c.Append("old", 3);
    c = std::move(b);
    EXPECT_EQ(Content(c), "xyz");
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(Content(a), "again");
}

// Truncate only shortens: 5 on a 3-byte content does nothing. Clear keeps the block, so the
// capacity stays 4096.
TEST_F(AddBufferTest, ClearAndTruncateKeepTheZero) {
    CAddBuffer b;
    b.Append("abcdef", 6);
    b.Truncate(3);
    EXPECT_EQ(Content(b), "abc");
    EXPECT_EQ(b.Data()[3], 0);
    b.Truncate(5);  // cannot lengthen
    EXPECT_EQ(b.Length(), 3);
    b.Clear();
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Data()[0], 0);
    EXPECT_EQ(b.Capacity(), 4096);
}

// A request that no block can hold: a new buffer ends up empty, one with content keeps it.
TEST_F(AddBufferTest, RunningOutOfMemoryLeavesTheBufferUsable) {
    // A failed growth returns 0. A fresh buffer stays an empty text with no block, and the next
    // append still succeeds.
    CAddBuffer fresh;
    EXPECT_EQ(fresh.Append(nullptr, INT_MAX - 8), 0);
    EXPECT_EQ(fresh.Length(), 0);
    EXPECT_EQ(fresh.Data()[0], 0);
    ASSERT_EQ(fresh.Append("ok", 2), 1);
    EXPECT_EQ(Content(fresh), "ok");

    // A buffer with content keeps both its text and its 4096-byte block after the failure.
    CAddBuffer full;
    full.Append("keep", 4);
    EXPECT_EQ(full.Append(nullptr, INT_MAX - 8), 0);
    EXPECT_EQ(Content(full), "keep");
    EXPECT_EQ(full.Capacity(), 4096);

    // Both needs round up (in 2 MB steps) to 2^31 bytes, one more than a capacity can count.
    expectedBoxes = {L"メモリ不足です。たぶん死にます。code=8 サイズ=2147483648",
                     L"VirtualAllocでエラー、たぶん死にます。code = 8 size=2147483648"};
}

}  // namespace
