// Blocks whose last byte sits right before a page that may not be touched, so that reading or
// writing one byte too far faults at once instead of going unnoticed in slack memory.
//
// A fault on such a page does not end the program: while a GuardWatch lives, the page is opened
// (it reads as zeros, writes land in it), the access is recorded, and the code goes on, so that
// the campaign can report and minimise the input that caused it.
#pragma once

#include <stddef.h>

#include <string>

class GuardedBytes {
public:
    // size bytes, each set to fill.
    GuardedBytes(size_t size, unsigned char fill);
    // A copy of size bytes of data.
    GuardedBytes(const void* data, size_t size);
    ~GuardedBytes();
    GuardedBytes(const GuardedBytes&) = delete;
    GuardedBytes& operator=(const GuardedBytes&) = delete;

    char* Data() const { return data_; }
    size_t Size() const { return size_; }
    template <typename T>
    T* As() const {
        return reinterpret_cast<T*>(data_);
    }

private:
    void Allocate(size_t size);

    void* base_ = nullptr;
    char* guard_ = nullptr;
    char* data_ = nullptr;
    size_t size_ = 0;
};

// A zero-terminated text whose zero is the last byte before the guard.
GuardedBytes GuardedText(const std::string& text);
// The same for UTF-16 text.
GuardedBytes GuardedWide(const std::wstring& text);

// Records faults on guard pages while it lives (one at a time, on any thread).
class GuardWatch {
public:
    GuardWatch();
    ~GuardWatch();
    GuardWatch(const GuardWatch&) = delete;
    GuardWatch& operator=(const GuardWatch&) = delete;

    // Empty when no guard page was touched since the last call; else what happened ("read 3
    // bytes past the end"), the first fault only. Closes the opened pages again.
    std::string Take();
};
