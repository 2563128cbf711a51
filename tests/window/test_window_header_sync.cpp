// The header pane's fields written back into the mail's header block.
#include "HeaderPaneFixture.h"
#include "window/HeaderPane.h"

namespace window_tests {
namespace {

// Adds nothing to HeaderPaneTest; the cases use its Fill, Type, Edit and Sync.
class HeaderSync : public HeaderPaneTest {};

TEST_F(HeaderSync, FieldsGoBackUnderTheirNames) {
    struct Case {
        const char* name;
        const char* header;
        int kind;
        const wchar_t* typed;  // null: the field is left as filled
        // The header block Sync must give back; names match without regard to case, as the "TO:"
        // case shows.
        const char* result;
    } cases[] = {
        {"unchanged block stays byte for byte", "From: f\r\nX-A: 1\r\nTo: t\r\n\r\n", kKindTo,
         nullptr, "From: f\r\nX-A: 1\r\nTo: t\r\n\r\n"},
        {"changed value replaced in place", "From: f\r\nTo: t\r\nX-A: 1\r\n", kKindTo, L"u@x",
         "From: f\r\nTo: u@x\r\nX-A: 1\r\n"},
        {"missing field added before the blank line", "From: f\r\n\r\n", kKindSubject, L"Hi",
         "From: f\r\nSubject: Hi\r\n\r\n"},
        {"missing field added after a last line without its break", "From: f", kKindSubject, L"Hi",
         "From: f\r\nSubject: Hi\r\n"},
        {"an empty missing field adds nothing", "From: f\r\n", kKindSubject, L"", "From: f\r\n"},
        {"lines of the edit joined with commas", "To: t\r\n", kKindTo, L"a@x\r\n  b@x,\r\nc@x",
         "To: a@x,b@x,c@x\r\n"},
        {"two fields of a name become one", "To: a\r\nX-A: 1\r\nTO: b\r\n more\r\nX-B: 2\r\n",
         kKindTo, L"z", "To: z\r\nX-A: 1\r\nX-B: 2\r\n"},
        {"a folded field left alone keeps its folding", "To: a,\r\n b\r\nX-A: 1\r\n", kKindTo,
         nullptr, "To: a,\r\n b\r\nX-A: 1\r\n"},
        {"a folded field changed loses its old continuation", "To: a,\r\n b,\r\n\tc\r\nX-A: 1\r\n",
         kKindTo, L"d", "To: d\r\nX-A: 1\r\n"},
    };
    // One window serves every case: each Fill replaces the block and the fields, so nothing
    // carries over between cases.
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    EditorWindow* rec = Record(h);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fill(h, c.header);
        // The kind's row comes from positionOf, and the text is typed into that row's edit.
        if (c.typed) Type(Edit(h, PaneStateOf(rec)->positionOf[c.kind]), c.typed);
        // Sync writes the fields into the block and returns the block as bytes.
        EXPECT_EQ(Sync(h), c.result);
    }
}

TEST_F(HeaderSync, JapaneseAndEscapedTextSurviveTheRoundTrip) {
    // "件名" in code page 932, and U+00E9 as the editor's four-byte escape.
    const std::string subject = "\x8C\x8F\x96\xBC \x1A\xE9\x80\x85";
    const std::string header = "Subject: " + subject + "\r\nTo: t\r\n";
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    Fill(h, header.c_str());
    // The edit must hold the decoded wide text, and Sync must write back the very bytes that were
    // filled, escape included.
    EXPECT_EQ(Text(Edit(h, PaneStateOf(Record(h))->positionOf[kKindSubject])), L"\u4EF6\u540D \u00E9");
    EXPECT_EQ(Sync(h), header);
}

TEST_F(HeaderSync, BodyOnlyWindowsAndUnfilledPanesLeaveTheBlockAlone) {
    HWND h = EnterPane({});
    ASSERT_NE(h, nullptr);
    Fill(h, "To: t\r\n");
    Type(Edit(h, PaneStateOf(Record(h))->positionOf[kKindTo]), L"changed");
    // Switching to body-only answers 1 and destroys the pane, so the typed change is gone and Sync
    // leaves the block as it was.
    ASSERT_EQ(table_->SetBareMode(h, 1), 1);
    EXPECT_EQ(Record(h)->headerPane, nullptr);
    EXPECT_EQ(Sync(h), "To: t\r\n");
    // Back in full mode the pane is new and empty until the next fill: it must not empty the
    // fields of the block.
    ASSERT_EQ(table_->SetBareMode(h, 0), 1);
    ASSERT_NE(Record(h)->headerPane, nullptr);
    EXPECT_EQ(Sync(h), "To: t\r\n");
}

}  // namespace
}  // namespace window_tests
