/*
 * Answers only the download-control ambient property, with the editor's fixed flag value; every
 * other property is left to the defaults.
 */
#include "window/AmbientBypass.h"

bool CWndAmbientBypass::OnAmbientProperty(DISPID id, VARIANT* result) const {
    if (id != kAmbientDownloadControl || result == nullptr) return false;
    VariantInit(result);
    result->vt = VT_I4;
    result->lVal = kEditorDownloadControl;
    return true;
}
