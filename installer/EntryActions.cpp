// Carrying out one entry of the file list and creating the folders of
// its destination. Listed paths must stay inside the folder they are joined to.
#include <windows.h>

#include "installer/Installer.h"
#include "text/ExtSjis.h"
#include "text/WideText.h"

namespace {

// Compares the last four bytes with ".exe" and ".dll", case-insensitively and
// locale-independently; shorter paths never match.
bool EndsWithExecutable(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    return CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, tail.c_str(), 4, ".exe", 4) ==
               CSTR_EQUAL ||
           CompareStringA(LOCALE_INVARIANT, NORM_IGNORECASE, tail.c_str(), 4, ".dll", 4) ==
               CSTR_EQUAL;
}

void Refuse(const std::string& path, HWND owner) {
    InstallerBox(owner,
                 path + Say(L" - 指定のフォルダの外を指しているため、処理しませんでした。",
                            L" - Refused because the path leaves the folder it belongs to."),
                 Caption(), MB_ICONERROR);
}

// Loops while the destination exists, clearing read-only before each delete; a path already gone
// counts as success, a tolerant entry accepts a failed delete, otherwise Abort fails, Ignore (the
// default) succeeds and Retry loops.
bool Delete(const ListEntry& entry, HWND owner) {
    WIDETEXT path(entry.destination.c_str());
    while (GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES) {
        DWORD attributes = GetFileAttributesW(path);
        if (attributes & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY);
        if (DeleteFileW(path)) {
            Trace("deleted " + entry.destination);
            return true;
        }
        if (entry.tolerant) {
            Trace("not-deleted-tolerated " + entry.destination);
            return true;
        }
        int answer = InstallerBox(
            owner,
            entry.destination + Say(L"の削除に失敗しました。", L" - Failed to delete."),
            Caption(), MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR);
        if (answer == IDABORT) return false;
        if (answer == IDIGNORE) return true;
    }
    return true;
}

// Creates the folders below the base folder first, then copies with overwrite allowed, repeating
// until success or until the user stops.
bool Copy(const ListEntry& entry, const std::string& source, HWND owner) {
    if (!CreateFolders(entry.destination, entry.baseFolder.size(), owner)) return false;
    WIDETEXT from(source.c_str());
    WIDETEXT to(entry.destination.c_str());
    for (;;) {
        if (CopyFileW(from, to, FALSE)) {
            // The copy takes the source's attributes; resetting them keeps read-only or other
            // flags from the package off the destination.
            SetFileAttributesW(to, FILE_ATTRIBUTE_NORMAL);
            Trace("copied " + source + " -> " + entry.destination);
            return true;
        }
        DWORD error = GetLastError();
        int answer;
        if (error == ERROR_SHARING_VIOLATION) {
            DWORD sourceSize = 0, destinationSize = 0;
            // A tolerant entry whose destination is in use counts as done when both files have the
            // same size; the size is the only comparison made.
            if (entry.tolerant && FileSize(source, &sourceSize) &&
                FileSize(entry.destination, &destinationSize) && sourceSize == destinationSize) {
                Trace("in-use-same-size " + entry.destination);
                return true;
            }
            std::string message =
                entry.destination +
                Say(L" は他で使用中のため上書きできません。",
                    L" - This file cannot be overwritten because it is being used by another "
                    L"program.");
            // Executables and libraries get extra advice to restart Windows.
            if (EndsWithExecutable(entry.destination)) {
                message += Say(L"\n\nインストール対象ソフトウェアが完全に終了できてない可能性が高い"
                               L"です。Windowsを再起動してからインストールし直すことをお勧めします。",
                               L"\n\nIt is highly possible that Target software has not been "
                               L"completely terminated. Please restart Windows and then "
                               L"reinstall.");
            }
            // Retry falls through to continue and tries the copy again.
            answer = InstallerBox(owner, message, Caption(), MB_ABORTRETRYIGNORE | MB_ICONERROR);
            if (answer == IDIGNORE) return true;
            if (answer == IDABORT) return false;
            continue;
        }
        // An existing destination is taken as success.
        if (error == ERROR_FILE_EXISTS) return true;
        answer = InstallerBox(
            owner,
            Format(Say(L"%s のコピーに失敗しました。エラーコード = %u\n\nコピー先=%s",
                       L"Failed to copy %s. error code = %u\n\nCopy destination = %s"),
                   source.c_str(), static_cast<unsigned>(error), entry.destination.c_str()),
            Caption(), MB_RETRYCANCEL | MB_ICONERROR);
        // For any other error only Retry tries again; Cancel or closing the box fails the entry.
        if (answer != IDRETRY) return false;
    }
}

}  // namespace

// Walks the path from byte baseLength one character at a time, stepping over escapes and
// double-byte characters whole so a trail byte is never read as a separator; each single-byte
// backslash ends one level, created from the text before it. With base "C:\H\" (5 bytes) and path
// "C:\H\a\b\f.dll", the levels are "C:\H\a" and "C:\H\a\b"; the file name has no backslash after
// it and is never created.
bool CreateFolders(const std::string& path, size_t baseLength, HWND owner) {
    // Every backslash after the base folder ends one level to create.
    const char* text = path.c_str();
    for (const char* p = text + baseLength; *p;) {
        // A lead byte followed by the terminating zero counts as one byte.
        size_t n = IsTextEscape(p) ? kEscapeLength
                   : (IsSjisLeadByte(static_cast<unsigned char>(*p)) && p[1]) ? 2
                                                                               : 1;
        if (n == 1 && *p == '\\') {
            std::string level(text, static_cast<size_t>(p - text));
            if (!(level.size() == 2 && level[1] == ':')) {  // a drive root needs nothing
                WIDETEXT wide(level.c_str());
                for (;;) {
                    DWORD attributes = GetFileAttributesW(wide);
                    // An existing folder moves on to the next level, while an existing file of
                    // that name fails the whole entry.
                    if (attributes != INVALID_FILE_ATTRIBUTES) {
                        if (attributes & FILE_ATTRIBUTE_DIRECTORY) break;
                        InstallerBox(owner,
                                     level + Say(L" - 同じ名前のファイルが既に存在するのでフォル"
                                                 L"ダが作成できません。",
                                                 L" - Folder creation failed because same name "
                                                 L"folder exists."),
                                     Caption(), MB_ICONERROR);
                        return false;
                    }
                    if (CreateDirectoryW(wide, nullptr)) {
                        Trace("created-folder " + level);
                        break;
                    }
                    DWORD error = GetLastError();
                    // The name appeared between the check and the create; the loop checks its
                    // attributes again.
                    if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) continue;
                    int answer = InstallerBox(
                        owner,
                        Format(Say(L"%s のフォルダ作成に失敗しました。エラーコード=%u",
                                   L"%s Folder creation failed, error code=%u"),
                               level.c_str(), static_cast<unsigned>(error)),
                        Caption(), MB_ABORTRETRYIGNORE | MB_ICONERROR);
                    if (answer == IDABORT) return false;
                    // Ignore goes on to the next level, leaving this one uncreated.
                    if (answer == IDIGNORE) break;
                }
            }
        }
        p += n;
    }
    return true;
}

// The destination's relative part is checked before anything runs; deletions (empty source) skip
// the source checks entirely.
bool CarryOut(const ListEntry& entry, HWND owner) {
    if (!StaysInside(entry.relative)) {
        // Shows the second field as listed, or the relative path taken from the source when that
        // field was empty.
        Refuse(entry.destinationArg.empty() ? entry.relative : entry.destinationArg, owner);
        return false;
    }
    if (entry.deletion) return Delete(entry, owner);
    // The source names a file in the installer's folder (the current directory), which it must
    // not leave either. A leading "?" marks a file that may be missing from the package (the
    // help file, say): it is copied when it is there and skipped without a word when not.
    const bool optional = entry.source[0] == '?';
    const std::string name = optional ? entry.source.substr(1) : entry.source;
    if (!StaysInside(name)) {
        Refuse(entry.source, owner);
        return false;
    }
    // folder ends with a backslash, so the checked name is appended directly.
    const std::string source = Installer().folder + name;
    if (optional && !PathExists(source)) {
        Trace("optional-missing " + source);
        return true;
    }
    return Copy(entry, source, owner);
}
