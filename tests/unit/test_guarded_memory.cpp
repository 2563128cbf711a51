/*
 * Tests the guarded wrappers around the Windows local-heap calls. Each block carries kLocalGuard
 * in the last four bytes that LocalSize reports, behind the requested size. The tests check where
 * the guard sits, what survives a reallocation, and which message boxes the wrappers raise for
 * zero sizes, failed calls, overwritten guards and discarded blocks. Each test puts the box texts
 * it expects into expectedBoxes, in order.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "support/BoxCheckedTest.h"
#include "testhost/MessageBoxWatcher.h"
#include "text/GuardedMemory.h"

namespace {

// Reads the guard from the last four bytes of the reported block size; memcpy avoids an unaligned
// 32-bit read at an odd end such as blockSize 11.
uint32_t GuardOf(const void* base, SIZE_T blockSize) {
    uint32_t value;
    memcpy(&value, static_cast<const char*>(base) + blockSize - 4, 4);
    return value;
}

// How a damaged block is shown: its first bytes with control bytes as ".".
std::wstring Excerpt(const char* p, size_t available, size_t limit) {
    // Copies at most min(available, limit) bytes and turns each byte below 0x20 into "." the way
    // the report shows it, so a 10-byte block never yields more than its data area.
    std::wstring s;
    for (size_t i = 0; i < available && i < limit; ++i) {
        s += static_cast<unsigned char>(p[i]) < 0x20 ? L'.' : wchar_t(p[i]);
    }
    return s;
}

void FillWithControlBytes(char* p, size_t n) {
    // Every fifth byte is a control byte (i=0 gives 0, i=35 gives 3) and the rest are letters, so
    // the reported excerpt must show dots among the letters.
    for (size_t i = 0; i < n; ++i) p[i] = i % 5 == 0 ? char(i % 32) : char('A' + i % 26);
}

using GuardedMemoryTest = BoxCheckedTest;

TEST_F(GuardedMemoryTest, EveryBlockCarriesTheGuardBehindTheRequestedSize) {
    for (SIZE_T size : {SIZE_T(1), SIZE_T(7), SIZE_T(100), SIZE_T(4096)}) {
        HLOCAL fixed = GuardedLocalAlloc(LMEM_FIXED, size, "mem", 1);
        ASSERT_NE(fixed, nullptr);
        SIZE_T fixedSize = LocalSize(fixed);
        // LocalSize may round up, so only a lower bound of the request plus the four guard bytes
        // holds.
        EXPECT_GE(fixedSize, size + 4);
        EXPECT_EQ(GuardOf(fixed, fixedSize), kLocalGuard) << size;
        memset(fixed, 'x', size);
        EXPECT_EQ(GuardedLocalFree(fixed, "mem", 2), nullptr);

        HLOCAL moveable = GuardedLocalAlloc(LMEM_MOVEABLE | LMEM_ZEROINIT, size, "mem", 3);
        ASSERT_NE(moveable, nullptr);
        char* p = static_cast<char*>(GuardedLocalLock(moveable, "mem", 4));
        ASSERT_NE(p, nullptr);
        // A moveable handle is not its memory, so the guard is looked up through the locked
        // pointer.
        EXPECT_NE(static_cast<void*>(p), moveable);
        EXPECT_EQ(GuardOf(p, LocalSize(moveable)), kLocalGuard) << size;
        memset(p, 'x', size);
        GuardedLocalUnlock(moveable, "mem", 5);
        // Each GuardedLocalLock must be matched by one unlock, leaving the lock count at zero
        // before the free.
        EXPECT_EQ(LocalFlags(moveable) & LMEM_LOCKCOUNT, 0u);
        GuardedLocalFree(moveable, "mem", 6);
    }
}

// A zero-byte request still yields a block with a guard, and the wrapper raises a box for both the
// alloc and the realloc, but not for the free.
TEST_F(GuardedMemoryTest, ZeroSizesAreReportedAndServed) {
    HLOCAL block = GuardedLocalAlloc(LMEM_FIXED, 0, "zero.cpp", 12);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(GuardOf(block, LocalSize(block)), kLocalGuard);
    HLOCAL moved = GuardedLocalReAlloc(block, 0, "zero.cpp", 13);
    ASSERT_NE(moved, nullptr);
    GuardedLocalFree(moved, "zero.cpp", 14);
    expectedBoxes = {
        L"zero.cpp(12) LocalAllocでサイズ0を要求しました。処理を続行します。",
        L"zero.cpp(13) LocalReAllocでサイズ0を要求しました。処理を続行します。",
    };
}

TEST_F(GuardedMemoryTest, ImpossibleSizesAreReportedWithTheErrorCode) {
    // Far beyond any heap, yet adding the four guard bytes cannot overflow SIZE_T.
    const SIZE_T huge = SIZE_T(-1) / 2 - 0xFFFF;
    EXPECT_EQ(GuardedLocalAlloc(LMEM_MOVEABLE, huge, "big.cpp", 21), nullptr);

    HLOCAL block = GuardedLocalAlloc(LMEM_MOVEABLE, 16, "big.cpp", 22);
    ASSERT_NE(block, nullptr);
    char* p = static_cast<char*>(GuardedLocalLock(block, "big.cpp", 23));
    memcpy(p, "kept", 5);
    GuardedLocalUnlock(block, "big.cpp", 24);
    // A failed reallocation leaves the old block and its content as they were, which the next lock
    // confirms.
    EXPECT_EQ(GuardedLocalReAlloc(block, huge, "big.cpp", 25), nullptr);
    p = static_cast<char*>(GuardedLocalLock(block, "big.cpp", 26));
    EXPECT_STREQ(p, "kept");
    GuardedLocalUnlock(block, "big.cpp", 27);
    GuardedLocalFree(block, "big.cpp", 28);

    std::vector<std::wstring> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    // The size is printed as an unsigned int, so on a 64-bit build only its low 32 bits appear.
    const std::wstring sizeText = L" サイズ=" + std::to_wstring(static_cast<unsigned>(huge));
    const std::pair<std::wstring, std::wstring> shapes[] = {
        {L"big.cpp(21) LocalAllocでエラーです。エラーコード=", sizeText},
        {L"big.cpp(25) LocalReAllocでエラーです。エラーコード=", sizeText},
    };
    for (size_t i = 0; i < 2; ++i) {
        const std::wstring& text = texts[i];
        const auto& [prefix, suffix] = shapes[i];
        ASSERT_GT(text.size(), prefix.size() + suffix.size()) << text;
        EXPECT_EQ(text.substr(0, prefix.size()), prefix);
        EXPECT_EQ(text.substr(text.size() - suffix.size()), suffix);
        // The error code lies between the fixed prefix and suffix. The earlier ASSERT_GT ensures
        // it is not empty, so it must be all digits and not zero.
        std::wstring code = text.substr(prefix.size(), text.size() - prefix.size() - suffix.size());
        EXPECT_EQ(code.find_first_not_of(L"0123456789"), std::wstring::npos) << text;
        EXPECT_NE(code, L"0");
    }
    // The exact error codes vary by system, so the boxes that were seen, once checked by shape,
    // become the expected ones.
    expectedBoxes = texts;
}

TEST_F(GuardedMemoryTest, ReAllocKeepsContentAndTheGuardOfFixedBlocks) {
    HLOCAL fixed = GuardedLocalAlloc(LMEM_FIXED, 8, "re", 1);
    ASSERT_NE(fixed, nullptr);
    memcpy(fixed, "content", 8);
    HLOCAL grown = GuardedLocalReAlloc(fixed, 4, "re", 2);  // shrinking stays in place
    ASSERT_NE(grown, nullptr);
    EXPECT_EQ(GuardOf(grown, LocalSize(grown)), kLocalGuard);
    EXPECT_EQ(memcmp(grown, "cont", 4), 0);
    GuardedLocalFree(grown, "re", 3);

    HLOCAL moveable = GuardedLocalAlloc(LMEM_MOVEABLE, 8, "re", 4);
    char* p = static_cast<char*>(GuardedLocalLock(moveable, "re", 5));
    memcpy(p, "content", 8);
    GuardedLocalUnlock(moveable, "re", 6);
    HLOCAL larger = GuardedLocalReAlloc(moveable, 100000, "re", 7);
    ASSERT_NE(larger, nullptr);
    p = static_cast<char*>(GuardedLocalLock(larger, "re", 8));
    EXPECT_STREQ(p, "content");
    // 100000 requested plus 4 guard bytes.
    EXPECT_GE(LocalSize(larger), SIZE_T(100004));
    EXPECT_EQ(GuardOf(p, LocalSize(larger)), kLocalGuard);
    GuardedLocalUnlock(larger, "re", 9);
    GuardedLocalFree(larger, "re", 10);
}

TEST_F(GuardedMemoryTest, UnlockOfNoBlockSucceeds) {
    EXPECT_EQ(GuardedLocalUnlock(nullptr, "none", 1), TRUE);
    EXPECT_EQ(GuardedLocalFree(nullptr, "none", 2), nullptr);
}

// A write past the asked-for size is reported with the block's first bytes: up to 77 when it is
// unlocked, up to 78 when a fixed block is freed, never more than the block holds.
TEST_F(GuardedMemoryTest, OverrunsAreReportedWithTheBlocksFirstBytes) {
    for (SIZE_T size : {SIZE_T(10), SIZE_T(77), SIZE_T(200)}) {
        HLOCAL moveable = GuardedLocalAlloc(LMEM_MOVEABLE, size, "over", 30);
        char* p = static_cast<char*>(GuardedLocalLock(moveable, "over", 31));
        FillWithControlBytes(p, size);
        // Index LocalSize-4 is the first guard byte. The excerpt is taken before the unlock, over
        // the data area only and at most 77 bytes.
        p[LocalSize(moveable) - 4] = 'X';  // one byte too far
        std::wstring excerpt = Excerpt(p, LocalSize(moveable) - 4, 77);
        GuardedLocalUnlock(moveable, "over", 33);
        GuardedLocalFree(moveable, "over", 34);  // moveable blocks are checked at unlock only
        expectedBoxes.push_back(L"Buffer overrun error at LocalUnlock (33) " + excerpt + L"\n");

        HLOCAL fixed = GuardedLocalAlloc(LMEM_FIXED, size, "over", 40);
        char* f = static_cast<char*>(fixed);
        FillWithControlBytes(f, size);
        f[LocalSize(fixed) - 1] = 0;  // last byte of the guard
        // On a fixed block, the free checks the guard and reports up to 78 bytes.
        excerpt = Excerpt(f, LocalSize(fixed) - 4, 78);
        GuardedLocalFree(fixed, "over", 44);
        expectedBoxes.push_back(L"Buffer overrun at LocalFree (44) " + excerpt + L"\n");
    }
}

// A discarded block has no memory behind its handle: it can neither be locked nor sized.
TEST_F(GuardedMemoryTest, LockAndUnlockOfADiscardedBlockAreReported) {
    HLOCAL block = GuardedLocalAlloc(LMEM_MOVEABLE | LMEM_DISCARDABLE, 16, "gone", 50);
    ASSERT_NE(block, nullptr);
    // Reallocating a discardable moveable block to zero discards it but keeps the same handle.
    ASSERT_EQ(LocalReAlloc(block, 0, LMEM_MOVEABLE), block);
    EXPECT_EQ(GuardedLocalLock(block, "gone", 52), nullptr);
    EXPECT_EQ(GuardedLocalUnlock(block, "gone", 53), FALSE);
    GuardedLocalFree(block, "gone", 54);

    wchar_t lockText[64];
    // The lock failure shows the handle as eight hex digits taken from its low 32 bits.
    swprintf(lockText, 64, L"LocalLock error gone(52) 0x%08X\n",
             static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)));
    std::vector<std::wstring> texts = boxes.Texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], lockText);
    // The LocalSize error number varies, so only the text before it is compared.
    const std::wstring sizePrefix = L"LocalSize error at LocalUnlock gone(53) error=";
    EXPECT_EQ(texts[1].substr(0, sizePrefix.size()), sizePrefix);
    expectedBoxes = texts;
}

}  // namespace
