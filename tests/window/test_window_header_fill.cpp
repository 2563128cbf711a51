// The header pane filled from a mail's header block: the values, the host's order, Cc and Bcc
// folded away until needed, and an update from a new block.
#include "HeaderPaneFixture.h"
#include "window/HeaderPane.h"
#include "window/HeaderPaneInternal.h"

namespace window_tests {
namespace {

// Traces: a repeated kind is joined with ", " unless the earlier part already ends with a comma;
// names match without case; indented lines continue the value and blank ones are skipped. Leading
// blanks are cut but trailing ones kept, reading stops at the first empty line, and Bcc or
// Reply-To never feed To.
TEST(HeaderValues, LinesOfAKindAreJoinedAsTheFieldShowsThem) {
    // An escape (U+00E9 written as its four bytes) stays whole inside a value.
    const std::string escape = "\x1A\xE9\x80\x85";
    struct Case {
        std::string header;
        int kind;
        std::string value;
    } cases[] = {
        {"To: a\r\nTo: b\r\n", kKindTo, "a, b"},
        {"To: a,\r\nTo: b\r\n", kKindTo, "a,b"},
        {"To: a, \r\nto:b\r\n", kKindTo, "a, b"},
        {"To: a\r\n\tb\r\n  \r\n c\r\nSubject: s\r\n", kKindTo, "a, b, c"},
        {"Cc:\r\n  x@y\r\n", kKindCc, "x@y"},
        {"SUBJECT:   hi there  \r\n", kKindSubject, "hi there  "},
        {"From: f\r\n\r\nTo: in the body\r\n", kKindTo, ""},
        {"From: " + escape + "e\nTo: t\n", kKindFrom, escape + "e"},
        {"Bcc: b\r\nReply-To: r\r\n", kKindTo, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        HeaderValues values;
        CollectHeaderValues(c.header.c_str(), &values);
        EXPECT_EQ(values.value[c.kind], c.value);
    }
}

// One row for To alone; any Cc line, even an empty one, makes two; Bcc makes three. An indented
// "cc:" is a continuation, not a field.
TEST(HeaderValues, CcAndBccDecideHowManyAddressRowsShow) {
    struct Case {
        const char* header;
        int shown;
    } cases[] = {
        {"From: a\r\nTo: b\r\n", 1},
        {"Cc: \r\n", 2},
        {"Bcc: x\r\n", 3},  // Bcc without Cc still shows Cc
        {"To: a\r\n cc: continuation, not a field\r\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        HeaderValues values;
        CollectHeaderValues(c.header, &values);
        EXPECT_EQ(AddressFieldsFor(values), c.shown);
    }
}

// Kinds named in the order text come first, in their order and matched without case. Unnamed kinds
// follow in From, Subject, To, Cc, Bcc order, and Cc and Bcc drop to the end while folded.
// Example: with shown 2, Bcc's listed place is ignored but Cc keeps its place, giving C, T, F, S,
// B. Lines without a colon or starting with a blank are ignored, as are repeats and other names.
TEST(HeaderOrder, TheHostsOrderWithFoldedKindsLast) {
    constexpr int F = kKindFrom, S = kKindSubject, T = kKindTo, C = kKindCc, B = kKindBcc;
    struct Case {
        const char* order;
        int shown;
        int kinds[5];
    } cases[] = {
        {"", 1, {F, S, T, C, B}},
        {"Subject:\r\nTo:\r\n", 3, {S, T, F, C, B}},
        {"Bcc:\r\nCc:\r\nTo:\r\nsubject:\r\n", 1, {T, S, F, C, B}},
        {"Bcc:\r\nCc:\r\nTo:\r\n", 2, {C, T, F, S, B}},
        {"Bcc:\r\nCc:\r\nTo:\r\n", 3, {B, C, T, F, S}},
        {"From\r\nX-Mailer:\r\n To:\r\nTo:\r\nTo:\r\nFrom:\r\n", 1, {T, F, S, C, B}},
        {"To:\nTo:\nFrom:\nSubject:\nCc:\nBcc:\nReply-To:\n", 3, {T, F, S, C, B}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.order);
        int kindAt[5];
        OrderHeaderKinds(c.order, c.shown, kindAt);
        for (int row = 0; row < 5; ++row) EXPECT_EQ(kindAt[row], c.kinds[row]) << "row " << row;
    }
}

// HeaderPaneTest supplies EnterPane, Fill, Update and the row accessors.
class HeaderFill : public HeaderPaneTest {};

TEST_F(HeaderFill, RowsFollowTheOrderTextAndShowTheValues) {
    HWND h = EnterPane({2, 0, 5, "Subject:\r\nTo:\r\n"});
    ASSERT_NE(h, nullptr);
    Fill(h, "From: me@x\r\nTo: a@x\r\nTo: b@x\r\nSubject: Hello\r\n\r\nbody");
    EditorWindow* rec = Record(h);
    // Row 3's button reads "Cc/Bcc" while Cc is folded, and the folded rows show empty texts.
    const wchar_t* labels[] = {L"Subject:", L"To:", L"From:", L"Cc/Bcc", L"Bcc:"};
    const wchar_t* texts[] = {L"Hello", L"a@x, b@x", L"me@x", L"", L""};
    for (int row = 0; row < 5; ++row) {
        SCOPED_TRACE(row);
        EXPECT_EQ(Text(Button(h, row)), labels[row]);
        EXPECT_EQ(Text(Edit(h, row)), texts[row]);
        // positionOf must be the inverse of kindAt for every row.
        EXPECT_EQ(PaneStateOf(rec)->positionOf[PaneStateOf(rec)->kindAt[row]], row);
    }
    EXPECT_TRUE(PaneStateOf(rec)->filled);
    // modified collects the host's change notifications; a fill must send none.
    EXPECT_EQ(host_->modified.size(), 0u) << "filling is no user edit";
    // The address rows (To, and the folded Cc and Bcc) each got a host object.
    EXPECT_EQ(host_->liveAddressHelpers, 3);
    EXPECT_EQ(table_->CloseEditorWindow(h), 1);
    EXPECT_EQ(host_->liveAddressHelpers, 0) << "released with the window";
}

// Each case refills the same window. The Cc/Bcc button stays visible with its label changed, and
// the edits are shown and enabled only for unfolded rows.
TEST_F(HeaderFill, CcAndBccFoldAwayUntilTheMailHasThem) {
    struct Case {
        const char* header;
        int shown;
        bool ccRowEdit, bccRowButton, bccRowEdit;
        const wchar_t* ccButton;
    } cases[] = {
        {"To: a\r\n", 1, false, false, false, L"Cc/Bcc"},
        {"To: a\r\nCc: c\r\n", 2, true, true, false, L"Cc:"},
        {"To: a\r\nBcc: b\r\n", 3, true, true, true, L"Cc:"},
    };
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    // The height the pane has before any fill, used as the full height when Cc is shown.
    const int fullHeight = rec->headerHeight;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        Fill(h, c.header);
        EXPECT_EQ(PaneStateOf(rec)->shownAddressFields, c.shown);
        EXPECT_TRUE(IsWindowVisible(Button(h, 3)));
        EXPECT_EQ(Text(Button(h, 3)), c.ccButton);
        EXPECT_EQ(IsWindowVisible(Edit(h, 3)) != FALSE, c.ccRowEdit);
        EXPECT_EQ(IsWindowEnabled(Edit(h, 3)) != FALSE, c.ccRowEdit);
        EXPECT_EQ(IsWindowVisible(Button(h, 4)) != FALSE, c.bccRowButton);
        EXPECT_EQ(IsWindowVisible(Edit(h, 4)) != FALSE, c.bccRowEdit);
        EXPECT_EQ(IsWindowEnabled(Edit(h, 4)) != FALSE, c.bccRowEdit);
        // Folded: the pane ends where the Bcc row begins, and the editing area follows it.
        const int paneHeight = rec->headerRect.bottom - rec->headerRect.top;
        // Only with Cc folded does the pane shrink to the Bcc edit's top; with two rows it keeps
        // the full height although the Bcc edit is hidden.
        const int expected = c.shown == 1 ? RectInPane(h, Edit(h, 4)).top : fullHeight;
        EXPECT_EQ(paneHeight, expected);
        // The editing area starts right below the pane plus the toolbar.
        EXPECT_EQ(EditingAreaTop(h), paneHeight + rec->toolbarHeight);
    }
}

TEST_F(HeaderFill, TheCcBccButtonUnfoldsCcThenBcc) {
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    Fill(h, "To: a\r\n");
    const int foldedTop = EditingAreaTop(h);
    SendMessageW(Button(h, 3), BM_CLICK, 0, 0);
    // Lets the click's follow-up messages run before the checks.
    Pump(20);
    EXPECT_EQ(PaneStateOf(rec)->shownAddressFields, 2);
    EXPECT_EQ(Text(Button(h, 3)), L"Cc:");
    EXPECT_EQ(Text(Button(h, 4)), L"Bcc:");
    EXPECT_TRUE(IsWindowVisible(Edit(h, 3)));
    EXPECT_FALSE(IsWindowVisible(Edit(h, 4)));
    // Unfolding moves focus to the new Cc edit and makes Cc the current field.
    EXPECT_EQ(GetFocus(), Edit(h, 3));
    EXPECT_EQ(rec->currentField, kFieldCc);
    EXPECT_GT(EditingAreaTop(h), foldedTop);
    EXPECT_TRUE(PaneHost().pickerCalls.empty()) << "unfolding is no picker";

    SendMessageW(Button(h, 4), BM_CLICK, 0, 0);
    Pump(20);
    EXPECT_EQ(PaneStateOf(rec)->shownAddressFields, 3);
    EXPECT_TRUE(IsWindowVisible(Edit(h, 4)));
    EXPECT_EQ(GetFocus(), Edit(h, 4));

    // Now a shown field: its button asks the host's picker, at the button's lower-right corner.
    SendMessageW(Button(h, 4), BM_CLICK, 0, 0);
    Pump(20);
    ASSERT_EQ(PaneHost().pickerCalls.size(), 1u);
    EXPECT_EQ(PaneHost().pickerCalls[0].label, "Bcc:");
    RECT button{};
    GetWindowRect(Button(h, 4), &button);
    // Maps the button's screen rectangle into the window's client coordinates, the frame the
    // picker position is expected in.
    MapWindowPoints(nullptr, h, reinterpret_cast<POINT*>(&button), 2);
    EXPECT_EQ(PaneHost().pickerCalls[0].x, button.right);
    EXPECT_EQ(PaneHost().pickerCalls[0].y, button.bottom);
}

// Each extra line adds lineHeight to the edit, the pane and the editing area's top. With a cap of
// five, eight lines grow by 4 * lineHeight, and one line returns to the start size.
TEST_F(HeaderFill, AFieldGrowsWithItsLinesUpToMultLineCountAndShrinksBack) {
    HWND h = EnterPane({2, 0, 5});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    Fill(h, "To: a\r\n");
    const int row = PaneStateOf(rec)->positionOf[kKindTo];
    const int oneLine = RectInPane(h, Edit(h, row)).bottom - RectInPane(h, Edit(h, row)).top;
    const int paneBefore = rec->headerHeight;
    const int areaBefore = EditingAreaTop(h);
    struct Case {
        const wchar_t* text;
        int lines;
    } cases[] = {
        {L"1\r\n2\r\n3", 3},
        {L"1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8", 5},  // eight lines: five and a scroll bar
        {L"just one", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        Type(Edit(h, row), c.text);
        const int grown = rec->lineHeight * (c.lines - 1);
        const RECT edit = RectInPane(h, Edit(h, row));
        EXPECT_EQ(edit.bottom - edit.top, oneLine + grown);
        EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindTo], c.lines);
        EXPECT_EQ(rec->headerHeight, paneBefore + grown);
        EXPECT_EQ(EditingAreaTop(h), areaBefore + grown);
        // The folded Cc button stays below the grown row.
        EXPECT_GE(RectInPane(h, Button(h, 3)).top, edit.bottom);
    }
    // One zero per Type call, three in all.
    EXPECT_EQ(host_->modified, std::vector<int>(3, 0)) << "each edit marks the header changed";
}

TEST_F(HeaderFill, MultiLineHeaderStartsTheChosenAddressRowsTall) {
    // Bits: 1 To, 2 Cc, 4 Bcc. Cc's row starts tall only once it is shown.
    HWND h = EnterPane({2, 1 | 2, 3});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    Fill(h, "To: a\r\n");
    const int toRow = PaneStateOf(rec)->positionOf[kKindTo];
    const int subjectRow = PaneStateOf(rec)->positionOf[kKindSubject];
    const int oneLine =
        RectInPane(h, Edit(h, subjectRow)).bottom - RectInPane(h, Edit(h, subjectRow)).top;
    // Three lines tall, matching the three the setup gives: one line plus two line heights.
    const int tall = oneLine + 2 * rec->lineHeight;
    auto height = [&](int row) {
        const RECT r = RectInPane(h, Edit(h, row));
        return r.bottom - r.top;
    };
    EXPECT_EQ(height(toRow), tall) << "a one-line text keeps the multi-line start";
    EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindTo], 3);
    // Cc's line count stays 0 while folded; unfolding gives it the tall start of 3.
    EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindCc], 0);
    SendMessageW(Button(h, 3), BM_CLICK, 0, 0);
    Pump(20);
    EXPECT_EQ(height(3), tall);
    EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindCc], 3);
}

// With flags 0 the body stays current; with 0x40000 the first empty of Subject and To becomes
// current. addressFocusCalls records one call per fill, 0 when To is the one chosen.
TEST_F(HeaderFill, TheHostMayAskForTheFirstEmptyFieldToTakeTheFocus) {
    struct Case {
        int flags;
        const char* header;
        int field;
        int addressFocusCall;  // 0: focused, 1: not
    } cases[] = {
        {0, "From: f\r\n", kFieldBody, 1},
        {0x40000, "From: f\r\nTo: t\r\n", kFieldSubject, 1},
        {0x40000, "From: f\r\nSubject: s\r\n", kFieldTo, 0},
        {0x40000, "From: f\r\nSubject: s\r\nTo: t\r\n", kFieldBody, 1},  // Cc and Bcc never count
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.header);
        HWND h = EnterPane({2, 0, 5, "", c.flags});
        ASSERT_NE(h, nullptr);
        host_->addressFocusCalls.clear();
        Fill(h, c.header);
        EXPECT_EQ(Record(h)->currentField, c.field);
        EXPECT_EQ(host_->addressFocusCalls, std::vector<int>{c.addressFocusCall});
        // Each case needs a fresh pane, since the flags are part of its setup.
        TearDown();
    }
}

TEST_F(HeaderFill, AnUpdateRewritesChangedFieldsAndUnfoldsButKeepsTheOrder) {
    HWND h = EnterPane({2, 0, 5, "Subject:\r\n"});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    Fill(h, "From: f\r\nSubject: old\r\nTo: t\r\n");
    int kinds[5];
    // Snapshot of the row order, so the update can be shown to keep it.
    memcpy(kinds, PaneStateOf(rec)->kindAt, sizeof kinds);
    Type(Edit(h, PaneStateOf(rec)->positionOf[kKindFrom]), L"typed");
    // Clears the notifications the typing produced, so only the update's would be counted.
    host_->modified.clear();
    Update(h, "From: typed\r\nSubject: new\r\nTo: t\r\nCc: c\r\n");
    EXPECT_EQ(memcmp(kinds, PaneStateOf(rec)->kindAt, sizeof kinds), 0);
    EXPECT_EQ(Text(Edit(h, PaneStateOf(rec)->positionOf[kKindSubject])), L"new");
    EXPECT_EQ(Text(Edit(h, PaneStateOf(rec)->positionOf[kKindFrom])), L"typed");
    EXPECT_EQ(Text(Edit(h, 3)), L"c");
    EXPECT_EQ(PaneStateOf(rec)->shownAddressFields, 2);
    EXPECT_TRUE(IsWindowVisible(Edit(h, 3)));
    // After an update the unfolded buttons are expected to read "Cc" and "Bcc", unlike the "Cc:" a
    // fill gives.
    EXPECT_EQ(Text(Button(h, 3)), L"Cc");
    EXPECT_EQ(Text(Button(h, 4)), L"Bcc");
    EXPECT_FALSE(IsWindowVisible(Edit(h, 4)));
    EXPECT_EQ(rec->headerRect.bottom - rec->headerRect.top, rec->headerHeight);
    EXPECT_TRUE(host_->modified.empty()) << "an update is no user edit";
}

TEST_F(HeaderFill, RowsAreRemeasuredAfterADpiChangeNotWhileItRuns) {
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    Fill(h, "To: a\r\n");
    HWND to = Edit(h, PaneStateOf(rec)->positionOf[kKindTo]);
    // Sets dpiChanging. The text set next and the posted WM_USER + 100 must not change the line
    // count until the change is over.
    SendMessageW(Pane(h), WM_DPICHANGED_BEFOREPARENT, 0, 0);
    EXPECT_TRUE(rec->dpiChanging);
    SetWindowTextW(to, L"1\r\n2\r\n3");  // set, not typed: only a re-measure sees it
    PostMessageW(Pane(h), WM_USER + 100, 0, 0);
    Pump(50);
    EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindTo], 0) << "no re-measure while the DPI changes";
    const int headerHeight = rec->headerHeight;
    // Ends the change at one and a half times the DPI, e.g. 96 to 144; the pane then re-measures
    // and finds three lines.
    ASSERT_EQ(table_->NotifyDpiChangedAfter(h, rec->dpi * 3 / 2), 1);
    Pump(50);
    EXPECT_FALSE(rec->dpiChanging);
    EXPECT_EQ(PaneStateOf(rec)->lineCount[kKindTo], 3);
    // At least the scaled pane plus two extra lines, less one pixel for rounding.
    EXPECT_GE(rec->headerHeight, headerHeight * 3 / 2 + 2 * rec->lineHeight - 1);
}

// The host's pane font is asked for exactly once and set on all five edits; from this -20 font the
// pane takes a line height of 22.
TEST_F(HeaderFill, TheHostsPaneFontSetsTheEditsAndTheLineHeight) {
    HFONT font =
        CreateFontW(-20, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, L"Tahoma");
    ASSERT_NE(font, nullptr);
    PaneSetup setup;
    setup.paneFont = font;
    HWND h = EnterPane(setup);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(PaneHost().paneFontCalls, 1);
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(Edit(h, row), WM_GETFONT, 0, 0)), font);
    EXPECT_EQ(Record(h)->lineHeight, 22);
    const RECT first = RectInPane(h, Edit(h, 0));
    EXPECT_EQ(Record(h)->editHeight, first.bottom - first.top);
    // TearDown destroys the edits that use the font before it is deleted.
    TearDown();
    DeleteObject(font);
}

// With reuseWindow 2, closing parks the window and releases the pane's host objects. The next
// Create returns the same handle with a new, unfilled pane, where kindAt is -1 in every row.
TEST_F(HeaderFill, AReusedWindowGetsAFreshEmptyPane) {
    PaneSetup setup;
    setup.reuseWindow = 2;
    HWND h = EnterPane(setup);
    ASSERT_NE(h, nullptr);
    Fill(h, "To: a\r\nBcc: b\r\n");
    HWND oldPane = Pane(h);
    EXPECT_EQ(host_->liveAddressHelpers, 3);
    ASSERT_EQ(table_->CloseEditorWindow(h), 1);
    ASSERT_TRUE(IsWindow(h)) << "parked";
    EXPECT_EQ(host_->liveAddressHelpers, 0) << "the host's objects go with the parked pane";
    HWND again = Create();
    ASSERT_EQ(again, h);
    ASSERT_NE(Pane(h), nullptr);
    EXPECT_FALSE(IsWindow(oldPane));
    for (int row = 0; row < 5; ++row) {
        EXPECT_EQ(PaneStateOf(Record(h))->kindAt[row], -1) << row;
        EXPECT_EQ(Text(Edit(h, row)), L"") << row;
    }
    Fill(h, "To: c\r\n");
    EXPECT_EQ(PaneStateOf(Record(h))->shownAddressFields, 1);
    EXPECT_EQ(Text(Edit(h, PaneStateOf(Record(h))->positionOf[kKindTo])), L"c");
    // A new fill creates the three address host objects again.
    EXPECT_EQ(host_->liveAddressHelpers, 3);
}

}  // namespace
}  // namespace window_tests
