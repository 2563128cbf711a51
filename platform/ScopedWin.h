// Small move-only owners for Windows handles, so every early return releases what it took.
#pragma once

#include <windows.h>

#include <utility>

// Owns one value of T and closes it through Traits: Invalid gives the empty value, IsValid decides
// whether there is anything to close, and Close releases it. Copying is deleted so that one owner
// closes each handle once.
template <typename T, typename Traits>
class ScopedHandle {
public:
    ScopedHandle() = default;
    explicit ScopedHandle(T value) : value_(value) {}
    ~ScopedHandle() { reset(); }
    ScopedHandle(const ScopedHandle&) = delete;
    ScopedHandle& operator=(const ScopedHandle&) = delete;
    // A move leaves the source holding Traits::Invalid(), so its destructor closes nothing.
    ScopedHandle(ScopedHandle&& other) noexcept : value_(other.release()) {}
    ScopedHandle& operator=(ScopedHandle&& other) noexcept {
        // The handle held before is closed, then other's is taken over.
        if (this != &other) reset(other.release());
        return *this;
    }

    T get() const { return value_; }
    // For out-parameter calls: whatever was held is closed first, and whatever the call writes
    // through the pointer is owned and closed later.
    T* put() {
        reset();
        return &value_;
    }
    explicit operator bool() const { return Traits::IsValid(value_); }
    // Hands the value to the caller, who must close it; this object is left empty.
    T release() { return std::exchange(value_, Traits::Invalid()); }
    void reset(T value = Traits::Invalid()) {
        if (Traits::IsValid(value_)) Traits::Close(value_);
        value_ = value;
    }

private:
    T value_ = Traits::Invalid();
};

struct KernelHandleTraits {
    static HANDLE Invalid() { return nullptr; }
    // CreateFile reports failure as INVALID_HANDLE_VALUE while other calls return null, so both
    // count as empty and neither is passed to CloseHandle.
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct RegKeyTraits {
    static HKEY Invalid() { return nullptr; }
    static bool IsValid(HKEY h) { return h != nullptr; }
    static void Close(HKEY h) { RegCloseKey(h); }
};
struct ModuleTraits {
    static HMODULE Invalid() { return nullptr; }
    static bool IsValid(HMODULE h) { return h != nullptr; }
    static void Close(HMODULE h) { FreeLibrary(h); }
};
struct LocalMemTraits {
    static HLOCAL Invalid() { return nullptr; }
    static bool IsValid(HLOCAL h) { return h != nullptr; }
    static void Close(HLOCAL h) { LocalFree(h); }
};
struct GlobalMemTraits {
    static HGLOBAL Invalid() { return nullptr; }
    static bool IsValid(HGLOBAL h) { return h != nullptr; }
    static void Close(HGLOBAL h) { GlobalFree(h); }
};
struct GdiObjectTraits {
    static HGDIOBJ Invalid() { return nullptr; }
    static bool IsValid(HGDIOBJ h) { return h != nullptr; }
    static void Close(HGDIOBJ h) { DeleteObject(h); }
};
struct FindHandleTraits {
    // FindFirstFile fails with INVALID_HANDLE_VALUE, so that is the empty value a default
    // ScopedFind holds.
    static HANDLE Invalid() { return INVALID_HANDLE_VALUE; }
    static bool IsValid(HANDLE h) { return h != nullptr && h != INVALID_HANDLE_VALUE; }
    static void Close(HANDLE h) { FindClose(h); }
};
struct MenuTraits {
    static HMENU Invalid() { return nullptr; }
    static bool IsValid(HMENU h) { return h != nullptr; }
    static void Close(HMENU h) { DestroyMenu(h); }
};
struct WindowTraits {
    static HWND Invalid() { return nullptr; }
    static bool IsValid(HWND h) { return h != nullptr; }
    static void Close(HWND h) {
        // A child window may already be gone, destroyed along with its parent; only a live window
        // is destroyed.
        if (IsWindow(h)) DestroyWindow(h);
    }
};

using ScopedKernelHandle = ScopedHandle<HANDLE, KernelHandleTraits>;
using ScopedRegKey = ScopedHandle<HKEY, RegKeyTraits>;
using ScopedModule = ScopedHandle<HMODULE, ModuleTraits>;
using ScopedLocal = ScopedHandle<HLOCAL, LocalMemTraits>;
using ScopedGlobal = ScopedHandle<HGLOBAL, GlobalMemTraits>;
using ScopedGdiObject = ScopedHandle<HGDIOBJ, GdiObjectTraits>;
using ScopedWindow = ScopedHandle<HWND, WindowTraits>;
using ScopedFind = ScopedHandle<HANDLE, FindHandleTraits>;
using ScopedMenu = ScopedHandle<HMENU, MenuTraits>;

// A screen device context taken and given back within one scope.
class ScopedScreenDC {
public:
    // GetDC(nullptr) gives the whole screen's context, or null on failure; the destructor releases
    // only a non-null one.
    ScopedScreenDC() : dc_(GetDC(nullptr)) {}
    ~ScopedScreenDC() {
        if (dc_) ReleaseDC(nullptr, dc_);
    }
    ScopedScreenDC(const ScopedScreenDC&) = delete;
    ScopedScreenDC& operator=(const ScopedScreenDC&) = delete;
    HDC get() const { return dc_; }

private:
    HDC dc_;
};

// The clipboard, open for the life of the object.
class ScopedClipboard {
public:
    explicit ScopedClipboard(HWND owner) : open_(OpenClipboard(owner) != FALSE) {}
    // Another program may hold the clipboard for a moment (a clipboard viewer reading it): tries
    // again for up to patienceMs before giving up.
    ScopedClipboard(HWND owner, DWORD patienceMs) : open_(OpenClipboard(owner) != FALSE) {
        // GetTickCount() - start is unsigned, so the elapsed time stays right across the tick
        // count's wrap. With patienceMs 50 and the clipboard held, it tries about five more times,
        // 10 ms apart.
        const DWORD start = GetTickCount();
        while (!open_ && GetTickCount() - start < patienceMs) {
            Sleep(10);
            open_ = OpenClipboard(owner) != FALSE;
        }
    }
    ~ScopedClipboard() {
        // Closes only a clipboard this object opened.
        if (open_) CloseClipboard();
    }
    ScopedClipboard(const ScopedClipboard&) = delete;
    ScopedClipboard& operator=(const ScopedClipboard&) = delete;
    bool IsOpen() const { return open_; }

private:
    bool open_;
};
