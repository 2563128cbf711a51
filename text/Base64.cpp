/*
 * Decodes Base64 by mapping each unit to a six-bit value, a pad marker or a skip marker, then
 * collecting the values in groups of four inside Put. A full group gives three bytes when it has
 * no "=", two when its first "=" is in the last slot, one when it is in the third, and none when
 * it comes earlier. Feed only maps units and hands them to Put. The decoder's state carries over
 * between Feed calls, so Finish must come after the last Feed to flush a group that the text ended
 * inside.
 */
#include "text/Base64.h"

namespace {

constexpr int kSkip = -1;
constexpr int kPad = -2;

int Base64Value(unsigned unit) {
    if (unit >= 'A' && unit <= 'Z') return static_cast<int>(unit - 'A');
    if (unit >= 'a' && unit <= 'z') return static_cast<int>(unit - 'a') + 26;
    if (unit >= '0' && unit <= '9') return static_cast<int>(unit - '0') + 52;
    if (unit == '+') return 62;
    if (unit == '/') return 63;
    if (unit == '=') return kPad;
    return kSkip;
}

}  // namespace

void Base64Decoder::Put(int value, std::string* out) {
    if (value == kSkip) return;
    if (value == kPad && firstPad_ < 0) firstPad_ = symbols_;
    // A pad keeps its slot as zero bits. For example, "QQ==" has firstPad_ 2 and gives the single
    // byte 16<<2 | 16>>4 = 0x41.
    group_[symbols_++] = value < 0 ? 0 : value;
    if (symbols_ < 4) return;
    const int bytes = firstPad_ < 0 ? 3 : (firstPad_ == 3 ? 2 : (firstPad_ == 2 ? 1 : 0));
    const char decoded[3] = {static_cast<char>(group_[0] << 2 | group_[1] >> 4),
                             static_cast<char>(group_[1] << 4 | group_[2] >> 2),
                             static_cast<char>(group_[2] << 6 | group_[3])};
    out->append(decoded, static_cast<size_t>(bytes));
    symbols_ = 0;
    firstPad_ = -1;
}

void Base64Decoder::Feed(const wchar_t* units, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) Put(Base64Value(static_cast<unsigned>(units[i])), out);
}

void Base64Decoder::Feed(const char* units, size_t count, std::string* out) {
    for (size_t i = 0; i < count; ++i) {
        Put(Base64Value(static_cast<unsigned char>(units[i])), out);
    }
}

void Base64Decoder::Finish(std::string* out) {
    if (symbols_ >= 2) {
        // One symbol holds no whole byte and is dropped, two hold one byte, and three hold two; a
        // pad inside the cut group lowers the count in the same way.
        const int held = firstPad_ < 0 ? symbols_ : firstPad_;
        const int bytes = held >= 3 ? 2 : (held == 2 ? 1 : 0);
        for (int i = symbols_; i < 4; ++i) group_[i] = 0;
        const char decoded[2] = {static_cast<char>(group_[0] << 2 | group_[1] >> 4),
                                 static_cast<char>(group_[1] << 4 | group_[2] >> 2)};
        out->append(decoded, static_cast<size_t>(bytes));
    }
    symbols_ = 0;
    firstPad_ = -1;
}

std::string DecodeBase64(const char* text, size_t length) {
    std::string out;
    // This allows three bytes per four units, plus the two that a cut-short group can add.
    out.reserve(length / 4 * 3 + 2);
    Base64Decoder decoder;
    decoder.Feed(text, length, &out);
    decoder.Finish(&out);
    return out;
}
