// The protocol pipe to a browser: JSON messages, each ended by a zero byte, in both directions.
// On Windows the browser inherits two anonymous pipe ends (--remote-debugging-io-pipes). Under
// Wine a native browser cannot be handed a Windows pipe (Wine gives it no Unix descriptor), so
// its end is one connected socket of a loopback pair whose listener is closed before the
// browser starts: nothing on the machine can connect to it, and the browser itself listens on
// nothing (see StartProtocolProgram).
#pragma once

#include <windows.h>

#include <stddef.h>

#include <memory>
#include <mutex>
#include <string>

namespace pmb {

// The longest message read from a browser; a page of tens of megabytes of text is well below it.
constexpr size_t kMaxMessageBytes = 256u << 20;

class BrowserPipe {
public:
    enum class Read { kMessage, kEnded, kTooLong };

    // Takes the handles. For a socket, readEnd and writeEnd are the same SOCKET.
    BrowserPipe(HANDLE readEnd, HANDLE writeEnd, bool socket, size_t maxMessage = kMaxMessageBytes);
    ~BrowserPipe();
    BrowserPipe(const BrowserPipe&) = delete;
    BrowserPipe& operator=(const BrowserPipe&) = delete;

    // One message and its zero byte; safe from any thread. False once the pipe is closed.
    bool Send(const std::string& text);
    // The next whole message, read on one thread only. Never grows beyond the limit: a longer
    // message is kTooLong and the caller closes the pipe.
    Read Receive(std::string* message);
    // Ends the sending direction: the browser reads the end of its commands and exits.
    void CloseSending();
    // Ends both directions and lets go of the read end, so a writer on the far side fails
    // rather than waits; called by the reader, which then reads no more.
    void Abandon();

private:
    bool ReadSome(char* buffer, size_t size, size_t* got);

    HANDLE readEnd_;
    HANDLE writeEnd_;
    const bool socket_;
    const size_t maxMessage_;
    std::mutex sendLock_;
    bool sendClosed_ = false;
    std::string pending_;  // bytes read past the last message
    size_t scanned_ = 0;   // bytes of pending_ known to hold no zero byte
};

// A connected loopback socket pair for a native browser under Wine: the listener exists only
// until our own connection is accepted (any other caller is turned away) and is closed before the
// browser starts. Both ends are blocking and not inherited. False when Winsock cannot make one.
bool ConnectedSocketPair(HANDLE* ours, HANDLE* theirs);

}  // namespace pmb
