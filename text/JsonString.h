// The one decoder of the JSON string literals the browser hands back (a script's result, a
// document's source).
#pragma once

#include <stddef.h>

#include <string>

struct JsonStringRules {
    // A \u0000 is dropped: for results handed on as C strings, where a zero would end them.
    bool dropZeroUnits = false;
    // A \u followed by four characters that are not all hex digits loses all five characters,
    // instead of giving the letter u and going on with those characters as text.
    bool dropBadEscapes = false;
};

// Decodes `length` units of a literal. A leading quote is skipped; decoding stops at an
// unescaped quote, at a backslash with nothing after it, or at the end. Escapes b f n r t give
// their control characters; u with four hex digits gives that unit (surrogates pass as they
// are); u with fewer than four hex digits left gives the letter u; any other character stands
// for itself.
std::wstring DecodeJsonString(const wchar_t* literal, size_t length, JsonStringRules rules = {});

// The value of a hexadecimal digit, or -1 for any other character.
int HexValue(wchar_t c);
