/*
 * Speaks the client side of WebSocket over one blocking TCP socket to a loopback port. Connect
 * opens the socket, sends the HTTP upgrade request and reads the reply. Any bytes past the reply's
 * header stay in pending_, and ReadExact hands them out before reading the socket again. SendText,
 * and the pong that ReceiveText answers a ping with, both write through SendFrame under sendLock_,
 * so one thread may send while another blocks in ReceiveText. maskState_ is seeded once in Connect
 * and stepped on each frame to make that frame's mask; Shutdown wakes a blocked reader and the
 * destructor closes the socket.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/browser/WebSocket.h"

#include <random>
#include <vector>

namespace pmb {

namespace {

constexpr unsigned char kOpContinuation = 0x0;
constexpr unsigned char kOpText = 0x1;
constexpr unsigned char kOpBinary = 0x2;
constexpr unsigned char kOpClose = 0x8;
constexpr unsigned char kOpPing = 0x9;
constexpr unsigned char kOpPong = 0xA;

std::string RandomKey() {
    static const char kAlphabet[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::random_device device;
    std::string key;
    // 16 random bytes in base64 are 22 characters and "==".
    for (int i = 0; i < 21; ++i) key += kAlphabet[device() % 64];
    // The last character carries the two bits left over from 128 (21 characters give 126), with
    // its low four bits zero, so its index is 0, 16, 32 or 48.
    key += kAlphabet[(device() % 4) * 16];
    return key + "==";
}

bool StartWinsock() {
    // The static initialiser runs WSAStartup once per process, and every later call returns the
    // first outcome.
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

}  // namespace

WebSocket::~WebSocket() {
    if (socket_ != INVALID_SOCKET) closesocket(socket_);
}

bool WebSocket::Connect(unsigned short port, const std::string& path) {
    if (!StartWinsock()) return false;
    // The low bit forces a nonzero seed: a xorshift state of zero would stay zero, and every later
    // mask would be zero too.
    maskState_ = std::random_device()() | 1u;
    socket_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    if (socket_ == INVALID_SOCKET) return false;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
        return false;
    // Small frames go out at once instead of waiting for Nagle's algorithm to coalesce them.
    BOOL noDelay = TRUE;
    setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
               sizeof(noDelay));
    std::string request =
        "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
        "\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: " + RandomKey() +
        "\r\nSec-WebSocket-Version: 13\r\n\r\n";
    for (size_t sent = 0; sent < request.size();) {
        int n = ::send(socket_, request.data() + sent, static_cast<int>(request.size() - sent), 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return ReadHandshakeReply();
}

bool WebSocket::ReadHandshakeReply() {
    std::string reply;
    char chunk[1024];
    size_t end;
    while ((end = reply.find("\r\n\r\n")) == std::string::npos) {
        // Caps the header at about 64 KiB, so a reply with no blank line cannot grow the buffer
        // without bound.
        if (reply.size() > 65536) return false;
        int n = ::recv(socket_, chunk, sizeof(chunk), 0);
        if (n <= 0) return false;
        reply.append(chunk, static_cast<size_t>(n));
    }
    // A server may send its first frames in the same read as the header; those bytes are kept for
    // ReadExact.
    pending_ = reply.substr(end + 4);
    return reply.compare(0, 12, "HTTP/1.1 101") == 0;
}

bool WebSocket::SendText(const std::string& text) {
    // Serialises whole frames, so two threads' frames never interleave on the wire.
    std::lock_guard<std::mutex> lock(sendLock_);
    return SendFrame(kOpText, text.data(), text.size());
}

bool WebSocket::SendFrame(unsigned char opcode, const char* data, size_t size) {
    if (socket_ == INVALID_SOCKET) return false;
    std::vector<char> frame;
    // 14 is the largest header: 2 bytes, 8 length bytes and a 4-byte mask.
    frame.reserve(size + 14);
    // FIN is always set: each message goes out as a single unfragmented frame.
    frame.push_back(static_cast<char>(0x80 | opcode));
    // The 0x80 bit marks the frame as masked. For example, size 200 gives 0xFE, then 0x00 0xC8.
    if (size < 126) {
        frame.push_back(static_cast<char>(0x80 | size));
    } else if (size <= 0xFFFF) {
        frame.push_back(static_cast<char>(0x80 | 126));
        frame.push_back(static_cast<char>(size >> 8));
        frame.push_back(static_cast<char>(size));
    } else {
        frame.push_back(static_cast<char>(0x80 | 127));
        for (int shift = 56; shift >= 0; shift -= 8)
            frame.push_back(static_cast<char>(static_cast<uint64_t>(size) >> shift));
    }
    // Masks only need to vary; a generator seeded once costs nothing per frame.
    maskState_ ^= maskState_ << 13;
    // Xorshift32 with shifts 13, 17 and 5 maps a nonzero state to a nonzero state.
    maskState_ ^= maskState_ >> 17;
    maskState_ ^= maskState_ << 5;
    const uint32_t maskValue = maskState_;
    // The mask is taken in the uint32's memory order; the same bytes are sent and used to XOR, so
    // byte order does not matter.
    const unsigned char* mask = reinterpret_cast<const unsigned char*>(&maskValue);
    frame.insert(frame.end(), mask, mask + 4);
    const size_t header = frame.size();
    frame.resize(header + size);
    // i & 3 cycles through the mask; payload byte 5, for example, uses mask[1].
    for (size_t i = 0; i < size; ++i) frame[header + i] = static_cast<char>(data[i] ^ mask[i & 3]);
    for (size_t sent = 0; sent < frame.size();) {
        // Chunks of at most 1 MiB keep the count within send's int parameter.
        const int chunk = static_cast<int>(std::min<size_t>(frame.size() - sent, 1 << 20));
        int n = ::send(socket_, frame.data() + sent, chunk, 0);
        if (n <= 0) return false;
        sent += static_cast<size_t>(n);
    }
    return true;
}

bool WebSocket::ReadExact(void* buffer, size_t size) {
    char* out = static_cast<char*>(buffer);
    if (!pending_.empty()) {
        const size_t take = std::min(size, pending_.size());
        memcpy(out, pending_.data(), take);
        pending_.erase(0, take);
        out += take;
        size -= take;
    }
    while (size > 0) {
        const int chunk = static_cast<int>(std::min<size_t>(size, 1 << 20));
        int n = ::recv(socket_, out, chunk, 0);
        // Zero means the peer closed, and negative is an error; both happen after Shutdown.
        if (n <= 0) return false;
        out += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool WebSocket::ReceiveText(std::string* text) {
    text->clear();
    // Guards against a continuation frame arriving without a preceding text or binary frame.
    bool inMessage = false;
    for (;;) {
        unsigned char head[2];
        if (!ReadExact(head, 2)) return false;
        const bool fin = (head[0] & 0x80) != 0;
        const unsigned char opcode = head[0] & 0x0F;
        uint64_t length = head[1] & 0x7F;
        if (length == 126) {
            unsigned char ext[2];
            if (!ReadExact(ext, 2)) return false;
            length = (uint64_t{ext[0]} << 8) | ext[1];
        } else if (length == 127) {
            unsigned char ext[8];
            if (!ReadExact(ext, 8)) return false;
            length = 0;
            for (unsigned char byte : ext) length = (length << 8) | byte;
        }
        unsigned char mask[4] = {};
        const bool masked = (head[1] & 0x80) != 0;
        // Server frames are normally unmasked, but a mask is read and applied when present.
        if (masked && !ReadExact(mask, 4)) return false;
        // Lengths above 2 GiB are rejected before allocating; a 64-bit length of 3,000,000,000
        // ends reception.
        if (length > (uint64_t{1} << 31)) return false;
        std::string payload(static_cast<size_t>(length), '\0');
        if (length > 0 && !ReadExact(payload.data(), payload.size())) return false;
        if (masked)
            for (size_t i = 0; i < payload.size(); ++i) payload[i] ^= mask[i & 3];

        if (opcode == kOpPing) {
            std::lock_guard<std::mutex> lock(sendLock_);
            // The pong echoes the ping's payload and takes the send lock, because another thread
            // may be inside SendText.
            SendFrame(kOpPong, payload.data(), payload.size());
            // Control frames may arrive between fragments; continuing keeps assembling the current
            // message.
            continue;
        }
        if (opcode == kOpPong) continue;
        if (opcode == kOpClose) return false;
        if (opcode == kOpText || opcode == kOpBinary) {
            *text = std::move(payload);
            inMessage = true;
        } else if (opcode == kOpContinuation && inMessage) {
            text->append(payload);
        } else {
            return false;
        }
        if (fin) return true;
    }
}

void WebSocket::Shutdown() {
    // shutdown leaves the handle valid while a blocked recv returns; only the destructor closes
    // it.
    if (socket_ != INVALID_SOCKET) ::shutdown(socket_, SD_BOTH);
}

}  // namespace pmb
