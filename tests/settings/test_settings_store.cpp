// Loading and saving the settings record in this process, through the system's registry
// functions or the registry library fixture, on the locale the suite runs under.
#include <gtest/gtest.h>

#include <windows.h>

#include <string.h>

#include <string>
#include <vector>

#include "SettingsChild.h"
#include "process/ProcessState.h"
#include "process/RegistryBinding.h"
#include "process/Settings.h"
#include "support/BoxCheckedTest.h"
#include "support/ChildProcess.h"
#include "testhost/HostFiles.h"
#include "text/ExtSjis.h"

namespace {

std::string Text(const wchar_t* wide) {
    char out[1024];
    WideToTextBounded(out, wide, sizeof out);
    return out;
}

const wchar_t kStyleSheet1[] = L"body{font-family:ＭＳ Ｐゴシック}\r\n";
const wchar_t kStyleSheet3[] =
    L"body{font-family:'ＭＳ Ｐゴシック',sans-serif}\r\npre{font-family:'ＭＳ Ｐゴシック',sans-"
    L"serif}\r\n";

HKEY OpenEditorKeyForTest() {
    HKEY key = nullptr;
    RegCreateKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", 0, nullptr, 0,
                    KEY_ALL_ACCESS, nullptr, &key, nullptr);
    return key;
}

void PutValue(const wchar_t* name, DWORD type, const void* data, DWORD size) {
    HKEY key = OpenEditorKeyForTest();
    ASSERT_NE(key, nullptr);
    EXPECT_EQ(RegSetValueExW(key, name, 0, type, static_cast<const BYTE*>(data), size), 0);
    RegCloseKey(key);
}

void PutString(const wchar_t* name, const std::wstring& text) {
    PutValue(name, REG_SZ, text.c_str(), static_cast<DWORD>((text.size() + 1) * 2));
}

DWORD StoredType(const wchar_t* name) {
    HKEY key = OpenEditorKeyForTest();
    DWORD type = REG_NONE;
    RegQueryValueExW(key, name, nullptr, &type, nullptr, nullptr);
    RegCloseKey(key);
    return type;
}

std::vector<std::string> FontNames(const char* list) {
    std::vector<std::string> names;
    for (const char* p = list; *p; p += strlen(p) + 1) names.push_back(p);
    return names;
}

bool TextGoesThroughAnsiCalls() { return !Process().nonJapaneseSystem || Registry().libraryBound; }

class SettingsStore : public BoxCheckedTest {
protected:
    void SetUp() override {
        DeleteEditorKey();
        PrepareSettingsProcess();
        Process().englishTexts = 0;
        memset(&Settings(), 0, sizeof(EditorSettings));
    }
    void TearDown() override {
        Process().englishTexts = 0;
        DeleteEditorKey();
        BoxCheckedTest::TearDown();
    }
};

TEST_F(SettingsStore, FreshRegistryGivesEveryDefault) {
    for (int english : {0, 1}) {
        SCOPED_TRACE(english ? "English texts" : "Japanese texts");
        DeleteEditorKey();
        memset(&Settings(), 0, sizeof(EditorSettings));
        Process().englishTexts = english;
        LoadSettings();
        const EditorSettings& s = Settings();
        EXPECT_EQ(std::string(s.styleSheet), Text(kStyleSheet3));
        EXPECT_EQ(std::string(s.colourNames[3]), english ? "Olive" : Text(L"オリーブ"));
        EXPECT_EQ(s.colours[3], 0x008080u);
        EXPECT_EQ(std::string(s.backgroundNames[9]), english ? "Read" : Text(L"赤"));
        EXPECT_EQ(s.backgrounds[9], 0x4040FFu);
        EXPECT_EQ(std::string(s.colourNames[15]), english ? "White" : Text(L"白"));
        EXPECT_EQ(s.backgrounds[5], 0xFFFFA0u);
        const uint16_t keys[21] = {0, 0x0A46, 0x0A4D, 0, 0x0A42, 0x0A49, 0x0A55};
        EXPECT_EQ(memcmp(s.keyAssign, keys, sizeof keys), 0);
        EXPECT_EQ(FontNames(s.fontList),
                  (std::vector<std::string>{Text(L"ＭＳ Ｐゴシック"), Text(L"ＭＳ Ｐ明朝"),
                                            Text(L"ＭＳ ゴシック"), Text(L"ＭＳ 明朝"), "Tahoma",
                                            Text(L"メイリオ")}));
        EXPECT_EQ(s.useFontList, 0u);
        EXPECT_EQ(s.multiLineHeader, 0u);
        EXPECT_EQ(s.multLineCount, 5u);
        EXPECT_EQ(s.returnConv, 0u);
        EXPECT_EQ(s.autoUrlDetect, 1u);
        EXPECT_EQ(s.inlineViewable, 1u);
        EXPECT_EQ(s.sentViewable, 1u);
        EXPECT_EQ(s.reuseWindow, 2u);
        EXPECT_EQ(s.toolbarBig, 0u);
        EXPECT_EQ(s.detail, 0u);
        EXPECT_EQ(s.slowDetectedNotIE11, 0u);
        EXPECT_EQ(s.engine, 0u);
    }
    // The load created the key.
    HKEY key = nullptr;
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, L"Software\\Kelvaro\\Pellimor\\HtmlEditor", 0,
                            KEY_READ, &key),
              0);
    if (key) RegCloseKey(key);
}

TEST_F(SettingsStore, ValuesOfTheWrongShapeFallBack) {
    const bool ansi = TextGoesThroughAnsiCalls();
    const DWORD seven = 7;
    const uint64_t big = 3;
    struct Case {
        const char* what;
        const wchar_t* name;
        DWORD type;
        std::vector<BYTE> data;
        // Checks the record after the load.
        bool (*fits)(const EditorSettings&, bool ansi);
    } cases[] = {
        {"colour 3 as text",
         L"Color03",
         REG_SZ,
         {'1', 0, '2', 0, 0, 0},
         [](const EditorSettings& s, bool) { return s.colours[3] == 0x008080; }},
        {"line count as binary",
         L"MultLineCount",
         REG_BINARY,
         {9, 0, 0, 0},
         [](const EditorSettings& s, bool) { return s.multLineCount == 5; }},
        {"reuse as a 64-bit value", L"ReuseWindow", REG_QWORD,
         std::vector<BYTE>(reinterpret_cast<const BYTE*>(&big),
                           reinterpret_cast<const BYTE*>(&big) + 8),
         [](const EditorSettings& s, bool) { return s.reuseWindow == 2; }},
        {"engine as text",
         L"Engine",
         REG_SZ,
         {'1', 0, 0, 0},
         [](const EditorSettings& s, bool) { return s.engine == 0; }},
        // A text value of another type is emptied on the ANSI path and left alone on the wide
        // one, which takes only text and binary.
        {"colour name 5 as a number", L"ColorName05", REG_DWORD,
         std::vector<BYTE>(reinterpret_cast<const BYTE*>(&seven),
                           reinterpret_cast<const BYTE*>(&seven) + 4),
         [](const EditorSettings& s, bool ansi) {
             return std::string(s.colourNames[5]) == (ansi ? "" : Text(L"紫"));
         }},
        {"style sheet as odd binary",
         L"StyleSheet",
         REG_BINARY,
         {'a', 'b', 0},
         [](const EditorSettings& s, bool ansi) {
             // The wide path takes the whole units it got as UTF-16.
             return std::string(s.styleSheet) == (ansi ? "" : Text(L"\x6261"));
         }},
        {"empty font list",
         L"FontList",
         REG_MULTI_SZ,
         {},
         [](const EditorSettings& s, bool) { return FontNames(s.fontList).size() == 6; }},
        // The key assignment takes whatever bytes a successful read gives (here the ANSI "a"
        // and its zero), as far as they go.
        {"key assignment as short text",
         L"KeyAssign",
         REG_SZ,
         {'a', 0, 0, 0},
         [](const EditorSettings& s, bool) {
             return s.keyAssign[0] == 'a' && s.keyAssign[1] == 0x0A46;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DeleteEditorKey();
        memset(&Settings(), 0, sizeof(EditorSettings));
        PutValue(c.name, c.type, c.data.data(), static_cast<DWORD>(c.data.size()));
        LoadSettings();
        EXPECT_TRUE(c.fits(Settings(), ansi));
    }
}

TEST_F(SettingsStore, DamagedValuesLoadWithinTheirBuffers) {
    // Over-long texts, a font list without its final empty name and truncated binaries: the
    // load keeps to the record's buffers and the guarded blocks stay whole (no boxes).
    PutString(L"StyleSheet", std::wstring(5000, L'x'));
    PutString(L"ColorName01", std::wstring(31, L'漢'));
    PutString(L"BkClrName02", std::wstring(300, L'y'));
    // 4096 bytes of names with no zero at all, as the ANSI read gives them back.
    std::vector<BYTE> fonts(kFontListSize, 'A');
    HKEY key = OpenEditorKeyForTest();
    RegSetValueExA(key, "FontList", 0, REG_MULTI_SZ, fonts.data(), kFontListSize);
    RegCloseKey(key);
    PutValue(L"KeyAssign", REG_BINARY, "\x01\x02\x03", 3);
    PutValue(L"ColorName02", REG_BINARY, "\x41\x00\x42", 3);
    LoadSettings();
    const EditorSettings& s = Settings();
    // Values that do not fit are not read: the defaults stay.
    EXPECT_EQ(std::string(s.styleSheet), Text(kStyleSheet3));
    EXPECT_EQ(std::string(s.backgroundNames[2]), Text(L"オレンジ"));
    // A text of double-byte characters is cut between characters.
    const std::string name1(s.colourNames[1], strnlen(s.colourNames[1], kColourNameSize));
    EXPECT_LT(name1.size(), static_cast<size_t>(kColourNameSize));
    EXPECT_EQ(name1.size() % 2, 0u);
    EXPECT_EQ(s.fontList[kFontListSize - 2], 0);
    EXPECT_EQ(s.fontList[kFontListSize - 1], 0);
    EXPECT_EQ(s.keyAssign[0], 0x0201);
    EXPECT_EQ(s.keyAssign[1], 0x0A03);  // the high byte kept its default
}

TEST_F(SettingsStore, OldDefaultStyleSheetGivesWayToTheThird) {
    // Stored in its one-line form.
    std::wstring stored = kStyleSheet1;
    for (wchar_t& c : stored) c = c == L'\r' ? 1 : c == L'\n' ? 2 : c;
    PutString(L"StyleSheet", stored);
    LoadSettings();
    EXPECT_EQ(std::string(Settings().styleSheet), Text(kStyleSheet3));
}

TEST_F(SettingsStore, StyleSheetOutsideCodePage932RoundTrips) {
    for (bool library : {false, true}) {
        SCOPED_TRACE(library ? "registry library" : "system registry functions");
        DeleteEditorKey();
        PrepareSettingsProcess(library ? RegistryLibraryFolder() : L"");
        memset(&Settings(), 0, sizeof(EditorSettings));
        LoadSettings();
        const std::string sheet = Text(L"body{font-family:'한국어'}\r\np{color:red}/*€*/\r\n");
        ASSERT_NE(sheet.find('\x1A'), std::string::npos);
        EditorSettings saved = Settings();
        strcpy(saved.styleSheet, sheet.c_str());
        SaveSettings(saved);
        // Text with escapes is stored as UTF-16 binary, except by the wide registry calls.
        EXPECT_EQ(StoredType(L"StyleSheet"), TextGoesThroughAnsiCalls() ? REG_BINARY : REG_SZ);
        memset(&Settings(), 0, sizeof(EditorSettings));
        LoadSettings();
        EXPECT_EQ(std::string(Settings().styleSheet), sheet);
    }
}

TEST_F(SettingsStore, SavedTextsAreStoredLegiblyWithoutTheLibrary) {
    // Through the system's functions the registry holds the real characters on any system: as
    // code page 932 text where that is the ANSI code page, through the wide calls elsewhere.
    LoadSettings();
    EditorSettings saved = Settings();
    strcpy(saved.colourNames[4], Text(L"紺色").c_str());
    SaveSettings(saved);
    HKEY key = OpenEditorKeyForTest();
    wchar_t stored[32] = {};
    DWORD type = 0, size = sizeof stored;
    EXPECT_EQ(RegQueryValueExW(key, L"ColorName04", nullptr, &type, reinterpret_cast<BYTE*>(stored),
                               &size),
              0);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_STREQ(stored, L"紺色");
    memset(&Settings(), 0, sizeof(EditorSettings));
    LoadSettings();
    EXPECT_EQ(std::string(Settings().colourNames[4]), Text(L"紺色"));
}

TEST_F(SettingsStore, OverLongStyleSheetIsReportedAndWrittenAsItIs) {
    const std::string sheet(9000, 'a');
    expectedBoxes = {L"エラー, idString=0"};
    SaveStyleSheet((sheet + "\r\n").c_str());
    ASSERT_TRUE(boxes.WaitFor(1));
    HKEY key = OpenEditorKeyForTest();
    std::vector<char> stored(10000);
    DWORD size = static_cast<DWORD>(stored.size());
    EXPECT_EQ(RegQueryValueExA(key, "StyleSheet", nullptr, nullptr,
                               reinterpret_cast<BYTE*>(stored.data()), &size),
              0);
    RegCloseKey(key);
    // Unchanged: CR LF were not turned into their one-line form.
    EXPECT_EQ(std::string(stored.data()), sheet + "\r\n");
}

TEST_F(SettingsStore, PrintHeaderFromTheViewerKey) {
    struct Case {
        const char* what;
        bool stored;
        uint32_t flags;
        const char* font;
        uint32_t size;
    } cases[] = {
        {"no viewer key", false, 0, "Tahoma", 105},
        {"stored values", true, 3, "Arial", 120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RegDeleteTreeA(HKEY_CURRENT_USER, kViewerKeyPath);
        if (c.stored) {
            HKEY key = nullptr;
            RegCreateKeyExA(HKEY_CURRENT_USER, kViewerKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS,
                            nullptr, &key, nullptr);
            RegSetValueExA(key, "flags", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&c.flags), 4);
            RegSetValueExA(key, "PrintHeaderFont", 0, REG_SZ, reinterpret_cast<const BYTE*>(c.font),
                           strlen(c.font) + 1);
            RegSetValueExA(key, "PrintHeaderFontSize", 0, REG_DWORD,
                           reinterpret_cast<const BYTE*>(&c.size), 4);
            RegCloseKey(key);
        }
        HKEY viewer = nullptr;
        Registry().openKey(HKEY_CURRENT_USER, kViewerKeyPath, 0, KEY_READ, &viewer);
        PrintHeaderSettings header;
        memset(&header, 0x55, sizeof header);
        EXPECT_EQ(ReadPrintHeader(viewer, &header), 1);
        EXPECT_EQ(header.flags, c.flags);
        EXPECT_STREQ(header.fontName, c.font);
        EXPECT_EQ(header.fontSize, c.size);
    }
    RegDeleteTreeA(HKEY_CURRENT_USER, kViewerKeyPath);
    RegDeleteKeyA(HKEY_CURRENT_USER, kViewerKeyPath);
}

EditorSettings ChangedRecord() {
    EditorSettings s = Settings();
    strcpy(s.styleSheet, Text(L"body{font-family:メイリオ}\r\npre{}\r\n").c_str());
    strcpy(s.colourNames[0], Text(L"真っ黒").c_str());
    strcpy(s.colourNames[7], Text(L"€ gray").c_str());
    s.colours[7] = 0x123456;
    s.keyAssign[20] = 0x0A41;
    s.useFontList = 1;
    memset(s.fontList, 0, sizeof s.fontList);
    const std::string fonts = Text(L"游ゴシック") + '\0' + "Arial" + '\0';
    memcpy(s.fontList, fonts.data(), fonts.size());
    s.multiLineHeader = 1;
    s.multLineCount = 9;
    s.returnConv = 2;
    s.autoUrlDetect = 0;
    s.inlineViewable = 0;
    s.sentViewable = 0;
    s.reuseWindow = 1;
    s.toolbarBig = 3;
    s.detail = 0x80000005;
    s.slowDetectedNotIE11 = 1;
    s.engine = 1;
    return s;
}

TEST_F(SettingsStore, SavedRecordLoadsTheSameInANewProcess) {
    LoadSettings();
    EditorSettings saved = ChangedRecord();
    SaveSettings(saved);
    // Background names and colours are not saved: they keep their defaults.
    memcpy(saved.backgroundNames, Settings().backgroundNames, sizeof saved.backgroundNames);
    memcpy(saved.backgrounds, Settings().backgrounds, sizeof saved.backgrounds);

    ChildResult child = RunChild(ProgramFolder() + L"settings_tests.exe", {L"--load-settings"});
    ASSERT_EQ(child.exitCode, 0) << child.output;
    EXPECT_EQ(child.Values()["record"], RecordText(saved));
}

TEST_F(SettingsStore, RegistryLibraryIsUsedForEveryCallWhenBound) {
    PrepareSettingsProcess(RegistryLibraryFolder());
    ASSERT_EQ(Registry().libraryBound, 1);
    HMODULE library = GetModuleHandleW(L"OvRegIni.dll");
    ASSERT_NE(library, nullptr);
    using CountFn = LONG(WINAPI*)(int);
    using IniFn = LPCSTR(WINAPI*)(void);
    auto count = reinterpret_cast<CountFn>(GetProcAddress(library, "OvRegTestCallCount"));
    auto ini = reinterpret_cast<IniFn>(GetProcAddress(library, "OvRegTestIniFile"));
    EXPECT_STREQ(ini(), "OvMail.ini");
    LONG before[10];
    for (int i = 0; i < 10; ++i) before[i] = count(i);
    LoadSettings();
    SaveSettings(Settings());
    // Load and save each create the key once and close it. The load reads the style sheet, 16
    // colours by 4 values, the key assignment, the font list and 12 more 32-bit values (79);
    // the save writes the style sheet, 16 colours by 2 values and 14 more (47).
    const LONG expected[10] = {0, 2, 2, 79, 47, 0, 0, 0, 0, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(count(i) - before[i], expected[i]) << "function " << i;

    PrepareSettingsProcess();
    EXPECT_EQ(Registry().libraryBound, 0);
    EXPECT_EQ(Registry().setIniFile, nullptr);
    LoadSettings();
    EXPECT_EQ(count(3) - before[3], 79);  // the library is no longer asked
}

}  // namespace
