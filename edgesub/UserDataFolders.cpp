/*
 * Finds and manages the browser profile folders under the user's local application data. The
 * low-integrity check chooses between the LocalAppDataLow and LocalAppData known folders. The
 * editor's numbered profile folder is built and created on top of the folder returned by
 * LocalAppDataFolder, so that lookup must come first. Viewer cleanup looks up both known folders
 * itself and removes ten numbered folder trees under each of them.
 */
#include "edgesub/UserDataFolders.h"

#include <knownfolders.h>
#include <shlobj.h>

#include "edgesub/EdgeState.h"
#include "platform/ScopedWin.h"

namespace edgesub {

namespace {

constexpr size_t kPathSize = 260;

// Keeps the path inside the library's 260-character buffers, cutting a longer one.
void CutToPath(std::wstring& path) {
    // A 300-character path becomes 259 characters, leaving room for the terminating null in a
    // 260-character buffer.
    if (path.size() > kPathSize - 1) path.resize(kPathSize - 1);
}

}  // namespace

bool IsLowIntegrityProcess() {
    ScopedKernelHandle token;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, token.put())) return false;
    bool low = false;
    DWORD size = 0;
    // This first call passes no buffer and only reports the size it needs, so its failure is
    // expected and not checked. If size is still 0, the token could not be read and the process
    // counts as not low.
    GetTokenInformation(token.get(), TokenIntegrityLevel, nullptr, 0, &size);
    if (size) {
        // The byte buffer holds the label together with the SID it points into, so it must outlive
        // every use of sid.
        std::string buffer(size, '\0');
        auto* label = reinterpret_cast<TOKEN_MANDATORY_LABEL*>(buffer.data());
        if (GetTokenInformation(token.get(), TokenIntegrityLevel, label, size, &size)) {
            PSID sid = label->Label.Sid;
            // The integrity RID is the last sub-authority of the label's SID. A SID with no
            // sub-authorities leaves low false.
            UCHAR count = *GetSidSubAuthorityCount(sid);
            if (count > 0) low = *GetSidSubAuthority(sid, count - 1) == SECURITY_MANDATORY_LOW_RID;
        }
    }
    return low;
}

HRESULT LocalAppDataFolder(bool low, std::wstring* folder) {
    PWSTR path = nullptr;
    HRESULT hr = SHGetKnownFolderPath(low ? FOLDERID_LocalAppDataLow : FOLDERID_LocalAppData, 0,
                                      nullptr, &path);
    if (SUCCEEDED(hr)) *folder = path;
    // The shell allocates the string, so it is freed on both paths; after a failure path is null,
    // which CoTaskMemFree accepts.
    CoTaskMemFree(path);
    return hr;
}

uint32_t PrepareEditorDataFolder(const std::wstring& base, int k, std::wstring* folder) {
    // CreateDirectoryW makes only one level, so the parent is created first. A folder that already
    // exists counts as success.
    std::wstring path = base + L"\\Kelvaro";
    CutToPath(path);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return PM_EDGE_ERR_KELVARO_FOLDER;
    path += L"\\PmHtmleEdgeSub";
    // Index 1 adds no suffix, and k = 3 appends "3". A path cut to 259 characters can lose that
    // suffix.
    if (k >= 2) path += std::to_wstring(k);
    CutToPath(path);
    if (!CreateDirectoryW(path.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
        return PM_EDGE_ERR_DATA_FOLDER;
    *folder = path;
    return 0;
}

int DeleteFolderTree(const std::wstring& folder) {
    WIN32_FIND_DATAW found;
    ScopedFind search(FindFirstFileW((folder + L"\\*.*").c_str(), &found));
    if (search) {
        do {
            std::wstring name = found.cFileName;
            if (name == L"." || name == L"..") continue;
            std::wstring path = folder + L"\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
                // A failed subfolder ends the whole walk with 0; later entries are left in place.
                if (!DeleteFolderTree(path)) return 0;
            } else {
                // Clearing the attributes lets read-only files go. A file that still will not
                // delete leaves the folder non-empty, so the final RemoveDirectoryW returns 0.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            }
        } while (FindNextFileW(search.get(), &found));
        search.reset();  // the folder cannot be removed while it is searched
    }
    // A folder that does not exist counts as removed. In that case FindFirstFileW found nothing
    // and the loop above never ran.
    if (GetFileAttributesW(folder.c_str()) == INVALID_FILE_ATTRIBUTES) return 1;
    return RemoveDirectoryW(folder.c_str()) ? 1 : 0;
}

int DeleteViewerDataFolders() {
    int result = 1;
    // Twenty attempts in total: indexes 1..10, each under the low folder first and then the normal
    // one.
    for (int n = 1; n <= 10; ++n) {
        for (bool low : {true, false}) {
            std::wstring base;
            HRESULT hr = LocalAppDataFolder(low, &base);
            if (FAILED(hr)) {
                SetLastErrorCode(PM_EDGE_ERR_DELETE_NO_FOLDER);
                result = static_cast<int>(hr);
                continue;
            }
            std::wstring path = base + L"\\Kelvaro\\PmHtmlvEdgeSub";
            if (n >= 2) path += std::to_wstring(n);
            // Each attempt overwrites result, so the value returned is that of the last attempt (n
            // = 10, normal folder), and any earlier failure is lost.
            result = DeleteFolderTree(path);
        }
    }
    return result;
}

}  // namespace edgesub
