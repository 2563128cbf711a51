/*
 * Every failure or damaged guard is reported through ShowDiagnostic and answered with a null or
 * FALSE result, and the program carries on. GuardedLocalAlloc and GuardedLocalReAlloc add room for
 * the guard and place it at the end LocalSize reports. GuardedLocalLock rewrites the guard, so
 * GuardedLocalUnlock checks what happened while the block was locked. GuardedLocalFree checks only
 * blocks whose lock returns the handle itself.
 */
#include "text/GuardedMemory.h"

#include <string.h>

#include "text/DiagnosticBox.h"

namespace {

// The size of kLocalGuard, added to every size handed to LocalAlloc and LocalReAlloc.
constexpr SIZE_T kGuardSize = sizeof(uint32_t);
// The first bytes of a damaged block are shown to help tell which buffer it was.
constexpr size_t kFreeExcerpt = 78;
// The excerpt buffers below are one byte longer than these limits, for the zero.
constexpr size_t kUnlockExcerpt = 77;

// The guard is copied out with memcpy because a block's end need not be aligned for a uint32_t.
// For example, a 13-byte block has its guard at offsets 9 to 12.
bool GuardIntact(const void* base, SIZE_T blockSize) {
    if (blockSize < kGuardSize) return true;  // not one of ours; nothing to check
    uint32_t value;
    memcpy(&value, static_cast<const char*>(base) + blockSize - kGuardSize, kGuardSize);
    return value == kLocalGuard;
}

void WriteGuard(void* base, SIZE_T blockSize) {
    if (blockSize < kGuardSize) return;
    memcpy(static_cast<char*>(base) + blockSize - kGuardSize, &kLocalGuard, kGuardSize);
}

// The block's first bytes, readable in a message box: control bytes become ".".
void Excerpt(char* out, const void* base, SIZE_T blockSize, size_t limit) {
    // The guard bytes are left out of the excerpt. A 100-byte block with limit 77 shows 77 bytes;
    // a 10-byte block shows 6.
    size_t n = blockSize >= kGuardSize ? blockSize - kGuardSize : 0;
    if (n > limit) n = limit;
    const unsigned char* b = static_cast<const unsigned char*>(base);
    for (size_t i = 0; i < n; ++i) out[i] = b[i] < 0x20 ? '.' : static_cast<char>(b[i]);
    out[n] = 0;
}

// A fixed block locks to its own address; a moveable one to somewhere else.
bool IsFixed(HLOCAL block) {
    // The block is locked and unlocked once, so its lock count ends where it started.
    void* p = LocalLock(block);
    if (!p) return false;
    LocalUnlock(block);
    return p == block;
}

}  // namespace

HLOCAL GuardedLocalAlloc(UINT flags, SIZE_T size, const char* file, unsigned line) {
    // A size of 0 is only reported: the call still asks for 4 bytes, enough for the guard.
    if (size == 0) {
        ShowDiagnostic(L"%s(%u) LocalAllocでサイズ0を要求しました。処理を続行します。", file, line);
    }
    HLOCAL block = LocalAlloc(flags, size + kGuardSize);
    if (!block) {
        // Compacting the process heap gives the single retry a better chance.
        HeapCompact(GetProcessHeap(), 0);
        block = LocalAlloc(flags, size + kGuardSize);
        if (!block) {
            DWORD error = GetLastError();
            ShowDiagnostic(L"%s(%u) LocalAllocでエラーです。エラーコード=%u サイズ=%u", file, line,
                           static_cast<unsigned>(error), static_cast<unsigned>(size));
            return nullptr;
        }
    }
    // The guard goes at the end LocalSize reports, which may lie past size + 4. Asking for 10
    // bytes requests 14, and if LocalSize says 16 the guard occupies bytes 12 to 15. A smaller
    // size counts as failure, and the block is freed.
    SIZE_T actual = LocalSize(block);
    if (actual < size + kGuardSize) {
        DWORD error = GetLastError();
        ShowDiagnostic(L"%s(%u) LocalSizeがおかしいです。サイズ=%u LocalSize=%u nError=%u", file,
                       line, static_cast<unsigned>(size), static_cast<unsigned>(actual),
                       static_cast<unsigned>(error));
        LocalFree(block);
        return nullptr;
    }
    // A moveable handle is not a usable address, so its guard waits for the first lock.
    if (!(flags & LMEM_MOVEABLE)) WriteGuard(block, actual);
    return block;
}

HLOCAL GuardedLocalReAlloc(HLOCAL block, SIZE_T size, const char* file, unsigned line) {
    if (size == 0) {
        ShowDiagnostic(L"%s(%u) LocalReAllocでサイズ0を要求しました。処理を続行します。", file,
                       line);
    }
    HLOCAL result = LocalReAlloc(block, size + kGuardSize, 0);
    if (!result) {
        DWORD error = GetLastError();
        ShowDiagnostic(L"%s(%u) LocalReAllocでエラーです。エラーコード=%u サイズ=%u", file, line,
                       static_cast<unsigned>(error), static_cast<unsigned>(size));
        return nullptr;
    }
    // A fixed block keeps no lock to rewrite the guard later, so its new end gets it now.
    if (IsFixed(result)) WriteGuard(result, LocalSize(result));
    return result;
}

void* GuardedLocalLock(HLOCAL block, const char* file, unsigned line) {
    void* p = LocalLock(block);
    if (!p) {
        ShowDiagnostic(L"LocalLock error %s(%u) 0x%08X\n", file, line,
                       static_cast<unsigned>(reinterpret_cast<uintptr_t>(block)));
        return nullptr;
    }
    // The guard is rewritten on every lock, so only damage done after this lock is caught at
    // unlock.
    WriteGuard(p, LocalSize(block));
    return p;
}

BOOL GuardedLocalUnlock(HLOCAL block, const char* file, unsigned line) {
    // A null handle counts as a successful unlock.
    if (!block) return TRUE;
    // LocalSize is asked after the real unlock; a result of 0 means the handle is no longer valid.
    BOOL result = LocalUnlock(block);
    SIZE_T size = LocalSize(block);
    if (size == 0) {
        ShowDiagnostic(L"LocalSize error at LocalUnlock %s(%u) error=%u", file, line,
                       static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    // Lock once more just to look at the guard.
    void* p = LocalLock(block);
    if (!p) {
        ShowDiagnostic(L"LocalLock error at LocalUnlock %s(%u) error=%u", file, line,
                       static_cast<unsigned>(GetLastError()));
        return FALSE;
    }
    // Damage is reported, but the block is still unlocked and the first unlock's result returned.
    if (!GuardIntact(p, size)) {
        char excerpt[kUnlockExcerpt + 1];
        Excerpt(excerpt, p, size, kUnlockExcerpt);
        ShowDiagnostic(L"Buffer overrun error at LocalUnlock (%u) %s\n", line, excerpt);
    }
    // Balances the lock taken just for the check.
    LocalUnlock(block);
    return result;
}

HLOCAL GuardedLocalFree(HLOCAL block, const char* file, unsigned line) {
    if (!block) return nullptr;
    void* p = LocalLock(block);
    if (p) {
        // Only a block whose lock returns the handle itself, a fixed one, has its guard checked.
        if (p == block) {
            SIZE_T size = LocalSize(block);
            if (!GuardIntact(p, size)) {
                char excerpt[kFreeExcerpt + 1];
                Excerpt(excerpt, p, size, kFreeExcerpt);
                ShowDiagnostic(L"Buffer overrun at LocalFree (%u) %s\n", line, excerpt);
            }
        }
        LocalUnlock(block);
    }
    // The block is freed whether or not its guard was intact, and null is always returned.
    LocalFree(block);
    return nullptr;
}
