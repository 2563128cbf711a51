// What an editing area asks of the editor window it belongs to, and what it tells it. The
// editor implements this; an area keeps the pointer for its whole life, so the editor must
// outlive every area it made.
#pragma once

#include <windows.h>

#include <string>

class EditingAreaEvents {
public:
    // The editor window: owner of the area's menus and target of its window commands. Its
    // parent is the host window, which gets dropped files and the host commands.
    virtual HWND EditorWindowHandle() = 0;
    // The window only shows mails: documents are not made editable and keep their own menu.
    virtual bool ShowsMailOnly() = 0;
    // Text waiting for the next blank document (the body could not go through a file).
    virtual bool HasPendingDocument() = 0;
    // Hands that text over: true with it in *html, and the editor no longer keeps it.
    virtual bool TakePendingDocument(std::wstring* html) = 0;
    // A document finished loading and was prepared (made editable, its settings applied).
    // hasDocument is false when the load left no document to work on; focusInArea tells
    // whether the keyboard focus was in the editor or the area when it finished.
    virtual void OnDocumentReady(bool hasDocument, bool focusInArea) = 0;

protected:
    ~EditingAreaEvents() = default;
};
