/*
 * Holds the editor's commands as one constant table indexed by command number, with menu and list
 * texts in Japanese and English, and maps the host's menu rows onto that table. The text lookups
 * pick the language from the process's englishTexts flag on every call. Also converts between
 * point sizes and the seven HTML font sizes, and formats a colour as hex text.
 */
#include "window/CommandTable.h"

#include "process/ProcessState.h"
#include "text/BoundedFormat.h"

namespace {

// clang-format off
constexpr CommandInfo kCommands[kCommandCount] = {
    {L"フォント(&F)...", L"Font(&F)...", L"フォント...", L"Font...", nullptr, false, false},
    {L"インデントを増やす(&+)", L"Increase Indent(&+)", L"インデントを増やす", L"Increase Indent", L"Indent", false, false},
    {L"インデントを減らす(&-)", L"Decrease Indent(&-)", L"インデントを減らす", L"Decrease Indent", L"Outdent", false, false},
    {L"太字(&B)", L"Bold(&B)", L"太字", L"Bold", L"Bold", true, false},
    {L"イタリック(&I)", L"Italic(&I)", L"イタリック", L"Italic", L"Italic", true, false},
    {L"下線(&U)", L"Underline(&U)", L"下線", L"Underline", L"Underline", true, false},
    {L"番号付きの箇条書き(&O)", L"Ordered list(&O)", L"番号付きの箇条書き", L"Ordered list", L"InsertOrderedList", true, false},
    {L"箇条書き(&G)", L"Unordered list(&G)", L"箇条書き", L"Unordered list", L"InsertUnorderedList", true, false},
    {L"左端揃え(&1)", L"Left justification(&1)", L"左端揃え", L"Left justification", L"JustifyLeft", true, false},
    {L"中央揃え(&2)", L"Centered(&2)", L"中央揃え", L"Centered", L"JustifyCenter", true, false},
    {L"右端揃え(&3)", L"Right justification(&3)", L"右端揃え", L"Right justification", L"JustifyRight", true, false},
    {L"水平線の挿入(&H)", L"Insert Horizontal line(&H)", L"水平線の挿入", L"Insert Horizontal line", L"InsertHorizontalRule", false, false},
    {L"ハイパーリンク(&L)...", L"Hyper link(&L)...", L"ハイパーリンク", L"Hyper link", L"CreateLink", false, true},
    {L"画像の挿入(&M)...", L"Insert Image(&M)...", L"画像の挿入...", L"Insert Image...", L"InsertImage", false, true},
    {L"フォント修飾の除去(&V)", L"Remove font decoration(&V)", L"フォント修飾の除去", L"Remove font decoration", L"RemoveFormat", false, false},
    {L"消し線(&S)", L"Strikeout(&S)", L"消し線", L"Strikeout", L"StrikeThrough", true, false},
    {L"書式無し貼り付け(&P)", L"Paste without formatting(&P)", L"書式無し貼り付け", L"Paste without formatting", nullptr, false, false},
    {L"ヘルプ...", L"Help...", L"ヘルプ...", L"Help...", nullptr, false, false},
    {L"設定/バージョン情報...", L"Setup/About...", L"設定/バージョン情報...", L"Setup/About...", nullptr, false, false},
    {nullptr, nullptr, L"フォント名ボックスの選択", L"Select Font face list", nullptr, false, false},
    {nullptr, nullptr, L"フォントサイズボックスの選択", L"Select Font size list", nullptr, false, false},
    {nullptr, nullptr, L"フォントの色指定メニュー表示", L"Text Color menu", nullptr, false, false},
    {nullptr, nullptr, L"背景色指定メニュー表示", L"Back Color menu", nullptr, false, false},
};
// clang-format on

constexpr int kHostRows[kHostMenuRows] = {0, 1, 2, 3, 4, 5, 15, 6, 7, 8, 9, 10, 11, 12, 13, 14, 16, 17, 18};

// Point sizes of HTML sizes 1 to 7, in order.
constexpr int kHtmlSizePoints[7] = {8, 10, 12, 14, 18, 24, 36};

}  // namespace

// Null for any index at or past kCommandCount, so callers must check the result.
const CommandInfo* FindCommand(unsigned k) { return k < kCommandCount ? &kCommands[k] : nullptr; }

// Rows outside the host menu give -1. Row order differs from command order: row 6 holds command
// 15, and commands 19 to 22, which have no menu text, have no row.
int CommandOfHostRow(int row) {
    return row >= 0 && row < static_cast<int>(kHostMenuRows) ? kHostRows[row] : -1;
}

const wchar_t* CommandMenuText(const CommandInfo& command) {
    return Process().englishTexts ? command.menuEnglish : command.menuJapanese;
}

const wchar_t* CommandListName(const CommandInfo& command) {
    return Process().englishTexts ? command.listEnglish : command.listJapanese;
}

// Steps up while points reach the midpoint between the current size and the next. For example, 11
// reaches 9 and 11 but not 13, giving size 3; 7 gives 1 and 40 gives 7. A value exactly on a
// midpoint takes the larger size.
int HtmlSizeForPoints(int points) {
    int size = 1;
    while (size < 7 && points >= (kHtmlSizePoints[size - 1] + kHtmlSizePoints[size]) / 2) ++size;
    return size;
}

// Returns 0 for any size outside 1 to 7.
int PointsOfHtmlSize(int size) { return size >= 1 && size <= 7 ? kHtmlSizePoints[size - 1] : 0; }

// Writes the channels red first, whatever their order inside COLORREF; RGB(0x12,0x34,0x56) gives
// #123456, which fills the 8-character buffer with its terminator.
void ColourHex(COLORREF colour, wchar_t (&text)[8]) {
    BoundedPrintfW(text, 8, L"#%02X%02X%02X", GetRValue(colour), GetGValue(colour), GetBValue(colour));
}
