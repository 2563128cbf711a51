// A document from a web server gets the same no-script policy as a file: the policy is put onto
// the server's answer on its way to the page.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

#include "BrowserTestSupport.h"

namespace {

// Answers every request on loopback with one page until stopped.
class TinyWebServer {
public:
    // Binding to loopback with port 0 lets the system choose a free port, which getsockname reads
    // back. The serving thread starts last, after port_ is set.
    explicit TinyWebServer(std::string page) : page_(std::move(page)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof(address));
        listen(listener_, 8);
        int length = sizeof(address);
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Run(); });
    }
    // Run checks stop_ at least every 100 ms, so join returns promptly. The listener is closed
    // only after the thread can no longer use it.
    ~TinyWebServer() {
        stop_ = true;
        thread_.join();
        closesocket(listener_);
    }
    unsigned short port() const { return port_; }
    int served() const { return served_; }

private:
    void Run() {
        while (!stop_) {
            fd_set ready;
            FD_ZERO(&ready);
            FD_SET(listener_, &ready);
            timeval wait{0, 100000};
            // select waits at most 100 ms. A timeout (0) or an error loops back to check stop_
            // again, and only a ready listener goes on to accept.
            if (select(0, &ready, nullptr, nullptr, &wait) != 1) continue;
            SOCKET s = accept(listener_, nullptr, nullptr);
            std::string request;
            char chunk[1024];
            int n;
            // Reads until the end of the headers or until the peer closes. Any request body is
            // ignored.
            while (request.find("\r\n\r\n") == std::string::npos &&
                   (n = recv(s, chunk, sizeof(chunk), 0)) > 0)
                request.append(chunk, n);
            // Only a request line starting with "GET / " gets the page and counts in served_. Any
            // other path, such as an icon, gets an empty 404.
            const bool page = request.rfind("GET / ", 0) == 0;
            const std::string body = page ? page_ : "";
            const std::string reply =
                std::string(page ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                "Content-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) +
                "\r\nConnection: close\r\n\r\n" + body;
            send(s, reply.data(), static_cast<int>(reply.size()), 0);
            if (page) ++served_;
            shutdown(s, SD_SEND);
            closesocket(s);
        }
    }

    std::string page_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<int> served_{0};
    std::thread thread_;
};

TEST(BrowserHttpDocument, ServedPageRunsNoScriptOfItsOwn) {
    // The inline script and the onload handler would each set the title, so an empty title shows
    // neither script ran.
    TinyWebServer server(
        "<body onload=\"document.title='onload ran'\"><script>document.title='inline ran'</script>"
        "<p id=p>served</p></body>");
    const auto environment = pmbtest::StartEnvironment(pmbtest::FreshFolder());
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    ASSERT_TRUE(page.NavigateAndWait(L"http://127.0.0.1:" + std::to_wstring(server.port()) + L"/"));
    // Exactly one request for the page reached the server.
    EXPECT_EQ(server.served(), 1);
    std::wstring json;
    ASSERT_HRESULT_SUCCEEDED(
        page.Run(L"[document.title, document.getElementById('p').textContent]", &json));
    // The paragraph's text shows the served document itself was loaded, and its title stayed
    // empty.
    EXPECT_EQ(json, L"[\"\",\"served\"]");
}

}  // namespace
