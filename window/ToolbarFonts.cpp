// The font name box's entries: the faces of the system, or only those of the font list.
#include "process/Settings.h"
#include "text/ExtSjis.h"
#include "window/ToolbarInternal.h"

namespace {

// Whether FontList (zero-separated extended Shift_JIS names ending in an empty one) names face.
bool FontListNames(const wchar_t* face) {
    const char* list = Settings().fontList;
    const char* end = list + sizeof Settings().fontList;
    while (list < end && *list) {
        wchar_t name[LF_FACESIZE * 2];
        TextToWideBounded(name, list, LF_FACESIZE * 2);
        if (_wcsicmp(name, face) == 0) return true;
        while (list < end && *list) ++list;
        ++list;
    }
    return false;
}

struct FillContext {
    HWND box;
    bool restrict;
};

int CALLBACK AddFace(const LOGFONTW* font, const TEXTMETRICW*, DWORD, LPARAM param) {
    const auto* context = reinterpret_cast<const FillContext*>(param);
    const wchar_t* face = font->lfFaceName;
    if (face[0] == L'@' || font->lfCharSet == SYMBOL_CHARSET) return 1;
    if (SendMessageW(context->box, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(face)) != CB_ERR)
        return 1;
    if (context->restrict && !FontListNames(face)) return 1;
    SendMessageW(context->box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(face));
    return 1;
}

}  // namespace

void FillFontNameBox(HWND box, bool restrict) {
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    LOGFONTW all{};
    all.lfCharSet = DEFAULT_CHARSET;
    FillContext context{box, restrict};
    HDC dc = GetDC(box);
    EnumFontFamiliesExW(dc, &all, AddFace, reinterpret_cast<LPARAM>(&context), 0);
    ReleaseDC(box, dc);
    if (restrict) {
        // Inserted, not added: the sorted box keeps it last.
        SendMessageW(box, CB_INSERTSTRING, static_cast<WPARAM>(-1),
                     reinterpret_cast<LPARAM>(kShowAllFonts));
    }
}

