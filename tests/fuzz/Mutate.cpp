/*
 * Mutate applies one to four random edits to s in place, each chosen from seven kinds. It can flip
 * a bit, insert or overwrite a byte from kSpecial, erase a run, duplicate a run, splice in part of
 * donor, or truncate.
 */
#include "Generators.h"

void Mutate(std::string& s, const std::string& donor, Rng& rng) {
    static const unsigned char kSpecial[] = {0x00, 0x01, 0x04, 0x0A, 0x0D, 0x1A, 0x1B, '<', '>',
                                             '"',  '\'', '&',  '\\', '/',  '.',  ':',  ']', 0x81,
                                             0x9F, 0xE0, 0xFC, 0x80, 0xFF, '=',  ' ',  '\t'};
    const int edits = rng.Between(1, 4);
    for (int e = 0; e < edits; ++e) {
        // n is read again for every edit, because the edit before may have changed the length.
        const int n = static_cast<int>(s.size());
        const int at = rng.Below(n + 1);
        switch (rng.Below(7)) {
            case 0:
                if (n) s[rng.Below(n)] ^= static_cast<char>(1 << rng.Below(8));
                break;
            case 1: s.insert(at, 1, static_cast<char>(rng.Pick(kSpecial))); break;
            // With at equal to n, nothing is erased.
            case 2: s.erase(at, rng.Between(1, 8)); break;
            case 3:
                if (at < n) s.insert(at, s.substr(at, rng.Between(1, 16)));
                break;
            case 4:
                if (!donor.empty()) {
                    const int from = rng.Below(static_cast<int>(donor.size()));
                    s.insert(at, donor.substr(from, rng.Between(1, 32)));
                }
                break;
            // Truncates at the chosen place; with at equal to n, s stays as it was.
            case 5: s.resize(at); break;
            default:
                if (n) s[rng.Below(n)] = static_cast<char>(rng.Pick(kSpecial));
                break;
        }
    }
}
