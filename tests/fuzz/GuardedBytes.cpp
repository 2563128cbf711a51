/*
 * Places each block so that its last byte ends right at a no-access page. While a GuardWatch is
 * alive, touching that page becomes a recorded fault instead of a crash. Allocate registers each
 * guard page in a shared set. The vectored handler OnFault looks the faulting page up there, opens
 * it read-write, notes the first fault and lets the instruction run again. Take and the GuardWatch
 * destructor zero the opened pages and protect them again, and all shared state is used under
 * guardsLock.
 */
#include "GuardedBytes.h"

#include <windows.h>

#include <string.h>

#include <atomic>
#include <mutex>
#include <set>

namespace {

constexpr size_t kPage = 4096;

// Guard pages of the live blocks, and what the handler saw; the handler runs on the faulting
// thread while the harness thread waits in the call, so a lock is enough.
std::mutex guardsLock;
std::set<char*> guards;
std::set<char*> opened;
std::string firstFault;
PVOID handler = nullptr;

LONG CALLBACK OnFault(EXCEPTION_POINTERS* info) {
    const EXCEPTION_RECORD* r = info->ExceptionRecord;
    if (r->ExceptionCode != EXCEPTION_ACCESS_VIOLATION || r->NumberParameters < 2) {
        return EXCEPTION_CONTINUE_SEARCH;
    }
    char* at = reinterpret_cast<char*>(r->ExceptionInformation[1]);
    // Rounds the fault address down to its page, the unit VirtualProtect works in.
    char* page = reinterpret_cast<char*>(reinterpret_cast<uintptr_t>(at) & ~(kPage - 1));
    std::lock_guard<std::mutex> hold(guardsLock);
    if (!guards.count(page)) return EXCEPTION_CONTINUE_SEARCH;
    DWORD old = 0;
    // Once the page is writable, EXCEPTION_CONTINUE_EXECUTION reruns the faulting instruction, and
    // this time it succeeds.
    if (!VirtualProtect(page, kPage, PAGE_READWRITE, &old)) return EXCEPTION_CONTINUE_SEARCH;
    opened.insert(page);
    if (firstFault.empty()) {
        // ExceptionInformation[0] is 1 for a write. The count starts at the guard's first byte, so
        // reading data_[size] gives "read 1 byte(s) past the end".
        firstFault = std::string(r->ExceptionInformation[0] == 1 ? "wrote" : "read") + " " +
                     std::to_string(at - page + 1) + " byte(s) past the end";
    }
    return EXCEPTION_CONTINUE_EXECUTION;
}

void CloseOpened() {
    for (char* page : opened) {
        // Zeroing makes the page read as zeros again the next time it is opened.
        memset(page, 0, kPage);
        DWORD old = 0;
        VirtualProtect(page, kPage, PAGE_NOACCESS, &old);
    }
    opened.clear();
}

}  // namespace

void GuardedBytes::Allocate(size_t size) {
    size_ = size;
    // Example: size 5000 gives two data pages and three pages in all, with the guard at base +
    // 8192 and data_ at base + 3192.
    const size_t dataPages = (size + kPage - 1) / kPage;
    base_ =
        VirtualAlloc(nullptr, (dataPages + 1) * kPage, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
    if (!base_) throw std::bad_alloc();
    guard_ = static_cast<char*>(base_) + dataPages * kPage;
    DWORD old = 0;
    VirtualProtect(guard_, kPage, PAGE_NOACCESS, &old);
    data_ = guard_ - size;
    std::lock_guard<std::mutex> hold(guardsLock);
    guards.insert(guard_);
}

GuardedBytes::GuardedBytes(size_t size, unsigned char fill) {
    Allocate(size);
    memset(data_, fill, size);
}

GuardedBytes::GuardedBytes(const void* data, size_t size) {
    Allocate(size);
    if (size) memcpy(data_, data, size);
}

GuardedBytes::~GuardedBytes() {
    {
        std::lock_guard<std::mutex> hold(guardsLock);
        // The guard page leaves both sets before the memory is freed, so neither the handler nor
        // CloseOpened acts on an address that may be reused.
        guards.erase(guard_);
        opened.erase(guard_);
    }
    VirtualFree(base_, 0, MEM_RELEASE);
}

GuardedBytes GuardedText(const std::string& text) {
    return GuardedBytes(text.c_str(), text.size() + 1);
}

GuardedBytes GuardedWide(const std::wstring& text) {
    return GuardedBytes(text.c_str(), (text.size() + 1) * sizeof(wchar_t));
}

GuardWatch::GuardWatch() {
    std::lock_guard<std::mutex> hold(guardsLock);
    firstFault.clear();
    // The first argument, 1, puts OnFault at the front of the handler chain.
    handler = AddVectoredExceptionHandler(1, OnFault);
}

GuardWatch::~GuardWatch() {
    RemoveVectoredExceptionHandler(handler);
    std::lock_guard<std::mutex> hold(guardsLock);
    handler = nullptr;
    CloseOpened();
}

std::string GuardWatch::Take() {
    std::lock_guard<std::mutex> hold(guardsLock);
    CloseOpened();
    std::string fault;
    fault.swap(firstFault);
    return fault;
}
