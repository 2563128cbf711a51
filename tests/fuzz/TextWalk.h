// Walking extended Shift_JIS the way the editor does, for checks that need character starts.
#pragma once

#include <algorithm>
#include <string>

#include "text/ExtSjis.h"

// Bytes of the character at text[i]: an escape whose four bytes lie in the text, a lead byte
// with a non-zero byte behind it, or one byte.
inline size_t CharacterBytes(const std::string& text, size_t i) {
    if (text.size() - i >= kEscapeLength && IsTextEscape(text.c_str() + i)) return kEscapeLength;
    if (IsSjisLeadByte(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
        text[i + 1] != 0) {
        return 2;
    }
    return 1;
}

inline std::string WithoutZeros(std::string s) {
    s.erase(std::remove(s.begin(), s.end(), '\0'), s.end());
    return s;
}
