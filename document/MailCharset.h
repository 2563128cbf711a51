// The mail charsets a text-to-HTML conversion can be asked for: the host passes a row index, the
// row gives the name written into the HTML and the Windows code page whose double-byte
// characters the conversion must keep whole.
#pragma once

#include <windows.h>

constexpr int kMailCharsetCount = 9;

struct MailCharset {
    const char* name;
    UINT codePage;
};

// The row at index, or null when the index is outside the table.
const MailCharset* MailCharsetRow(int index);

// Which bytes of a code page begin and which may end a double-byte character. Single-byte code
// pages have no lead bytes at all.
struct DoubleByteRule {
    bool lead[256];
    bool trail[256];
};

// The rule of a row's code page, built once per process; null for an index outside the table.
const DoubleByteRule* DoubleByteRuleOfRow(int index);
