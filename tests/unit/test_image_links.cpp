/*
 * Tests the helpers that turn a mail's img links into attach-folder paths and back again.
 * GetAttachFolder derives the folder from the header's first X-Attach value, placed under the base
 * and mail folders. LocalizeImageLinks rewrites src values in place with that folder, inward on
 * load and back to file names on save, and returns how many local links it saw. ListImagesInFolder
 * and CollectRemovedImages build NUL-separated path lists, which List and Entries convert for the
 * checks. The SaveDirection fixture makes a real temp folder because the save side decodes only
 * names that exist on disk.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "document/ImageLinks.h"
#include "text/ExtSjis.h"

namespace {

const char kBase[] = "C:\\Base\\";
const char kMail[] = "Mail\\M1";
// kBase, kMail and "att\" together give this folder.
const std::string kFolder = "C:\\Base\\Mail\\M1\\att\\";

// 260 is MAX_PATH, the folder limit that most cases use.
std::string Folder(const std::string& header, int limit = 260) {
    return GetAttachFolder(header.c_str(), kBase, kMail, limit);
}

// The cases show several rules. The header name matches without regard to case and may be followed
// by a tab. Only the first X-Attach counts, and only before the blank line that ends the header.
// The folder is whatever comes before the value's last backslash, so a value without one gives
// nothing. A lone "\r" still ends the line.
TEST(GetAttachFolder, TakesTheFolderOfTheFirstAttachmentInsideTheMailDirectory) {
    struct Case {
        std::string header, folder;
    } cases[] = {
        {"From: a\r\nX-Attach: att\\a.png\r\n\r\n", kFolder},
        {"x-attach:\tsub\\dir\\b c.png", "C:\\Base\\Mail\\M1\\sub\\dir\\"},
        {"X-Attach: att\\", kFolder},
        {"X-Attach: a.png\r\nX-Attach: att\\b.png", ""},  // only the first one counts
        {"X-Attach: \x95\\.png", ""},                     // that backslash ends a character
        {"X-Attach: \x95\\\\b.png", "C:\\Base\\Mail\\M1\\\x95\\\\"},
        {"X-Attach: a\x1A\x80\x80\x0D\\b.png", "C:\\Base\\Mail\\M1\\a\x1A\x80\x80\x0D\\"},
        {"X-Attach: att\\a.png\r", kFolder},
        {"Subject: x\r\n\r\nX-Attach: att\\a.png", ""},  // the body is no header
        {"X-Attach:", ""},
        {"X-Attach: att", ""},
        {"", ""},
        // Values that leave the mail's directory are no attach folder.
        {"X-Attach: ..\\..\\evil\\a.png", ""},
        {"X-Attach: att\\..\\..\\a.png", ""},
        {"X-Attach: att/..\\a.png", ""},
        {"X-Attach: .. .\\a.png", ""},
        {"X-Attach: C:\\Windows\\a.png", ""},
        {"X-Attach: C:att\\a.png", ""},
        {"X-Attach: \\\\server\\share\\a.png", ""},
        {"X-Attach: \\x\\a.png", ""},
        {"X-Attach: /x\\a.png", ""},
        {"X-Attach: a\"b\\c.png", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(Folder(c.header), c.folder) << c.header;
    // A null header gives an empty folder instead of a crash.
    EXPECT_EQ(GetAttachFolder(nullptr, kBase, kMail, 260), "");
}

TEST(GetAttachFolder, RefusesValuesAndFoldersBeyondTheirLimits) {
    const std::string value600 = std::string(590, 'a') + "\\bb.png.xx";  // 600 bytes
    ASSERT_EQ(value600.size(), 600u);
    // value600 is refused even with a folder limit of 520, so the value has a length bound of its
    // own, apart from the folder limit.
    EXPECT_EQ(Folder("X-Attach: " + value600, 260), "");
    EXPECT_EQ(Folder("X-Attach: " + value600, 520), "");
    // Base, mail folder and backslash take 16 bytes: 243 more make 259, one more is too many.
    const std::string fits = std::string(242, 'a') + "\\";
    EXPECT_EQ(Folder("X-Attach: " + fits + "x.png", 520), "C:\\Base\\Mail\\M1\\" + fits);
    EXPECT_EQ(Folder("X-Attach: a" + fits + "x.png", 520), "");
    // Trace: value259 is 200 + 1 + 58 = 259 bytes and is accepted, and its folder is its first 201
    // bytes. One more byte makes it 260 bytes and it is refused, even though its folder, at 16 +
    // 201 bytes, stays well below 260.
    const std::string value259 = std::string(200, 'a') + "\\" + std::string(58, 'b');
    EXPECT_EQ(Folder("X-Attach: " + value259, 260),
              "C:\\Base\\Mail\\M1\\" + value259.substr(0, 201));
    EXPECT_EQ(Folder("X-Attach: " + value259 + "c", 260), "");  // 260 bytes
}

TEST(DecodePercentEscapes, DecodesPrintableEscapesOnly) {
    // The return is the number of escapes decoded, and only escapes that give a printable byte are
    // decoded. %1F is left as it is, and so is the unfinished %2. In "%zz%%41" only %41 counts,
    // and hex digits may be in either case.
    struct Case {
        std::string in;
        int length;
        std::string out;
        int count;
    } cases[] = {
        {"a%20b", -1, "a b", 1},       {"%41%4a%4A", -1, "AJJ", 3},
        {"%1F%2", -1, "%1F%2", 0},     {"%zz%%41", -1, "%zz%A", 1},
        {"\x82%41", -1, "\x82%41", 0},  // "%" as a second byte
        {"a%41", 3, "a%4", 0},         {"", -1, "", 0},
    };
    for (const Case& c : cases) {
        std::string out;
        // A length of -1 stands for the whole input. The row with length 3 cuts "a%41" to "a%4",
        // which leaves its escape incomplete, so nothing is decoded.
        const int length = c.length < 0 ? static_cast<int>(c.in.size()) : c.length;
        EXPECT_EQ(DecodePercentEscapes(c.in.data(), length, &out), c.count) << c.in;
        EXPECT_EQ(out, c.out) << c.in;
    }
}

CAddBuffer Buffer(const std::string& text) {
    CAddBuffer buffer;
    buffer.Append(text.data(), static_cast<int>(text.size()));
    return buffer;
}

std::string Text(const CAddBuffer& buffer) { return std::string(buffer.Data(), buffer.Length()); }

struct LinkCase {
    std::string in, out;
    int seen;
};

TEST(LocalizeImageLinks, LoadPointsTheMailsOwnLinksIntoTheAttachFolder) {
    // The return counts the local links seen, whether rewritten or not: refused rows count 1,
    // while remote and inline ones count 0. A rewrite replaces everything before the file name
    // with kFolder, so "sub/b.png" becomes kFolder + "b.png". %23 is decoded into "#", while "#"
    // and "?" already in the name are kept. An unquoted value is not counted at all.
    const LinkCase cases[] = {
        {"<img src=\"a.png\">", "<img src=\"" + kFolder + "a.png\">", 1},
        {"<IMG SRC='x\\a%23b.png'>", "<IMG SRC='" + kFolder + "a#b.png'>", 1},
        {"<img src=\"a#b.png?v=1\">", "<img src=\"" + kFolder + "a#b.png?v=1\">", 1},
        {"<p><img alt=1 src=\"a.png\"> t <img src=\"sub/b.png\"></p>",
         "<p><img alt=1 src=\"" + kFolder + "a.png\"> t <img src=\"" + kFolder + "b.png\"></p>", 2},
        {"<img src=\"file:///C:/Base/Mail/M1/att/a.png\">", "<img src=\"" + kFolder + "a.png\">",
         1},
        {"<img src=\"c:\\base\\MAIL\\m1\\ATT\\a.png\">", "<img src=\"" + kFolder + "a.png\">", 1},
        {"<img src=\"\x95\\.png\">", "<img src=\"" + kFolder + "\x95\\.png\">", 1},
        // Remote and inline pictures are not local links.
        {"<img src=\"http://h/a.png?x=C:\\y\">", "<img src=\"http://h/a.png?x=C:\\y\">", 0},
        {"<img src=\"HTTPS://h/a.png\"><img src='Data:image/png;base64,AA'>",
         "<img src=\"HTTPS://h/a.png\"><img src='Data:image/png;base64,AA'>", 0},
        {"<img src=\"cid:part1@x\"><img src=\"Ftp://h/a\">",
         "<img src=\"cid:part1@x\"><img src=\"Ftp://h/a\">", 0},
        // Links that leave the mail's directory keep their value.
        {"<img src=\"..\\secret.png\">", "<img src=\"..\\secret.png\">", 1},
        {"<img src=\"C:\\Windows\\a.png\">", "<img src=\"C:\\Windows\\a.png\">", 1},
        {"<img src=\"\\\\server\\share\\a.png\">", "<img src=\"\\\\server\\share\\a.png\">", 1},
        {"<img src=\"/x/a.png\">", "<img src=\"/x/a.png\">", 1},
        {"<img src=\"file:///C:/Other/a.png\">", "<img src=\"file:///C:/Other/a.png\">", 1},
        {"<img src=\"file://server/share/a.png\">", "<img src=\"file://server/share/a.png\">", 1},
        {"<img src=\"" + kFolder + "..\\..\\x.png\">", "<img src=\"" + kFolder + "..\\..\\x.png\">",
         1},
        {"<img src=\"%2e%2e%5Cx.png\">", "<img src=\"%2e%2e%5Cx.png\">", 1},
        // Read as the browser reads them (references decoded, tabs and line ends dropped,
        // leading blanks trimmed), these leave the folder too: they keep their value.
        {"<img src=\".\t./a.png\">", "<img src=\".\t./a.png\">", 1},
        {"<img src=\".\r\n.\\..\\a.png\">", "<img src=\".\r\n.\\..\\a.png\">", 1},
        {"<img src=\"&#46;&#46;/a.png\">", "<img src=\"&#46;&#46;/a.png\">", 1},
        {"<img src=\"&#x2E;&#x2e;&#92;a.png\">", "<img src=\"&#x2E;&#x2e;&#92;a.png\">", 1},
        {"<img src=\"&#46&#46/a.png\">", "<img src=\"&#46&#46/a.png\">", 1},
        {"<img src=\"&period;&period;&sol;a.png\">", "<img src=\"&period;&period;&sol;a.png\">", 1},
        {"<img src=\" //server/x.png\">", "<img src=\" //server/x.png\">", 1},
        {"<img src=\"\t\\\\server\\x.png\">", "<img src=\"\t\\\\server\\x.png\">", 1},
        {"<img src=\"C&colon;&bsol;Windows&bsol;a.png\">",
         "<img src=\"C&colon;&bsol;Windows&bsol;a.png\">", 1},
        // References that change nothing about where the link points are no reason to refuse.
        {"<img src=\"a&amp;b.png\">", "<img src=\"" + kFolder + "a&amp;b.png\">", 1},
        {"<img src=\"&#97;.png\">", "<img src=\"" + kFolder + "&#97;.png\">", 1},
        // Not links at all.
        {"<img src=\"", "<img src=\"", 0},
        {"\x82<img src=\"a.png\">", "\x82<img src=\"a.png\">", 0},
        {"<img src=a.png>", "<img src=a.png>", 0},
    };
    for (const LinkCase& c : cases) {
        CAddBuffer html = Buffer(c.in);
        EXPECT_EQ(LocalizeImageLinks(html, 0, kFolder.c_str(), LinkDirection::kLoad, false), c.seen)
            << c.in;
        EXPECT_EQ(Text(html), c.out) << c.in;
    }
}

TEST(LocalizeImageLinks, LoadWithFoldersKeptLeavesLinksIntoTheFolderAsTheyAre) {
    // With keepFolders set, a link already pointing into the folder is left in whatever form it
    // has, while a relative link keeps its subfolder behind kFolder.
    const LinkCase cases[] = {
        {"<img src=\"C:/Base/Mail/M1/att/a.png\">", "<img src=\"C:/Base/Mail/M1/att/a.png\">", 1},
        {"<img src=\"" + kFolder + "a.png\">", "<img src=\"" + kFolder + "a.png\">", 1},
        {"<img src=\"file:///C:/Base/Mail/M1/att/a.png\">",
         "<img src=\"file:///C:/Base/Mail/M1/att/a.png\">", 1},
        {"<img src=\"sub/a.png\">", "<img src=\"" + kFolder + "sub/a.png\">", 1},
    };
    for (const LinkCase& c : cases) {
        CAddBuffer html = Buffer(c.in);
        EXPECT_EQ(LocalizeImageLinks(html, 0, kFolder.c_str(), LinkDirection::kLoad, true), c.seen)
            << c.in;
        EXPECT_EQ(Text(html), c.out) << c.in;
    }
}

TEST(LocalizeImageLinks, LoadStartsAtTheOffsetAndKeepsAttributesWhole) {
    CAddBuffer html = Buffer("<img src=\"a.png\"><img src=\"b.png\">");
    // 17 is the length of <img src="a.png">, so the first tag lies before the offset and stays;
    // only b.png is counted.
    EXPECT_EQ(LocalizeImageLinks(html, 17, kFolder.c_str(), LinkDirection::kLoad, false), 1);
    EXPECT_EQ(Text(html), "<img src=\"a.png\"><img src=\"" + kFolder + "b.png\">");

    // A folder with a single quote cannot go into a single-quoted value.
    const std::string quoted = "C:\\O'Neil\\att\\";
    // In this mixed text only the double-quoted link takes the quoted folder.
    CAddBuffer mixed = Buffer("<img src='a.png'><img src=\"b.png\">");
    LocalizeImageLinks(mixed, 0, quoted.c_str(), LinkDirection::kLoad, false);
    EXPECT_EQ(Text(mixed), "<img src='a.png'><img src=\"" + quoted + "b.png\">");
}

TEST(LocalizeImageLinks, RewritesABodyFullOfUnclosedTagsInOnePass) {
    // No tag ever closes: each one runs to the end of the text, and still every link is
    // rewritten without walking the rest of the body once per link.
    std::string body;
    for (int i = 0; i < 100000; ++i) body += "<img src='a.png'";
    CAddBuffer html = Buffer(body);
    EXPECT_EQ(LocalizeImageLinks(html, 0, kFolder.c_str(), LinkDirection::kLoad, false), 100000);
    // Each of the 100000 links grows by exactly kFolder.size(), since "a.png" stays and the folder
    // goes in front of it. The first 10 + size + 6 characters are <img src=', then the folder,
    // then a.png'.
    EXPECT_EQ(html.Length(), static_cast<int>(body.size() + 100000 * kFolder.size()));
    EXPECT_EQ(Text(html).substr(0, 10 + kFolder.size() + 6), "<img src='" + kFolder + "a.png'");
}

// A scratch attach folder with real files, for the save direction's existence test.
class SaveDirection : public ::testing::Test {
protected:
    // Makes one folder per process under the temp directory. WideToTextBounded turns its wide path
    // into the narrow text the link functions take, bounded by the buffer's size. The directory
    // "dir x" shows that a folder does not count as an existing file.
    void SetUp() override {
        wchar_t temp[MAX_PATH];
        ASSERT_GT(GetTempPathW(MAX_PATH, temp), 0u);
        wide_ = std::wstring(temp) + L"pmh_links_" + std::to_wstring(GetCurrentProcessId()) + L"\\";
        CreateDirectoryW(wide_.c_str(), nullptr);
        char text[MAX_PATH * 4];
        WideToTextBounded(text, wide_.c_str(), sizeof text);
        folder_ = text;
        for (const wchar_t* name : {L"x y.png", L"a#b.png"}) Touch(name);
        CreateDirectoryW((wide_ + L"dir x").c_str(), nullptr);
    }
    void TearDown() override {
        // Files go first, then the inner and outer directories, since RemoveDirectoryW removes
        // only empty directories.
        for (const wchar_t* name : {L"x y.png", L"a#b.png"}) DeleteFileW((wide_ + name).c_str());
        RemoveDirectoryW((wide_ + L"dir x").c_str());
        RemoveDirectoryW(wide_.c_str());
    }
    void Touch(const wchar_t* name) {
        HANDLE file = CreateFileW((wide_ + name).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        CloseHandle(file);
    }
    std::string Saved(const std::string& in, bool keepFolders, int* seen = nullptr) {
        CAddBuffer html = Buffer(in);
        const int n =
            LocalizeImageLinks(html, 0, folder_.c_str(), LinkDirection::kSave, keepFolders);
        if (seen) *seen = n;
        return Text(html);
    }

    std::wstring wide_;
    std::string folder_;
};

TEST_F(SaveDirection, CutsLinksBackToFileNamesDecodingOnlyWhereTheFileExists) {
    const std::string f = folder_;
    std::string slashed = f;
    for (char& c : slashed) c = c == '\\' ? '/' : c;
    // Escapes are decoded only where the decoded name is an existing file in the folder: "x y.png"
    // and "a#b.png" exist, "q r.png" does not, and "dir x" is a directory. A cut link keeps only
    // its file name, even one coming from sub\, but a drive path outside the folder, a link
    // climbing with %2e%2e and a remote link all stay whole.
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<img src=\"" + f + "a.png\">", "<img src=\"a.png\">"},
        {"<img src=\"" + f + "x%20y.png\">", "<img src=\"x y.png\">"},
        {"<img src=\"" + f + "a%23b.png\">", "<img src=\"a#b.png\">"},
        {"<img src=\"" + f + "q%20r.png\">", "<img src=\"q%20r.png\">"},
        {"<img src=\"" + f + "dir%20x\">", "<img src=\"dir%20x\">"},      // a folder is no file
        {"<img src=\"" + f + "a%22b.png\">", "<img src=\"a%22b.png\">"},  // no quote goes in
        {"<img src=\"file:///" + slashed + "x%20y.png\">", "<img src=\"x y.png\">"},
        {"<img src=\"sub\\a.png\">", "<img src=\"a.png\">"},
        {"<img src=\"C:\\Other\\a.png\">", "<img src=\"C:\\Other\\a.png\">"},
        {"<img src=\"" + f + "%2e%2e\\x.png\">", "<img src=\"" + f + "%2e%2e\\x.png\">"},
        {"<img src=\"http://h/x%20y.png\">", "<img src=\"http://h/x%20y.png\">"},
        // Cut to "&#92", the value would be read as "\\", the root: it stays as it is.
        {"<img src=\"a\\&#92\">", "<img src=\"a\\&#92\">"},
    };
    for (const Case& c : cases) EXPECT_EQ(Saved(c.in, false), c.out) << c.in;
}

TEST_F(SaveDirection, KeepFoldersLeavesThePathAndDecodesIt) {
    int seen = 0;
    // The paths stay whole, and x%20y.png is decoded because x y.png exists; both links count as
    // seen.
    EXPECT_EQ(Saved("<img src=\"" + folder_ + "x%20y.png\"><img src=\"" + folder_ + "a.png\">",
                    true, &seen),
              "<img src=\"" + folder_ + "x y.png\"><img src=\"" + folder_ + "a.png\">");
    EXPECT_EQ(seen, 2);
}

// Reads count NUL-terminated strings one after another and expects them to end exactly at the
// buffer's end, so the count and the length must agree.
std::vector<std::string> Entries(const CAddBuffer& list, int count) {
    std::vector<std::string> entries;
    const char* p = list.Data();
    for (int i = 0; i < count; ++i) {
        entries.emplace_back(p);
        p += entries.back().size() + 1;
    }
    EXPECT_EQ(p, list.Data() + list.Length());
    return entries;
}

TEST(ListImagesInFolder, ListsDoubleQuotedPicturesInsideTheAttachFolder) {
    const std::string html =
        "<img src=\"C:\\Base\\Mail\\M1\\att\\a.png\">"
        "<v:imagedata src=\"file:///C:/Base/Mail/M1/att/b.png\">"
        "<IMG  SRC = \"c:\\base\\mail\\m1\\att\\c.png\">"
        "<img src='C:\\Base\\Mail\\M1\\att\\single.png'>"
        "<img src=\"C:\\Other\\d.png\">"
        "<img src=\"C:\\Base\\Mail\\M1\\att\\..\\..\\e.png\">"
        "<img src=\"\\\\server\\share\\f.png\">"
        "<img src=\"file://server/C:/Base/Mail/M1/att/h.png\">"
        "<v:image src=\"C:\\Base\\Mail\\M1\\att\\O'Neil.png\">"
        "<img src=\"";
    CAddBuffer list;
    const int count =
        ListImagesInFolder(html.data(), static_cast<int>(html.size()), kFolder.c_str(), list);
    ASSERT_EQ(count, 4);
    EXPECT_EQ(Entries(list, count),
              (std::vector<std::string>{kFolder + "a.png", kFolder + "b.png",
                                        "c:\\base\\mail\\m1\\att\\c.png", kFolder + "O'Neil.png"}));
    CAddBuffer none;
    // An empty folder lists nothing and leaves the list untouched.
    EXPECT_EQ(ListImagesInFolder(html.data(), static_cast<int>(html.size()), "", none), 0);
    EXPECT_EQ(none.Length(), 0);
}

// The reverse of Entries: each path is followed by a NUL byte.
CAddBuffer List(const std::vector<std::string>& paths) {
    CAddBuffer list;
    for (const std::string& p : paths) {
        list.Append(p.data(), static_cast<int>(p.size()));
        list.AppendByte(0);
    }
    return list;
}

TEST(CollectRemovedImages, OffersEachVanishedPictureOnceWithItsLastThreeParts) {
    // Trace: before holds a, b, c, a again, shallow and climbing, and after holds only b. Of the
    // vanished paths, a is offered once and climbing not at all, so the question lists three
    // paths. Only a and c have three parts after the drive, so removal holds two entries, each
    // made of its last three parts. For c, the part "\x95" keeps the backslash that follows it.
    const std::string a = "C:\\B\\M\\att\\a.png", b = "C:\\B\\M\\att\\b.png",
                      c = "C:\\B\\\x95\\\\att\\c.png", shallow = "C:\\a.png",
                      climbing = "C:\\B\\M\\att\\..\\..\\x.png";
    CAddBuffer before = List({a, b, c, a, shallow, climbing});
    CAddBuffer after = List({b});
    std::string question;
    CAddBuffer removal;
    int asked = -1;
    EXPECT_EQ(CollectRemovedImages(before.Data(), 6, after.Data(), 1, &question, removal, &asked),
              2);
    EXPECT_EQ(asked, 3);
    EXPECT_EQ(question, a + "\n" + c + "\n" + shallow + "\n");
    EXPECT_EQ(Entries(removal, 2),
              (std::vector<std::string>{"M\\att\\a.png", "\x95\\\\att\\c.png"}));

    std::string nothing;
    CAddBuffer empty;
    // With equal lists nothing has vanished: the return and asked are both 0, and both outputs
    // stay empty.
    EXPECT_EQ(CollectRemovedImages(before.Data(), 2, before.Data(), 2, &nothing, empty, &asked), 0);
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(nothing, "");
    EXPECT_EQ(empty.Length(), 0);
}

}  // namespace
