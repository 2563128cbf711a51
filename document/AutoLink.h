// Finding the URLs and mail addresses in plain text that become links on their own.
//
// The host decides which bytes may stand in a URL or an address. Whatever it says, a link never
// holds a blank, a control byte or a byte of 0x80 or above, so it never reaches into a
// double-byte character or an escape.
#pragma once

#include "PmHtmlEditApi.h"

// Which bytes may stand in a URL and in a mail address. The host is asked once per byte when a
// conversion starts, not at every byte it looks at.
struct LinkCharClasses {
    bool url[256] = {};
    bool address[256] = {};

    // From two predicates; a null predicate accepts nothing.
    static LinkCharClasses From(PmFnCharClass isUrlChar, PmFnCharClass isMailAddressChar);
    // From the host's two predicates in the editor's copy of the services block.
    static LinkCharClasses FromHost();
};

struct AutoLink {
    const char* begin = nullptr;  // null: no link
    int length = 0;
};

// What the last URL scan learned about the run of URL characters it walked, so that further
// colons inside the same run are answered without walking it again.
struct UrlRunMemo {
    const char* from = nullptr;  // the run was walked from here ...
    const char* end = nullptr;   // ... up to here
    const char* lastAt = nullptr;
    const char* lastDot = nullptr;
};

// Looks for a link around at, an "@" or a ":" inside [start, end). floor is where the text that
// may join a link begins: bytes before it belong to a double-byte character, an escape or a link
// already made, and the unit just before floor counts as one character that is not part of a
// link. Ends are exclusive.
AutoLink DetectAutoLink(const char* at, const char* start, const char* floor, const char* end,
                        const LinkCharClasses& classes, UrlRunMemo& memo);
