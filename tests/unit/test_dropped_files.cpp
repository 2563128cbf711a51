// Dropped files: the Base64 writer, the decoding of a drop message into "TempMail", the list
// handed to the host window, and the errors that leave nothing behind.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

#include "document/DroppedFiles.h"
#include "process/ProcessState.h"
#include "support/BoxCheckedTest.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"

namespace {

// Makes a folder under the temp path named with the process id, so separate test processes do not
// share one; an existing folder is reused, and the path comes back with a trailing backslash.
std::wstring ScratchFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH];
    GetTempPathW(MAX_PATH, temp);
    std::wstring folder = std::wstring(temp) + name + std::to_wstring(GetCurrentProcessId());
    CreateDirectoryW(folder.c_str(), nullptr);
    return folder + L"\\";
}

// Returns the whole file, or the marker <missing> when the file cannot be opened, so a missing
// file fails the comparison instead of matching empty content.
std::string ReadFileBytes(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<missing>";
    std::string bytes(GetFileSize(file, nullptr), '\0');
    DWORD read = 0;
    if (!bytes.empty()) ReadFile(file, &bytes[0], static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    return bytes;
}

bool Exists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

TEST(Base64Writer, GroupsPaddingAndStrayUnits) {
    // The last case uses the alphabet's two final characters: 63 62 63 62 as six-bit units give
    // the bytes FF EF FE.
    struct Case {
        const wchar_t* text;
        std::string bytes;
    } cases[] = {
        {L"TWFu", "Man"},
        {L"TWE=", "Ma"},        // first "=" fourth: two bytes
        {L"TQ==", "M"},         // first "=" third: one byte
        {L"=QQQ", ""},          // first "=" first: nothing
        {L"Q=QQ", ""},          // first "=" second: nothing
        {L"TW\r\nF u", "Man"},  // units outside the alphabet are skipped
        {L"TWFuTW", "ManM"},    // a partial group of two gives one byte
        {L"TWFuTWE", "ManMa"},  // of three, two
        {L"TWFuT", "Man"},      // of one, nothing
        {L"", ""},
        {L"/+/+", std::string("\xff\xef\xfe", 3)},
    };
    std::wstring folder = ScratchFolder(L"pmb64");
    for (const Case& c : cases) {
        std::wstring path = folder + L"out.bin";
        HANDLE file =
            CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(file, INVALID_HANDLE_VALUE);
        // The writer returns the number of bytes it wrote.
        long long written = WriteBase64ToFile(c.text, file);
        CloseHandle(file);
        EXPECT_EQ(written, static_cast<long long>(c.bytes.size())) << c.text;
        EXPECT_EQ(ReadFileBytes(path), c.bytes) << c.text;
        DeleteFileW(path.c_str());
    }
    RemoveDirectoryW(folder.c_str());
}

TEST(Base64Writer, LargeTextIsWrittenWhole) {
    // Big enough to need several writes of the writer's own buffer; the stray line break in
    // front puts groups of four across the pieces the writer decodes at a time.
    std::wstring text = L"\n";
    // Each AAEC decodes to three bytes, so 100000 groups give 300000.
    for (int i = 0; i < 100000; ++i) text += L"AAEC";  // bytes 00 01 02
    std::wstring folder = ScratchFolder(L"pmb64big");
    std::wstring path = folder + L"big.bin";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteBase64ToFile(text.c_str(), file), 300000);
    CloseHandle(file);
    std::string bytes = ReadFileBytes(path);
    ASSERT_EQ(bytes.size(), 300000u);
    std::string expected;
    for (int i = 0; i < 100000; ++i) expected.append("\x00\x01\x02", 3);
    EXPECT_TRUE(bytes == expected);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

TEST(Base64Writer, FailedWriteGivesMinusOne) {
    std::wstring folder = ScratchFolder(L"pmb64ro");
    std::wstring path = folder + L"ro.bin";
    HANDLE create = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    CloseHandle(create);
    // The handle is opened for reading only, so the writer's write fails and it returns -1.
    HANDLE readOnly =
        CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(readOnly, INVALID_HANDLE_VALUE);
    EXPECT_EQ(WriteBase64ToFile(L"TWFu", readOnly), -1);
    CloseHandle(readOnly);
    DeleteFileW(path.c_str());
    RemoveDirectoryW(folder.c_str());
}

// Only the part after the last slash, backslash or colon is kept. Empty and dot-dot leaves,
// trailing separators, device names, a trailing dot or blank and invalid characters are refused.
TEST(DroppedFileName, OnlyTheLastComponentIsKept) {
    struct Case {
        const wchar_t* name;
        const wchar_t* leaf;  // null: refused
    } cases[] = {
        {L"photo.jpg", L"photo.jpg"},
        {L"..\\..\\evil.txt", L"evil.txt"},
        {L"../../evil.txt", L"evil.txt"},
        {L"C:\\Windows\\win.ini", L"win.ini"},
        {L"\\\\server\\share\\a.txt", L"a.txt"},
        {L"name.txt:stream", L"stream"},
        {L"写真 1.png", L"写真 1.png"},
        {L"", nullptr},
        {L"..", nullptr},
        {L"dir\\..", nullptr},
        {L"dir\\", nullptr},
        // Device names in any case, with an extension or blanks: they open a device.
        {L"CON", nullptr},
        {L"con.txt", nullptr},
        {L"Nul .png", nullptr},
        {L"COM1", nullptr},
        {L"lpt9.log", nullptr},
        {L"AUX", nullptr},
        {L"CONOUT$", nullptr},
        {L"CONSOLE.txt", L"CONSOLE.txt"},
        {L"COM10", L"COM10"},
        {L"icon.png", L"icon.png"},
        // Names Windows would change or refuse.
        {L"a.txt.", nullptr},
        {L"a.txt ", nullptr},
        {L"a?b.txt", nullptr},
        {L"a\x01.txt", nullptr},
    };
    for (const Case& c : cases) {
        const wchar_t* leaf = nullptr;
        bool ok = DroppedFileLeafName(c.name, &leaf);
        EXPECT_EQ(ok, c.leaf != nullptr) << c.name;
        if (ok && c.leaf) {
            EXPECT_STREQ(leaf, c.leaf) << c.name;
        }
    }
}

// A host window with an editor-window child; the host window records the lists it is sent.
class DropTest : public BoxCheckedTest {
protected:
    // Static because HostProc is a static window procedure with no test object to write to; SetUp
    // clears both lists.
    static std::vector<std::vector<std::wstring>>& Received() {
        static std::vector<std::vector<std::wstring>> received;
        return received;
    }
    static std::vector<bool>& FilesPresentDuringCall() {
        static std::vector<bool> present;
        return present;
    }

    // The list is read from the first entry up to the empty string that ends it; the test records
    // whether each file exists during the call, because the hand-over deletes the files
    // afterwards.
    static LRESULT CALLBACK HostProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == kMsgHostDroppedFiles) {
            // The list: an empty string, then paths, then one more empty string.
            const wchar_t* unit = reinterpret_cast<const wchar_t*>(lParam);
            std::vector<std::wstring> paths;
            EXPECT_EQ(*unit, L'\0');
            for (++unit; *unit != L'\0'; unit += wcslen(unit) + 1) {
                paths.push_back(unit);
                FilesPresentDuringCall().push_back(Exists(unit));
            }
            Received().push_back(paths);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // The base-folder service callback takes no context, so it reaches the running test through
    // Current and copies the narrow base path, cut to size.
    static void PMCALL BaseFolder(char* buffer, int size) {
        lstrcpynA(buffer, Current()->base_.c_str(), size);
    }
    static DropTest*& Current() {
        static DropTest* current = nullptr;
        return current;
    }

    void SetUp() override {
        Current() = this;
        wchar_t temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        wbase_ = ScratchFolder(L"pmdrop");
        char narrow[MAX_PATH * 2];
        // The service works in narrow text, so the folder is converted with the ANSI code page.
        WideCharToMultiByte(CP_ACP, 0, wbase_.c_str(), -1, narrow, sizeof narrow, nullptr, nullptr);
        base_ = narrow;
        // Installs the callback as the process's base-folder service, so dropped files land in
        // TempMail under this test's scratch folder.
        Process().services.entries[PmSvcGetBaseFolder] = reinterpret_cast<void*>(&BaseFolder);
        WNDCLASSW wc{};
        wc.lpfnWndProc = HostProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"PmDropTestHost";
        RegisterClassW(&wc);
        host_ = CreateWindowW(L"PmDropTestHost", L"", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, nullptr,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
        // The editor window is created as a child of the host, the window whose procedure records
        // the handed-over lists.
        record_.window = CreateWindowW(L"STATIC", L"", WS_CHILD, 0, 0, 10, 10, host_, nullptr,
                                       GetModuleHandleW(nullptr), nullptr);
        Received().clear();
        FilesPresentDuringCall().clear();
    }
    void TearDown() override {
        HandOverDroppedFiles(record_.window);  // nothing left listed for the next test
        DestroyWindow(host_);
        Process().services.entries[PmSvcGetBaseFolder] = nullptr;
        // Deletes whatever the test left in TempMail, then the folders, before the base class's
        // own checks run.
        WIN32_FIND_DATAW found;
        std::wstring temp = wbase_ + L"TempMail\\";
        HANDLE find = FindFirstFileW((temp + L"*").c_str(), &found);
        if (find != INVALID_HANDLE_VALUE) {
            do {
                DeleteFileW((temp + found.cFileName).c_str());
            } while (FindNextFileW(find, &found));
            FindClose(find);
        }
        RemoveDirectoryW(temp.c_str());
        RemoveDirectoryW(wbase_.c_str());
        BoxCheckedTest::TearDown();
    }

    // Whether the ready message reached the editor window.
    bool TakeReadyMessage() {
        MSG msg;
        // PM_REMOVE takes the message out of the queue, so each check sees one drop's message at
        // most once.
        return PeekMessageW(&msg, record_.window, kMsgDroppedFileReady, kMsgDroppedFileReady,
                            PM_REMOVE) != 0;
    }

    std::wstring TempPath(const wchar_t* name) { return wbase_ + L"TempMail\\" + name; }

    std::string base_;
    std::wstring wbase_;
    HWND host_ = nullptr;
    EditorWindow record_;
};

TEST_F(DropTest, DecodedFileIsListedHandedOverAndDeleted) {
    // A drop message is a name, a byte count, then a data URL whose Base64 payload is decoded into
    // TempMail under that name.
    EXPECT_EQ(OnFileDropped(&record_, L"a b.txt,3,data:text/plain;base64,TWFu"), 0);
    EXPECT_EQ(ReadFileBytes(TempPath(L"a b.txt")), "Man");
    ASSERT_TRUE(TakeReadyMessage());

    // Handing over sends the list to the host while the file still exists, then deletes the file
    // and empties the list.
    HandOverDroppedFiles(record_.window);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], std::vector<std::wstring>{TempPath(L"a b.txt")});
    EXPECT_EQ(FilesPresentDuringCall(), std::vector<bool>{true});
    EXPECT_FALSE(Exists(TempPath(L"a b.txt")));

    // The list is gone: a second hand-over sends nothing.
    HandOverDroppedFiles(record_.window);
    EXPECT_EQ(Received().size(), 1u);
}

// A file name may hold commas, and digits between them: the size is the number before the data.
TEST_F(DropTest, NamesWithCommasArriveWhole) {
    struct Case {
        const wchar_t* message;
        const wchar_t* name;
    } cases[] = {
        {L"a,b.txt,3,data:text/plain;base64,TWFu", L"a,b.txt"},
        {L"1,2,3.txt,3,data:text/plain;base64,TWFu", L"1,2,3.txt"},
        {L"x,,3,data:text/plain;base64,TWFu", L"x,"},
    };
    // Each case is handed over before the next one, so the last received list belongs to it.
    for (const Case& c : cases) {
        EXPECT_EQ(OnFileDropped(&record_, c.message), 0);
        EXPECT_EQ(ReadFileBytes(TempPath(c.name)), "Man") << c.message;
        ASSERT_TRUE(TakeReadyMessage()) << c.message;
        HandOverDroppedFiles(record_.window);
        EXPECT_EQ(Received().back(), std::vector<std::wstring>{TempPath(c.name)}) << c.message;
    }
}

TEST_F(DropTest, ASecondDropReplacesAFileNeverHandedOver) {
    // The first file is never handed over, so the second drop deletes it and the list holds only
    // the second.
    OnFileDropped(&record_, L"first.bin,1,data:application/octet-stream;base64,QQ==");
    OnFileDropped(&record_, L"second.bin,2,data:application/octet-stream;base64,QUI=");
    EXPECT_FALSE(Exists(TempPath(L"first.bin")));
    EXPECT_EQ(ReadFileBytes(TempPath(L"second.bin")), "AB");
    HandOverDroppedFiles(record_.window);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], std::vector<std::wstring>{TempPath(L"second.bin")});
}

TEST_F(DropTest, NamesThatLeadOutOfTheTempFolderStayInIt) {
    // Dot-dot parts are dropped and only the leaf is written, inside TempMail.
    OnFileDropped(&record_, L"..\\..\\escape.txt,3,data:text/plain;base64,TWFu");
    EXPECT_FALSE(Exists(wbase_ + L"escape.txt"));
    EXPECT_EQ(ReadFileBytes(TempPath(L"escape.txt")), "Man");
    OnFileDropped(&record_, L"..,3,data:text/plain;base64,TWFu");
    // A name with no usable leaf is not listed; expectedBoxes names the error box this test
    // expects to have shown.
    expectedBoxes = {L"Internal error: file name not usable"};
    HandOverDroppedFiles(record_.window);
    ASSERT_EQ(Received().size(), 1u);
    EXPECT_EQ(Received()[0], std::vector<std::wstring>{TempPath(L"escape.txt")});
}

TEST_F(DropTest, BrokenMessagesShowTheirErrorAndLeaveNoFile) {
    // Each broken part has its own error text; a size of 4 against the three bytes that TWFu
    // decodes to is a mismatch and leaves no file.
    struct Case {
        const wchar_t* message;
        const wchar_t* box;
    } cases[] = {
        {L"nocomma.txt", L"Internal error: comma not found"},
        {L"a.txt,3", L"Internal error: comma not found2"},
        {L"a.txt,3,", L"Internal error: comma not found3"},
        {L"a.txt,3,data:text/plain;base64", L"Internal error: comma not found3"},
        {L"a.txt,4,data:text/plain;base64,TWFu", L"Internal error: file size mismatch."},
    };
    for (const Case& c : cases) {
        // Clearing the recorded boxes first lets each case see only its own.
        boxes.Clear();
        EXPECT_EQ(OnFileDropped(&record_, c.message), 0);
        EXPECT_EQ(boxes.Texts(), std::vector<std::wstring>{c.box}) << c.message;
        EXPECT_FALSE(Exists(TempPath(L"a.txt"))) << c.message;
        EXPECT_FALSE(TakeReadyMessage()) << c.message;
    }
    boxes.Clear();
    HandOverDroppedFiles(record_.window);
    EXPECT_TRUE(Received().empty());
}

TEST_F(DropTest, ARecordWithoutTheMagicIsIgnored) {
    // With the signature cleared the record is not accepted: nothing is written and 0 is still
    // returned. The signature is put back for the hand-over in TearDown.
    record_.magic = 0;
    EXPECT_EQ(OnFileDropped(&record_, L"a.txt,3,data:text/plain;base64,TWFu"), 0);
    EXPECT_FALSE(Exists(TempPath(L"a.txt")));
    record_.magic = kEditorWindowSignature;
}

}  // namespace
