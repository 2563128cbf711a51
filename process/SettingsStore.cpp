// Loading and saving the settings record under the editor key, with the defaults every value
// falls back to.
#include <stdio.h>
#include <string.h>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "process/RegistryBinding.h"
#include "process/Settings.h"
#include "text/DiagnosticBox.h"
#include "text/ExtSjis.h"

namespace {

// Size of each of the four resource strings; only this many bytes of the default style sheet are
// copied into the 512-byte field.
constexpr int kStringSize = 128;
// Style sheets of this many bytes or more are not encoded on write; the encoding buffer holds at
// most 8191 characters and the zero.
constexpr size_t kStyleSheetStoreLimit = 8192;

// Default for one colour slot: its name in each interface language and its colour value.
struct ColourDefault {
    const wchar_t* japanese;
    const wchar_t* english;
    uint32_t value;
};

// Slot i supplies the defaults of ColorNameNN and ColorNN, where NN is i in two digits.
constexpr ColourDefault kTextColours[kColourCount] = {
    {L"黒", L"Black", 0x000000},          {L"茶色", L"Brown", 0x000080},
    {L"緑", L"Green", 0x008000},          {L"オリーブ", L"Olive", 0x008080},
    {L"紺", L"Navy blue", 0x800000},      {L"紫", L"Purple", 0x800080},
    {L"青緑", L"Blue green", 0x808000},   {L"灰色", L"Gray", 0x808080},
    {L"銀色", L"Silver", 0xC0C0C0},       {L"赤", L"Red", 0x0000FF},
    {L"黄緑", L"Yellow-green", 0x00FF80}, {L"黄", L"Yellow", 0x00FFFF},
    {L"青", L"Blue", 0xFF0000},           {L"赤紫", L"Red-purple", 0xFF00FF},
    {L"水色", L"Light blue", 0xFFFF00},   {L"白", L"White", 0xFFFFFF},
};

// Slot i supplies the defaults of BkClrNameNN and BkClrNN.
constexpr ColourDefault kBackgroundColours[kColourCount] = {
    {L"黒", L"Black", 0x000000},
    {L"うすい灰色", L"Light gray", 0xD0D0D0},
    {L"オレンジ", L"Orange", 0x8080FF},
    {L"黄色", L"Yellow", 0x40FFFF},
    {L"うすい青", L"Light blue", 0xFFA0A0},
    {L"うすい水色", L"Light-light blue", 0xFFFFA0},
    {L"黄緑", L"Yellow-green", 0x00FF80},
    {L"ピンク", L"Pink", 0xFFA0FF},
    {L"濃い灰色", L"Dark gray", 0xA0A0A0},
    {L"赤", L"Read", 0x4040FF},
    {L"オリーブ", L"Olive", 0x00C0C0},
    {L"青", L"Blue", 0xFF4040},
    {L"水色", L"Light blue", 0xE0E000},
    {L"緑", L"Green", 0x00FF00},
    {L"紫", L"Purple", 0xE000E0},
    {L"白", L"White", 0xFFFFFF},
};

// Only the first seven entries are given; the other fourteen of the 21 start at zero.
constexpr uint16_t kKeyAssignDefault[kKeyAssignCount] = {0,      0x0A46, 0x0A4D, 0,
                                                         0x0A42, 0x0A49, 0x0A55};

// Written in this order into an absent or empty FontList.
constexpr const wchar_t* kDefaultFonts[] = {L"ＭＳ Ｐゴシック", L"ＭＳ Ｐ明朝", L"ＭＳ ゴシック",
                                            L"ＭＳ 明朝",       L"Tahoma",      L"メイリオ"};

// The 32-bit values in the order they are read and written, with their defaults.
struct DwordValue {
    const char* name;
    // A member pointer, so one loop both loads and saves every entry of the table.
    uint32_t EditorSettings::*field;
    uint32_t fallback;
};
// An entry added here is both loaded and saved; UseFontList is handled on its own, between the key
// assignment and the font list.
constexpr DwordValue kDwordValues[] = {
    {"MultiLineHeader", &EditorSettings::multiLineHeader, 0},
    {"MultLineCount", &EditorSettings::multLineCount, 5},
    {"ReturnConv", &EditorSettings::returnConv, 0},
    {"AutoUrlDetect", &EditorSettings::autoUrlDetect, 1},
    {"InlineViewable", &EditorSettings::inlineViewable, 1},
    {"SentViewable", &EditorSettings::sentViewable, 1},
    {"ReuseWindow", &EditorSettings::reuseWindow, 2},
    {"ToolbarBig", &EditorSettings::toolbarBig, 0},
    {"Detail", &EditorSettings::detail, 0},
    {"SlowDetectedNotIE11", &EditorSettings::slowDetectedNotIE11, 0},
    {"Engine", &EditorSettings::engine, 0},
};

// The one key variable that load and save share; null whenever neither runs.
HKEY g_editorKey = nullptr;

// Creates the key when missing and opens it for all access; fails, leaving g_editorKey null, when
// any of the four functions that load and save need is unbound.
bool OpenEditorKey() {
    DWORD disposition = 0;
    const RegistryFunctions& r = Registry();
    if (!r.createKey || !r.closeKey || !r.queryValue || !r.setValue ||
        Registry().createKey(HKEY_CURRENT_USER, kEditorKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                             nullptr, &g_editorKey, &disposition) != ERROR_SUCCESS) {
        g_editorKey = nullptr;
        return false;
    }
    return true;
}

void CloseEditorKey() {
    // A null key is skipped, so closing twice does nothing more.
    if (g_editorKey) Registry().closeKey(g_editorKey);
    g_editorKey = nullptr;
}

// A failed read or a non-DWORD type gives the fallback: MultLineCount stored as text reads as 5.
uint32_t ReadDword(const char* name, uint32_t fallback) {
    DWORD type = 0, value = 0, size = sizeof value;
    if (Registry().queryValue(g_editorKey, name, nullptr, &type, reinterpret_cast<BYTE*>(&value),
                              &size) != ERROR_SUCCESS ||
        type != REG_DWORD) {
        return fallback;
    }
    return value;
}

void WriteDword(const char* name, uint32_t value) {
    // The result is not checked.
    Registry().setValue(g_editorKey, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                        sizeof value);
}

// out must hold 32 bytes; ("Color", 3) gives "Color03" and ("BkClrName", 12) gives "BkClrName12".
void ValueName(char* out, const char* stem, int index) { snprintf(out, 32, "%s%02d", stem, index); }

void LoadStyleSheet(EditorSettings& s, const char strings[4][kStringSize]) {
    // strings[2] is the current default; it stands when the stored value is missing, since a
    // failed read leaves the buffer as it was.
    memcpy(s.styleSheet, strings[2], kStringSize);
    ReadTextValue(g_editorKey, "StyleSheet", s.styleSheet, kStyleSheetSize);
    // Turns the one-line form that WriteStyleSheet stores back into CR and LF.
    for (char& c : s.styleSheet) {
        if (c == 0x01)
            c = '\r';
        else if (c == 0x02)
            c = '\n';
    }
    // The two oldest default sheets gave way to the third.
    if (strcmp(s.styleSheet, strings[0]) == 0 || strcmp(s.styleSheet, strings[1]) == 0) {
        memcpy(s.styleSheet, strings[2], kStringSize);
    }
}

void LoadColours(EditorSettings& s) {
    // Defaults come in the interface language and are written first, because ReadTextValue keeps
    // the buffer when the value is missing.
    const bool english = Process().englishTexts != 0;
    char name[32];
    for (int i = 0; i < kColourCount; ++i) {
        const ColourDefault& text = kTextColours[i];
        const ColourDefault& back = kBackgroundColours[i];
        WideToTextBounded(s.colourNames[i], english ? text.english : text.japanese,
                          kColourNameSize);
        ValueName(name, "ColorName", i);
        ReadTextValue(g_editorKey, name, s.colourNames[i], kColourNameSize);
        ValueName(name, "Color", i);
        // Names and values are read separately, so a stored name whose value is missing keeps the
        // default value.
        s.colours[i] = ReadDword(name, text.value);
        WideToTextBounded(s.backgroundNames[i], english ? back.english : back.japanese,
                          kColourNameSize);
        ValueName(name, "BkClrName", i);
        ReadTextValue(g_editorKey, name, s.backgroundNames[i], kColourNameSize);
        ValueName(name, "BkClr", i);
        s.backgrounds[i] = ReadDword(name, back.value);
    }
}

void LoadKeyAssign(EditorSettings& s) {
    memcpy(s.keyAssign, kKeyAssignDefault, sizeof s.keyAssign);
    // Read aside: only a successful read replaces the default, and only as far as it goes.
    BYTE stored[sizeof s.keyAssign];
    DWORD type = 0, size = sizeof stored;
    // Stored bytes count whatever their type; ten bytes, for example, replace the first five
    // entries and the rest keep their defaults.
    if (Registry().queryValue(g_editorKey, "KeyAssign", nullptr, &type, stored, &size) ==
        ERROR_SUCCESS) {
        memcpy(s.keyAssign, stored, size < sizeof stored ? size : sizeof stored);
    }
}

void LoadFontList(EditorSettings& s) {
    memset(s.fontList, 0, sizeof s.fontList);
    DWORD type = 0, size = sizeof s.fontList;
    // A failed read or a zero size falls back to the defaults; a stored list is taken as it is,
    // whatever its type.
    if (Registry().queryValue(g_editorKey, "FontList", nullptr, &type,
                              reinterpret_cast<BYTE*>(s.fontList), &size) != ERROR_SUCCESS ||
        size == 0) {
        memset(s.fontList, 0, sizeof s.fontList);
        char* out = s.fontList;
        for (const wchar_t* font : kDefaultFonts) {
            // Each name moves out past its text and its zero; the bound keeps the last two bytes
            // free for the closing zeros.
            out += WideToTextBounded(out, font, kFontListSize - 2 - (out - s.fontList)) + 1;
        }
    }
    // Whatever was stored, the list ends in an empty name.
    s.fontList[kFontListSize - 2] = 0;
    s.fontList[kFontListSize - 1] = 0;
}

// Bytes of the font list up to and including the zero of its final empty name.
DWORD FontListBytes(const char* list) {
    // Example: "A\0BC\0\0" steps pos to 2, then to 5, stops on the empty name and returns 6; an
    // empty list returns 1.
    size_t pos = 0;
    while (pos + 1 < kFontListSize && list[pos] != 0) {
        pos += strnlen(list + pos, kFontListSize - 1 - pos) + 1;
    }
    // An unterminated list is capped at the whole 4096-byte field.
    return static_cast<DWORD>(pos + 1 < kFontListSize ? pos + 1 : kFontListSize);
}

void WriteStyleSheet(const char* text) {
    const size_t length = strlen(text);
    if (length >= kStyleSheetStoreLimit) {
        ShowDiagnostic(L"エラー, idString=%u", 0u);
        WriteTextValue(g_editorKey, "StyleSheet", text);
        return;
    }
    // Stored on one line: CR as 0x01 and LF as 0x02.
    char stored[kStyleSheetStoreLimit];
    // The loop runs through the terminator, so the encoded copy is terminated too.
    for (size_t i = 0; i <= length; ++i) {
        stored[i] = text[i] == '\r' ? 0x01 : text[i] == '\n' ? 0x02 : text[i];
    }
    WriteTextValue(g_editorKey, "StyleSheet", stored);
}

}  // namespace

void LoadSettings() {
    // Zero-filled so a string missing from the resource module stays empty; ids 1 to 3 give the
    // two old default style sheets and the current one.
    char strings[4][kStringSize] = {};
    for (int i = 0; i < 4; ++i) {
        // Loaded before the key is opened, so they are read even when opening fails and the record
        // keeps what it held.
        Bridge().LoadString(Process().resourceModule, i + 1, strings[i], kStringSize);
    }
    if (!OpenEditorKey()) return;
    EditorSettings& s = Settings();
    // Each step reads through g_editorKey, which is valid only until CloseEditorKey below.
    LoadStyleSheet(s, strings);
    LoadColours(s);
    LoadKeyAssign(s);
    s.useFontList = ReadDword("UseFontList", 0);
    LoadFontList(s);
    for (const DwordValue& v : kDwordValues) s.*v.field = ReadDword(v.name, v.fallback);
    CloseEditorKey();
}

void SaveSettings(const EditorSettings& record) {
    if (!OpenEditorKey()) return;
    // One byte larger than the field, so a style sheet filling all 512 bytes without a zero is
    // still terminated before strlen.
    char styleSheet[kStyleSheetSize + 1];
    memcpy(styleSheet, record.styleSheet, kStyleSheetSize);
    styleSheet[kStyleSheetSize] = 0;
    WriteStyleSheet(styleSheet);
    char name[32];
    for (int i = 0; i < kColourCount; ++i) {
        // In the same way, 33 bytes keep a full 32-byte colour name terminated.
        char colourName[kColourNameSize + 1];
        memcpy(colourName, record.colourNames[i], kColourNameSize);
        colourName[kColourNameSize] = 0;
        ValueName(name, "ColorName", i);
        WriteTextValue(g_editorKey, name, colourName);
        ValueName(name, "Color", i);
        WriteDword(name, record.colours[i]);
    }
    // All 21 entries are written as 42 raw bytes, the shape LoadKeyAssign reads back.
    Registry().setValue(g_editorKey, "KeyAssign", 0, REG_BINARY,
                        reinterpret_cast<const BYTE*>(record.keyAssign), sizeof record.keyAssign);
    WriteDword("UseFontList", record.useFontList);
    // The length runs through the zero of the final empty name, as FontListBytes counts it.
    Registry().setValue(g_editorKey, "FontList", 0, REG_MULTI_SZ,
                        reinterpret_cast<const BYTE*>(record.fontList),
                        FontListBytes(record.fontList));
    // Same table and order as loading, so every DWORD that is loaded is also saved.
    for (const DwordValue& v : kDwordValues) WriteDword(v.name, record.*v.field);
    CloseEditorKey();
}

void SaveStyleSheet(const char* text) {
    // Opens its own key, since g_editorKey is null outside LoadSettings and SaveSettings.
    if (!OpenEditorKey()) return;
    WriteStyleSheet(text);
    CloseEditorKey();
}
