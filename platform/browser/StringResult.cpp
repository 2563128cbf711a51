/*
 * Recognises a Runtime.evaluate reply whose result is a string by matching its exact byte layout
 * instead of parsing it, and turns it into a small Json message that carries the string's raw JSON
 * literal. SplitStringResult does the match under a barrier on the reader thread. WideJsonString
 * later turns the kept literal into UTF-16 JSON text, decoding UTF-8 and rewriting each escape as
 * JSON.stringify writes it. PutEscape, PutUtf8 and PutEscaped each write into a preallocated wide
 * buffer and return the advanced pointer.
 */
#include "platform/browser/StringResult.h"

#include "platform/Barrier.h"

namespace pmb {

namespace {

constexpr std::string_view kHead = "{\"id\":";
constexpr std::string_view kStringResult =
    ",\"result\":{\"result\":{\"type\":\"string\",\"value\":\"";
constexpr std::string_view kSessionTail = "}},\"sessionId\":\"";

// The index of the quote that ends the string whose body starts at `from`; npos when none.
size_t EndOfString(const std::string& text, size_t from) {
    const char* data = text.data();
    const size_t size = text.size();
    for (size_t i = from; i < size; ++i) {
        // A backslash skips the byte after it, so an escaped quote never ends the string.
        if (data[i] == '\\')
            ++i;
        else if (data[i] == '"')
            return i;
        else if (static_cast<unsigned char>(data[i]) < 0x20)
            return std::string::npos;  // not JSON: the document model judges it
    }
    return std::string::npos;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The code unit of a \uXXXX escape at `at` (pointing at the backslash); -1 when it is not one.
int EscapedUnit(std::string_view text, size_t at) {
    if (at + 6 > text.size() || text[at] != '\\' || text[at + 1] != 'u') return -1;
    int unit = 0;
    for (size_t i = at + 2; i < at + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

wchar_t* PutEscape(wchar_t* out, int unit) {
    static const wchar_t kHex[] = L"0123456789abcdef";
    switch (unit) {
        case '"':
            *out++ = L'\\';
            *out++ = L'"';
            return out;
        case '\\':
            *out++ = L'\\';
            *out++ = L'\\';
            return out;
        case '\b':
            *out++ = L'\\';
            *out++ = L'b';
            return out;
        case '\f':
            *out++ = L'\\';
            *out++ = L'f';
            return out;
        case '\n':
            *out++ = L'\\';
            *out++ = L'n';
            return out;
        case '\r':
            *out++ = L'\\';
            *out++ = L'r';
            return out;
        case '\t':
            *out++ = L'\\';
            *out++ = L't';
            return out;
        default: break;
    }
    *out++ = L'\\';
    *out++ = L'u';
    for (int shift = 12; shift >= 0; shift -= 4) *out++ = kHex[(unit >> shift) & 0xF];
    return out;
}

// Decodes one UTF-8 sequence starting at `at`; U+FFFD for a malformed one.
wchar_t* PutUtf8(wchar_t* out, std::string_view text, size_t* at) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(*at);
    // Lead bytes F0–F4 give 4, E0–EF 3 and C2–DF 2; continuation bytes, C0 and C1 give 0.
    int length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
    // F5–FF would otherwise be taken as three-byte leads by the line above.
    if (lead >= 0xF5) length = 0;
    uint32_t code = length == 4 ? lead & 0x07 : length == 3 ? lead & 0x0F : lead & 0x1F;
    bool valid = length > 0 && *at + length <= text.size();
    for (int i = 1; valid && i < length; ++i) {
        const unsigned char next = byte(*at + i);
        valid = (next & 0xC0) == 0x80;
        code = (code << 6) | (next & 0x3F);
    }
    // Rejects overlong three- and four-byte forms, encoded surrogates and code points past
    // U+10FFFF; two-byte overlongs are already ruled out by the C2 lower bound.
    if (valid)
        valid = (length == 3 && code >= 0x800 && (code < 0xD800 || code > 0xDFFF)) ||
                (length == 4 && code >= 0x10000 && code <= 0x10FFFF) || length == 2;
    // Only the lead byte is consumed, so a valid sequence right after it is still decoded.
    if (!valid) {
        *at += 1;
        *out++ = 0xFFFD;
        return out;
    }
    *at += static_cast<size_t>(length);
    // Beyond the BMP a surrogate pair is written: U+1F600 minus 0x10000 is 0xF600, giving 0xD83D
    // and 0xDE00.
    if (code >= 0x10000) {
        code -= 0x10000;
        *out++ = static_cast<wchar_t>(0xD800 + (code >> 10));
        *out++ = static_cast<wchar_t>(0xDC00 + (code & 0x3FF));
    } else {
        *out++ = static_cast<wchar_t>(code);
    }
    return out;
}

// One escape of the literal starting at `at` (the backslash), written as JSON.stringify would.
wchar_t* PutEscaped(wchar_t* out, std::string_view text, size_t* at) {
    const size_t i = *at;
    // A backslash at the very end is dropped.
    if (i + 1 >= text.size()) {
        *at = text.size();
        return out;
    }
    const char kind = text[i + 1];
    if (kind != 'u') {
        *at = i + 2;
        // JSON.stringify does not escape a slash, so \/ becomes a plain slash; any other two-byte
        // escape such as \n is copied as it is.
        if (kind == '/') {
            *out++ = L'/';
            return out;
        }
        *out++ = L'\\';
        *out++ = static_cast<wchar_t>(kind);
        return out;
    }
    const int unit = EscapedUnit(text, i);
    if (unit < 0) {
        *at = i + 2;
        *out++ = 0xFFFD;
        return out;
    }
    *at = i + 6;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
        const int low = EscapedUnit(text, i + 6);
        if (low >= 0xDC00 && low <= 0xDFFF) {
            *at = i + 12;
            *out++ = static_cast<wchar_t>(unit);
            *out++ = static_cast<wchar_t>(low);
            return out;
        }
        return PutEscape(out, unit);
    }
    if (unit < 0x20 || unit == '"' || unit == '\\' || (unit >= 0xDC00 && unit <= 0xDFFF))
        return PutEscape(out, unit);
    *out++ = static_cast<wchar_t>(unit);
    return out;
}

bool SplitStringResultOrThrow(std::string& text, Json* message, bool* cut) {
    // The reply must begin exactly with {"id": and digits; any other member order or spacing goes
    // to the full parser.
    if (text.compare(0, kHead.size(), kHead) != 0) return false;
    size_t at = kHead.size();
    int64_t id = 0;
    const size_t digits = at;
    // At most 18 digits are read, so the id fits an int64_t without overflow.
    while (at < text.size() && text[at] >= '0' && text[at] <= '9' && at - digits < 18)
        id = id * 10 + (text[at++] - '0');
    if (at == digits || text.compare(at, kStringResult.size(), kStringResult) != 0) return false;
    // open is the literal's opening quote, the last character of kStringResult.
    const size_t open = at + kStringResult.size() - 1;
    const size_t close = EndOfString(text, open + 1);
    if (close == std::string::npos) return false;
    std::string sessionId;
    const std::string_view tail = std::string_view(text).substr(close + 1);
    // After the literal only }}} or }},"sessionId":"…"} may follow; anything else is left to the
    // full parser.
    if (tail != "}}}") {
        if (tail.size() < kSessionTail.size() + 2 ||
            tail.compare(0, kSessionTail.size(), kSessionTail) != 0 ||
            tail.substr(tail.size() - 2) != "\"}")
            return false;
        sessionId = tail.substr(kSessionTail.size(), tail.size() - kSessionTail.size() - 2);
        // A session id holding a quote or backslash would need unescaping, so such replies are
        // left to the full parser.
        if (sessionId.find_first_of("\"\\") != std::string::npos) return false;
    }
    // The literal stays in the received buffer: cut the rest away instead of copying it.
    *cut = true;
    // Dropping the tail first and then the head leaves only the quoted literal, for example "abc".
    text.resize(close + 1);
    text.erase(0, open);
    Json remote = {{"type", "string"}};
    remote[kRawStringMember] = Json(std::move(text));
    *message = {{"id", id}, {"result", {{"result", std::move(remote)}}}};
    if (!sessionId.empty()) (*message)["sessionId"] = std::move(sessionId);
    return true;
}

}  // namespace

bool SplitStringResult(std::string& text, Json* message) {
    // Runs on the connection's reader thread, where an exception would end the process: a reply
    // too large to hold is dropped (its text emptied, so nothing else reads half of it).
    bool cut = false;
    const int outcome = barrier::Run(
        "string result", 0, [&] { return SplitStringResultOrThrow(text, message, &cut) ? 1 : 2; });
    // The lambda returns only 1 or 2, so 0 is the barrier's own outcome; if that comes after the
    // text was trimmed, the half-rewritten buffer is emptied, while an untrimmed one stays whole
    // for the ordinary path.
    if (outcome == 0 && cut) text.clear();
    return outcome == 1;
}

std::wstring WideJsonString(std::string_view literal) {
    // Quoted on both sides; every unit written comes from at least one byte read.
    if (literal.size() < 2) return L"\"\"";
    const std::string_view body = literal.substr(1, literal.size() - 2);
    std::wstring out(body.size() + 2, L'\0');
    wchar_t* put = out.data();
    *put++ = L'"';
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(body.data());
    size_t at = 0;
    while (at < body.size()) {
        const unsigned char c = bytes[at];
        // Printable ASCII other than quote and backslash is copied unchanged.
        if (c >= 0x20 && c < 0x80 && c != '\\' && c != '"') {
            *put++ = c;
            ++at;
        } else if (c == '\\') {
            put = PutEscaped(put, body, &at);
        } else if (c >= 0x80) {
            put = PutUtf8(put, body, &at);
        } else {
            *put++ = 0xFFFD;  // a bare control character is not JSON
            ++at;
        }
    }
    *put++ = L'"';
    // Trimmed to what was written, since UTF-8 sequences and escapes write fewer units than they
    // read bytes.
    out.resize(static_cast<size_t>(put - out.data()));
    return out;
}

}  // namespace pmb
