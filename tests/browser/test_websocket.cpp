// Our WebSocket client against a small server of the test's own on loopback: frames the browser
// may send but seldom does (fragments, pings, every length form) and masking of what we send.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "platform/browser/WebSocket.h"

namespace {

bool SendAll(SOCKET s, const std::string& bytes) {
    return send(s, bytes.data(), static_cast<int>(bytes.size()), 0) ==
           static_cast<int>(bytes.size());
}

bool ReadAll(SOCKET s, void* buffer, size_t size) {
    char* out = static_cast<char*>(buffer);
    while (size > 0) {
        const int n = recv(s, out, static_cast<int>(size), 0);
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// An unmasked server frame with the shortest length form.
std::string Frame(unsigned char first, const std::string& payload) {
    std::string frame(1, static_cast<char>(first));
    const uint64_t size = payload.size();
    if (size < 126) {
        frame += static_cast<char>(size);
    } else if (size <= 0xFFFF) {
        frame += static_cast<char>(126);
        frame += static_cast<char>(size >> 8);
        frame += static_cast<char>(size);
    } else {
        frame += static_cast<char>(127);
        for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(size >> shift);
    }
    return frame + payload;
}

// Reads one client frame; false unless it is masked. Returns opcode and unmasked payload.
bool ReadClientFrame(SOCKET s, int* opcode, std::string* payload) {
    unsigned char head[2];
    if (!ReadAll(s, head, 2) || (head[1] & 0x80) == 0) return false;
    *opcode = head[0] & 0x0F;
    uint64_t size = head[1] & 0x7F;
    if (size >= 126) {
        unsigned char ext[8];
        const int count = size == 126 ? 2 : 8;
        if (!ReadAll(s, ext, count)) return false;
        size = 0;
        for (int i = 0; i < count; ++i) size = (size << 8) | ext[i];
    }
    unsigned char mask[4];
    if (!ReadAll(s, mask, 4)) return false;
    payload->resize(size);
    if (size > 0 && !ReadAll(s, payload->data(), size)) return false;
    for (size_t i = 0; i < payload->size(); ++i) (*payload)[i] ^= mask[i & 3];
    return true;
}

struct ServerLog {
    std::string request;
    std::string firstMessage;
    std::string pong;
    bool masked = false;
};

void Serve(SOCKET listener, ServerLog* log) {
    SOCKET s = accept(listener, nullptr, nullptr);
    char chunk[1];
    while (log->request.find("\r\n\r\n") == std::string::npos && recv(s, chunk, 1, 0) == 1)
        log->request += chunk[0];
    SendAll(s,
            "HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Accept: x\r\n\r\n");
    int opcode = 0;
    log->masked = ReadClientFrame(s, &opcode, &log->firstMessage);
    // A message in two fragments with a ping between them, then the longer length forms.
    SendAll(s, Frame(0x01, "frag") + Frame(0x89, "are you there") + Frame(0x80, "mented"));
    SendAll(s, Frame(0x81, std::string(300, 'm')) + Frame(0x81, std::string(70000, 'L')));
    std::string pong;
    if (ReadClientFrame(s, &opcode, &pong) && opcode == 0xA) log->pong = pong;
    SendAll(s, Frame(0x88, ""));
    closesocket(s);
}

TEST(BrowserWebSocket, HandlesFragmentsPingsAndEveryLengthForm) {
    WSADATA data;
    ASSERT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    ASSERT_EQ(listen(listener, 1), 0);
    int length = sizeof(address);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    ServerLog log;
    std::thread server(Serve, listener, &log);

    pmb::WebSocket client;
    ASSERT_TRUE(client.Connect(ntohs(address.sin_port), "/devtools/browser/abc"));
    const std::string big(100000, 'q');
    ASSERT_TRUE(client.SendText(big));
    std::string message;
    ASSERT_TRUE(client.ReceiveText(&message));
    EXPECT_EQ(message, "fragmented");
    ASSERT_TRUE(client.ReceiveText(&message));
    EXPECT_EQ(message, std::string(300, 'm'));
    ASSERT_TRUE(client.ReceiveText(&message));
    EXPECT_EQ(message, std::string(70000, 'L'));
    EXPECT_FALSE(client.ReceiveText(&message)) << "a close frame ends the connection";
    server.join();
    closesocket(listener);

    EXPECT_EQ(log.request.rfind("GET /devtools/browser/abc HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(log.request.find("Upgrade: websocket\r\n"), std::string::npos);
    EXPECT_NE(log.request.find("Sec-WebSocket-Version: 13\r\n"), std::string::npos);
    EXPECT_TRUE(log.masked);
    EXPECT_EQ(log.firstMessage, big);
    EXPECT_EQ(log.pong, "are you there");
}

}  // namespace
