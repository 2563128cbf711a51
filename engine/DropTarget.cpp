/*
 * Accepts files dragged into the editing area and forwards them to the editor window's parent.
 * DragEnter admits only data that offers a drop list (CF_HDROP) or a file group descriptor. Drop
 * first tries the drop list, which BuildDroppedFileList turns into a path list with a leading
 * empty string and a closing null. Only if nothing was sent does Drop hand the locked file group
 * descriptor and the data object to the same window. The object counts COM references and deletes
 * itself at zero.
 */
#include "engine/DropTarget.h"

#include <shellapi.h>

#include <vector>

#include "platform/Barrier.h"
#include "PmHtmlEditApi.h"
#include "engine/EditingAreaEvents.h"

namespace {

// The longest path, in characters without its null, that the host is given.
constexpr UINT kMaxPath = 260;

FORMATETC FormatOf(CLIPFORMAT format) {
    // Asks for the content aspect of any index (-1), held in global memory.
    return {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
}

CLIPFORMAT FileGroupFormat() {
    // The same name gives the same id on each call, so the format can be looked up at each use.
    return static_cast<CLIPFORMAT>(RegisterClipboardFormatW(L"FileGroupDescriptorW"));
}

}  // namespace

size_t BuildDroppedFileList(HDROP drop, wchar_t* list, size_t capacity) {
    // An index of 0xFFFFFFFF asks only for the number of files.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    // Fewer than two characters cannot hold both the opening empty string and the closing null.
    if (count == 0 || capacity < 2) return 0;
    size_t used = 0;
    UINT added = 0;
    list[used++] = L'\0';  // the list opens with an empty string
    for (UINT i = 0; i < count; ++i) {
        // A longer path would arrive cut and name another file: it is left out.
        const UINT length = DragQueryFileW(drop, i, nullptr, 0);
        // The length excludes the null. Empty paths and paths over 260 characters are skipped.
        if (length == 0 || length > kMaxPath) continue;
        wchar_t path[kMaxPath + 1] = {};
        // A copy whose length differs from the queried one is skipped rather than sent cut.
        if (DragQueryFileW(drop, i, path, kMaxPath + 1) != length) continue;
        // Room is needed for the path, its null and the closing null. With used = 1 and length =
        // 10, capacity must be at least 13. The first path that does not fit ends the list, and
        // later files are dropped.
        if (used + length + 2 > capacity) break;
        memcpy(list + used, path, (length + 1) * sizeof(wchar_t));
        used += length + 1;
        ++added;
    }
    if (added == 0) return 0;  // nothing the host could attach
    // One path "C:\a" gives the layout "\0C:\a\0\0" and returns 7.
    list[used++] = L'\0';
    return used;
}

HRESULT CDropTarget::QueryInterface(REFIID riid, void** object) {
    return barrier::RunHr("CDropTarget::QueryInterface", [&]() -> HRESULT {
        if (object == nullptr) return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_IDropTarget) {
            *object = static_cast<IDropTarget*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    });
}

ULONG CDropTarget::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&references_)); }

ULONG CDropTarget::Release() {
    const LONG left = InterlockedDecrement(&references_);
    if (left == 0) {
        delete this;
    }
    return static_cast<ULONG>(left);
}

HRESULT CDropTarget::DragEnter(IDataObject* data, DWORD, POINTL, DWORD* effect) {
    return barrier::RunHr("CDropTarget::DragEnter", [&]() -> HRESULT {
        if (data == nullptr) return E_UNEXPECTED;
        FORMATETC files = FormatOf(CF_HDROP);
        FORMATETC group = FormatOf(FileGroupFormat());
        // Either format is accepted as a copy; the check only asks whether the data is offered.
        if (data->QueryGetData(&files) == S_OK || data->QueryGetData(&group) == S_OK) {
            if (effect != nullptr) *effect = DROPEFFECT_COPY;
            return S_OK;
        }
        // Text, HTML and everything else stay out of the editing area.
        if (effect != nullptr) *effect = DROPEFFECT_NONE;
        // An error with no effect refuses the drag, so Drop is not called for it.
        return E_UNEXPECTED;
    });
}

HRESULT CDropTarget::DragOver(DWORD, POINTL, DWORD* effect) {
    return barrier::RunHr("CDropTarget::DragOver", [&]() -> HRESULT {
        // Reports copy at every position without looking at the data again.
        if (effect != nullptr) *effect = DROPEFFECT_COPY;
        return S_OK;
    });
}

bool CDropTarget::DropFiles(IDataObject* data) {
    FORMATETC format = FormatOf(CF_HDROP);
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return false;
    bool sent = false;
    // The locked memory of a CF_HDROP medium is what the DragQueryFileW calls read as the HDROP.
    auto drop = static_cast<HDROP>(GlobalLock(medium.hGlobal));
    if (drop != nullptr) {
        const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
        // Sized in wchar_t: 1040 bytes per file plus 1044. For 2 files, (2080 + 1044) / 2 = 1562
        // characters, more than two 260-character paths with nulls need.
        std::vector<wchar_t> list((1040 * count + 1044) / sizeof(wchar_t));
        if (count > 0 && BuildDroppedFileList(drop, list.data(), list.size()) > 0) {
            // SendMessageW waits for the host, so the list stays valid for as long as the host
            // reads it.
            SendMessageW(GetParent(events_->EditorWindowHandle()), PM_MSG_HOST_DROPPED_FILES, 0,
                         reinterpret_cast<LPARAM>(list.data()));
            sent = true;
        }
        GlobalUnlock(medium.hGlobal);
    }
    // The medium is released whether or not the lock or the send succeeded.
    ReleaseStgMedium(&medium);
    return sent;
}

bool CDropTarget::DropFileGroup(IDataObject* data) {
    FORMATETC format = FormatOf(FileGroupFormat());
    STGMEDIUM medium{};
    if (data->GetData(&format, &medium) != S_OK) return false;
    void* group = GlobalLock(medium.hGlobal);
    if (group != nullptr) {
        // The descriptor is valid only while the memory stays locked, which is why the message is
        // sent and not posted. The data object goes along so the host can read the files'
        // contents.
        SendMessageW(GetParent(events_->EditorWindowHandle()), PM_MSG_HOST_FILE_GROUP_DROPPED,
                     reinterpret_cast<WPARAM>(group), reinterpret_cast<LPARAM>(data));
        GlobalUnlock(medium.hGlobal);
    }
    ReleaseStgMedium(&medium);
    return group != nullptr;
}

HRESULT CDropTarget::Drop(IDataObject* data, DWORD, POINTL, DWORD*) {
    return barrier::RunHr("CDropTarget::Drop", [&]() -> HRESULT {
        // Drop always returns S_OK; data it cannot use is silently ignored.
        if (data == nullptr || events_ == nullptr) return S_OK;
        // The file group descriptor is used only when no drop list was sent, for example when the
        // data offers descriptors alone.
        if (!DropFiles(data)) DropFileGroup(data);
        return S_OK;
    });
}
