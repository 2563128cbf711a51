// CWndAmbientBypass: the window object attached to the editor window that parents the IE-engine
// view. The view asks it for ambient properties; it answers the download-control property so
// the mail's document never runs scripts, Java or ActiveX and never pulls frames or refreshes.
#pragma once

#include <windows.h>
#include <oleauto.h>

// DISPID_AMBIENT_DLCONTROL and the DLCTL_ flags the editor answers with.
inline constexpr DISPID kAmbientDownloadControl = -5512;
inline constexpr LONG kEditorDownloadControl = 0x200017B0;

class CWndAmbientBypass {
public:
    explicit CWndAmbientBypass(HWND window) : window_(window) {}
    HWND Window() const { return window_; }
    // True when the property was answered here; false leaves it to the defaults.
    bool OnAmbientProperty(DISPID id, VARIANT* result) const;

private:
    HWND window_;
};
