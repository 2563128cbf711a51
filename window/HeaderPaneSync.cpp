// Writing the header pane's fields back into the mail's header block.
#include <string.h>

#include "text/ExtSjis.h"
#include "text/HeaderScan.h"
#include "window/EditorWindow.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }
bool IsLineBreak(char c) { return c == '\r' || c == '\n'; }

// The edit's lines as one header value: each line break, with the blanks after it, becomes one
// "," between two pieces of text, unless a "," is already there.
std::string JoinFieldLines(const std::string& text) {
    std::string out;
    const char* p = text.c_str();
    const char* end = p + text.size();
    while (p < end) {
        if (IsTextEscape(p)) {
            out.append(p, kEscapeLength);
            p += kEscapeLength;
        } else if (IsLineBreak(*p)) {
            while (p < end && IsLineBreak(*p)) ++p;
            while (p < end && IsBlank(*p)) ++p;
            const bool text = p < end && (static_cast<unsigned char>(*p) > 0x20 || IsTextEscape(p));
            if (text && !out.empty() && out.back() != ',') out.push_back(',');
        } else {
            out.push_back(*p++);
        }
    }
    return out;
}

// The end of a field's value with the continuation lines that follow it.
const char* ValueEnd(const char* value, bool* continued) {
    const char* end = LineTextEnd(value);
    *continued = false;
    for (const char* next = NextLine(end); IsBlank(*next); next = NextLine(end)) {
        end = LineTextEnd(next);
        *continued = true;
    }
    return end;
}

// The value of a folded field read as the pane reads it.
std::string JoinedValue(const char* value, const char* end) {
    std::string joined;
    for (const char* line = value; line < end; line = NextLine(LineTextEnd(line))) {
        while (IsBlank(*line)) ++line;
        const char* lineEnd = LineTextEnd(line);
        AppendHeaderPiece(&joined, line, static_cast<int>(lineEnd - line));
    }
    return joined;
}

// Adds "Name: " CR LF at the end of the header lines; returns the offset of its empty value.
int AddField(CAddBuffer& header, const char* label) {
    const char* data = header.Data();
    int at = static_cast<int>(FindHeaderEnd(data) - data);
    std::string line;
    // A last line without its line break gets one first, or the new field would run into it.
    if (at > 0 && !IsLineBreak(data[at - 1])) line = "\r\n";
    line += label;
    line += " ";
    const int valueAt = at + static_cast<int>(line.size());
    line += "\r\n";
    header.Replace(at, 0, line.data(), static_cast<int>(line.size()));
    return valueAt;
}

// Deletes every field named label (with its continuation lines) from offset from on.
void RemoveLaterFields(CAddBuffer& header, int from, const char* label) {
    int line = static_cast<int>(NextLine(header.Data() + from) - header.Data());
    while (header.Data()[line] && !IsLineBreak(header.Data()[line])) {
        const char* start = header.Data() + line;
        const char* next = NextLine(start);
        if (!StartsWithLabel(start, label)) {
            line = static_cast<int>(next - header.Data());
            continue;
        }
        while (IsBlank(*next)) next = NextLine(next);
        header.Delete(line, static_cast<int>(next - start));
    }
}

void SyncRow(EditorWindow* editor, int position) {
    const int kind = PaneStateOf(editor)->kindAt[position];
    if (kind < 0) return;
    const std::string text = JoinFieldLines(RowText(editor, position, kPaneTextLimit));
    const char* label = HeaderKindLabel(kind);
    CAddBuffer& header = editor->headerText;
    const char* found = FindHeaderField(header.Data(), label, static_cast<int>(strlen(label)));
    int valueAt;
    if (found) {
        valueAt = static_cast<int>(found - header.Data());
    } else {
        if (text.empty()) return;
        valueAt = AddField(header, label);
    }
    const char* value = header.Data() + valueAt;
    bool continued = false;
    const char* end = ValueEnd(value, &continued);
    const int length = static_cast<int>(end - value);
    // A folded field keeps its folding while the pane shows it unchanged.
    const bool same = continued ? JoinedValue(value, end) == text
                                : text.size() == static_cast<size_t>(length) &&
                                      memcmp(value, text.data(), text.size()) == 0;
    if (same) return;
    header.Replace(valueAt, length, text.data(), static_cast<int>(text.size()));
    RemoveLaterFields(header, valueAt + static_cast<int>(text.size()), label);
}

}  // namespace

void SyncHeaderFields(EditorWindow* editor) {
    if (!editor || editor->bodyOnly || !editor->headerPane) return;
    for (int position = 0; position < kPanePositions; ++position) SyncRow(editor, position);
}
