// The toolbar's font name and size boxes: their entries, the font list restriction, what the
// refresh shows in them, and a choice applied to the document on both engines.
#include <windows.h>
#include <oleauto.h>

#include <algorithm>
#include <string>

#include "ToolbarFixture.h"
#include "testhost/EditWindowJob.h"

namespace window_tests {
namespace {

// The font box tests need no state beyond ToolbarTest's.
class FontBoxes : public ToolbarTest {};

// The entry text the name box is expected to end with whenever a font list restricts it, and to
// drop when it shows every face.
constexpr wchar_t kShowAll[] = L"(すべて表示)";

TEST_F(FontBoxes, ListTheSystemsFacesAndTheSevenSizes) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    ASSERT_NE(rec->fontNameCombo, nullptr);
    ASSERT_NE(rec->fontSizeCombo, nullptr);
    EXPECT_EQ(GetDlgCtrlID(rec->fontNameCombo), 100);
    EXPECT_EQ(GetDlgCtrlID(rec->fontSizeCombo), 101);
    EXPECT_EQ(GetParent(rec->fontNameCombo), rec->toolbar);
    const DWORD nameStyle = static_cast<DWORD>(GetWindowLongW(rec->fontNameCombo, GWL_STYLE));
    // The low two style bits hold the combo type: the name box is an editable drop-down, and the
    // size box is a pick-only list.
    EXPECT_EQ(nameStyle & 3, static_cast<DWORD>(CBS_DROPDOWN));
    EXPECT_TRUE(nameStyle & CBS_SORT);
    EXPECT_EQ(GetWindowLongW(rec->fontSizeCombo, GWL_STYLE) & 3, CBS_DROPDOWNLIST);

    const std::vector<std::wstring> faces = ComboEntries(rec->fontNameCombo);
    EXPECT_FALSE(faces.empty());
    for (const std::wstring& face : faces) {
        EXPECT_NE(face[0], L'@') << "no vertical faces";
        EXPECT_NE(face, kShowAll) << "no restriction, no show-all entry";
        EXPECT_EQ(std::count(faces.begin(), faces.end(), face), 1) << "each face once";
    }
    // The entries must be in order under a case-insensitive comparison in the user's locale.
    EXPECT_TRUE(std::is_sorted(faces.begin(), faces.end(), [](const auto& a, const auto& b) {
        return CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, a.c_str(), -1, b.c_str(), -1) ==
               CSTR_LESS_THAN;
    }));
    // Entries map to the seven HTML sizes in order: size n selects index n - 1, so HTML size 5 is
    // index 4, "18".
    EXPECT_EQ(ComboEntries(rec->fontSizeCombo),
              (std::vector<std::wstring>{L"8", L"10", L"12", L"14", L"18", L"24", L"36"}));
    EXPECT_EQ(host_->fontCombos, std::vector<HWND>{rec->fontNameCombo})
        << "the host's editable-combo service";
    EXPECT_EQ(host_->listCombos, std::vector<HWND>{rec->fontSizeCombo})
        << "the host's list-combo service";
    EXPECT_NE(reinterpret_cast<HFONT>(SendMessageW(rec->fontNameCombo, WM_GETFONT, 0, 0)), nullptr);
}

// Enumeration callback: returning 1 skips vertical '@' faces and symbol-charset faces and goes on,
// and the first other face is stored, after which 0 stops the enumeration.
int CALLBACK TakeFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    if (font->lfFaceName[0] == L'@' || font->lfCharSet == SYMBOL_CHARSET) return 1;
    *reinterpret_cast<std::wstring*>(param) = font->lfFaceName;
    return 0;
}

// A face this system has.
std::wstring SomeFace() {
    std::wstring face;
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    HDC dc = GetDC(nullptr);
    // If no face qualifies, face stays empty, which the calling test asserts against.
    EnumFontFamiliesExW(dc, &all, TakeFace, reinterpret_cast<LPARAM>(&face), 0);
    ReleaseDC(nullptr, dc);
    return face;
}

TEST_F(FontBoxes, FontListRestrictsTheNamesAndShowAllRefillsThem) {
    const std::wstring face = SomeFace();
    ASSERT_FALSE(face.empty());
    struct Case {
        const wchar_t* name;
        std::wstring list;  // REG_MULTI_SZ with its zeros
        std::vector<std::wstring> expected;
    } cases[] = {
        {L"an empty list", std::wstring(L"\0\0", 2), {kShowAll}},
        {L"a listed face and an unknown one", face + std::wstring(L"\0NoSuchFace\0\0", 14),
         {face, kShowAll}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both settings are pushed before Enter and Create, so the window is built with
        // UseFontList on and this case's FontList.
        settings_.push_back(std::make_unique<SettingValue>(L"UseFontList", 1));
        texts_.push_back(std::make_unique<TextSetting>(L"FontList", c.list, REG_MULTI_SZ));
        Enter({});
        HWND h = Create();
        EditorWindow* rec = Record(h);
        HWND box = rec->fontNameCombo;
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(ComboEntries(box), c.expected);

        // Choosing "(すべて表示)" and closing the list shows every face and opens the list again.
        const LRESULT last = SendMessageW(box, CB_GETCOUNT, 0, 0) - 1;
        // The show-all entry is the last one in each expected list, so count - 1 selects it. The
        // WM_COMMAND then imitates the close-up notification the box would send to the window,
        // with control ID 100.
        SendMessageW(box, CB_SETCURSEL, last, 0);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(100, CBN_CLOSEUP), reinterpret_cast<LPARAM>(box));
        const std::vector<std::wstring> all = ComboEntries(box);
        // After show-all, the box must hold more faces than the restricted list did and no
        // show-all entry.
        EXPECT_GT(all.size(), c.expected.size());
        EXPECT_EQ(std::count(all.begin(), all.end(), kShowAll), 0);
        EXPECT_TRUE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
        // Closes the dropped list before TearDown. Emptying texts_ leaves only the next case's own
        // FontList text.
        SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);
        TearDown();
        texts_.clear();
    }
}

// Show feeds the refresh a face and an HTML size: a listed face is selected by index, and free
// text leaves no selection but stays as the box text.
TEST_F(FontBoxes, ShowWhatTheRefreshFinds) {
    EnterSeam();
    HWND h = Create();
    EditorWindow* rec = Record(h);
    HWND name = rec->fontNameCombo;
    const std::vector<std::wstring> faces = ComboEntries(name);
    ASSERT_GE(faces.size(), 2u);
    struct Case {
        std::wstring face;
        int size;
        LRESULT selection;
        std::wstring text;
    } cases[] = {
        {faces[1], 3, 1, faces[1]},
        {L"No Such Face 12", 7, CB_ERR, L"No Such Face 12"},  // free text
        {faces[0], 1, 0, faces[0]},
    };
    for (const Case& c : cases) {
        Show(h, c.face.c_str(), c.size);
        EXPECT_EQ(SendMessageW(name, CB_GETCURSEL, 0, 0), c.selection);
        EXPECT_EQ(WindowText(name), c.text);
        EXPECT_EQ(SendMessageW(rec->fontSizeCombo, CB_GETCURSEL, 0, 0), c.size - 1);
    }
    // With no face, both boxes are cleared to no selection and the name box to empty text.
    Show(h, nullptr);
    EXPECT_EQ(SendMessageW(name, CB_GETCURSEL, 0, 0), CB_ERR);
    EXPECT_EQ(WindowText(name), L"");
    EXPECT_EQ(SendMessageW(rec->fontSizeCombo, CB_GETCURSEL, 0, 0), CB_ERR);

    // The extra arguments drive the checked state of toolbar button 3, which must follow the value
    // in both directions.
    for (bool checked : {true, false}) {
        Show(h, faces[0].c_str(), 0, 3, checked);
        EXPECT_EQ(SendMessageW(rec->toolbar, TB_GETSTATE, ButtonId(3), 0),
                  TBSTATE_ENABLED | (checked ? TBSTATE_CHECKED : 0));
    }
}

// The boxes' choices reach the document through the editing command wrapper, on both engines.
TEST_F(FontBoxes, ChoicesChangeTheDocumentOnBothEngines) {
    // Generous bounds: the browser may be slow to start on a busy machine.
    constexpr DWORD kWaitMs = 60000;
    using BodyFn = BSTR(PMCALL*)(HWND);
    using CommandFn = long(PMCALL*)(HWND, const wchar_t*, const wchar_t*);
    // The IE view goes first, then the engine library, each in a fresh seam setup that TearDown
    // ends at the bottom of the loop.
    for (DWORD engine : {2u, 1u}) {
        SCOPED_TRACE(engine == 2 ? "IE view" : "engine library");
        EditorSetup setup;
        setup.engine = engine;
        EnterSeam(setup);
        // Test exports of the editor module that read the body HTML and run an editing command on
        // a window.
        auto body = reinterpret_cast<BodyFn>(GetProcAddress(host_->EditorModule(), "SeamBodyHtml"));
        auto command =
            reinterpret_cast<CommandFn>(GetProcAddress(host_->EditorModule(), "SeamEditingCommand"));
        ASSERT_TRUE(body && command);
        // Copies the BSTR by its stored length and frees it; a null result reads as an empty
        // string.
        auto html = [&](HWND window) {
            BSTR text = body(window);
            std::wstring copy = text ? std::wstring(text, SysStringLen(text)) : L"";
            SysFreeString(text);
            return copy;
        };
        HWND h = Create();
        EditorWindow* rec = Record(h);
        // Waits until the area is ready and the loaded text is in the body, so SelectAll covers
        // "boxes" and the box commands act on it.
        ASSERT_EQ(table_->LoadMailBody(h, "Subject: a\r\n\r\n", "<p>boxes</p>", "", 0), 1);
        ASSERT_TRUE(WaitEditingAreaReady(table_, h, kWaitMs));
        ASSERT_TRUE(PumpUntil([&] { return html(h).find(L"boxes") != std::wstring::npos; }, kWaitMs));
        command(h, L"SelectAll", nullptr);

        HWND size = rec->fontSizeCombo;
        SendMessageW(size, CB_SETCURSEL, 4, 0);  // "18": HTML size 5
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(101, CBN_SELCHANGE), reinterpret_cast<LPARAM>(size));
        // Either form is accepted, a size attribute or a CSS keyword, since engines may write the
        // same size either way.
        EXPECT_TRUE(PumpUntil(
            [&] {
                const std::wstring now = html(h);
                return now.find(L"size=\"5\"") != std::wstring::npos ||
                       now.find(L"x-large") != std::wstring::npos;
            },
            kWaitMs))
            << "FontSize 5: " << std::string(html(h).begin(), html(h).end());

        HWND name = rec->fontNameCombo;
        const LRESULT tahoma = SendMessageW(name, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                            reinterpret_cast<LPARAM>(L"Tahoma"));
        // Prefers Tahoma when the box lists it, else the first entry. The chosen face's name must
        // then appear in the body HTML.
        const LRESULT pick = tahoma != CB_ERR ? tahoma : 0;
        const std::vector<std::wstring> faces = ComboEntries(name);
        const std::wstring face = faces[static_cast<size_t>(pick)];
        SendMessageW(name, CB_SETCURSEL, pick, 0);
        SendMessageW(h, WM_COMMAND, MAKEWPARAM(100, CBN_SELCHANGE), reinterpret_cast<LPARAM>(name));
        EXPECT_TRUE(PumpUntil([&] { return html(h).find(face) != std::wstring::npos; }, kWaitMs))
            << "FontName " << std::string(face.begin(), face.end());
        TearDown();
    }
}

TEST_F(FontBoxes, EnterAppliesAKnownFaceOrOpensTheListAtTheFirstMatch) {
    Enter({});
    HWND h = Create();
    EditorWindow* rec = Record(h);
    HWND box = rec->fontNameCombo;
    const std::vector<std::wstring> faces = ComboEntries(box);
    ASSERT_FALSE(faces.empty());
    // The edit field of a CBS_DROPDOWN box is its child window, so the Enter key is sent as if it
    // came from there.
    HWND edit = GetWindow(box, GW_CHILD);
    ASSERT_NE(edit, nullptr);
    rec->currentField = kFieldBody;
    // The first letter of the last face: at least that face begins with it, so CB_FINDSTRING finds
    // a first match.
    const std::wstring prefix = faces.back().substr(0, 1);
    // A hand-built key-down message, fed straight to PreTranslateEditorMessage.
    MSG enter{edit, WM_KEYDOWN, VK_RETURN, 1, 0, {}};

    SetFocus(edit);
    SetWindowTextW(box, prefix.c_str());
    EXPECT_EQ(table_->PreTranslateEditorMessage(h, &enter), 1) << "the key is consumed";
    const LRESULT first = SendMessageW(box, CB_FINDSTRING, static_cast<WPARAM>(-1),
                                       reinterpret_cast<LPARAM>(prefix.c_str()));
    // If the one-letter prefix is itself a face name, Enter would apply it as a known face, so the
    // open-list checks apply only otherwise.
    if (faces[static_cast<size_t>(first)] != prefix) {
        EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), first) << "the first face beginning so";
        EXPECT_TRUE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0)) << "the list opens";
    }
    // Closes the list before the exact-name part.
    SendMessageW(box, CB_SHOWDROPDOWN, FALSE, 0);

    SetFocus(edit);
    // An exact face name typed and entered is selected, the list stays closed, and focus leaves
    // the box.
    SetWindowTextW(box, faces[0].c_str());
    EXPECT_EQ(table_->PreTranslateEditorMessage(h, &enter), 1);
    EXPECT_EQ(SendMessageW(box, CB_GETCURSEL, 0, 0), 0) << "the typed face is chosen";
    EXPECT_FALSE(SendMessageW(box, CB_GETDROPPEDSTATE, 0, 0));
    EXPECT_NE(GetFocus(), edit) << "the focus goes back to the editing area";
}

}  // namespace
}  // namespace window_tests
