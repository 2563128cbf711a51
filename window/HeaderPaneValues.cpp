// Reading the header block and the host's order text for the pane.
#include <string.h>

#include "text/ExtSjis.h"
#include "text/HeaderScan.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace {

// The index of each label is its kind number. Each label keeps its colon, so "To:" does not match
// a line starting "Toxic:".
constexpr const char* kLabels[kHeaderKindCount] = {"From:", "Subject:", "To:", "Cc:", "Bcc:"};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }
// ASCII letters only; every other byte, such as the bytes of a double-byte character, stays as it
// is.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + ('a' - 'A')) : c; }

const char* SkipBlanks(const char* p) {
    while (IsBlank(*p)) ++p;
    return p;
}

// The kind whose label starts the line, or kKindNone.
int KindOfLine(const char* line) {
    // The first label that matches decides the kind.
    for (int kind = 0; kind < kHeaderKindCount; ++kind) {
        if (StartsWithLabel(line, kLabels[kind])) return kind;
    }
    return kKindNone;
}

}  // namespace

// An empty label for a kind out of range.
const char* HeaderKindLabel(int kind) {
    return kind >= 0 && kind < kHeaderKindCount ? kLabels[kind] : "";
}

// Case-insensitive prefix test that fails when the line ends before the label does.
bool StartsWithLabel(const char* line, const char* label) {
    for (; *label; ++line, ++label) {
        if (*line == 0 || Lower(*line) != Lower(*label)) return false;
    }
    return true;
}

// Each text escape is stepped over as one unit, so its bytes are never taken for a line break.
const char* LineTextEnd(const char* p) {
    while (*p && !IsLineBreak(*p)) p += IsTextEscape(p) ? kEscapeLength : 1;
    return p;
}

void AppendHeaderPiece(std::string* value, const char* piece, int length) {
    // Empty pieces add nothing. Trailing blanks are ignored when checking for a comma: "a@x"
    // followed by "b@y" gives "a@x, b@y", while "a@x," followed by "b@y" gives "a@x,b@y".
    if (length <= 0) return;
    size_t end = value->size();
    while (end > 0 && IsBlank((*value)[end - 1])) --end;
    if (end > 0 && (*value)[end - 1] != ',') value->append(", ");
    value->append(piece, static_cast<size_t>(length));
}

void CollectHeaderValues(const char* header, HeaderValues* values) {
    *values = HeaderValues{};
    if (!header) return;
    int current = kKindNone;  // the kind whose continuation lines follow
    // Stops at the empty line that ends the header block or at the end of the text. A kind that
    // appears on several lines collects one comma-joined value.
    for (const char* line = header; *line && !IsLineBreak(*line); line = NextLine(line)) {
        if (IsBlank(*line)) {
            // Continuation lines of fields outside the five kinds are dropped.
            if (current == kKindNone) continue;
            const char* text = SkipBlanks(line);
            AppendHeaderPiece(&values->value[current], text,
                              static_cast<int>(LineTextEnd(text) - text));
            continue;
        }
        current = KindOfLine(line);
        if (current == kKindNone) continue;
        values->present[current] = true;
        const char* text = SkipBlanks(line + strlen(kLabels[current]));
        AppendHeaderPiece(&values->value[current], text,
                          static_cast<int>(LineTextEnd(text) - text));
    }
}

// Bcc alone is enough for three fields; the result is never below 1.
int AddressFieldsFor(const HeaderValues& values) {
    if (values.present[kKindBcc]) return 3;
    return values.present[kKindCc] ? 2 : 1;
}

// Kinds take the positions in the order the order text names them. Kinds not yet placed then fill
// the positions that remain, in kind order. For example, "Subject:" followed by "To:" puts Subject
// and To first, then From and the rest.
void OrderHeaderKinds(const char* orderText, int shownAddressFields, int kindAt[5]) {
    bool placed[kHeaderKindCount] = {};
    int next = 0;
    for (int i = 0; i < kPanePositions; ++i) kindAt[i] = kKindNone;
    for (const char* line = orderText; line && *line && next < kPanePositions;
         line = NextLine(line)) {
        if (IsBlank(*line) || IsLineBreak(*line)) continue;
        const int kind = KindOfLine(line);
        if (kind == kKindNone || placed[kind]) continue;  // a name given twice keeps its first row
        // Cc is taken from the order text only when at least two address fields are shown, and Bcc
        // only when three are.
        if (kind == kKindCc && shownAddressFields <= 1) continue;
        if (kind == kKindBcc && shownAddressFields <= 2) continue;
        placed[kind] = true;
        kindAt[next++] = kind;
    }
    for (int kind = 0; kind < kHeaderKindCount && next < kPanePositions; ++kind) {
        if (!placed[kind]) kindAt[next++] = kind;
    }
}
