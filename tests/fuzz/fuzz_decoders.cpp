// The drop message and its parts, and the page frames: Base64 and the dropped file's name.
#include <windows.h>

#include <algorithm>
#include <string>

#include "FuzzFixture.h"
#include "Generators.h"
#include "GuardedBytes.h"
#include "HtmlShape.h"
#include "document/DroppedFiles.h"
#include "platform/browser/Controller.h"

namespace {

using FuzzDecoders = FuzzTest;

// A scratch file that goes away when closed.
class ScratchFile {
public:
    ScratchFile() {
        wchar_t folder[MAX_PATH];
        GetTempPathW(MAX_PATH, folder);
        const std::wstring path =
            std::wstring(folder) + L"pmh-fuzz-" + std::to_wstring(GetCurrentProcessId()) + L".bin";
        handle_ = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    }
    ~ScratchFile() {
        if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    }
    HANDLE Handle() const { return handle_; }
    std::string Content() const {
        std::string bytes(GetFileSize(handle_, nullptr), '\0');
        SetFilePointer(handle_, 0, nullptr, FILE_BEGIN);
        DWORD read = 0;
        if (!bytes.empty())
            ReadFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
        bytes.resize(read);
        return bytes;
    }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
};

std::wstring Widened(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// Base64 of any bytes, padded or not and broken by line ends and stray characters, decodes to
// those bytes in both decoders; broken Base64 is read without running past its end.
std::string CheckBase64(const std::string& input) {
    Rng rng(input.size() * 7919);
    const std::string encoded = Base64Text(input, rng);
    if (pmb::Unbase64(encoded) != input)
        return "Base64 round trip: pmb::Unbase64 changed the bytes";
    ScratchFile file;
    if (file.Handle() == INVALID_HANDLE_VALUE) return "";
    const GuardedBytes text = GuardedWide(Widened(encoded));
    const long long written = WriteBase64ToFile(text.As<wchar_t>(), file.Handle());
    if (std::string f = GuardFault(); !f.empty())
        return "WriteBase64ToFile stays in its text: " + f;
    if (written != static_cast<long long>(input.size()) || file.Content() != input) {
        return "Base64 round trip: WriteBase64ToFile wrote " + std::to_string(written) +
               " bytes for " + std::to_string(input.size()) + " (file holds " +
               std::to_string(file.Content().size()) + ")";
    }
    const GuardedBytes raw = GuardedWide(Widened(input));
    ScratchFile other;
    WriteBase64ToFile(raw.As<wchar_t>(), other.Handle());
    if (std::string f = GuardFault(); !f.empty()) {
        return "WriteBase64ToFile stays in its text: broken Base64 " + f;
    }
    return "";
}

TEST_F(FuzzDecoders, Base64DecodesWhatWasEncoded) {
    ExpectNone(RunCampaign({"Base64", [](Rng& rng) { return RandomBytes(rng, 80); }, CheckBase64},
                           Share(0.04)));
}

bool IsDeviceName(std::wstring leaf) {
    const size_t dot = leaf.find(L'.');
    if (dot != std::wstring::npos) leaf.resize(dot);
    while (!leaf.empty() && leaf.back() == L' ') leaf.pop_back();
    for (wchar_t& c : leaf) c = static_cast<wchar_t>(towupper(c));
    static const wchar_t* const kDevices[] = {L"CON", L"PRN", L"AUX", L"NUL"};
    for (const wchar_t* d : kDevices) {
        if (leaf == d) return true;
    }
    return leaf.size() == 4 &&
           (leaf.compare(0, 3, L"COM") == 0 || leaf.compare(0, 3, L"LPT") == 0) &&
           leaf[3] >= L'1' && leaf[3] <= L'9';
}

// The name a dropped file gets lands in the temp folder: a plain last component, never the
// folder itself or its parent (Windows drops trailing dots and blanks) and never a device.
std::string CheckLeafName(const std::string& input) {
    std::wstring name = BytesWide(input);
    name.erase(std::remove(name.begin(), name.end(), L'\0'), name.end());
    const GuardedBytes guarded = GuardedWide(name);
    const wchar_t* leaf = nullptr;
    const bool ok = DroppedFileLeafName(guarded.As<wchar_t>(), &leaf);
    if (std::string f = GuardFault(); !f.empty())
        return "DroppedFileLeafName stays in its text: " + f;
    if (!ok) return "";
    const wchar_t* begin = guarded.As<wchar_t>();
    if (leaf < begin || leaf > begin + name.size()) return "leaf inside the name: pointer outside";
    const std::wstring l(leaf);
    if (l.find_first_of(L"\\/:") != std::wstring::npos) return "plain leaf: a separator is left";
    if (l.find_first_not_of(L". ") == std::wstring::npos) {
        return "nothing outside the folder: leaf made of dots and blanks names the folder or its "
               "parent";
    }
    if (IsDeviceName(l)) return "nothing outside the folder: leaf is a device name";
    return "";
}

TEST_F(FuzzDecoders, DroppedFileNamesStayInTheTempFolder) {
    ExpectNone(RunCampaign({"DroppedFileLeafName",
                            [](Rng& rng) { return WideBytes(DropFileName(rng)); }, CheckLeafName},
                           Share(0.02)));
}

// The page's drop message: "NAME,SIZE,data:TYPE;base64,DATA", the name anything a file may be
// called (commas and digits too), sometimes broken.
std::string DropMessageCase(Rng& rng) {
    std::wstring name = DropFileName(rng);
    for (int i = rng.Between(0, 2); i > 0; --i)
        name.insert(rng.Below(static_cast<int>(name.size()) + 1), rng.Percent(50) ? L"," : L",7,");
    const std::string bytes = RandomBytes(rng, 12);
    Rng encoding(bytes.size());
    const std::string base64 = Base64Text(bytes, encoding);
    std::wstring message = name + L"," + std::to_wstring(bytes.size()) + L",data:" +
                           (rng.Percent(80) ? L"image/png" : L"") + L";base64," + Widened(base64);
    return WideBytes(message);
}

// Any message is read within its text, and its parts lie inside it; a message made from any
// name without ":" (which no file name holds) comes back in its parts.
std::string CheckDropMessage(const std::string& input) {
    std::wstring text = BytesWide(input);
    text.erase(std::remove(text.begin(), text.end(), L'\0'), text.end());
    const GuardedBytes guarded = GuardedWide(text);
    const wchar_t* begin = guarded.As<wchar_t>();
    const wchar_t* nameEnd = nullptr;
    const wchar_t* base64 = nullptr;
    unsigned long long size = 0;
    const wchar_t* error = ParseDropMessage(begin, &nameEnd, &size, &base64);
    if (std::string f = GuardFault(); !f.empty()) return "ParseDropMessage stays in its text: " + f;
    if (!error && (nameEnd < begin || nameEnd > begin + text.size() || base64 <= nameEnd ||
                   base64 > begin + text.size()))
        return "parts inside the message: a part points outside it";

    std::wstring name = text;
    name.erase(std::remove(name.begin(), name.end(), L':'), name.end());
    const std::wstring made = name + L",12,data:image/png;base64,QUJD";
    const GuardedBytes guardedMade = GuardedWide(made);
    const wchar_t* madeBegin = guardedMade.As<wchar_t>();
    error = ParseDropMessage(madeBegin, &nameEnd, &size, &base64);
    if (error || static_cast<size_t>(nameEnd - madeBegin) != name.size() || size != 12 ||
        wcscmp(base64, L"QUJD") != 0)
        return "message round trip: the name, the size or the data came back changed";
    return "";
}

TEST_F(FuzzDecoders, DropMessagesAreReadInTheirPartsWithinTheirText) {
    ExpectNone(RunCampaign({"ParseDropMessage", DropMessageCase, CheckDropMessage}, Share(0.02)));
}

}  // namespace
