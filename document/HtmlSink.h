// Where converted HTML goes: a growable buffer, a block of fixed size, or nowhere (counting
// only). Writers take room in large steps and fill it in place, so a piece of HTML costs a few
// stores rather than a call.
#pragma once

#include <stddef.h>
#include <string.h>

#include "text/AddBuffer.h"

class HtmlSink {
public:
    // Appends to out; its length runs ahead of what was written until Finish.
    explicit HtmlSink(CAddBuffer& out);
    // Writes into capacity bytes at out, keeping the last byte for the terminating zero.
    HtmlSink(char* out, int capacity);
    // Only counts: what is written lands in a small scratch block and is forgotten.
    HtmlSink();
    HtmlSink(const HtmlSink&) = delete;
    HtmlSink& operator=(const HtmlSink&) = delete;

    // False once something did not fit or memory ran out.
    bool Ok() const { return ok_; }
    // Bytes written so far (for a growable buffer, with what it held before).
    int Length() const { return flushed_ + static_cast<int>(cursor_ - base_); }

    bool Reserve(size_t count) {
        if (static_cast<size_t>(limit_ - cursor_) >= count || Grow(count)) return true;
        ok_ = false;
        return false;
    }
    // Room for up to want bytes at Cursor(): all of them, or what a fixed block has left; 0
    // when nothing more fits. A full block is no failure yet: what comes may write nothing. A
    // write that finds no room is. Advance tells how far was written.
    size_t Window(size_t want) {
        if (static_cast<size_t>(limit_ - cursor_) >= want || Grow(want)) return want;
        return static_cast<size_t>(limit_ - cursor_);
    }
    char* Cursor() const { return cursor_; }
    void Advance(char* to) { cursor_ = to; }

    void Put(const char* text, size_t count) {
        if (!Reserve(count)) return;
        memcpy(cursor_, text, count);
        cursor_ += count;
    }
    template <size_t N>
    void Put(const char (&literal)[N]) {
        Put(literal, N - 1);
    }
    void PutByte(char byte) {
        if (!Reserve(1)) return;
        *cursor_++ = byte;
    }
    // Writes again the count bytes written from position from on.
    void PutOwn(int from, int count);
    // Takes back the last count bytes written.
    void Drop(int count);
    // Ends the output: a growable buffer is cut to what was written, a fixed block gets its
    // terminating zero.
    void Finish();

private:
    enum Mode { kGrowing, kFixed, kCounting };
    bool Grow(size_t count);

    Mode mode_;
    CAddBuffer* buffer_ = nullptr;  // the growable output
    CAddBuffer scratch_;            // where counted bytes land
    char* base_ = nullptr;          // position 0 of the output (counting: of the scratch)
    char* cursor_ = nullptr;
    char* limit_ = nullptr;
    int flushed_ = 0;  // counting: bytes counted before the scratch was last reused
    bool ok_ = true;
};
