#include "document/HtmlSink.h"

namespace {

// Room taken at a time: a growable buffer grows by at least this much, and the scratch block
// of a count is this large unless one piece needs more.
constexpr size_t kStep = 0x10000;

}  // namespace

HtmlSink::HtmlSink(CAddBuffer& out) : mode_(kGrowing), buffer_(&out) {
    base_ = out.Data();
    cursor_ = limit_ = base_ + out.Length();
}

HtmlSink::HtmlSink(char* out, int capacity) : mode_(kFixed) {
    base_ = cursor_ = limit_ = out;
    if (out && capacity > 0) limit_ = out + capacity - 1;
}

HtmlSink::HtmlSink() : mode_(kCounting) { base_ = cursor_ = limit_ = scratch_.Data(); }

void HtmlSink::PutOwn(int from, int count) {
    if (count <= 0 || !Reserve(static_cast<size_t>(count))) return;
    // A count needs the length only; the bytes may be gone from the scratch block.
    if (mode_ != kCounting) memcpy(cursor_, base_ + from, static_cast<size_t>(count));
    cursor_ += count;
}

void HtmlSink::Drop(int count) {
    int inBlock = static_cast<int>(cursor_ - base_);
    if (count <= inBlock) {
        cursor_ -= count;
        return;
    }
    cursor_ = base_;
    int rest = count - inBlock;
    flushed_ -= rest < flushed_ ? rest : flushed_;
}

void HtmlSink::Finish() {
    if (mode_ == kGrowing && ok_) buffer_->Truncate(Length());
    if (mode_ == kFixed && cursor_) *cursor_ = 0;
}

bool HtmlSink::Grow(size_t count) {
    if (!ok_) return false;
    switch (mode_) {
        case kFixed: return false;
        case kCounting:
            flushed_ += static_cast<int>(cursor_ - base_);
            if (static_cast<size_t>(scratch_.Length()) < count) {
                scratch_.Clear();
                if (!scratch_.Append(nullptr, static_cast<int>(count > kStep ? count : kStep))) {
                    ok_ = false;
                    return false;
                }
            }
            base_ = cursor_ = scratch_.Data();
            limit_ = base_ + scratch_.Length();
            return true;
        case kGrowing: break;
    }
    int used = Length();
    buffer_->Truncate(used);
    size_t step = count > kStep ? count : kStep;
    if (step < static_cast<size_t>(used) / 2) step = static_cast<size_t>(used) / 2;
    if (step > 0x7FFFFFF0u - static_cast<size_t>(used) ||
        !buffer_->Append(nullptr, static_cast<int>(step))) {
        // The buffer has reported it and may be empty now: nothing more is written.
        ok_ = false;
        base_ = cursor_ = limit_ = buffer_->Data();
        return false;
    }
    base_ = buffer_->Data();
    cursor_ = base_ + used;
    limit_ = base_ + buffer_->Length();
    return true;
}
