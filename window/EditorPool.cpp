// The window pool and its lock.
#include "window/EditorPool.h"

#include <stdio.h>

#include "window/EditorWindow.h"

namespace {

// The window is kept beside the record: a window whose thread ended goes without a
// WM_DESTROY, and its entry must be recognised as dead without reading the record.
struct PoolEntry {
    HWND window;
    EditorWindow* record;
};

PoolEntry g_pool[kEditorPoolSize];
int g_used = 0;  // only grows; a taken window leaves an empty entry behind

constexpr DWORD kPoolLockWaitMs = 1000;

HANDLE PoolMutex() {
    static HANDLE mutex = [] {
        // Named per process: the pool is the process's, not the machine's.
        wchar_t name[64];
        swprintf(name, 64, L"Local\\PmHtmlEditWindowPool.%lu", GetCurrentProcessId());
        return CreateMutexW(nullptr, FALSE, name);
    }();
    return mutex;
}

class PoolLock {
public:
    PoolLock() {
        HANDLE mutex = PoolMutex();
        if (!mutex) return;
        DWORD wait = WaitForSingleObject(mutex, kPoolLockWaitMs);
        held_ = wait == WAIT_OBJECT_0 || wait == WAIT_ABANDONED;
    }
    ~PoolLock() {
        if (held_) ReleaseMutex(PoolMutex());
    }
    PoolLock(const PoolLock&) = delete;
    PoolLock& operator=(const PoolLock&) = delete;
    bool Held() const { return held_; }

private:
    bool held_ = false;
};

bool EntryAlive(const PoolEntry& entry) { return EditorFromWindow(entry.window) == entry.record; }

}  // namespace

EditorWindow* TakePooledEditor() {
    PoolLock lock;
    if (!lock.Held()) return nullptr;
    const DWORD thread = GetCurrentThreadId();
    for (int i = 0; i < g_used; ++i) {
        PoolEntry& entry = g_pool[i];
        if (entry.record == nullptr) continue;
        if (!EntryAlive(entry)) {
            entry = PoolEntry{};
            continue;
        }
        if (GetWindowThreadProcessId(entry.window, nullptr) != thread) continue;
        EditorWindow* taken = entry.record;
        entry = PoolEntry{};
        return taken;
    }
    return nullptr;
}

bool ParkEditor(EditorWindow* editor) {
    PoolLock lock;
    if (!lock.Held()) return false;
    if (g_used < kEditorPoolSize) {
        g_pool[g_used++] = PoolEntry{editor->window, editor};
        return true;
    }
    for (PoolEntry& entry : g_pool) {
        if (entry.record != nullptr) continue;
        entry = PoolEntry{editor->window, editor};
        return true;
    }
    return false;
}

void ForgetPooledEditor(const EditorWindow* editor) {
    PoolLock lock;
    if (!lock.Held()) return;
    for (int i = 0; i < g_used; ++i) {
        if (g_pool[i].record == editor) g_pool[i] = PoolEntry{};
    }
}
