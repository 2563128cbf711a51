// CDropTarget: the editing area's drop target. Only files can be dropped; they go to the host,
// which makes attachments of them. Text and HTML are refused.
#pragma once

#include <windows.h>
#include <oleidl.h>

class EditingAreaEvents;

class CDropTarget : public IDropTarget {
public:
    // Starts with no reference; the view that made it holds one.
    explicit CDropTarget(EditingAreaEvents* events) : events_(events) {}
    // The view is going: later drops are accepted and forgotten.
    void Detach() { events_ = nullptr; }
    CDropTarget(const CDropTarget&) = delete;
    CDropTarget& operator=(const CDropTarget&) = delete;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keys, POINTL point,
                                        DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragOver(DWORD keys, POINTL point, DWORD* effect) override;
    HRESULT STDMETHODCALLTYPE DragLeave() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keys, POINTL point,
                                   DWORD* effect) override;

private:
    virtual ~CDropTarget() = default;
    bool DropFiles(IDataObject* data);
    bool DropFileGroup(IDataObject* data);
    LONG references_ = 0;
    EditingAreaEvents* events_;
};

// The list the host receives for dropped files: one empty string, each path with its zero (at
// most 260 characters), and a final zero. Returns the number of characters written, 0 when the
// drop holds no file. capacity is in characters.
size_t BuildDroppedFileList(HDROP drop, wchar_t* list, size_t capacity);
