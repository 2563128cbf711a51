// Plain-text mail to HTML: one DIV a line, runs of blanks kept visible, the HTML special
// characters escaped, marked and detected URLs and addresses made into links, ISO-2022-JP runs
// and escapes passed through. Source and result are extended Shift_JIS.
#pragma once

#include "text/AddBuffer.h"

enum HtmlForm {
    kHtmlFragment = 0,  // the text wrapped in one DIV
    kHtmlPage = 1,      // a whole document with head and charset META
    kHtmlInner = 2,     // no wrapping at all
};

enum LinkMode {
    kLinkNone = 0,
    kLinkMarked = 1,    // only links the host marked with bytes 0x01-0x04
    kLinkDetected = 2,  // marked links and URLs and addresses found in the text
};

// Appends the HTML of count bytes of source to out. Links are made only while the
// AutoUrlDetect setting is on. False, with out left as it was, for an unknown charset index or
// when memory ran out.
bool AppendTextAsHtml(CAddBuffer& out, const char* source, int count, int charsetIndex, int form,
                      int linkMode);

// Converts the zero-terminated source and answers as a size query: returns the length of the
// HTML and copies it with its zero into output only when that length is below capacity. A null
// source, an unknown charset index or a failure returns 0 and leaves output alone.
int TextToHtml(const char* source, char* output, int capacity, int charsetIndex, int form,
               int linkMode);
