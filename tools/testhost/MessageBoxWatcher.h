// Sees and answers message boxes the way a user would, so that code which shows them can run in
// a test.
//
//   MessageBoxWatcher boxes;
//   CodeThatShowsABox();             // returns once the watcher pressed the box's button
//   ASSERT_EQ(boxes.Texts(), std::vector<std::wstring>{L"..."});
//
// A background thread looks for dialog windows (class "#32770") of this process, reads what
// the box says, records it, and presses a button. Boxes shown from any thread are answered;
// boxes shown while no watcher exists are not (the test would hang), so create the watcher
// first. Only one watcher should live at a time.
#pragma once

#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

struct SeenMessageBox {
    std::wstring text;     // the message (static control 0xFFFF)
    std::wstring caption;  // the title bar
    bool topmost = false;  // WS_EX_TOPMOST, which system-modal boxes get
    HWND owner = nullptr;  // owner window
    HICON icon = nullptr;  // the icon shown, null when none
    int pressed = 0;       // id of the button pressed
};

class MessageBoxWatcher {
public:
    // answer: the button to press when the box has it; otherwise IDOK, otherwise the first one.
    explicit MessageBoxWatcher(int answer = IDOK);
    ~MessageBoxWatcher();
    MessageBoxWatcher(const MessageBoxWatcher&) = delete;
    MessageBoxWatcher& operator=(const MessageBoxWatcher&) = delete;

    // Every box answered so far, oldest first.
    std::vector<SeenMessageBox> Seen() const;
    // Just their texts.
    std::vector<std::wstring> Texts() const;
    size_t Count() const;
    // Waits until at least count boxes were answered; false when timeoutMs passed first.
    bool WaitFor(size_t count, DWORD timeoutMs = 10000) const;
    // Forgets the boxes seen so far.
    void Clear();
    // Changes the button pressed from now on.
    void SetAnswer(int answer) { answer_ = answer; }

private:
    void Run();
    void Scan();
    void Answer(HWND box);

    std::atomic<int> answer_;
    std::atomic<bool> stop_{false};
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<SeenMessageBox> seen_;
    std::set<HWND> answered_;  // boxes pressed already but perhaps not gone yet
    std::map<HWND, int> emptyReads_;  // boxes whose text read empty so far (watcher thread only)
    std::thread thread_;
};
