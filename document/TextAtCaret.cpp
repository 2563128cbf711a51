// Slots 25 and 37: text the host puts at the caret, and the host's search over the mail.
#include <string.h>

#include <memory>
#include <string>

#include "document/MailSession.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// The header edits in search order: From, Subject, To, Cc, Bcc.
constexpr int kHeaderEditIds[] = {1013, 1018, 1015, 1016, 1017};

// Room for one wide unit per byte plus one; TextToWide's end pointer trims the result.
std::wstring ToWide(const char* text) {
    const int length = static_cast<int>(strlen(text));
    std::wstring wide(static_cast<size_t>(length) + 1, L'\0');
    const wchar_t* end = TextToWide(wide.data(), text, length);
    wide.resize(static_cast<size_t>(end - wide.data()));
    return wide;
}

// Character index of byte offset in extended Shift_JIS text: pairs and escapes are one each.
int CharacterIndex(const char* text, int byteOffset) {
    // Counts decoded characters up to byteOffset; for example, two double-byte characters followed
    // by "a" give index 2 at byte offset 4.
    int index = 0;
    for (int at = 0; at < byteOffset; ++index) {
        wchar_t unit;
        // Each decode may read no further than byteOffset, so a character is never decoded past
        // the requested offset.
        at += DecodeTextChar(text + at, static_cast<size_t>(byteOffset - at), &unit);
    }
    return index;
}

bool FindInHeaderFields(EditorWindow* editor, const char* text) {
    // An empty search text or a missing header pane finds nothing.
    if (!editor->headerPane || !*text) return false;
    for (int id : kHeaderEditIds) {
        HWND edit = GetDlgItem(editor->headerPane, id);
        // Hidden edits are skipped; the first visible field, in kHeaderEditIds order, that
        // contains the text wins.
        if (!edit || !IsWindowVisible(edit)) continue;
        const int units = GetWindowTextLengthW(edit);
        std::wstring wide(static_cast<size_t>(units) + 1, L'\0');
        GetWindowTextW(edit, wide.data(), units + 1);
        // Four bytes per UTF-16 unit plus a terminator leaves room for the converted field text.
        std::string field(static_cast<size_t>(units) * 4 + 1, '\0');
        WideToTextBounded(field.data(), wide.c_str(), static_cast<int>(field.size()));
        const char* hit = strstr(field.c_str(), text);
        if (!hit) continue;
        // strstr works on byte offsets, while the edit control selects by character, so both ends
        // are converted.
        const int start = CharacterIndex(field.c_str(), static_cast<int>(hit - field.c_str()));
        const int end =
            CharacterIndex(field.c_str(), static_cast<int>(hit - field.c_str() + strlen(text)));
        SendMessageW(edit, EM_SETSEL, end, start);
        SetFocus(edit);
        return true;
    }
    return false;
}

}  // namespace

int InsertTextAtCaret(EditorWindow* editor, const char* text) {
    const std::wstring wide = ToWide(text ? text : "");
    // A null text inserts an empty string; 0 means there is no area or the insertion failed.
    if (!editor->area || FAILED(editor->area->InsertText(wide.c_str()))) return 0;
    if (editor->area->traits().documentAccess) KeepCaretPlacedByHost(editor);
    return 1;
}

int FindTextInMail(EditorWindow* editor, const char* text) {
    if (!editor->area || !text) return 0;
    bool found = false;
    // A failed document search returns 0 without looking in the header fields.
    if (FAILED(editor->area->FindText(ToWide(text).c_str(), &found))) return 0;
    // The header fields are searched only when the document search found nothing.
    return found || FindInHeaderFields(editor, text) ? 1 : 0;
}
