// Where the browser keeps its profile: folders below the user's local application data.
#pragma once

#include <windows.h>

#include <string>

namespace edgesub {

// True when the process token's integrity level is low; a failed query counts as not low.
bool IsLowIntegrityProcess();

// The local application data folder (the low-integrity one when low is set). S_OK or the
// failure of the known-folder query.
HRESULT LocalAppDataFolder(bool low, std::wstring* folder);

// The editor's profile folder k (1..10) below base: base\Kelvaro\PmHtmleEdgeSub[k], created with
// its parent. 0 on success, else the error code to report.
uint32_t PrepareEditorDataFolder(const std::wstring& base, int k, std::wstring* folder);

// Removes a folder tree: files lose a read-only attribute and are deleted, subfolders first;
// 0 as soon as a subfolder cannot be removed. A folder that does not exist counts as removed.
int DeleteFolderTree(const std::wstring& folder);

// Removes the viewer's profile folders PmHtmlvEdgeSub, PmHtmlvEdgeSub2..10 below both local
// application data folders; the result of the last removal.
int DeleteViewerDataFolders();

}  // namespace edgesub
