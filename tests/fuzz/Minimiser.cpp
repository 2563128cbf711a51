/*
 * Minimise shrinks a failing input in two passes that share one budget of fails() calls. The first
 * pass removes chunks and the second overwrites bytes with "a", and tryCandidate adopts each
 * candidate that still fails as the new best. AsCLiteral and AsHex then format the result for a
 * test table.
 */
#include "Minimiser.h"

#include <stdio.h>

std::string Minimise(const std::string& input, const StillFails& fails, int maxChecks) {
    std::string best = input;
    int checks = 0;
    // Each call counts against maxChecks; once the budget is spent it answers false without
    // calling fails(), so the remaining loops run out leaving best unchanged.
    auto tryCandidate = [&](const std::string& candidate) {
        if (checks >= maxChecks) return false;
        ++checks;
        if (!fails(candidate)) return false;
        best = candidate;
        return true;
    };
    // The chunk size starts at half the input and halves each round, so 10 bytes go through chunks
    // 5, 2 and 1; an input of 0 or 1 byte skips this pass.
    for (size_t chunk = best.size() / 2; chunk >= 1; chunk /= 2) {
        bool removed = true;
        // A sweep is repeated at the same size until it removes nothing, since one removal can
        // make an earlier chunk removable.
        while (removed && checks < maxChecks) {
            removed = false;
            for (size_t at = 0; at < best.size();) {
                std::string candidate = best;
                // Near the end, erase takes only the bytes that remain, so the last chunk may be
                // shorter.
                candidate.erase(at, chunk);
                if (tryCandidate(candidate)) {
                    removed = true;  // the same place now holds the next chunk
                } else {
                    at += chunk;
                }
            }
        }
        if (chunk == 1) break;
    }
    // Each byte is kept as "a" only if the input still fails that way.
    for (size_t at = 0; at < best.size(); ++at) {
        if (best[at] == 'a') continue;
        std::string candidate = best;
        candidate[at] = 'a';
        tryCandidate(candidate);
    }
    return best;
}

std::string AsCLiteral(const std::string& bytes) {
    std::string out = "\"";
    bool afterHex = false;
    for (unsigned char c : bytes) {
        // A C++ hex escape swallows every hex digit after it, so bytes 0x01 and '2' must become
        // "\x01" "2", not "\x012".
        const bool hexDigit =
            (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (afterHex && hexDigit) out += "\" \"";
        // Only an escape written just before this byte needs the split; named escapes such as \n
        // do not.
        afterHex = false;
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\r': out += "\\r"; break;
            case '\n': out += "\\n"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20 || c >= 0x7F) {
                    char hex[8];
                    snprintf(hex, sizeof hex, "\\x%02X", c);
                    out += hex;
                    afterHex = true;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    return out + "\"";
}

std::string AsHex(const std::string& bytes) {
    std::string out;
    // Room for two hex digits and the terminating zero.
    char hex[4];
    for (unsigned char c : bytes) {
        snprintf(hex, sizeof hex, "%02X", c);
        if (!out.empty()) out += ' ';
        out += hex;
    }
    return out;
}
