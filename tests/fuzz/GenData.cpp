/*
 * Builds random inputs for the fuzz targets from the caller's Rng: picks from tables of awkward
 * paths and file names, assembles mail header blocks and wide text rich in control units and
 * surrogates, and encodes text as JSON string literals or base64 with optional escapes, padding
 * and noise. WideBytes and BytesWide carry wide text inside std::string, two bytes per unit, low
 * byte first, as wchar_t is laid out on Windows.
 */
#include "Generators.h"

#include <stdio.h>

std::string AttachPath(Rng& rng) {
    static const char* const kPaths[] = {"att\\a.png",
                                         "att\\sub\\b.png",
                                         "..\\..\\evil\\a.png",
                                         "att\\..\\..\\a.png",
                                         "att/..\\a.png",
                                         ".. .\\a.png",
                                         "C:\\Windows\\a.png",
                                         "C:att\\a.png",
                                         "\\\\server\\share\\a.png",
                                         "\\x\\a.png",
                                         "/x\\a.png",
                                         "a\"b\\c.png",
                                         "att\\",
                                         "\x95\\\\b.png",
                                         "\x95\\.png",
                                         "a\x1A\x80\x80\x0D\\b.png",
                                         "att",
                                         "%2e%2e\\a.png",
                                         "att\\.\\a.png",
                                         "att\\...\\a.png",
                                         "att \\a.png",
                                         "att.\\a.png",
                                         "\tatt\\a.png"};
    std::string path = rng.Pick(kPaths);
    // One path in ten gets 200 to 300 'a' bytes and a backslash in front, e.g. 250 gives a
    // 251-byte prefix.
    if (rng.Percent(10)) path = std::string(rng.Between(200, 300), 'a') + "\\" + path;
    return path;
}

std::string HeaderBlock(Rng& rng) {
    std::string s;
    // From zero to eight fields, so an empty block comes up about one time in nine.
    const int fields = rng.Between(0, 8);
    for (int i = 0; i < fields; ++i) {
        switch (rng.Below(9)) {
            case 0: s += "From: a@b.c"; break;
            case 1: s += "Subject: " + MailText(rng, 3); break;
            case 2: {
                static const char* const kTypes[] = {
                    "Content-Type: text/html; charset=shift_jis",
                    "content-type: text/plain;\r\n\tcharset=\"ISO-2022-JP\"",
                    "Content-Type: text/html; charset=utf-8; format=flowed",
                    "Content-Type: text/html; charset=",
                    "Content-Type:",
                    "Content-Type: x;charset=\"",
                    "Content-Type: text/html; CHARSET=EUC-JP"};
                s += rng.Pick(kTypes);
                if (rng.Percent(10)) s += std::string(rng.Between(100, 140), 'x');
                break;
            }
            case 3: s += (rng.Percent(50) ? "X-Attach: " : "x-attach:\t") + AttachPath(rng); break;
            case 4: s += "X-Attach:"; break;  // empty first line, the value folded below
            // LineBreak output, then a blank or tab, the shape of a folded continuation; as the
            // block's first field it has no field to continue.
            case 5: s += LineBreak(rng) + (rng.Percent(50) ? " " : "\t") + "folded"; break;
            case 6: s += TextEscape(rng) + ": odd"; break;
            case 7: s += "To:" + std::string(rng.Between(0, 3), ' '); break;
            default: s += SjisPair(rng) + ":" + SjisPair(rng); break;
        }
        // Every field but the last is followed by a break, the last only 60% of the time; with the
        // break below, a block ends in none, one or two.
        if (i + 1 < fields || rng.Percent(60)) s += LineBreak(rng);
    }
    if (rng.Percent(50)) s += LineBreak(rng);  // the blank line that ends the block, or not
    // This line follows a blank line only when both breaks above were written; otherwise it is one
    // more field or runs on from the last.
    if (rng.Percent(30)) s += "X-Attach: body\\a.png\r\nbody text";
    return s;
}

std::wstring WideText(Rng& rng, int maxUnits) {
    std::wstring s;
    // n draws, and a pair adds two units, so the length runs from 0 up to 2 * maxUnits.
    const int n = rng.Between(0, maxUnits);
    for (int i = 0; i < n; ++i) {
        // Cases 0 to 4 each take one draw in eight; the default gives printable ASCII three times
        // in eight.
        switch (rng.Below(8)) {
            case 0: s += static_cast<wchar_t>(rng.Between(1, 0x1F)); break;
            case 1: s += static_cast<wchar_t>(rng.Between(0xD800, 0xDFFF)); break;  // lone half
            case 2:
                s += static_cast<wchar_t>(rng.Between(0xD800, 0xDBFF));
                s += static_cast<wchar_t>(rng.Between(0xDC00, 0xDFFF));
                break;
            case 3: s += static_cast<wchar_t>(rng.Between(0x80, 0xFFFF)); break;
            case 4: {
                static const wchar_t kSpecial[] = {L'"',   L'\\',  L'/',   L'\'',  0x2028, 0x2029,
                                                   0xFEFF, 0x20AC, 0xAC00, 0x3042, 0xFFFF, 0x1A};
                s += rng.Pick(kSpecial);
                break;
            }
            default: s += static_cast<wchar_t>(rng.Between(0x20, 0x7E)); break;
        }
    }
    return s;
}

std::wstring JsonLiteral(const std::wstring& text, Rng& rng) {
    std::wstring out = L"\"";
    wchar_t u[8];
    for (wchar_t c : text) {
        // Quotes, backslashes and control units are always escaped; any other unit only 15% of the
        // time.
        const bool must = c == L'"' || c == L'\\' || c < 0x20;
        if (!must && !rng.Percent(15)) {
            out += c;
            continue;
        }
        switch (c) {
            case L'"': out += L"\\\""; continue;
            case L'\\': out += L"\\\\"; continue;
            // '/' reaches here only through the 15% draw, and then half the time stays bare.
            case L'/': out += rng.Percent(50) ? L"\\/" : L"/"; continue;
            case 0x08: out += L"\\b"; continue;
            case 0x0C: out += L"\\f"; continue;
            case L'\n': out += L"\\n"; continue;
            case L'\r': out += L"\\r"; continue;
            case L'\t': out += L"\\t"; continue;
            default: break;
        }
        swprintf(u, 8, rng.Percent(50) ? L"\\u%04x" : L"\\u%04X", static_cast<unsigned>(c));
        out += u;
    }
    return out + L"\"";
}

std::string RandomBytes(Rng& rng, int maxBytes) {
    // Length 0 to maxBytes, each byte uniform over 0..255, zero bytes included.
    std::string s(rng.Between(0, maxBytes), '\0');
    for (char& c : s) c = static_cast<char>(rng.Below(256));
    return s;
}

std::string Base64Text(const std::string& bytes, Rng& rng) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    // Padding is chosen once per call, so an output is either fully padded or not at all.
    const bool pad = rng.Percent(70);
    for (size_t i = 0; i < bytes.size(); i += 3) {
        // 3, except a last group of 1 or 2 bytes.
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        unsigned v = static_cast<unsigned char>(bytes[i]) << 16;
        if (n > 1) v |= static_cast<unsigned char>(bytes[i + 1]) << 8;
        if (n > 2) v |= static_cast<unsigned char>(bytes[i + 2]);
        for (size_t k = 0; k < 4; ++k) {
            // n bytes give n+1 characters, then 3-n '=' when padding: "M" gives v = 0x4D0000,
            // indexes 19 and 16, so "TQ==".
            if (k <= n) {
                out += kAlphabet[(v >> (18 - 6 * k)) & 63];
            } else if (pad) {
                out += '=';
            }
        }
        if (rng.Percent(10)) {
            // Line ends and characters outside the alphabet, which decoders pass over.
            static const char* const kNoise[] = {"\r\n", "\n", " ", "\t", "!", "-", "\x80"};
            out += rng.Pick(kNoise);
        }
    }
    return out;
}

std::wstring DropFileName(Rng& rng) {
    static const wchar_t* const kNames[] = {L"a.png",
                                            L"..\\..\\x.png",
                                            L"../x.png",
                                            L"C:\\Windows\\x.png",
                                            L"x/../y.png",
                                            L"..",
                                            L".",
                                            L". .",
                                            L"...",
                                            L"a.png.",
                                            L"a.png ",
                                            L"CON",
                                            L"nul.txt",
                                            L"com1",
                                            L"a:stream",
                                            L"\\\\?\\C:\\x",
                                            L"\\\\server\\share\\x",
                                            L"dir\\",
                                            L"/",
                                            L"",
                                            L"\x3042.png",
                                            L"a\tb.png",
                                            L"a\x1Fx.png",
                                            L"..\\",
                                            L"sub/..",
                                            L"x\\..\\..",
                                            L"LPT9.log",
                                            L"\x20AC"};
    std::wstring name = rng.Pick(kNames);
    // Three times in ten another table name goes in front with a backslash, e.g. CON\a.png.
    if (rng.Percent(30)) name = std::wstring(rng.Pick(kNames)) + L"\\" + name;
    if (rng.Percent(20)) name += rng.Percent(50) ? L" " : L".";
    return name;
}

std::string WideBytes(const std::wstring& wide) {
    // Copies the wide string's storage as is: two bytes per unit on Windows, in memory order.
    return std::string(reinterpret_cast<const char*>(wide.data()), wide.size() * sizeof(wchar_t));
}

std::wstring BytesWide(const std::string& bytes) {
    // An odd trailing byte is dropped: 5 bytes give 2 units, from bytes 0-1 and 2-3.
    std::wstring wide(bytes.size() / sizeof(wchar_t), L'\0');
    for (size_t i = 0; i < wide.size(); ++i) {
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                       static_cast<unsigned char>(bytes[2 * i + 1]) << 8);
    }
    return wide;
}
