// The window pool and its lock.
#include "window/EditorPool.h"

#include <mutex>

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

// The pool is the process's own: a lock of the process guards it (editor windows of several
// UI threads share it).
std::mutex g_poolLock;

bool EntryAlive(const PoolEntry& entry) { return EditorFromWindow(entry.window) == entry.record; }

}  // namespace

EditorWindow* TakePooledEditor() {
    std::lock_guard<std::mutex> lock(g_poolLock);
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
    std::lock_guard<std::mutex> lock(g_poolLock);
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
    std::lock_guard<std::mutex> lock(g_poolLock);
    for (int i = 0; i < g_used; ++i) {
        if (g_pool[i].record == editor) g_pool[i] = PoolEntry{};
    }
}
