// The three conversion slots as a host calls them: through the built library, as size queries.
#include <gtest/gtest.h>

#include <windows.h>

#include <memory>
#include <string>

#include "PmHtmlEditApi.h"
#include "document/TextToHtml.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "support/EnteredEditorTest.h"
#include "testhost/TestHost.h"

namespace {

using Slot = int(PMCALL*)(const char*, char*, int, int);

// table_ comes from EnteredEditorTest and holds the slots that a host calls.
class ConversionSlots : public EnteredEditorTest {
protected:
    // Runs the host's two-call protocol. A null buffer of size 0 returns the length without the
    // zero. A buffer of length + 1 must then return the same length and hold the zero at
    // out[length]. Filling with 0x7f makes a missing zero visible, and the resize drops it again.
    static std::string Call(Slot slot, const char* text, int charset = 0) {
        int length = slot(text, nullptr, 0, charset);
        std::string out(length + 1, '\x7f');
        EXPECT_EQ(slot(text, out.data(), length + 1, charset), length);
        EXPECT_EQ(out[length], '\0');
        out.resize(length);
        return out;
    }
};

// Each size below length + 1 (here 0, 1, 16 and 17, since the expected text is 17 bytes) gets the
// needed length back and no written byte. Only 18 gets the text.
TEST_F(ConversionSlots, SizeQuery) {
    const std::string expected = "<DIV>a&lt;b</DIV>";
    const int length = static_cast<int>(expected.size());
    for (int size : {0, 1, length - 1, length}) {
        char buffer[64];
        memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(table_->ConvertTextToHtmlPart("a<b", buffer, size, 0), length) << size;
        for (char c : buffer) ASSERT_EQ(c, 'x') << "size " << size;
    }
    char buffer[64];
    memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(table_->ConvertTextToHtmlPart("a<b", buffer, length + 1, 0), length);
    EXPECT_EQ(std::string(buffer, length + 1), expected + '\0');
    // The byte after the zero stays 'x', so the slot writes exactly length + 1 bytes.
    EXPECT_EQ(buffer[length + 1], 'x');
}

// The size query holds for every form: a buffer one byte longer than the answer gets the text,
// also when the text ends in bytes that write nothing (a mark dropped with detection off).
TEST(TextToHtmlSizeQuery, ABufferOfLengthPlusOneAlwaysGetsTheText) {
    // TextToHtml is called directly here, not through a slot, so the test installs the host
    // services and settings itself and puts both back at the end.
    TestHost host;
    Process().services = host.Services();
    const EditorSettings saved = Settings();
    Settings().autoUrlDetect = 0;
    Settings().returnConv = 1;
    // Each row's text ends in bytes that produce no output, so the bytes consumed run past the
    // bytes written.
    struct Row {
        std::string source;
        int charset, form, linkMode;
    } rows[] = {
        {"\x1a\xf2\xb8\x8e\x04", 6, kHtmlInner, kLinkDetected},
        {"ab\x01\x02\x03", 0, kHtmlInner, kLinkMarked},
        {"a\x02", 0, kHtmlFragment, kLinkMarked},
        {"a\x02", 0, kHtmlPage, kLinkMarked},
    };
    for (const Row& row : rows) {
        const int length =
            TextToHtml(row.source.c_str(), nullptr, 0, row.charset, row.form, row.linkMode);
        ASSERT_GT(length, 0) << row.source;
        // Capacities from length + 1 up to length + 8 must all return the length and put the zero
        // at out[length]. out[capacity], one past what was offered, must keep its 0x7f.
        for (int capacity = length + 1; capacity <= length + 8; ++capacity) {
            std::string out(capacity + 1, '\x7f');
            EXPECT_EQ(TextToHtml(row.source.c_str(), out.data(), capacity, row.charset, row.form,
                                 row.linkMode),
                      length)
                << row.source << " capacity " << capacity;
            EXPECT_EQ(out[length], '\0') << row.source;
            EXPECT_EQ(out[capacity], '\x7f') << row.source;
        }
    }
    Settings() = saved;
    Process().services = PmHostServices{};
}

// Charset 2 names gb2312 in the page's META. The Part slot wraps only in DIVs, so its charset 8
// leaves no trace in the output.
TEST_F(ConversionSlots, FormsOfTheThreeSlots) {
    EXPECT_EQ(
        Call(table_->ConvertTextToHtmlPage, "a\r\nb", 2),
        "<HTML><HEAD>\r\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
        "charset=gb2312\"></HEAD>\r\n<BODY>\r\n<DIV>a</DIV>\r\n<DIV>b</DIV></BODY></HTML>\r\n");
    EXPECT_EQ(Call(table_->ConvertTextToHtmlPart, "\"x\"", 8), "<DIV>&#34;x&#34;</DIV>");
    // Slot 44 links only what the host marked; an address in the text stays text.
    EXPECT_EQ(Call(table_->ConvertTextToHtmlPartLinks1, "x@example.jp http://a.jp"),
              "<DIV>x@example.jp http://a.jp</DIV>");
    // Marks never reach the page: they become links or vanish, as the settings say.
    for (Slot slot : {table_->ConvertTextToHtmlPage, table_->ConvertTextToHtmlPart,
                      table_->ConvertTextToHtmlPartLinks1}) {
        // 0x01 surrounds the URL and 0x02 the address; the search covers bytes 1 to 4.
        std::string html = Call(slot, "\x01http://a.jp\x01 \x02x@y.jp\x02");
        EXPECT_EQ(html.find_first_of(std::string("\x01\x02\x03\x04", 4)), std::string::npos);
    }
}

// 0x81, 0x9F, 0xE0 and 0xFC are the edges of the code page 932 lead-byte ranges. A special
// character after one of them is still escaped, not taken as its trail byte.
TEST_F(ConversionSlots, LeadByteBeforeSpecialThroughTheLibrary) {
    EXPECT_EQ(Call(table_->ConvertTextToHtmlPart, "\x81<\x9F>\xE0&\xFC\""),
              "<DIV>\x81&lt;\x9F&gt;\xE0&amp;\xFC&#34;</DIV>");
}

// Charsets outside 0..8 and a null text return 0. A negative size acts as a size query, returning
// 12 and writing nothing.
TEST_F(ConversionSlots, BadArgumentsReturnZeroAndLeaveTheBuffer) {
    char buffer[32];
    memset(buffer, 'x', sizeof buffer);
    for (int charset : {-1, 9, 1000}) {
        EXPECT_EQ(table_->ConvertTextToHtmlPage("a", buffer, sizeof buffer, charset), 0);
    }
    EXPECT_EQ(table_->ConvertTextToHtmlPart(nullptr, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(table_->ConvertTextToHtmlPartLinks1(nullptr, buffer, sizeof buffer, 0), 0);
    EXPECT_EQ(table_->ConvertTextToHtmlPart("a", buffer, -5, 0), 12);  // "<DIV>a</DIV>"
    for (char c : buffer) EXPECT_EQ(c, 'x');
}

// With ReturnConv automatic, an empty line follows the host's browser emulation value.
TEST_F(ConversionSlots, EmptyLineFollowsTheEmulationValue) {
    // The value under this key, named after the executable, is the emulation value that decides
    // what an empty line becomes.
    const wchar_t kKey[] =
        L"SOFTWARE\\Microsoft\\Internet Explorer\\MAIN\\FeatureControl\\FEATURE_BROWSER_EMULATION";
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, kKey, 0, nullptr, 0, KEY_READ | KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    DWORD saved = 0, type = 0, size = sizeof saved;
    // The old value and its type are kept so the registry can be restored below; had records
    // whether a value existed at all.
    bool had = RegQueryValueExW(key, L"Pellimor.exe", nullptr, &type,
                                reinterpret_cast<BYTE*>(&saved), &size) == ERROR_SUCCESS;
    struct {
        DWORD value;
        const char* expected;
    } rows[] = {{11000, "<DIV>a</DIV>\r\n<DIV><br></DIV>\r\n<DIV>b</DIV>"},
                {10001, "<DIV>a</DIV>\r\n<DIV>&nbsp;</DIV>\r\n<DIV>b</DIV>"}};
    for (const auto& row : rows) {
        RegSetValueExW(key, L"Pellimor.exe", 0, REG_DWORD,
                       reinterpret_cast<const BYTE*>(&row.value), sizeof row.value);
        EXPECT_EQ(Call(table_->ConvertTextToHtmlPart, "a\r\n\r\nb"), row.expected) << row.value;
    }
    // A value that existed is written back with its old type and size; one the test created is
    // deleted.
    if (had) {
        RegSetValueExW(key, L"Pellimor.exe", 0, type, reinterpret_cast<const BYTE*>(&saved), size);
    } else {
        RegDeleteValueW(key, L"Pellimor.exe");
    }
    RegCloseKey(key);
}

}  // namespace
