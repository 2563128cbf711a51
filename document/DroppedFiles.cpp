// One dropped file at a time: decoded from the page's data URL into "TempMail", listed for the
// host, handed over when the editor window gets round to it, then deleted.
#include "document/DroppedFiles.h"

#include <string.h>
#include <wchar.h>

#include <memory>

#include "process/AnsiBridge.h"
#include "process/ProcessState.h"
#include "text/AddBuffer.h"
#include "text/Base64.h"
#include "text/ExtSjis.h"
#include "window/EditorWindow.h"
#include "window/EditorWindowOps.h"
#include "platform/ScopedWin.h"

namespace {

constexpr int kPathBufferSize = 1040;

// The list of the file not yet handed over: a zero unit, the path, a zero unit, a final zero
// unit. Absent between hand-overs.
std::unique_ptr<CAddBuffer> g_droppedList;

void ErrorBox(const wchar_t* text) { MessageBoxW(GetActiveWindow(), text, nullptr, MB_ICONERROR); }

void DeleteListedFiles(const CAddBuffer& list) {
    const wchar_t* unit = list.WideData() + 1;
    const wchar_t* end = reinterpret_cast<const wchar_t*>(list.Data() + list.Length());
    while (unit < end && *unit != L'\0') {
        DeleteFileW(unit);
        unit += wcslen(unit) + 1;
    }
}

}  // namespace

long long WriteBase64ToFile(const wchar_t* text, HANDLE file) {
    // Decoded a piece at a time and written in large pieces: a 10 MB drop would otherwise cost
    // millions of three-byte writes, or its whole size in memory.
    constexpr size_t kPiece = 65536;
    Base64Decoder decoder;
    std::string bytes;
    long long total = 0;
    const auto write = [&] {
        DWORD written = 0;
        if (!bytes.empty() &&
            (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) ||
             written != bytes.size())) {
            return false;
        }
        total += static_cast<long long>(bytes.size());
        bytes.clear();
        return true;
    };
    const size_t length = wcslen(text);
    for (size_t at = 0; at < length; at += kPiece) {
        decoder.Feed(text + at, length - at < kPiece ? length - at : kPiece, &bytes);
        if (!write()) return -1;
    }
    decoder.Finish(&bytes);
    if (!write()) return -1;
    return total;
}

namespace {

// Names Windows takes for a device in any folder, with or without an extension ("CON",
// "nul.txt", "COM1 .png"): a file of that name would open the device instead.
bool IsDeviceName(const wchar_t* leaf) {
    size_t stem = 0;
    while (leaf[stem] != L'\0' && leaf[stem] != L'.') ++stem;
    while (stem > 0 && leaf[stem - 1] == L' ') --stem;
    static const wchar_t* const kDevices[] = {L"CON", L"PRN",    L"AUX",
                                              L"NUL", L"CONIN$", L"CONOUT$"};
    for (const wchar_t* device : kDevices) {
        if (wcslen(device) == stem && _wcsnicmp(leaf, device, stem) == 0) return true;
    }
    return stem == 4 && (_wcsnicmp(leaf, L"COM", 3) == 0 || _wcsnicmp(leaf, L"LPT", 3) == 0) &&
           ((leaf[3] >= L'0' && leaf[3] <= L'9') || leaf[3] == L'\u00B9' || leaf[3] == L'\u00B2' ||
            leaf[3] == L'\u00B3');
}

}  // namespace

bool DroppedFileLeafName(const wchar_t* name, const wchar_t** leaf) {
    const wchar_t* start = name;
    for (const wchar_t* p = name; *p != L'\0'; ++p) {
        if (*p == L'\\' || *p == L'/' || *p == L':') start = p + 1;
    }
    if (*start == L'\0' || wcscmp(start, L".") == 0 || wcscmp(start, L"..") == 0) return false;
    // Only a name Windows keeps as it is names a file in the folder: no device, no characters a
    // file name cannot hold, no trailing dot or blank (which Windows drops).
    if (IsDeviceName(start)) return false;
    for (const wchar_t* p = start; *p != L'\0'; ++p) {
        if (*p < 0x20 || wcschr(L"<>\"|?*", *p) != nullptr) return false;
    }
    const wchar_t last = start[wcslen(start) - 1];
    if (last == L'.' || last == L' ') return false;
    *leaf = start;
    return true;
}

namespace {

// The comma that begins ",DIGITS,data:" in text, or null.
const wchar_t* SizeFieldComma(const wchar_t* text) {
    for (const wchar_t* at = wcsstr(text, L",data:"); at != nullptr;
         at = wcsstr(at + 1, L",data:")) {
        const wchar_t* digits = at;
        while (digits > text && digits[-1] >= L'0' && digits[-1] <= L'9') --digits;
        if (digits < at && digits > text && digits[-1] == L',') return digits - 1;
    }
    return nullptr;
}

}  // namespace

const wchar_t* ParseDropMessage(const wchar_t* text, const wchar_t** nameEnd,
                                unsigned long long* size, const wchar_t** base64) {
    const wchar_t* comma = SizeFieldComma(text);
    if (comma == nullptr) comma = wcschr(text, L',');
    if (comma == nullptr) return L"Internal error: comma not found";
    *nameEnd = comma;
    *size = 0;
    const wchar_t* p = comma + 1;
    for (; *p != L',' && *p != L'\0'; ++p) *size = *size * 10 + (*p - L'0');
    if (*p == L'\0') return L"Internal error: comma not found2";
    // Skip the comma and the "d" of "data:" before looking for the end of the URL's header.
    const wchar_t* dataComma = p[1] != L'\0' ? wcschr(p + 2, L',') : nullptr;
    if (dataComma == nullptr) return L"Internal error: comma not found3";
    *base64 = dataComma + 1;
    return nullptr;
}

INT_PTR PMCALL OnFileDropped(void* context, const wchar_t* dropText) {
    auto* editor = static_cast<EditorWindow*>(context);
    if (editor == nullptr || editor->magic != kEditorWindowSignature || dropText == nullptr) {
        return 0;
    }
    char path[kPathBufferSize] = {};
    if (auto getBase = HostService<PmFnGetBaseFolder>(PmSvcGetBaseFolder)) getBase(path, 260);
    path[kPathBufferSize - 1] = '\0';
    size_t used = strlen(path);
    if (used + sizeof("TempMail\\") > sizeof path) return 0;
    memcpy(path + used, "TempMail", sizeof("TempMail"));
    used += 8;
    {
        wchar_t folder[kPathBufferSize];
        TextToWideBounded(folder, path, kPathBufferSize);
        CreateDirectoryW(folder, nullptr);
    }
    path[used++] = '\\';
    path[used] = '\0';

    const wchar_t* nameEnd = nullptr;
    unsigned long long size = 0;
    const wchar_t* base64 = nullptr;
    if (const wchar_t* error = ParseDropMessage(dropText, &nameEnd, &size, &base64)) {
        ErrorBox(error);
        return 0;
    }
    // The name is taken only as far as its last component: it comes from the page and must
    // not reach outside the temp folder.
    std::wstring name(dropText, nameEnd - dropText);
    const wchar_t* leaf = nullptr;
    if (!DroppedFileLeafName(name.c_str(), &leaf)) {
        ErrorBox(L"Internal error: file name not usable");
        return 0;
    }
    WideToTextBounded(path + used, leaf, static_cast<int>(sizeof path - used));

    ScopedKernelHandle file(TextCreateFile(path, 0, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL));
    if (!file) {
        ErrorBox(L"Internal error: CreateFile failed");
        return 0;
    }
    long long written = WriteBase64ToFile(base64, file.get());
    file.reset();  // closed before a failed file is deleted
    if (written < 0) {
        ErrorBox(L"Internal error: decode failed.");
        TextDeleteFile(path);
        return 0;
    }
    if (static_cast<unsigned long long>(written) != size) {
        TextDeleteFile(path);
        ErrorBox(L"Internal error: file size mismatch.");
        return 0;
    }

    if (g_droppedList) {
        DeleteListedFiles(*g_droppedList);  // an earlier drop never handed over
    } else {
        g_droppedList = std::make_unique<CAddBuffer>();
    }
    g_droppedList->Clear();
    wchar_t record[1 + 260 + 2] = {};
    int units = TextToWideBounded(record + 1, path, 260);
    g_droppedList->Append(record, static_cast<int>((units + 3) * sizeof(wchar_t)));
    PostMessageW(editor->window, kMsgDroppedFileReady, 0, 0);
    return 0;
}

void HandOverDroppedFiles(HWND editorWindow) {
    if (!g_droppedList) return;
    SendMessageW(GetParent(editorWindow), kMsgHostDroppedFiles, 0,
                 reinterpret_cast<LPARAM>(g_droppedList->Data()));
    DeleteListedFiles(*g_droppedList);
    g_droppedList.reset();
}
