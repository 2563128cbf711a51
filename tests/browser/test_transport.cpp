// The protocol pipe: messages framed by zero bytes however the bytes arrive, a reader that
// never grows past its limit, and a browser that listens on no TCP port.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BrowserTestSupport.h"
#include "platform/browser/BrowserPipe.h"
#include "platform/browser/BrowserProcess.h"
#include "platform/browser/Connection.h"
#include "platform/browser/ProgramStart.h"

namespace {

// A fake browser on the far ends of two anonymous pipes: it reads our commands and writes what
// the test gives it.
struct FakeBrowser {
    HANDLE commands = nullptr;  // it reads these
    HANDLE replies = nullptr;   // it writes these
    std::unique_ptr<pmb::BrowserPipe> ours;

    explicit FakeBrowser(size_t limit = pmb::kMaxMessageBytes) {
        HANDLE commandsWrite = nullptr, repliesRead = nullptr;
        CreatePipe(&commands, &commandsWrite, nullptr, 0);
        CreatePipe(&repliesRead, &replies, nullptr, 0);
        ours = std::make_unique<pmb::BrowserPipe>(repliesRead, commandsWrite, false, limit);
    }
    ~FakeBrowser() {
        if (commands) CloseHandle(commands);
        if (replies) CloseHandle(replies);
    }
    bool Write(const std::string& bytes) {
        DWORD written = 0;
        return WriteFile(replies, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                         nullptr) &&
               written == bytes.size();
    }
    // The next command we sent, without its zero byte.
    std::string ReadCommand() {
        std::string command;
        char c = 0;
        DWORD read = 0;
        while (ReadFile(commands, &c, 1, &read, nullptr) && read == 1 && c != '\0') command += c;
        return command;
    }
};

TEST(BrowserTransport, MessagesAreSplitAtZeroBytesHoweverTheBytesArrive) {
    // A large message (the size of a 10 MB body's reply), small ones, and writes that end in
    // the middle of a message or hold several.
    const std::string big = "{\"id\":1,\"v\":\"" + std::string(24u << 20, 'x') + "\"}";
    const std::vector<std::vector<std::string>> writes = {
        {std::string("{\"a\":1}\0{\"b\":2}\0", 16)},
        {"{\"a\":", std::string("1}\0{\"b\"", 7), std::string(":2}\0", 4)},
        {big.substr(0, 1000),
         big.substr(1000) + std::string(1, '\0') + "{}" + std::string(1, '\0')},
    };
    const std::vector<std::vector<std::string>> expected = {
        {"{\"a\":1}", "{\"b\":2}"}, {"{\"a\":1}", "{\"b\":2}"}, {big, "{}"}};
    for (size_t i = 0; i < writes.size(); ++i) {
        SCOPED_TRACE(i);
        FakeBrowser fake;
        std::thread writer([&] {
            for (const std::string& w : writes[i]) fake.Write(w);
            CloseHandle(fake.replies);
            fake.replies = nullptr;
        });
        std::vector<std::string> got;
        std::string message;
        while (fake.ours->Receive(&message) == pmb::BrowserPipe::Read::kMessage)
            got.push_back(message);
        writer.join();
        ASSERT_EQ(got.size(), expected[i].size());
        for (size_t m = 0; m < got.size(); ++m) EXPECT_TRUE(got[m] == expected[i][m]) << m;
    }
}

// A browser (or anything on the pipe) that sends one message without end: the reader stops at
// its limit, closes the pipe and fails what was pending with the gone error; it never reads
// (and allocates) on.
TEST(BrowserTransport, AMessageBeyondTheLimitClosesTheConnection) {
    struct Case {
        size_t limit;
        size_t bytes;  // what the fake tries to send, far beyond the limit
    };
    const Case cases[] = {{1u << 20, 64u << 20}, {pmb::kMaxMessageBytes, 1024u << 20}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.limit);
        FakeBrowser fake(c.limit);
        auto connection = pmb::Connection::Open(std::move(fake.ours));
        ASSERT_TRUE(connection);
        bool answered = false;
        HRESULT outcome = S_OK;
        ASSERT_HRESULT_SUCCEEDED(
            connection->Call("Browser.getVersion", nullptr, "", [&](HRESULT e, const pmb::Json&) {
                answered = true;
                outcome = e;
            }));
        EXPECT_NE(fake.ReadCommand().find("Browser.getVersion"), std::string::npos);
        size_t sent = 0;
        bool refused = false;
        std::thread writer([&] {
            const std::string chunk(1u << 20, 'a');
            fake.Write("{\"id\":1,\"result\":\"");
            while (sent < c.bytes) {
                if (!fake.Write(chunk)) {
                    refused = true;
                    break;
                }
                sent += chunk.size();
            }
        });
        EXPECT_TRUE(pmbtest::PumpUntil([&] { return answered; }, 120000));
        writer.join();
        EXPECT_EQ(outcome, pmb::kBrowserGone);
        EXPECT_TRUE(connection->IsGone());
        EXPECT_TRUE(refused) << "the reader took all " << sent << " bytes";
        EXPECT_LT(sent, c.limit + (8u << 20));
        EXPECT_EQ(connection->Call("Browser.getVersion", nullptr, ""), pmb::kBrowserGone);
    }
}

// Runs a shell line under Wine's Unix side and returns what it printed.
std::string UnixShellOutput(const std::wstring& script) {
    const std::wstring folder = pmbtest::FreshFolder();
    const std::wstring out = folder + L"\\out.txt", done = folder + L"\\done";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    const std::wstring line = L"/bin/sh -c \"(" + script + L") > '" + pmb::UnixPathOf(out) +
                              L"' 2>&1; touch '" + pmb::UnixPathOf(done) + L"'\"";
    if (!pmb::StartProgram(line, false, startup, nullptr, nullptr)) return {};
    pmbtest::PumpUntil([&] { return GetFileAttributesW(done.c_str()) != INVALID_FILE_ATTRIBUTES; },
                       30000);
    HANDLE file =
        CreateFileW(out.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    std::string text(1 << 16, '\0');
    DWORD read = 0;
    if (file != INVALID_HANDLE_VALUE) {
        ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
        CloseHandle(file);
    }
    text.resize(read);
    return text;
}

// The browser and every process it started (renderers, utilities): each TCP socket they hold,
// looked up in the system's socket tables, with its state (0A is LISTEN).
TEST(BrowserTransport, TheBrowserListensOnNoTcpPort) {
    const auto environment = pmbtest::StartEnvironment(pmbtest::FreshFolder());
    ASSERT_TRUE(environment);
    pmbtest::Page page(environment.get());
    ASSERT_TRUE(page.ok());
    std::wstring json;
    ASSERT_HRESULT_SUCCEEDED(page.Run(L"1+1", &json));
    DWORD pid = 0;
    environment->GetBrowserProcessId(&pid);
    ASSERT_NE(pid, 0u);
    // Descendants by parent id; socket inodes from their descriptors; states from the tables.
    const std::wstring script =
        L"tree=" + std::to_wstring(pid) +
        L"; for i in 1 2 3 4; do for s in /proc/[0-9]*/stat; do read p c st pp rest < $s "
        L"2>/dev/null || continue; case \\\" $tree \\\" in *\\\" $pp \\\"*) case \\\" $tree "
        L"\\\" in *\\\" $p \\\"*) ;; *) tree=\\\"$tree $p\\\";; esac;; esac; done; done; "
        L"echo processes $tree; for p in $tree; do for f in /proc/$p/fd/*; do l=$(readlink $f "
        L"2>/dev/null); case $l in socket:*) i=${l#socket:[}; i=${i%]}; awk -v i=$i "
        L"'$10==i {print \\\"tcp\\\", $4}' /proc/net/tcp /proc/net/tcp6;; esac; done; done";
    const std::string output = UnixShellOutput(script);
    std::istringstream lines(output);
    std::string line;
    int processes = 0, tcp = 0, listening = 0;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string kind, value;
        words >> kind;
        if (kind == "processes")
            while (words >> value) ++processes;
        if (kind == "tcp" && words >> value) {
            ++tcp;
            if (value == "0A") ++listening;
        }
    }
    EXPECT_GE(processes, 2) << "a browser runs renderers: " << output;
    EXPECT_EQ(listening, 0) << output;
    // Under Wine the pipe's browser end is a connected loopback socket, the one TCP socket the
    // browser holds: seeing it shows that the tables were read.
    if (pmb::RunningUnderWine()) EXPECT_GE(tcp, 1) << output;
}

}  // namespace
