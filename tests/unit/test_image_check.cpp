/*
 * RunImageCheck walks the img links of an HTML buffer and, for each one, leaves it alone, points
 * it into the mail's attach folder, attaches the picture through the host and links the copy, asks
 * whether to delete it when broken, or ends the run. FakeSite plays the ImageCheckSite the check
 * talks to: it answers from its fields, grows its header when AddAttach succeeds, and records
 * every call. Check wraps the text in a CAddBuffer, runs the check and returns the new text with
 * the result. Each test tunes a fresh FakeSite and then inspects both the HTML and the recorded
 * calls.
 */
#include <gtest/gtest.h>

#include <string.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

#include "document/ImageLinks.h"

namespace {

const std::string kFolder = "C:\\Base\\Mail\\M1\\att\\";
// kHeader already holds one attachment, so the attach folder exists before any run: base
// "C:\Base\", mail folder "Mail\M1" and the value's folder "att\" give kFolder. A picture attached
// in a test is then the second attachment.
const std::string kHeader = "From: a\r\nX-Attach: att\\old.png\r\n";

// Plays editor window, host and engine: files exist when listed, AddAttach appends the next
// planned headers, every call is recorded. Unless a test says otherwise, every drive path is a
// picture the user brought in, and files of the same name hold the same bytes.
class FakeSite : public ImageCheckSite {
public:
    // lstrcmpiA compares without regard to letter case. everythingBrought answers yes at once, so
    // most tests need not list their paths.
    bool BroughtByUser(const char* path) override {
        if (everythingBrought) return true;
        for (const std::string& p : brought) {
            if (lstrcmpiA(p.c_str(), path) == 0) return true;
        }
        return false;
    }
    bool SameContent(const char* path, const char* other) override {
        // Records "path|other" in call order before giving the fixed answer, so a test can see
        // which picture was compared with which attached file.
        compared.emplace_back(std::string(path) + "|" + other);
        return sameContent;
    }
    const char* HeaderText() override { return header.c_str(); }
    std::string BaseFolder() override { return "C:\\Base\\"; }
    std::string MailFolder() override { return "Mail\\M1"; }
    bool FileExists(const char* path) override {
        // Every lookup is recorded before it is answered, so an empty queries list proves that no
        // path was tested for existence at all.
        queries.push_back(path);
        for (const std::string& file : files) {
            if (lstrcmpiA(file.c_str(), path) == 0) return true;  // as the file system compares
        }
        return false;
    }
    bool AddAttach(const char* path) override {
        attached.push_back(path);
        // A refused attach leaves the header and the files unchanged. A successful one either
        // takes the next planned copy name, adding its header and making that copy exist, or
        // appends addedHeaders as given. Tests set addedHeaders to zero, two or out-of-folder
        // headers to make the added header wrong.
        if (!attachSucceeds) return false;
        if (!plannedCopies.empty()) {
            // A host that copies each picture under a name not taken yet.
            header += "X-Attach: att\\" + plannedCopies.front() + "\r\n";
            files.insert(kFolder + plannedCopies.front());
            plannedCopies.erase(plannedCopies.begin());
            return true;
        }
        header += addedHeaders;
        files.insert(addedFile);
        return true;
    }
    void RewriteNewPath(char* buffer, int size) override {
        // Only a non-empty rewriteTo replaces the path the check proposes; otherwise the buffer
        // comes back untouched.
        if (!rewriteTo.empty()) strncpy(buffer, rewriteTo.c_str(), size);
    }
    bool WriteBack(const char* html, int length) override {
        // Each write is kept as its full text. Setting writeSucceeds to false lets a test end the
        // run after the first write.
        writes.emplace_back(html, length);
        return writeSucceeds;
    }
    bool AskDeleteBrokenLink(const char* path) override {
        // Every question is recorded, and every question gets the same answer.
        asked.push_back(path);
        tick += 1000;  // the question takes a while to answer
        return answer;
    }
    void ShowAttachFailed(const char* path) override { failures.push_back(path); }
    void Log(const char* line) override { logs.push_back(line); }
    // Returns the settable tick, so a test moves time forward by hand to probe the wait after a
    // decline.
    unsigned long TickCount() override { return tick; }

    bool Logged(const std::string& line) const {
        for (const std::string& l : logs) {
            if (l == line) return true;
        }
        return false;
    }
    bool LoggedStart(const std::string& start) const {
        // Compares only the first start.size() characters of each logged line.
        for (const std::string& l : logs) {
            if (l.compare(0, start.size(), start) == 0) return true;
        }
        return false;
    }

    std::string header = kHeader;
    std::set<std::string> files;
    std::string addedHeaders = "X-Attach: att\\new.png\r\n";
    std::string addedFile = kFolder + "new.png";
    bool attachSucceeds = true;
    bool everythingBrought = true;
    std::vector<std::string> brought;
    bool sameContent = true;
    std::vector<std::string> plannedCopies;  // names the host gives its copies, in order
    bool writeSucceeds = true;
    bool answer = false;
    std::string rewriteTo;
    unsigned long tick = 100000;
    std::vector<std::string> queries, attached, writes, asked, failures, logs, compared;
};

CAddBuffer Buffer(const std::string& text) {
    CAddBuffer buffer;
    buffer.Append(text.data(), static_cast<int>(text.size()));
    return buffer;
}

std::string Text(const CAddBuffer& buffer) { return std::string(buffer.Data(), buffer.Length()); }

struct Outcome {
    std::string html;
    ImageCheckResult result;
};

Outcome Check(FakeSite& site, const std::string& html, bool prompt,
              unsigned long* declined = nullptr) {
    CAddBuffer buffer = Buffer(html);
    unsigned long own = 0;
    ImageCheckResult result = RunImageCheck(buffer, true, prompt, site, declined ? declined : &own);
    return {Text(buffer), result};
}

TEST(RunImageCheck, LeavesAttachedPicturesAlone) {
    FakeSite site;
    site.files = {kFolder + "a.png"};
    // The link differs from kFolder + "a.png" only in letter case, yet it counts as already inside
    // the attach folder: there is no rewrite, no attach and no question.
    const std::string html = "<img src=\"c:\\base\\mail\\m1\\ATT\\a.png\">";
    const Outcome run = Check(site, html, true);
    EXPECT_EQ(run.html, html);
    EXPECT_FALSE(run.result.changed);
    EXPECT_TRUE(site.attached.empty());
    EXPECT_TRUE(site.asked.empty());
}

TEST(RunImageCheck, PointsAtAFileOfTheSameNameInTheAttachFolderWithoutAttaching) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"<img src=\"C:\\Pics\\a.png\">", "<img src=\"" + kFolder + "a.png\">"},
        {"<img src = 'file:///C:/Pics/a.png'>", "<img src = 'file:///" + kFolder + "a.png'>"},
        {"<img src=\"a.png\">", "<img src=\"" + kFolder + "a.png\">"},
        {"<img src=\"C:\\Pics\\x%20y.png\">", "<img src=\"" + kFolder + "x y.png\">"},
        {"<img src=\"C:\\Pics\\\x95\\.png\">", "<img src=\"" + kFolder + "\x95\\.png\">"},
    };
    for (const Case& c : cases) {
        FakeSite site;
        site.files = {kFolder + "a.png", kFolder + "x y.png", kFolder + "\x95\\.png"};
        const Outcome run = Check(site, c.in, false);
        EXPECT_EQ(run.html, c.out) << c.in;
        EXPECT_TRUE(run.result.changed) << c.in;
        EXPECT_EQ(site.writes, std::vector<std::string>{c.out}) << c.in;
        EXPECT_TRUE(site.attached.empty()) << c.in;
    }
    FakeSite site;
    Check(site, "<img src=\"C:\\Pics\\b.png\">", false);
    // With no b.png in the attach folder, the check looks there first and then at the source path,
    // in that order.
    EXPECT_EQ(site.queries, (std::vector<std::string>{kFolder + "b.png", "C:\\Pics\\b.png"}));
}

TEST(RunImageCheck, AttachesAPictureFromElsewhereAndLinksTheAttachedCopy) {
    FakeSite site;
    site.files = {"C:\\Pics\\new.png"};
    const Outcome run = Check(site, "<p>x<img src=\"file:///C:/Pics/new.png\">y</p>", true);
    EXPECT_EQ(site.attached, std::vector<std::string>{"C:\\Pics\\new.png"});
    EXPECT_EQ(run.html, "<p>x<img src=\"" + kFolder + "new.png\">y</p>");
    EXPECT_TRUE(run.result.changed);
    EXPECT_TRUE(run.result.secondPassDue);  // an attachment was there before
    EXPECT_TRUE(site.Logged("HtmlEditor: CheckImageAttach 1,1 image=C:\\Pics\\new.png"));
    // The logs show the attach folder and the header's X-Attach values before and after attaching,
    // which are the two values the check compares.
    EXPECT_TRUE(site.Logged("AttachPath = " + kFolder));
    EXPECT_TRUE(site.Logged("old X-Attach: att\\old.png"));
    EXPECT_TRUE(site.Logged("new X-Attach: att\\new.png"));
    EXPECT_TRUE(site.Logged("NewPath = " + kFolder + "new.png"));
    EXPECT_TRUE(site.Logged("HtmlEditor: Conved tags"));
}

TEST(RunImageCheck, AFirstAttachmentMakesTheFolderForTheLinksAfterIt) {
    FakeSite site;
    site.header = "From: a\r\n";
    site.files = {"C:\\Pics\\new.png", "C:\\Other\\new.png"};
    // There is no X-Attach yet, so the first attach creates the header and, with it, the folder.
    // The second picture has the same name and the same content, so it is linked to that copy
    // without a second attach. secondPassDue stays false because no attachment was there before
    // the run.
    const Outcome run =
        Check(site, "<img src=\"C:\\Pics\\new.png\"><img src=\"C:\\Other\\new.png\">", false);
    EXPECT_EQ(site.attached.size(), 1u);
    EXPECT_EQ(run.html, "<img src=\"" + kFolder + "new.png\"><img src=\"" + kFolder + "new.png\">");
    EXPECT_FALSE(run.result.secondPassDue);
}

TEST(RunImageCheck, LeavesTheLinkWhenTheHostDoesNotAddExactlyOneHeader) {
    struct Case {
        std::string header, added, log;
    } cases[] = {
        {kHeader, "X-Attach: att\\new.png\r\nX-Attach: att\\more.png\r\n", "attach invalid 3,1"},
        {kHeader, "", "attach invalid 1,1"},
        {"From: a\r\n", "", "attach header not found"},
        {kHeader, "X-Attach: ..\\..\\new.png\r\n", "attach header outside the mail folder"},
        {kHeader, "X-Attach: \\\\server\\s\\new.png\r\n", "attach header outside the mail folder"},
    };
    // Each row makes the header wrong after AddAttach: two new X-Attach lines, none, no X-Attach
    // header at all, or a value leaving the mail folder through ".." or a server path. The picture
    // is still attached once, but the link keeps its value and the logged reason names the row.
    for (const Case& c : cases) {
        FakeSite site;
        site.header = c.header;
        site.addedHeaders = c.added;
        site.files = {"C:\\Pics\\new.png"};
        const std::string html = "<img src=\"C:\\Pics\\new.png\">";
        const Outcome run = Check(site, html, false);
        EXPECT_EQ(site.attached.size(), 1u) << c.log;
        EXPECT_EQ(run.html, html) << c.log;
        EXPECT_FALSE(run.result.changed) << c.log;
        EXPECT_TRUE(site.Logged(c.log)) << c.log;
    }
}

TEST(RunImageCheck, UsesTheHostsRewrittenPath) {
    FakeSite site;
    site.files = {"C:\\Pics\\new.png"};
    site.rewriteTo = "D:\\Elsewhere\\new.png";
    const Outcome run = Check(site, "<img src=\"C:\\Pics\\new.png\">", false);
    // The host's path goes into the link just as given, even though it lies outside the attach
    // folder.
    EXPECT_EQ(run.html, "<img src=\"D:\\Elsewhere\\new.png\">");
}

TEST(RunImageCheck, EndsWhenAttachingOrWritingBackFails) {
    const std::string html = "<img src=\"C:\\Pics\\a.png\"><img src=\"C:\\Pics\\b.png\">";
    FakeSite refused;
    refused.files = {"C:\\Pics\\a.png", "C:\\Pics\\b.png"};
    refused.attachSucceeds = false;
    // A refused attach is shown to the user and logged, and the run ends there, so b.png is never
    // attached.
    Outcome run = Check(refused, html, false);
    EXPECT_EQ(refused.attached, std::vector<std::string>{"C:\\Pics\\a.png"});
    EXPECT_EQ(refused.failures, std::vector<std::string>{"C:\\Pics\\a.png"});
    EXPECT_TRUE(refused.Logged("AddAttach failed"));
    EXPECT_FALSE(run.result.changed);

    FakeSite stuck;
    // Here both names are in the attach folder, so the first link is rewritten and written back;
    // the failed write then ends the run.
    stuck.files = {kFolder + "a.png", kFolder + "b.png"};
    stuck.writeSucceeds = false;
    run = Check(stuck, html, false);
    EXPECT_EQ(stuck.writes.size(), 1u);  // the second link was never looked at
    EXPECT_FALSE(run.result.changed);
}

TEST(RunImageCheck, AsksBeforeDeletingABrokenLinkAndNamesIt) {
    FakeSite site;
    site.answer = true;
    // Answered yes, the whole tag is removed whatever its letter case or other attributes, leaving
    // "ab"; the remote http link is never asked about.
    const Outcome run =
        Check(site, "a<IMG alt=x SRC=\"C:\\Gone\\a.png\">b<img src=\"http://h/c.png\">", true);
    EXPECT_EQ(site.asked, std::vector<std::string>{"C:\\Gone\\a.png"});
    EXPECT_EQ(run.html, "ab<img src=\"http://h/c.png\">");
    EXPECT_TRUE(run.result.changed);

    FakeSite quiet;
    const std::string html = "<img src=\"C:\\Gone\\a.png\">";
    EXPECT_EQ(Check(quiet, html, false).html, html);  // no prompt: no question
    EXPECT_TRUE(quiet.asked.empty());
}

TEST(RunImageCheck, DoesNotAskAgainRightAfterADecline) {
    // Trace: at tick 100000 the question about a.png moves the tick to 101000, and the decline is
    // stored as 101000. b.png comes at that same tick and is not asked. At 101200, 200 ticks after
    // the decline, nothing is asked; at 101401, 401 ticks after, a.png is asked again. The quiet
    // time thus lies between 200 and 400 ticks.
    FakeSite site;
    unsigned long declined = 0;
    const std::string html = "<img src=\"C:\\Gone\\a.png\"><img src=\"C:\\Gone\\b.png\">";
    EXPECT_EQ(Check(site, html, true, &declined).html, html);
    EXPECT_EQ(site.asked.size(), 1u);  // the second one follows the decline too soon
    EXPECT_EQ(declined, site.tick);

    site.tick += 200;
    Check(site, html, true, &declined);
    EXPECT_EQ(site.asked.size(), 1u);
    site.tick += 201;
    Check(site, html, true, &declined);
    EXPECT_EQ(site.asked.size(), 2u);
}

TEST(RunImageCheck, NeverLooksAtPathsOutsideTheMailDirectoryOrRemoteLinks) {
    // Each link is remote, uses an inline scheme, is empty, or names a server or leaves the mail's
    // directory once it is read as a browser reads it. None of them may reach FileExists,
    // AddAttach or the question, even with the answer set to yes.
    const char* links[] = {
        "\\\\server\\share\\a.png",
        "//server/share/a.png",
        "file://server/share/a.png",
        "file:////server/share/a.png",
        "/x/a.png",
        "..\\a.png",
        "C:\\Base\\Mail\\M1\\att\\..\\..\\x.png",
        "C:\\Pics\\a%2F..%2F..%2Fb.png",
        "%5C%5Cserver%5Cshare%5Ca.png",
        // Read as the browser reads them, these climb out or name a server.
        ".\t./a.png",
        "&#46;&#46;\\a.png",
        "&period;&period;&sol;a.png",
        " //server/share/a.png",
        "\n\\\\server\\share\\a.png",
        "C:a.png",
        "http://h/a.png",
        "HTTPS://h/a.png",
        "Data:image/png;base64,AA",
        "cid:a@b",
        "",
    };
    for (const char* link : links) {
        FakeSite site;
        site.answer = true;
        const std::string html = std::string("<img src=\"") + link + "\">";
        const Outcome run = Check(site, html, true);
        EXPECT_EQ(run.html, html) << link;
        EXPECT_TRUE(site.queries.empty()) << link << " " << site.queries.front();
        EXPECT_TRUE(site.attached.empty()) << link;
        EXPECT_TRUE(site.asked.empty()) << link;
    }
}

// A mail's content (a quoted mail, a stranger's mail) may name any file of the user's drive. Only
// pictures the user brought in are attached; the others are not attached, not relinked to a
// file of the same name, not tested for existence and not asked about.
TEST(RunImageCheck, NeverAttachesADrivePathThatOnlyTheMailsContentNames) {
    const char* links[] = {
        "C:\\Users\\u\\Documents\\secret.txt",
        "file:///C:/Users/u/Documents/secret.txt",
        "file://localhost/C:/Users/u/a.png",
        "C:/Pics/a.png",       // a file of that name is in the attach folder
        "C:\\Pics\\gone.png",  // a broken link: no question either
        "C:\\Pics\\x%20y.png",
    };
    for (const char* link : links) {
        FakeSite site;
        // everythingBrought is false and the brought list is empty, so no path counts as brought
        // in; even the link whose name sits in the attach folder stays as it is.
        site.everythingBrought = false;
        site.answer = true;
        site.files = {"C:\\Users\\u\\Documents\\secret.txt", "C:\\Users\\u\\a.png",
                      "C:\\Pics\\a.png", kFolder + "a.png", "C:\\Pics\\x y.png"};
        const std::string html = std::string("<img src=\"") + link + "\">";
        const Outcome run = Check(site, html, true);
        EXPECT_EQ(run.html, html) << link;
        EXPECT_FALSE(run.result.changed) << link;
        EXPECT_TRUE(site.attached.empty()) << link;
        EXPECT_TRUE(site.asked.empty()) << link;
        EXPECT_TRUE(site.queries.empty()) << link;
        EXPECT_EQ(site.header, kHeader) << link;
    }
}

TEST(RunImageCheck, AttachesOnlyThePicturesTheUserBroughtIn) {
    FakeSite site;
    site.everythingBrought = false;
    site.brought = {"c:\\pics\\new.png"};
    site.files = {"C:\\Pics\\new.png", "C:\\Users\\u\\secret.png"};
    const Outcome run = Check(
        site, "<img src=\"C:\\Users\\u\\secret.png\"><img src=\"file:///C:/Pics/new.png\">", true);
    EXPECT_EQ(site.attached, std::vector<std::string>{"C:\\Pics\\new.png"});
    EXPECT_EQ(run.html,
              "<img src=\"C:\\Users\\u\\secret.png\"><img src=\"" + kFolder + "new.png\">");
}

// Two different pictures of the same name: the second is attached as a copy of its own instead
// of being taken for the first one's copy.
TEST(RunImageCheck, TwoPicturesOfTheSameNameBecomeTwoAttachments) {
    FakeSite site;
    site.header = "From: a\r\n";
    site.sameContent = false;
    // Trace: C:\Pics\p.png is attached first and the host names its copy p.png. For C:\Other\p.png
    // a file of that name is now in the attach folder, so SameContent compares the two. The answer
    // is no, so this picture goes to AddAttach too, and the host's second name, 1_p.png, goes into
    // the link.
    site.files = {"C:\\Pics\\p.png", "C:\\Other\\p.png"};
    site.plannedCopies = {"p.png", "1_p.png"};
    const Outcome run =
        Check(site, "<img src=\"C:\\Pics\\p.png\"><img src=\"C:\\Other\\p.png\">", false);
    EXPECT_EQ(site.attached, (std::vector<std::string>{"C:\\Pics\\p.png", "C:\\Other\\p.png"}));
    EXPECT_EQ(site.compared, std::vector<std::string>{"C:\\Other\\p.png|" + kFolder + "p.png"});
    EXPECT_EQ(run.html, "<img src=\"" + kFolder + "p.png\"><img src=\"" + kFolder + "1_p.png\">");
}

TEST(RunImageCheck, LogsShortImgTagsWhenPrompted) {
    FakeSite site;
    site.files = {kFolder + "a.png"};
    // The short tag already points into the attach folder and the long one is remote, so the only
    // logs are the dump line and the short tag. Neither the long tag nor the unclosed one at the
    // end is dumped.
    const std::string shortTag = "<img src=\"" + kFolder + "a.png\">";
    const std::string longTag = "<img alt=\"" + std::string(250, 'x') + "\" src=\"http://h/\">";
    Check(site, shortTag + longTag + "<img src=\"", true);
    EXPECT_EQ(site.logs, (std::vector<std::string>{"HtmlEditor: dumping IMG tag", shortTag}));
}

TEST(RunImageCheck, SurvivesTruncatedTagsAndHeaders) {
    // The header value "att\" has no line end. The bodies stop inside a tag, one of them right
    // after the byte \x82, and each run must end without a change.
    const char* bodies[] = {"<img src=\"", "<img src='C:\\Pics\\a.png", "<img ", "<img src=\"\x82"};
    for (const char* body : bodies) {
        FakeSite site;
        site.header = "X-Attach: att\\";
        const Outcome run = Check(site, body, true);
        EXPECT_FALSE(run.result.changed) << body;
    }
    FakeSite longValue;
    // A 600-character X-Attach value gives no attach folder, so nothing is logged as AttachPath,
    // yet the picture is still attached.
    longValue.header = "X-Attach: " + std::string(600, 'a') + "\\b.png\r\n";
    longValue.files = {"C:\\Pics\\a.png"};
    Check(longValue, "<img src=\"C:\\Pics\\a.png\">", true);
    EXPECT_FALSE(longValue.LoggedStart("AttachPath = "));  // no attach folder from it
    EXPECT_EQ(longValue.attached, std::vector<std::string>{"C:\\Pics\\a.png"});
}

}  // namespace
