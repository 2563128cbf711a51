// The LocalAlloc family with a guard behind every block.
//
// Each block is 4 bytes larger than asked for; its last 4 bytes (at LocalSize - 4) hold
// kLocalGuard. Fixed blocks get the guard when they are allocated, moveable blocks each time
// they are locked; unlocking (moveable) and freeing (fixed) check it. Failures and damage are
// shown as system-modal error boxes naming the calling place (file and line), and the program
// goes on.
#pragma once

#include <windows.h>

#include <stdint.h>

constexpr uint32_t kLocalGuard = 0xCCAACCAA;

// LocalAlloc(flags, size + 4), compacting the heap and trying once more when memory is short.
HLOCAL GuardedLocalAlloc(UINT flags, SIZE_T size, const char* file, unsigned line);
// LocalReAlloc(block, size + 4, 0); null on failure, the old block then being untouched.
HLOCAL GuardedLocalReAlloc(HLOCAL block, SIZE_T size, const char* file, unsigned line);
// LocalLock, writing the guard at the block's end.
void* GuardedLocalLock(HLOCAL block, const char* file, unsigned line);
// LocalUnlock, checking the guard; returns the result of that unlock (1 for a null block).
BOOL GuardedLocalUnlock(HLOCAL block, const char* file, unsigned line);
// LocalFree, checking the guard of a fixed block first; returns null.
HLOCAL GuardedLocalFree(HLOCAL block, const char* file, unsigned line);
