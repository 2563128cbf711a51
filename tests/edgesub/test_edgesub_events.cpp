// What the library does on its own while documents load and the user acts: filters, the
// listeners' messages, drops, keys, design mode, and mail content that must never run script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>

#include "EdgeHarness.h"
#include "edgesub/Edge.h"
#include "testhost/MessageBoxWatcher.h"

namespace edgesub_events {

using edgesub_harness::EdgeInstance;
using edgesub_harness::PumpFor;
using edgesub_harness::PumpUntil;
using edgesub_harness::UnixPathOf;
using edgesub_harness::WriteFileBytes;

// A 2x2 PNG.
const std::string kPng(
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00"
    "\x00\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63"
    "\xf8\xcf\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45"
    "\x4e\x44\xae\x42\x60\x82",
    73);

// Each test gets a fresh instance, so the settings on its handle and the logs start clean.
class Events : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(edge_.Ready()); }
    const PmEngineFunctionTable& T() { return edge_.T(); }
    PmEdgeHandle H() { return edge_.Handle(); }
    std::wstring Url() { return edge_.Eval(L"location.href"); }
    // Drags files from the file system onto the document's body and drops them.
    void DropFiles(const std::vector<std::wstring>& paths) {
        nlohmann::json files = nlohmann::json::array();
        // Paths go through UnixPathOf before they enter the protocol message.
        for (const std::wstring& p : paths) files.push_back(UnixPathOf(p));
        // The three events go in order, so the drop follows an enter and an over at the same
        // point. The point 100,100 lies inside the 500-pixel-high bodies that the drop tests load.
        for (const char* type : {"dragEnter", "dragOver", "drop"}) {
            nlohmann::json params = {{"type", type},
                                     {"x", 100},
                                     {"y", 100},
                                     {"data",
                                      {{"items", nlohmann::json::array()},
                                       {"files", files},
                                       {"dragOperationsMask", 1}}}};
            // The events are sent over the protocol, not through the library, so the page receives
            // them as it would a real drag.
            edge_.Call(L"Input.dispatchDragEvent", params.dump());
        }
    }
    EdgeInstance edge_;
};

TEST_F(Events, ImageDownloadOffBlocksFileImagesButNotStyleSheets) {
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(L"i.png"), kPng));
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(L"s.css"), "p{color:rgb(1, 2, 3)}"));
    const std::string page =
        "<html><head><link rel='stylesheet' href='s.css'></head><body><p>x</p>"
        "<img id='i' src='i.png'></body></html>";
    ASSERT_TRUE(edge_.Load(page));
    PumpUntil([&] { return edge_.Eval(L"document.getElementById('i').complete") == L"true"; },
              3000);
    // With images on, the 2x2 image reports a natural width of 2.
    EXPECT_EQ(edge_.Eval(L"document.getElementById('i').naturalWidth"), L"2") << "image on: loads";

    // Turning images off affects the next load, so the page is loaded again under another name.
    T().EnableImageDownload(H(), 0);
    ASSERT_TRUE(edge_.Load(page, L"page2.html"));
    PumpUntil([&] { return edge_.Eval(L"document.getElementById('i').complete") == L"true"; },
              3000);
    // A blocked image completes with a natural width of 0, while the style sheet from a file still
    // applies.
    EXPECT_EQ(edge_.Eval(L"document.getElementById('i').naturalWidth"), L"0")
        << "image off: blocked";
    EXPECT_EQ(edge_.Eval(L"getComputedStyle(document.querySelector('p')).color"), L"rgb(1, 2, 3)");
    T().EnableImageDownload(H(), 1);
}

TEST_F(Events, OfflineAnswersOtherSchemesItselfAndLetsFileThrough) {
    // Serves the PNG over local HTTP and counts the requests, so the test can tell whether a
    // request ever left the engine.
    edgesub_harness::LocalImageServer server(kPng);
    ASSERT_NE(server.Port(), 0);
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(L"i.png"), kPng));
    const std::string page =
        "<html><body><img id='f' src='i.png'><img id='w' src='http://127.0.0.1:" +
        std::to_string(server.Port()) + "/w.png'></body></html>";
    // Waits for the image to finish either way, then counts it as loaded only if its natural width
    // is 2.
    auto loaded = [&](const wchar_t* id) {
        std::wstring image = L"document.getElementById('" + std::wstring(id) + L"')";
        PumpUntil([&] { return edge_.Eval(image + L".complete") == L"true"; }, 3000);
        return edge_.Eval(image + L".naturalWidth") == L"2";
    };
    ASSERT_TRUE(edge_.Load(page));
    EXPECT_TRUE(loaded(L"w")) << "online: the web image loads";
    int served = server.Requests();
    EXPECT_GE(served, 1);

    T().ForceOffline(H(), 1);
    // Loaded under another name, so the offline setting applies to a fresh navigation.
    ASSERT_TRUE(edge_.Load(page, L"offline.html"));
    EXPECT_TRUE(loaded(L"f")) << "file: still loads";
    EXPECT_FALSE(loaded(L"w"));
    // The answer is the library's own refusal: the request never reaches the server.
    std::wstring status;
    // A fetch to the same server stores its outcome, success or failure, in window.__s. Either
    // outcome ends the wait below.
    edge_.Eval(L"(() => { window.__s = ''; fetch('http://127.0.0.1:" +
               std::to_wstring(server.Port()) +
               L"/x.png').then(r => { window.__s = r.status + ' ' + r.statusText; }, "
               L"e => { window.__s = 'error'; }); return 1; })()");
    PumpUntil([&] { return !(status = edge_.Eval(L"window.__s")).empty(); }, 5000);
    // The count is unchanged, so neither the offline image nor the fetch reached the server.
    EXPECT_EQ(server.Requests(), served);
    T().ForceOffline(H(), 0);
}

// A file document is never replaced by a navigation it starts: not by a link, and not by a
// reload, which would drop the edits made to it. A blank page is no request the filter ever
// sees: the editor disarms a mail's refresh directives before the mail reaches the engine.
TEST_F(Events, NavigationsNeverLeaveAFileDocument) {
    ASSERT_TRUE(WriteFileBytes(edge_.PathOf(L"other.html"), "<html><body>other</body></html>"));
    ASSERT_TRUE(
        edge_.Load("<html><body><a id='a' href='http://example.invalid/'>web</a>"
                   "<a id='b' href='other.html'>file</a></body></html>"));
    std::wstring here = Url();
    int completed = edge_.Log().navigationCompleted;
    // refusedNavigations rises each time the filter refuses a navigation, and each wait below
    // watches for that rise.
    auto* edge = static_cast<edgesub::CEdge*>(H());

    // Each click's navigation is asked for before it could replace the page: once the filter
    // has refused it, the page that stays is the answer.
    unsigned refused = edge->refusedNavigations;
    edge_.Eval(L"document.getElementById('a').click()");
    EXPECT_TRUE(PumpUntil([&] { return edge->refusedNavigations > refused; }));
    EXPECT_EQ(Url(), here) << "a link to the web is cancelled";
    refused = edge->refusedNavigations;
    edge_.Eval(L"document.getElementById('b').click()");
    EXPECT_TRUE(PumpUntil([&] { return edge->refusedNavigations > refused; }));
    EXPECT_EQ(Url(), here) << "a second file: page is cancelled";

    refused = edge->refusedNavigations;
    // The marker survives only if the reload never replaced the page.
    edge_.Eval(L"(() => { window.__marker = 1; location.reload(); return 1; })()");
    EXPECT_TRUE(PumpUntil([&] { return edge->refusedNavigations > refused; }));
    EXPECT_EQ(edge_.Eval(L"typeof window.__marker"), L"number") << "the reload was refused";

    completed = edge_.Log().navigationCompleted;
    // about:blank is let through and completes, unlike the three navigations above.
    edge_.Eval(L"(() => { location.href = 'about:blank'; return 1; })()");
    EXPECT_TRUE(PumpUntil([&] { return edge_.Log().navigationCompleted > completed; }));
    EXPECT_EQ(Url(), L"about:blank");
}

TEST_F(Events, OneDroppedFileReachesTheClientWithItsContent) {
    MessageBoxWatcher boxes;
    ASSERT_TRUE(edge_.Load("<html><body style='height:500px'>drop here</body></html>"));
    std::wstring file = edge_.PathOf(L"note.txt");
    ASSERT_TRUE(WriteFileBytes(file, "hello"));
    DropFiles({file});
    ASSERT_TRUE(PumpUntil([&] { return !edge_.Log().drops.empty(); }, 5000));
    // The entry holds the file name, the size in bytes (5 for "hello") and a base64 data URL of
    // the content.
    EXPECT_EQ(edge_.Log().drops[0], L"note.txt,5,data:text/plain;base64,aGVsbG8=");
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(Events, TwoFilesOrAFileAtTheLimitShowTheirMessages) {
    MessageBoxWatcher boxes;
    ASSERT_TRUE(edge_.Load("<html><body style='height:500px'>drop here</body></html>"));
    std::wstring a = edge_.PathOf(L"a.txt"), b = edge_.PathOf(L"b.txt");
    ASSERT_TRUE(WriteFileBytes(a, "a"));
    ASSERT_TRUE(WriteFileBytes(b, "b"));
    DropFiles({a, b});
    // Two files at once produce a message box instead of a drop.
    ASSERT_TRUE(boxes.WaitFor(1));
    PumpFor(100);
    EXPECT_EQ(boxes.Seen()[0].text,
              L"Webブラウザの中へ複数ファイルをドロップすることは出来ません。タイトルバーにドロップ"
              L"してください。");
    EXPECT_EQ(boxes.Seen()[0].caption, L"HTMLメール編集アドイン");

    std::wstring big = edge_.PathOf(L"big.bin");
    // A file of exactly 10485760 bytes (10 × 1024 × 1024) is refused with the second message.
    ASSERT_TRUE(WriteFileBytes(big, std::string(10485760, 'x')));
    DropFiles({big});
    // The box is modal inside the message handler; pump until it was answered.
    ASSERT_TRUE(PumpUntil([&] { return boxes.Count() >= 2; }, 10000));
    EXPECT_EQ(boxes.Seen()[1].text,
              L"Webブラウザの中はドロップできるファイルサイズに制限があります。タイトルバーにドロッ"
              L"プしてください。");

    std::wstring below = edge_.PathOf(L"below.bin");
    // One byte fewer, 10485759, passes, so files at the limit and above are the ones refused.
    ASSERT_TRUE(WriteFileBytes(below, std::string(10485759, 'y')));
    DropFiles({below});
    ASSERT_TRUE(PumpUntil([&] { return !edge_.Log().drops.empty(); }, 20000));
    EXPECT_EQ(edge_.Log().drops[0].rfind(L"below.bin,10485759,data:", 0), 0u);
    // The smaller file was the only drop, and no third box appeared.
    EXPECT_TRUE(edge_.Log().drops.size() == 1 && boxes.Count() == 2);
}

TEST_F(Events, ReloadKeysNeverReloadWhateverTheClientAnswers) {
    ASSERT_TRUE(edge_.Load("<html><body>keys</body></html>"));
    edge_.Eval(L"(() => { window.__marker = 7; return 1; })()");
    auto* edge = static_cast<edgesub::CEdge*>(H());
    HWND window = nullptr;
    ASSERT_TRUE(SUCCEEDED(edge->controller->GetWindow(&window)) && window);
    // Runs once with the client's accelerator answer set to 0 and once with it set to 1. Neither
    // answer may let a reload through.
    for (INT_PTR answer : {0, 1}) {
        edge_.Log().acceleratorAnswer = answer;
        edge_.Log().keys.clear();
        SendMessageW(window, WM_KEYDOWN, VK_F5, 0);
        BYTE keys[256];
        // Marks Ctrl as down in the thread's keyboard state so the following R counts as Ctrl+R,
        // then releases it.
        GetKeyboardState(keys);
        keys[VK_CONTROL] = 0x80;
        SetKeyboardState(keys);
        SendMessageW(window, WM_KEYDOWN, 'R', 0);
        keys[VK_CONTROL] = 0;
        SetKeyboardState(keys);
        // Shift is sent last, and the log must still hold only F5 and R.
        SendMessageW(window, WM_KEYDOWN, VK_SHIFT, 0);
        // The page's answer to a script comes after it has handled the keys sent before it.
        EXPECT_TRUE(PumpUntil([&] { return edge_.Log().keys.size() >= 2; }));
        // A marker that is still 7 shows the page was not reloaded.
        EXPECT_EQ(edge_.Eval(L"window.__marker"), L"7") << "answer " << answer;
        EXPECT_EQ(edge_.Log().keys,
                  (std::vector<std::pair<int, int>>{{0x100, VK_F5}, {0x100, 'R'}}))
            << "Shift itself is not reported";
    }
    edge_.Log().acceleratorAnswer = 0;
}

TEST_F(Events, DesignModeFollowsDetailFlag4) {
    // Flag 4 turns design mode on for a document loaded after it is set.
    T().SetDetailFlags(4);
    ASSERT_TRUE(edge_.Load("<html><body>edit</body></html>"));
    EXPECT_TRUE(PumpUntil([&] { return edge_.Eval(L"document.designMode") == L"on"; }, 3000));
    T().SetDetailFlags(0);
    // Loaded under another name, so the cleared flag applies to a fresh navigation. The pump gives
    // design mode time to turn on if it were going to.
    ASSERT_TRUE(edge_.Load("<html><body>view</body></html>", L"view.html"));
    PumpFor(300);
    EXPECT_EQ(edge_.Eval(L"document.designMode"), L"off");
}

TEST_F(Events, MailScriptsNeverRunWhileClicksAndDropsStillWork) {
    ASSERT_TRUE(
        edge_.Load("<html><body style='height:500px'><script>window.__ran1 = 1;</script>"
                   "<img src='missing.png' onerror='window.__ran2 = 1'>"
                   "<a id='j' href='javascript:window.__ran3 = 1;void 0'>link</a>"
                   "<p id='c' onclick='window.__ran4 = 1'>click me</p></body></html>"));
    T().SetDetailFlags(0);
    int clicks = edge_.Log().clicks;
    // Both clicks still reach the client's click counter, while none of the four script paths may
    // set its marker.
    edge_.Eval(L"document.getElementById('j').click()");
    edge_.Eval(L"document.getElementById('c').click()");
    EXPECT_TRUE(PumpUntil([&] { return edge_.Log().clicks >= clicks + 2; }, 3000));
    PumpFor(300);
    EXPECT_EQ(edge_.Eval(L"[typeof window.__ran1, typeof window.__ran2, typeof window.__ran3, "
                         L"typeof window.__ran4].join()"),
              L"undefined,undefined,undefined,undefined");
    std::wstring file = edge_.PathOf(L"d.txt");
    ASSERT_TRUE(WriteFileBytes(file, "d"));
    // A drop still reaches the client while the page's own script stays disabled.
    DropFiles({file});
    EXPECT_TRUE(PumpUntil([&] { return !edge_.Log().drops.empty(); }, 5000));
}

TEST_F(Events, NavigateRightAfterCreationDoesNothing) {
    EdgeInstance fresh;  // already waited for; a second instance shows the not-yet state too
    const PmEngineFunctionTable& t = T();
    TestHost host;
    // Creating the instance directly, without the harness's wait, exposes the state before the web
    // view is ready.
    PmEdgeHandle early = t.CreateEdge(host.ParentWindow());
    ASSERT_NE(early, nullptr);
    // The web view is not ready yet, yet Navigate still returns 1.
    EXPECT_EQ(t.IsWebViewReady(early), 0);
    EXPECT_EQ(t.Navigate(early, "about:blank"), 1);
    // Before the first navigation completes, IsScrollUpable answers 1.
    EXPECT_EQ(t.IsScrollUpable(early), 1) << "before the first navigation completed";
    // Once the wait returns 1, the resource filter is in place. A second wait also returns 1.
    EXPECT_EQ(t.WaitWebViewReady(early), 1);
    auto* edge = static_cast<edgesub::CEdge*>(early);
    EXPECT_EQ(edge->resourceFilterInstalled, 1);
    EXPECT_EQ(t.WaitWebViewReady(early), 1);
    t.DestroyEdge(early);
}

}  // namespace edgesub_events
