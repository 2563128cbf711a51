// What a page does for the application: scripts and their results, messages, navigation
// decisions, new windows and the resource filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "BrowserTestSupport.h"

namespace {

using pmbtest::Page;

// Every test in the suite shares one folder and one environment, each made in SetUpTestSuite and
// deleted in TearDownTestSuite, so the browser starts once for the whole suite. Each test gets a
// Page of its own.
class BrowserView : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new std::wstring(pmbtest::FreshFolder());
        // StartEnvironment may give back an empty Ref. It is not checked here but in SetUp, so
        // every test fails with its own assertion instead of the suite setup failing silently.
        environment_ = new pmb::Ref<pmb::Environment>(pmbtest::StartEnvironment(*folder_));
    }
    static void TearDownTestSuite() {
        delete environment_;
        delete folder_;
    }
    void SetUp() override {
        ASSERT_TRUE(*environment_);
        page_ = std::make_unique<Page>(environment_->get());
        ASSERT_TRUE(page_->ok());
    }
    // The page goes before the fixture ends, while the shared environment is still alive.
    void TearDown() override { page_.reset(); }

    // All tests write into the one shared folder, so each test uses file names of its own
    // (filtered.html and filtered2.html, for instance).
    std::wstring Document(const wchar_t* name, const std::string& html) {
        return pmbtest::FileUrl(pmbtest::WriteFile(*folder_, name, html));
    }

    static std::wstring* folder_;
    static pmb::Ref<pmb::Environment>* environment_;
    std::unique_ptr<Page> page_;
};

std::wstring* BrowserView::folder_ = nullptr;
pmb::Ref<pmb::Environment>* BrowserView::environment_ = nullptr;

// The two pages come from one environment. A message posted by one page reaches only that page's
// handler, and each page keeps its own title and source.
TEST_F(BrowserView, TwoPagesOfOneBrowserKeepApart) {
    Page other(environment_->get());
    ASSERT_TRUE(other.ok());
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"one.html", "<title>one</title>")));
    ASSERT_TRUE(other.NavigateAndWait(Document(L"two.html", "<title>two</title>")));
    int mine = 0, theirs = 0;
    pmb::EventToken a, b;
    page_->view()->AddWebMessageReceived([&](pmb::WebMessageReceivedArgs&) { return ++mine, S_OK; },
                                         &a);
    other.view()->AddWebMessageReceived(
        [&](pmb::WebMessageReceivedArgs&) { return ++theirs, S_OK; }, &b);
    std::wstring title;
    ASSERT_HRESULT_SUCCEEDED(other.Run(L"chrome.webview.postMessage('x'); document.title", &title));
    EXPECT_EQ(title, L"\"two\"");
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"document.title", &title));
    EXPECT_EQ(title, L"\"one\"");
    // The message can arrive after Run has returned, so the test pumps for it. Checking mine only
    // once theirs has been counted gives a stray delivery to this page its chance to show.
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return theirs == 1; }));
    EXPECT_EQ(mine, 0);
    std::wstring source;
    page_->view()->GetSource(&source);
    EXPECT_NE(source.find(L"one.html"), std::wstring::npos);
}

struct ScriptCase {
    const wchar_t* script;
    const wchar_t* json;  // null: the script fails
};

TEST_F(BrowserView, ScriptResultsComeBackAsJsonText) {
    const ScriptCase cases[] = {
        {L"'say \"hi\"\\n\\\\'", L"\"say \\\"hi\\\"\\n\\\\\""},
        {L"'a\\u2028b'", L"\"a\u2028b\""},
        {L"'\\u{1F600}x'", L"\"\U0001F600x\""},
        {L"'\\u0001\\t'", L"\"\\u0001\\t\""},
        {L"'\\u00e9/\\u007f\\u001f'", L"\"\u00e9/\u007f\\u001f\""},
        {L"'\\uD800x\\uDC00'", L"\"\\ud800x\\udc00\""},
        {L"6 * 7", L"42"},
        {L"0.5", L"0.5"},
        {L"1 < 2", L"true"},
        {L"({a: [1, 'x', null], b: {c: false}})", L"{\"a\":[1,\"x\",null],\"b\":{\"c\":false}}"},
        {L"undefined", L"null"},
        {L"null", L"null"},
        {L"NaN", L"null"},
        {L"throw new Error('boom')", nullptr},
        {L"this is not a script", nullptr},
    };
    for (const ScriptCase& c : cases) {
        std::wstring json;
        const HRESULT hr = page_->Run(c.script, &json);
        // A failing script still sets the output to the text null, not to an empty string.
        if (c.json == nullptr) {
            EXPECT_TRUE(FAILED(hr)) << c.script;
            EXPECT_EQ(json, L"null") << c.script;
        } else {
            EXPECT_HRESULT_SUCCEEDED(hr) << c.script;
            EXPECT_EQ(json, c.json) << c.script;
        }
    }
}

TEST_F(BrowserView, TenMegabyteStringsTravelBothWays) {
    // The first character is U+3042 and the last is '!', so losing or garbling a character at
    // either end changes the comparison.
    const size_t size = 10 * 1024 * 1024 + 7;
    std::wstring big(size, L'x');
    big[0] = L'\u3042';
    big[size - 1] = L'!';
    std::wstring json;
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"window.big = '" + big + L"'; big.length", &json, 60000));
    // No character here needs a surrogate pair, so the script's length is exactly size: 10 * 1024
    // * 1024 + 7 = 10485767.
    EXPECT_EQ(json, std::to_wstring(size));
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"big", &json, 60000));
    EXPECT_EQ(json, L"\"" + big + L"\"");
}

// A 10 MB mail body read by script arrives whole, with its escapes intact, read after read. How
// long the read takes against the protocol's own call is bench-browser's figure.
TEST_F(BrowserView, TenMegabyteStringResultArrivesWhole) {
    const size_t size = 10 * 1024 * 1024;
    std::wstring json;
    // The string is U+3042, a quote, a line break, size - 4 x's and '!'. With size = 10485760 that
    // is 3 + 10485756 + 1 = 10485760 characters.
    ASSERT_HRESULT_SUCCEEDED(page_->Run(
        L"window.body = '\u3042\"\\n' + 'x'.repeat(" + std::to_wstring(size - 4) + L") + '!'; 1",
        &json, 60000));
    for (int i = 0; i < 3; ++i) {
        ASSERT_HRESULT_SUCCEEDED(page_->Run(L"body", &json, 60000));
        ASSERT_EQ(json.size(), size + 4);  // two quotes, and the escapes of " and the line break
        // The first six characters of the JSON are the opening quote, U+3042, backslash-quote and
        // backslash-n.
        EXPECT_EQ(json.substr(0, 6), L"\"\u3042\\\"\\n");
        // The last three characters are the final x, the '!' and the closing quote.
        EXPECT_EQ(json.substr(json.size() - 3), L"x!\"");
    }
}

// All three posts raise the event. Only the string gives its text back. For the object and the
// number, TryGetWebMessageAsString returns E_INVALIDARG.
TEST_F(BrowserView, PageMessagesArriveAsStringsOnly) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"messages.html", "<p>messages</p>")));
    std::vector<std::pair<HRESULT, std::wstring>> received;
    pmb::EventToken token;
    page_->view()->AddWebMessageReceived(
        [&](pmb::WebMessageReceivedArgs& args) {
            std::wstring text;
            const HRESULT hr = args.TryGetWebMessageAsString(&text);
            received.emplace_back(hr, text);
            return S_OK;
        },
        &token);
    ASSERT_HRESULT_SUCCEEDED(page_->Run(
        L"chrome.webview.postMessage('click \u3042'); chrome.webview.postMessage({a: 1}); "
        L"chrome.webview.postMessage(7)"));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return received.size() == 3; }));
    // The indexes assume the messages arrive in the order the script posted them.
    EXPECT_HRESULT_SUCCEEDED(received[0].first);
    EXPECT_EQ(received[0].second, L"click \u3042");
    EXPECT_EQ(received[1].first, E_INVALIDARG);
    EXPECT_EQ(received[2].first, E_INVALIDARG);
}

TEST_F(BrowserView, CancelledNavigationKeepsTheDocument) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"first.html", "<p id=k>first</p>")));
    std::wstring seen;
    BOOL success = TRUE;
    // status starts at -1 so the pump at 602 waits until the completion handler has stored a web
    // error status.
    int status = -1;
    pmb::EventToken starting, completed;
    page_->view()->AddNavigationStarting(
        [&](pmb::NavigationStartingArgs& args) {
            args.GetUri(&seen);
            // The handler cancels every navigation, and its HRESULT is whatever PutCancel returns.
            return args.PutCancel(TRUE);
        },
        &starting);
    page_->view()->AddNavigationCompleted(
        [&](pmb::NavigationCompletedArgs& args) {
            args.GetIsSuccess(&success);
            return args.GetWebErrorStatus(&status);
        },
        &completed);
    ASSERT_HRESULT_SUCCEEDED(
        page_->view()->Navigate(Document(L"second.html", "<p id=k>second</p>").c_str()));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return status >= 0; }));
    EXPECT_FALSE(success);
    EXPECT_NE(seen.find(L"second.html"), std::wstring::npos);
    // A link the user follows is refused the same way.
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"location.href = 'second.html'"));
    // Nothing signals the script's refused navigation, so the test waits a fixed 1500 and then
    // checks that the text is still first.
    pmbtest::PumpUntil([] { return false; }, 1500);
    std::wstring text;
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"document.getElementById('k').textContent", &text));
    EXPECT_EQ(text, L"\"first\"");
}

// Pages opened by our page, counted by the browser.
int CountPopups(pmb::View* view) {
    int popups = -1;
    view->CallDevToolsProtocolMethod(
        L"Target.getTargets", L"{}", [&](HRESULT, const wchar_t* json) {
            const std::wstring text = json;
            popups = 0;
            // Advancing at past each match start keeps the same occurrence from being found twice.
            for (size_t at = 0; (at = text.find(L"\"openerId\"", at)) != std::wstring::npos; ++at)
                ++popups;
            return S_OK;
        });
    pmbtest::PumpUntil([&] { return popups >= 0; });
    return popups;
}

// The handler reads handle at each request. It is FALSE for the first window.open, so a popup
// opens, and TRUE for the second, so nothing should open.
TEST_F(BrowserView, HandledNewWindowOpensNothing) {
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"opener.html", "<p>opener</p>")));
    std::vector<std::wstring> uris;
    BOOL handle = FALSE;
    pmb::EventToken token;
    page_->view()->AddNewWindowRequested(
        [&](pmb::NewWindowRequestedArgs& args) {
            std::wstring uri;
            args.GetUri(&uri);
            uris.push_back(uri);
            return args.PutHandled(handle);
        },
        &token);
    // Not handled: the window opens, as in a browser.
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"window.open('about:blank#one'); 1"));
    // Each evaluation of the condition makes a fresh protocol round trip through CountPopups.
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return CountPopups(page_->view()) == 1; }));
    handle = TRUE;
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"window.open('about:blank#two'); 1"));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return uris.size() == 2; }));
    EXPECT_EQ(uris[1], L"about:blank#two");
    // The fixed wait gives a wrongly opened second window time to appear before the recount.
    pmbtest::PumpUntil([] { return false; }, 1500);
    EXPECT_EQ(CountPopups(page_->view()), 1) << "the handled window was closed";
}

// The filters catch images at any URL and stylesheets ending in .css. The handler answers each
// caught request with a 403 response made by the shared environment.
TEST_F(BrowserView, FilteredImageAndStyleSheetAreRefused) {
    pmbtest::WriteFile(*folder_, L"red.css", "p { color: rgb(255, 0, 0); }");
    // A 1x1 GIF.
    pmbtest::WriteFile(
        *folder_, L"dot.gif",
        std::string(
            "GIF89a\x01\x00\x01\x00\x80\x00\x00\x00\x00\x00\xff\xff\xff!"
            "\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02D\x01\x00;",
            43));
    // The handler captures this reference to create responses while the page loads.
    pmb::Ref<pmb::Environment>& environment = *environment_;
    std::vector<pmb::ResourceContext> contexts;
    pmb::EventToken token;
    page_->view()->AddWebResourceRequestedFilter(L"*", pmb::kResourceImage);
    page_->view()->AddWebResourceRequestedFilter(L"*.css", pmb::kResourceStylesheet);
    page_->view()->AddWebResourceRequested(
        [&](pmb::WebResourceRequestedArgs& args) {
            pmb::ResourceContext context;
            args.GetResourceContext(&context);
            contexts.push_back(context);
            pmb::WebResourceResponse* response = nullptr;
            environment->CreateWebResourceResponse(403, L"Blocked by PmHtmlView", L"", &response);
            args.PutResponse(response);
            response->Release();
            return S_OK;
        },
        &token);
    ASSERT_TRUE(page_->NavigateAndWait(
        Document(L"filtered.html",
                 "<link rel=stylesheet href=red.css><p id=p>text</p><img id=i src=dot.gif>")));
    std::wstring json;
    ASSERT_HRESULT_SUCCEEDED(
        page_->Run(L"[getComputedStyle(document.getElementById('p')).color, "
                   L"document.getElementById('i').naturalWidth]",
                   &json));
    // With both requests refused, the paragraph keeps the default black and the image has a
    // naturalWidth of 0.
    EXPECT_EQ(json, L"[\"rgb(0, 0, 0)\",0]");
    // Sorting makes the check independent of which request came first. The expected list is
    // written in that sorted order.
    std::sort(contexts.begin(), contexts.end());
    EXPECT_EQ(contexts,
              (std::vector<pmb::ResourceContext>{pmb::kResourceStylesheet, pmb::kResourceImage}));

    // Without the filter the same document gets both.
    page_->view()->RemoveEvent(token);
    // This page never had the filters added, so the same markup under another name loads both
    // resources: red text and a naturalWidth of 1.
    Page plain(environment.get());
    ASSERT_TRUE(plain.NavigateAndWait(
        Document(L"filtered2.html",
                 "<link rel=stylesheet href=red.css><p id=p>text</p><img id=i src=dot.gif>")));
    ASSERT_HRESULT_SUCCEEDED(
        plain.Run(L"[getComputedStyle(document.getElementById('p')).color, "
                  L"document.getElementById('i').naturalWidth]",
                  &json));
    EXPECT_EQ(json, L"[\"rgb(255, 0, 0)\",1]");
}

TEST_F(BrowserView, MailScriptNeverRunsWhileOurScriptsDo) {
    // The mail tries to run script in five ways: onload, an inline script, onerror, a javascript:
    // link and onclick. Each would set the title.
    const std::string mail =
        "<body onload=\"document.title='onload ran'\">"
        "<script>document.title = 'inline ran';</script>"
        "<img src=missing.png onerror=\"document.title='onerror ran'\">"
        "<a id=a href=\"javascript:document.title='link ran'\">link</a>"
        "<button id=b onclick=\"document.title='onclick ran'\">b</button></body>";
    ASSERT_TRUE(page_->NavigateAndWait(Document(L"mail.html", mail)));
    std::vector<std::wstring> messages;
    // The pump at 717 watches messages, which the page fills as messages arrive.
    page_->CollectMessages(&messages);
    ASSERT_HRESULT_SUCCEEDED(page_->Run(
        L"document.addEventListener('click', () => chrome.webview.postMessage('click'));"
        L"document.getElementById('b').click(); document.getElementById('a').click(); 1"));
    ASSERT_TRUE(pmbtest::PumpUntil([&] { return !messages.empty(); }));
    EXPECT_EQ(messages[0], L"click");
    // After the clicks, the fixed 500 wait gives any mail handler time to run before the title is
    // read. An empty title shows that none of them ran, while our own listener did post click.
    pmbtest::PumpUntil([] { return false; }, 500);
    std::wstring title;
    ASSERT_HRESULT_SUCCEEDED(page_->Run(L"document.title", &title));
    EXPECT_EQ(title, L"\"\"");
    std::wstring edited;
    // Editing still works on the mail: in design mode, execCommand bold on the link's contents
    // wraps its text in b.
    ASSERT_HRESULT_SUCCEEDED(
        page_->Run(L"document.designMode = 'on'; const r = document.createRange(); "
                   L"r.selectNodeContents(document.getElementById('a'));"
                   L"getSelection().removeAllRanges(); getSelection().addRange(r); "
                   L"document.execCommand('bold');"
                   L"document.getElementById('a').innerHTML",
                   &edited));
    EXPECT_EQ(edited, L"\"<b>link</b>\"");
}

}  // namespace
