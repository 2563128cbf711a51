// The one Base64 decoder (RFC 4648 alphabet), for dropped files and painted frames alike. It
// decodes piece by piece, so a large text never needs its bytes in memory at once.
#pragma once

#include <stddef.h>

#include <string>

class Base64Decoder {
public:
    // Appends the bytes of `count` units to out. Units outside the alphabet are skipped; an "="
    // ends the bytes of its group of four.
    void Feed(const wchar_t* units, size_t count, std::string* out);
    void Feed(const char* units, size_t count, std::string* out);
    // A group cut short by the end of the text still gives the bytes it holds whole.
    void Finish(std::string* out);

private:
    void Put(int value, std::string* out);

    int group_[4] = {};
    int symbols_ = 0;
    int firstPad_ = -1;  // position of the group's first "=", -1 when none
};

// The bytes of a whole text.
std::string DecodeBase64(const char* text, size_t length);
