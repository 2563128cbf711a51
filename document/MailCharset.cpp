#include "document/MailCharset.h"

namespace {

constexpr MailCharset kRows[kMailCharsetCount] = {
    {"iso-2022-jp", 932}, {"iso-8859-1", 1252}, {"gb2312", 936},
    {"big5", 950},        {"ks_c_5601", 949},   {"koi8-r", 1251},
    {"iso-8859-2", 1250}, {"tis-620", 874},     {"utf-8", 932},
};

struct ByteRange {
    unsigned char first, last;
};

void Mark(bool (&set)[256], ByteRange range) {
    for (int b = range.first; b <= range.last; ++b) set[b] = true;
}

// The second byte of a double-byte character. The system answers only for lead bytes, so the
// trail ranges come from the code pages' definitions; none of them holds a byte below 0x40, so
// "<", ">", "&", the double quote, blanks and line ends never end a pair.
void MarkTrailBytes(UINT codePage, bool (&trail)[256]) {
    switch (codePage) {
        case 932:  // Shift_JIS
            Mark(trail, {0x40, 0x7E});
            Mark(trail, {0x80, 0xFC});
            break;
        case 936:  // GBK
            Mark(trail, {0x40, 0x7E});
            Mark(trail, {0x80, 0xFE});
            break;
        case 949:  // Unified Hangul Code
            Mark(trail, {0x41, 0x5A});
            Mark(trail, {0x61, 0x7A});
            Mark(trail, {0x81, 0xFE});
            break;
        case 950:  // Big5
            Mark(trail, {0x40, 0x7E});
            Mark(trail, {0xA1, 0xFE});
            break;
        default: break;
    }
}

DoubleByteRule BuildRule(UINT codePage) {
    DoubleByteRule rule{};
    MarkTrailBytes(codePage, rule.trail);
    bool anyTrail = false;
    for (bool t : rule.trail) anyTrail |= t;
    if (!anyTrail) return rule;
    for (int b = 0x80; b < 0x100; ++b) {
        rule.lead[b] = IsDBCSLeadByteEx(codePage, static_cast<BYTE>(b)) != FALSE;
    }
    return rule;
}

struct RuleTable {
    DoubleByteRule rows[kMailCharsetCount];
    RuleTable() {
        for (int i = 0; i < kMailCharsetCount; ++i) rows[i] = BuildRule(kRows[i].codePage);
    }
};

}  // namespace

const MailCharset* MailCharsetRow(int index) {
    return index >= 0 && index < kMailCharsetCount ? &kRows[index] : nullptr;
}

const DoubleByteRule* DoubleByteRuleOfRow(int index) {
    if (!MailCharsetRow(index)) return nullptr;
    static const RuleTable table;
    return &table.rows[index];
}
