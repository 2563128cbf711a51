// What the files of the header fields pane share: its control ids, the reading of the header
// block, and the sizing and folding of its rows.
#pragma once

#include <windows.h>

#include <string>

#include "resources/HeaderPaneIds.h"

struct EditorWindow;

inline constexpr int kPanePositions = 5;
inline constexpr int kKindNone = -1;
// Per row from the top.
inline constexpr int kPaneButtonIds[kPanePositions] = {IDC_HEADER_BUTTON_0, IDC_HEADER_BUTTON_1,
                                                       IDC_HEADER_BUTTON_2, IDC_HEADER_BUTTON_3,
                                                       IDC_HEADER_BUTTON_4};
inline constexpr int kPaneEditIds[kPanePositions] = {
    IDC_HEADER_EDIT_0, IDC_HEADER_EDIT_1, IDC_HEADER_EDIT_2, IDC_HEADER_EDIT_3, IDC_HEADER_EDIT_4};
// Posted to the pane: bring every row's line count up to date.
inline constexpr UINT kMsgPaneRemeasure = WM_USER + 100;  // 1124
// An edit holds at most this many characters; an update compares this many of the current text.
inline constexpr int kPaneTextLimit = 0x10000;
inline constexpr int kPaneCompareLimit = 8192;

// --- the header block (HeaderPaneValues.cpp) ---------------------------------------------------
struct HeaderValues {
    std::string value[5];  // per kind, extended Shift_JIS
    bool present[5] = {};
};
// Every line named by a kind's label adds its value, continuation lines too; see the .cpp.
void CollectHeaderValues(const char* header, HeaderValues* values);
// 3 when Bcc is present, else 2 when Cc is, else 1.
int AddressFieldsFor(const HeaderValues& values);
// Kinds per row from the host's order text (null or empty: kind order). Cc and Bcc stay out of
// the order while they are folded away, so they end in the last rows.
void OrderHeaderKinds(const char* orderText, int shownAddressFields, int kindAt[5]);
// Joins the pieces of one field value as the fill does: ", " between them unless the text so far
// (without trailing blanks) ends with ","; an empty piece adds nothing.
void AppendHeaderPiece(std::string* value, const char* piece, int length);
// End of the text of the line at p: its CR, LF or terminating zero (escapes stepped over whole).
const char* LineTextEnd(const char* p);
// The line starts with the label, ASCII case ignored.
bool StartsWithLabel(const char* line, const char* label);

// --- the pane's own state, behind its window's user data ----------------------------------------
struct HeaderPaneState {
    EditorWindow* editor = nullptr;  // null once the editor let go of the pane
    int kindAt[kPanePositions] = {kKindNone, kKindNone, kKindNone, kKindNone, kKindNone};
    int positionOf[kPanePositions] = {kKindNone, kKindNone, kKindNone, kKindNone, kKindNone};
    int shownAddressFields = 1;          // 1 To, 2 To and Cc, 3 To, Cc and Bcc
    int lineCount[kPanePositions] = {};  // per kind: text lines the edit is sized for
    bool settingText = false;            // the pane writes an edit itself: not a user change
    bool filled = false;
    bool buttonsSubclassed = false;
    void* headerObjects[kPanePositions] = {};  // the host's address helpers per row
};
// The state of the editor's pane. A window without a pane gets a blank state of its own
// thread, made afresh on every call, so that what it reads is an empty pane and what it
// writes is dropped.
HeaderPaneState* PaneStateOf(const EditorWindow* editor);

// --- rows and their sizes (HeaderPaneRows.cpp) -------------------------------------------------
EditorWindow* PaneRecord(HWND pane);
HWND PaneEdit(const EditorWindow* editor, int position);
HWND PaneButton(const EditorWindow* editor, int position);
bool IsAddressKind(int kind);
// The kind is on a shown row (not folded away).
bool IsKindShown(const EditorWindow* editor, int kind);
// Resizes a row's edit to lines text lines, moves what lies below it and changes the pane's
// height by the same amount; returns that amount.
int ResizeRowEdit(EditorWindow* editor, int position, int lines);
// Brings the line count of one row up to date, laying the editor window out when it changed.
void UpdateRowLines(EditorWindow* editor, int position);
// The multi-line start of an address kind whose bit is set in the MultiLineHeader setting:
// its edit is sized for MultLineCount lines. True when the pane's height changed.
bool ApplyMultiLineStart(EditorWindow* editor, int kind);
// headerRect read again from the pane, the pane repainted and the editor window laid out.
void RelayoutAfterPaneChange(EditorWindow* editor);
// Every row shown and enabled and the pane at its full height, as before a fill.
void ShowAllRows(EditorWindow* editor);
// Folds Cc and Bcc away as far as shownAddressFields says (after a fill).
void FoldAddressRows(EditorWindow* editor);
// Shows the Cc row (count 2) or the Bcc row too (count 3); the pane regains its full height.
void UnfoldAddressRows(EditorWindow* editor, int count, bool fromUpdate);
// The header-text conversions of one row's edit.
void SetRowText(EditorWindow* editor, int position, const std::string& text);
std::string RowText(const EditorWindow* editor, int position, int maxUnits);

// --- host notifications (HeaderPane.cpp) -------------------------------------------------------
void NotifyModified(int what);  // 0 header, 1 body
// Mirrors addressFieldFocused to the host when it changes.
void SetAddressFieldFocused(EditorWindow* editor, bool focused);
