// The view's side of request interception: navigation decisions, the application's resource
// filters, and serving documents with a policy that keeps their own scripts from running.
#include "platform/browser/View.h"

#include <cwctype>

#include "platform/ScopedWin.h"
#include "platform/browser/ViewArgs.h"

namespace pmb {

namespace {

// The Content-Security-Policy value put on documents served from files and on intercepted server
// responses, so their own scripts are blocked.
constexpr char kNoScriptPolicy[] = "script-src 'none'";
// Passed as the web error status of the completed event when a handler cancels a navigation.
constexpr int kOperationCanceled = 14;

// Only "%" followed by two hex digits is decoded; a stray or truncated "%" is copied as it is, so
// "a%2Fb" becomes "a/b" and "100%" stays "100%".
std::string PercentDecode(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size() &&
            isxdigit(static_cast<unsigned char>(text[i + 1])) &&
            isxdigit(static_cast<unsigned char>(text[i + 2]))) {
            out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            out += text[i];
        }
    }
    return out;
}

// Works on UTF-8 bytes: letters, digits and "/-._~:" stay, every other byte becomes %XX in
// uppercase hex, so a space becomes "%20".
std::string PercentEncodePath(const std::string& path) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : path) {
        if (isalnum(c) || strchr("/-._~:", c) != nullptr) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

// Compares only the prefix's length, ignoring case; a text shorter than the prefix fails because
// its terminator differs.
bool StartsWithNoCase(const std::wstring& text, const wchar_t* prefix) {
    return _wcsnicmp(text.c_str(), prefix, wcslen(prefix)) == 0;
}

// The Windows path of a file: URL the browser asks for.
std::wstring LocalPathOfFileUrl(const std::string& url) {
    std::string path = url.substr(strlen("file://"));
    const size_t query = path.find_first_of("?#");
    if (query != std::string::npos) path.resize(query);
    std::wstring decoded = FromUtf8(PercentDecode(path));
    if (decoded.size() >= 3 && decoded[0] == L'/' && decoded[2] == L':') {
        decoded.erase(0, 1);
        for (wchar_t& c : decoded)
            if (c == L'/') c = L'\\';
        return decoded;
    }
    return RunningUnderWine() ? WindowsPathOfUnix(decoded) : decoded;
}

// "file:///C:/...": what a Windows path in a page (a picture's src while a mail is edited) turns
// into. The browser itself would look for it in its own file system, where it does not exist.
bool IsDriveFileUrl(const std::string& url) {
    return url.size() > 11 && _strnicmp(url.c_str(), "file:///", 8) == 0 &&
           isalpha(uint8_t(url[8])) && url[9] == ':' && url[10] == '/';
}

bool ReadWholeFile(const std::wstring& path, std::string* bytes) {
    // The share flags let a file be read while other programs hold it open for writing or
    // deletion.
    ScopedKernelHandle file(CreateFileW(path.c_str(), GENERIC_READ,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                        nullptr, OPEN_EXISTING, 0, nullptr));
    LARGE_INTEGER size;
    // Fails when the file cannot be opened, its size cannot be read, or it is larger than 1 GiB.
    if (!file || !GetFileSizeEx(file.get(), &size) || size.QuadPart > (1LL << 30)) return false;
    bytes->resize(static_cast<size_t>(size.QuadPart));
    DWORD read = 0;
    // An empty file succeeds without calling ReadFile; otherwise a short read counts as failure.
    return bytes->empty() || (ReadFile(file.get(), bytes->data(), static_cast<DWORD>(bytes->size()),
                                       &read, nullptr) &&
                              read == bytes->size());
}

// The extension is whatever follows the last dot, so "C:\a.b\file" yields "b\file"; an unknown or
// missing extension is served as text/html.
std::string ContentTypeOf(const std::wstring& path) {
    const size_t dot = path.rfind(L'.');
    const std::wstring ext = dot == std::wstring::npos ? L"" : path.substr(dot + 1);
    static const std::pair<const wchar_t*, const char*> kImageTypes[] = {
        {L"png", "image/png"},   {L"gif", "image/gif"},    {L"jpg", "image/jpeg"},
        {L"jpeg", "image/jpeg"}, {L"bmp", "image/bmp"},    {L"svg", "image/svg+xml"},
        {L"webp", "image/webp"}, {L"ico", "image/x-icon"}, {L"css", "text/css"}};
    for (const auto& [name, type] : kImageTypes)
        if (_wcsicmp(ext.c_str(), name) == 0) return type;
    if (_wcsicmp(ext.c_str(), L"txt") == 0) return "text/plain";
    if (_wcsicmp(ext.c_str(), L"xml") == 0 || _wcsicmp(ext.c_str(), L"xhtml") == 0)
        return "application/xhtml+xml";
    return "text/html";
}

// "Name: value" lines of a response the application made.
Json HeaderEntries(const std::wstring& headers) {
    // Accepts LF or CRLF line ends and drops lines without a colon; spaces after the colon are
    // removed, so "X-A: 1\r\nbad" gives one entry named "X-A" with value "1".
    Json entries = Json::array();
    size_t pos = 0;
    while (pos < headers.size()) {
        size_t end = headers.find(L'\n', pos);
        if (end == std::wstring::npos) end = headers.size();
        std::wstring line = headers.substr(pos, end - pos);
        if (!line.empty() && line.back() == L'\r') line.pop_back();
        const size_t colon = line.find(L':');
        if (colon != std::wstring::npos) {
            std::wstring value = line.substr(colon + 1);
            while (!value.empty() && value[0] == L' ') value.erase(0, 1);
            entries.push_back({{"name", ToUtf8(line.substr(0, colon))}, {"value", ToUtf8(value)}});
        }
        // Past the last line end + 1 exceeds the size and ends the loop.
        pos = end + 1;
    }
    return entries;
}

}  // namespace

// Standard alphabet with padding: every three bytes give four characters, a trailing single byte
// gives two plus "==" and two bytes give three plus "=", so "M" becomes "TQ==".
std::string Base64(const std::string& bytes) {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n =
            (uint8_t(bytes[i]) << 16) | (uint8_t(bytes[i + 1]) << 8) | uint8_t(bytes[i + 2]);
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += kAlphabet[(n >> 6) & 63];
        out += kAlphabet[n & 63];
    }
    if (i < bytes.size()) {
        uint32_t n = uint8_t(bytes[i]) << 16;
        if (i + 1 < bytes.size()) n |= uint8_t(bytes[i + 1]) << 8;
        out += kAlphabet[n >> 18];
        out += kAlphabet[(n >> 12) & 63];
        out += i + 1 < bytes.size() ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::wstring BrowserUrlOf(const std::wstring& uri) {
    std::wstring path;
    if (StartsWithNoCase(uri, L"file:")) {
        path = LocalPathOfFileUrl(ToUtf8(uri));
    } else if (uri.size() >= 3 && iswalpha(uri[0]) && uri[1] == L':' &&
               (uri[2] == L'\\' || uri[2] == L'/')) {
        path = uri;
    } else {
        return uri;
    }
    if (!RunningUnderWine()) {
        for (wchar_t& c : path)
            if (c == L'\\') c = L'/';
        return L"file:///" + FromUtf8(PercentEncodePath(ToUtf8(path)));
    }
    return L"file://" + FromUtf8(PercentEncodePath(ToUtf8(UnixPathOf(path))));
}

// "*" matches any run including none, "?" exactly one character, others compare without case, and
// the whole text must match: "*.png" matches "A.PNG" but not "a.png?x".
bool WildcardMatch(const wchar_t* pattern, const wchar_t* text) {
    if (*pattern == 0) return *text == 0;
    if (*pattern == L'*')
        return WildcardMatch(pattern + 1, text) || (*text != 0 && WildcardMatch(pattern, text + 1));
    if (*text == 0) return false;
    if (*pattern != L'?' && towlower(*pattern) != towlower(*text)) return false;
    return WildcardMatch(pattern + 1, text + 1);
}

// Exact, case-sensitive match on the resource type name; any other name gives kResourceOther.
ResourceContext ResourceContextOf(const std::string& type) {
    static const std::pair<const char*, ResourceContext> kTypes[] = {
        {"Document", kResourceDocument}, {"Stylesheet", kResourceStylesheet},
        {"Image", kResourceImage},       {"Media", kResourceMedia},
        {"Font", kResourceFont},         {"Script", kResourceScript},
        {"XHR", kResourceXhr},           {"Fetch", kResourceFetch}};
    for (const auto& [name, context] : kTypes)
        if (type == name) return context;
    return kResourceOther;
}

// Order matters: the response stage first, then the page's own navigation event, then the
// application's filters, then the view's serving of documents and drive files, and only then an
// unchanged continue.
void ViewImpl::OnRequestPaused(const Json& params) {
    const std::string requestId = JsonString(params, "requestId");
    const Json& request = JsonMember(params, "request");
    const std::string url = JsonString(request, "url");
    const ResourceContext context = ResourceContextOf(JsonString(params, "resourceType"));
    // A status is present only at the response stage, which ServeDocument asks for on http and
    // https documents, so no events are raised twice for one request.
    if (!JsonMember(params, "responseStatusCode").is_null()) return ServeFetchedDocument(params);

    // Only documents of the page's main frame, whose frame id equals the target id, raise
    // NavigationStarting; other frames' documents go straight to the filters.
    if (context == kResourceDocument && JsonString(params, "frameId") == targetId_) {
        NavigationStartingRecord args;
        args.uri = FromUtf8(url);
        navigationStarting_.Raise(closed_, args);
        // A handler may have closed the view (its event sink keeps it alive); the page goes
        // with it, so the request needs no answer.
        if (closed_) return;
        if (args.cancel) {
            // Failing the request keeps the current document in place.
            Send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
            return OnNavigationRefused(args.uri);
        }
    }
    // Filters run before the view's own serving, so an application response replaces the file or
    // server document.
    if (OfferToFilters(requestId, FromUtf8(url), context)) return;
    if (context == kResourceDocument) return ServeDocument(requestId, url);
    // A picture or style referring to a drive path is read from local disk by the view rather than
    // left to the browser.
    if (IsDriveFileUrl(url)) return ServeDocument(requestId, url);
    Send("Fetch.continueRequest", {{"requestId", requestId}});
}

// Marks the refusal and reports a failed completion with kOperationCanceled as its status.
void ViewImpl::OnNavigationRefused(const std::wstring& url) {
    refusedNavigation_ = true;
    RaiseNavigationCompleted(false, kOperationCanceled);
}

// Returns true when the request was answered or the view closed during the event, false when no
// filter matched or no handler put a response, so the caller continues with its own handling.
bool ViewImpl::OfferToFilters(const std::string& requestId, const std::wstring& url,
                              ResourceContext context) {
    bool matched = false;
    // One matching filter is enough to raise the event once; kResourceAll matches every context.
    for (const Filter& filter : filters_)
        if ((filter.context == kResourceAll || filter.context == context) &&
            WildcardMatch(filter.pattern.c_str(), url.c_str()))
            matched = true;
    if (!matched) return false;
    WebResourceRequestedRecord args;
    args.uri = url;
    args.context = context;
    webResourceRequested_.Raise(closed_, args);
    if (closed_) return true;
    if (!args.response) return false;
    // A status left at 200 covers a response whose getter fails.
    int status = 200;
    std::wstring reason;
    args.response->GetStatusCode(&status);
    args.response->GetReasonPhrase(&reason);
    // The body is always empty, so an application response carries only status, reason and
    // headers.
    Json fulfil = {{"requestId", requestId},
                   {"responseCode", status},
                   {"responseHeaders", HeaderEntries(args.response->headers())},
                   {"body", ""}};
    if (!reason.empty()) fulfil["responsePhrase"] = ToUtf8(reason);
    Send("Fetch.fulfillRequest", std::move(fulfil));
    return true;
}

void ViewImpl::ServeDocument(const std::string& requestId, const std::string& url) {
    // Scheme comparison is case-sensitive; http and https continue with response interception,
    // other schemes that are not file continue untouched.
    if (url.compare(0, 5, "http:") == 0 || url.compare(0, 6, "https:") == 0) {
        // The policy goes onto the server's answer when it arrives.
        Send("Fetch.continueRequest", {{"requestId", requestId}, {"interceptResponse", true}});
        return;
    }
    if (url.compare(0, 5, "file:") != 0) {
        Send("Fetch.continueRequest", {{"requestId", requestId}});
        return;
    }
    const std::wstring path = LocalPathOfFileUrl(url);
    std::string bytes;
    // A missing, unreadable or oversized file fails the request instead of letting the browser
    // look for it.
    if (!ReadWholeFile(path, &bytes)) {
        Send("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
        return;
    }
    Json headers = Json::array({{{"name", "Content-Type"}, {"value", ContentTypeOf(path)}},
                                {{"name", "Content-Security-Policy"}, {"value", kNoScriptPolicy}}});
    Send("Fetch.fulfillRequest", {{"requestId", requestId},
                                  {"responseCode", 200},
                                  {"responseHeaders", std::move(headers)},
                                  {"body", Base64(bytes)}});
}

// Redirects pass through unchanged so the browser follows them; for other statuses the server's
// own Content-Security-Policy headers, matched without case, are replaced by the no-script policy.
void ViewImpl::ServeFetchedDocument(const Json& params) {
    const std::string requestId = JsonString(params, "requestId");
    const int status = static_cast<int>(JsonInt(params, "responseStatusCode"));
    if (status >= 300 && status < 400) {
        Send("Fetch.continueResponse", {{"requestId", requestId}});
        return;
    }
    Json headers = Json::array();
    const Json& original = JsonMember(params, "responseHeaders");
    if (original.is_array())
        for (const Json& header : original)
            if (_stricmp(JsonString(header, "name").c_str(), "Content-Security-Policy") != 0)
                headers.push_back(header);
    headers.push_back({{"name", "Content-Security-Policy"}, {"value", kNoScriptPolicy}});
    // The captured reference keeps the view alive until the body reply arrives.
    Ref<ViewImpl> self = Ref<ViewImpl>::Share(this);
    Send("Fetch.getResponseBody", {{"requestId", requestId}},
         [self, requestId, status, headers](HRESULT error, const Json& result) {
             if (FAILED(error)) {
                 self->Send("Fetch.failRequest",
                            {{"requestId", requestId}, {"errorReason", "Failed"}});
                 return;
             }
             std::string body = JsonString(result, "body");
             // A body that did not arrive in base64 is encoded, because fulfillRequest takes its
             // body in base64.
             if (!JsonBool(result, "base64Encoded")) body = Base64(body);
             self->Send("Fetch.fulfillRequest", {{"requestId", requestId},
                                                 {"responseCode", status},
                                                 {"responseHeaders", headers},
                                                 {"body", body}});
         });
}

}  // namespace pmb
