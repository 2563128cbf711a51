// A WebSocket client over a blocking Winsock stream, enough for the DevTools protocol: the
// opening handshake, masked client frames, text messages of any size (64-bit lengths),
// fragmented messages, ping/pong and close.
#pragma once

#include <stdint.h>

#include <mutex>
#include <string>

namespace pmb {

class WebSocket {
public:
    WebSocket() = default;
    ~WebSocket();
    WebSocket(const WebSocket&) = delete;
    WebSocket& operator=(const WebSocket&) = delete;

    // Connects to 127.0.0.1:port and asks for `path`; false when the server refuses.
    bool Connect(unsigned short port, const std::string& path);
    // Sends one text message; safe to call from any thread.
    bool SendText(const std::string& text);
    // Blocks for the next whole text message; false once the connection is closed.
    bool ReceiveText(std::string* text);
    // Ends the connection; a thread blocked in ReceiveText returns false.
    void Shutdown();

private:
    bool SendFrame(unsigned char opcode, const char* data, size_t size);
    bool ReadExact(void* buffer, size_t size);
    bool ReadHandshakeReply();

    uintptr_t socket_ = ~uintptr_t{0};  // a SOCKET; the header stays free of Winsock
    std::mutex sendLock_;
    std::string pending_;  // bytes read past the handshake reply
    uint32_t maskState_ = 1;
};

}  // namespace pmb
