#include "document/AutoLink.h"

#include "process/ProcessState.h"

namespace {

// Longest local part before "@" and longest whole address that still make a link.
constexpr int kMaxLocalPart = 31;
constexpr int kMaxAddress = 64;

bool IsUrl(const LinkCharClasses& classes, char c) {
    return classes.url[static_cast<unsigned char>(c)];
}

bool IsAddress(const LinkCharClasses& classes, char c) {
    return classes.address[static_cast<unsigned char>(c)];
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

bool MatchesNoCase(const char* p, const char* word, int count) {
    for (int i = 0; i < count; ++i) {
        if (Lower(p[i]) != word[i]) return false;
    }
    return true;
}

AutoLink DetectAddress(const char* at, const char* low, const char* end,
                       const LinkCharClasses& classes) {
    const char* begin = at;
    while (begin > low && IsAddress(classes, begin[-1])) {
        --begin;
        if (at - begin > kMaxLocalPart) return {};
    }
    int atSigns = 0, dots = 0, letters = 0, others = 0;
    const char* p = begin;
    // Only the first kMaxAddress + 1 bytes are needed to judge: anything longer is refused.
    for (; p < end && IsAddress(classes, *p) && p - begin <= kMaxAddress; ++p) {
        if (*p == '.') {
            ++dots;
            letters = others = 0;
        } else if (*p == '@') {
            ++atSigns;
            dots = letters = others = 0;
        } else if (IsAsciiLetter(*p)) {
            ++letters;
        } else {
            ++others;
        }
    }
    int length = static_cast<int>(p - begin);
    bool accepted = atSigns == 1 && dots >= 1 && dots <= 4 && letters >= 2 && letters <= 10 &&
                    others == 0 && length <= kMaxAddress;
    return accepted ? AutoLink{begin, length} : AutoLink{};
}

// Walks the URL characters from p, or takes what the memo knows when p lies in its run.
void WalkUrlRun(const char* p, const char* end, const LinkCharClasses& classes, UrlRunMemo& memo) {
    if (memo.from && p >= memo.from && p < memo.end) return;
    const char* lastAt = nullptr;
    const char* lastDot = nullptr;
    const char* q = p;
    for (; q < end && IsUrl(classes, *q); ++q) {
        if (*q == '@') lastAt = q;
        if (*q == '.') lastDot = q;
    }
    memo = {p, q, lastAt, lastDot};
}

AutoLink DetectUrl(const char* colon, const char* start, const char* floor, const char* end,
                   const LinkCharClasses& classes, UrlRunMemo& memo) {
    const char* scheme = nullptr;
    if (colon - floor >= 4 && MatchesNoCase(colon - 4, "http", 4)) {
        scheme = colon - 4;
    } else if (colon - floor >= 5 && MatchesNoCase(colon - 5, "https", 5)) {
        scheme = colon - 5;
    }
    if (!scheme) return {};
    // At floor the unit before is a double-byte character, an escape or a finished link: not a
    // URL character.
    if (scheme > start && scheme > floor && IsUrl(classes, scheme[-1])) return {};
    const char* rest = colon + 3;
    if (end - colon < 4 || colon[1] != '/' || colon[2] != '/' || !IsUrl(classes, *rest)) return {};
    WalkUrlRun(rest, end, classes, memo);
    bool hasAt = memo.lastAt && memo.lastAt >= rest;
    bool hasDot = memo.lastDot && memo.lastDot >= rest;
    if (hasAt || !hasDot) return {};
    return {scheme, static_cast<int>(memo.end - scheme)};
}

}  // namespace

LinkCharClasses LinkCharClasses::From(PmFnCharClass isUrlChar, PmFnCharClass isMailAddressChar) {
    LinkCharClasses classes;
    // Blanks, controls and bytes from 0x80 up are never asked about: a link must not take in a
    // double-byte character or an escape, whatever the host says.
    for (int b = 0x21; b < 0x7F; ++b) {
        classes.url[b] = isUrlChar && isUrlChar(b);
        classes.address[b] = isMailAddressChar && isMailAddressChar(b);
    }
    return classes;
}

LinkCharClasses LinkCharClasses::FromHost() {
    return From(HostService<PmFnCharClass>(PmSvcIsUrlChar),
                HostService<PmFnCharClass>(PmSvcIsMailAddressChar));
}

AutoLink DetectAutoLink(const char* at, const char* start, const char* floor, const char* end,
                        const LinkCharClasses& classes, UrlRunMemo& memo) {
    if (!at || at < start || at >= end) return {};
    const char* low = floor > start ? floor : start;
    if (at < low) return {};
    if (*at == '@') return DetectAddress(at, low, end, classes);
    if (*at == ':') return DetectUrl(at, start, low, end, classes, memo);
    return {};
}
