/*
 * Moves zero-terminated JSON messages over either two pipe handles or one socket. Send,
 * CloseSending, Abandon and the destructor share sendLock_ and sendClosed_, so sends from several
 * threads never interleave and the write end is not written after it is closed. Receive runs on
 * the reader thread alone: it gathers reads into pending_ and cuts off one message at each zero
 * byte. ConnectedSocketPair builds the loopback socket pair used in place of pipes.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "platform/browser/BrowserPipe.h"

#include <string.h>

#include <new>

namespace pmb {

namespace {

// Reads begin at 64 KiB and then ask for as much again as is already pending, at most 8 MiB per
// read.
constexpr size_t kReadChunk = 1 << 16;
constexpr size_t kLargestRead = 8 << 20;

// The static runs WSAStartup once, on the first call; later calls return that result.
bool StartWinsock() {
    static const bool started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data) == 0;
    }();
    return started;
}

SOCKET AsSocket(HANDLE handle) { return reinterpret_cast<SOCKET>(handle); }

}  // namespace

BrowserPipe::BrowserPipe(HANDLE readEnd, HANDLE writeEnd, bool socket, size_t maxMessage)
    : readEnd_(readEnd), writeEnd_(writeEnd), socket_(socket), maxMessage_(maxMessage) {}

BrowserPipe::~BrowserPipe() {
    std::lock_guard<std::mutex> lock(sendLock_);
    // Both fields hold one SOCKET here, closed once through readEnd_, which Abandon nulls.
    if (socket_) {
        if (readEnd_ != nullptr) closesocket(AsSocket(readEnd_));
        return;
    }
    if (readEnd_ != nullptr) CloseHandle(readEnd_);
    if (!sendClosed_) CloseHandle(writeEnd_);
}

bool BrowserPipe::Send(const std::string& text) {
    std::lock_guard<std::mutex> lock(sendLock_);
    if (sendClosed_) return false;
    // The zero byte goes with the text: a message is never split by another thread's.
    const char* data = text.c_str();
    // c_str() always ends in a zero, so size()+1 bytes carry the terminator: "{}" goes out as 3
    // bytes.
    size_t left = text.size() + 1;
    while (left > 0) {
        // Each write is capped at 2^30 bytes so the count fits send's int; partial writes advance
        // data and loop.
        const DWORD chunk = static_cast<DWORD>(left < (1u << 30) ? left : (1u << 30));
        DWORD sent = 0;
        if (socket_) {
            const int n = send(AsSocket(writeEnd_), data, static_cast<int>(chunk), 0);
            if (n <= 0) return false;
            sent = static_cast<DWORD>(n);
        } else if (!WriteFile(writeEnd_, data, chunk, &sent, nullptr) || sent == 0) {
            return false;
        }
        data += sent;
        left -= sent;
    }
    return true;
}

bool BrowserPipe::ReadSome(char* buffer, size_t size, size_t* got) {
    *got = 0;
    if (socket_) {
        const int n = recv(AsSocket(readEnd_), buffer, static_cast<int>(size), 0);
        if (n <= 0) return false;
        *got = static_cast<size_t>(n);
        return true;
    }
    DWORD read = 0;
    if (!ReadFile(readEnd_, buffer, static_cast<DWORD>(size), &read, nullptr) || read == 0)
        return false;
    *got = read;
    return true;
}

BrowserPipe::Read BrowserPipe::Receive(std::string* message) {
    for (;;) {
        // Bytes before scanned_ were searched on an earlier pass, so only the new tail is
        // searched.
        const size_t zero = pending_.find('\0', scanned_);
        if (zero != std::string::npos) {
            message->assign(pending_, 0, zero);
            // Bytes after the zero stay pending for the next message and have not been searched
            // yet.
            pending_.erase(0, zero + 1);
            scanned_ = 0;
            return Read::kMessage;
        }
        scanned_ = pending_.size();
        // The limit is checked before the buffer grows: a browser that never ends its message
        // costs at most the limit, never what it announces.
        if (pending_.size() >= maxMessage_) return Read::kTooLong;
        // A long message is read in pieces that grow with it: fewer reads for a 20 MB reply.
        const size_t room = maxMessage_ - pending_.size();
        // Example: with 200000 bytes pending and the default 256 MiB limit, want is 200000, so
        // pending_ grows to 400000 before the read.
        size_t want = pending_.size() > kReadChunk ? pending_.size() : kReadChunk;
        if (want > kLargestRead) want = kLargestRead;
        if (want > room) want = room;
        size_t got = 0;
        try {
            // Running out of memory counts as kTooLong.
            pending_.resize(pending_.size() + want);
        } catch (const std::bad_alloc&) {
            return Read::kTooLong;
        }
        const size_t before = pending_.size() - want;
        if (!ReadSome(&pending_[before], want, &got)) {
            pending_.resize(before);
            return Read::kEnded;
        }
        pending_.resize(before + got);
    }
}

void BrowserPipe::CloseSending() {
    std::lock_guard<std::mutex> lock(sendLock_);
    if (sendClosed_) return;
    sendClosed_ = true;
    // A socket is only shut down for sending, so replies can still be read; a pipe's write handle
    // is simply closed.
    if (socket_)
        shutdown(AsSocket(writeEnd_), SD_SEND);
    else
        CloseHandle(writeEnd_);
}

void BrowserPipe::Abandon() {
    std::lock_guard<std::mutex> lock(sendLock_);
    // For a socket, closesocket below ends both directions of the one SOCKET; clearing readEnd_
    // stops the destructor closing it again.
    if (!sendClosed_ && !socket_) CloseHandle(writeEnd_);
    sendClosed_ = true;
    if (socket_)
        closesocket(AsSocket(readEnd_));
    else
        CloseHandle(readEnd_);
    readEnd_ = nullptr;
}

bool ConnectedSocketPair(HANDLE* ours, HANDLE* theirs) {
    if (!StartWinsock()) return false;
    SOCKET listener =
        WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
    if (listener == INVALID_SOCKET) return false;
    // sin_port is left 0, so bind takes a free port, which getsockname then writes back into
    // address for connect.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    SOCKET client = INVALID_SOCKET, accepted = INVALID_SOCKET;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        listen(listener, 4) == 0 &&
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        client =
            WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        sockaddr_in local{};
        int localLength = sizeof(local);
        if (client != INVALID_SOCKET &&
            connect(client, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(client, reinterpret_cast<sockaddr*>(&local), &localLength) == 0) {
            // Only our own connection is taken: another process that raced to the port in the
            // moment it was open is turned away and learns nothing.
            for (int tries = 0; tries < 8 && accepted == INVALID_SOCKET; ++tries) {
                sockaddr_in peer{};
                int peerLength = sizeof(peer);
                SOCKET s = accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLength);
                // A failed accept ends the search; accepted stays invalid and the pair is given
                // up.
                if (s == INVALID_SOCKET) break;
                if (peer.sin_port == local.sin_port &&
                    peer.sin_addr.s_addr == local.sin_addr.s_addr)
                    accepted = s;
                else
                    closesocket(s);
            }
        }
    }
    // The listener is closed on every path, so the port accepts no connection after this.
    closesocket(listener);
    if (accepted == INVALID_SOCKET) {
        if (client != INVALID_SOCKET) closesocket(client);
        return false;
    }
    SetHandleInformation(reinterpret_cast<HANDLE>(accepted), HANDLE_FLAG_INHERIT, 0);
    // Small messages go out at once rather than waiting to be joined with the next.
    const BOOL noDelay = TRUE;
    for (SOCKET end : {client, accepted})
        setsockopt(end, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&noDelay),
                   sizeof(noDelay));
    *ours = reinterpret_cast<HANDLE>(client);
    *theirs = reinterpret_cast<HANDLE>(accepted);
    return true;
}

}  // namespace pmb
