// The toolbar's button table and the sizes that follow from the button size.
#include "window/CommandTable.h"
#include "window/ToolbarInternal.h"

namespace {

constexpr BYTE kCheck = BTNS_CHECK | BTNS_AUTOSIZE;
constexpr BYTE kDropDown = BTNS_WHOLEDROPDOWN | BTNS_AUTOSIZE;
constexpr BYTE kPush = BTNS_BUTTON | BTNS_AUTOSIZE;
constexpr BYTE kSeparator = BTNS_SEP;

}  // namespace

const ToolbarButtonRow kToolbarButtons[kToolbarButtonCount] = {
    {-1, kCmdFontNameBox, kSeparator},  // holds the two boxes
    {0, kCmdBold, kCheck},
    {1, kCmdItalic, kCheck},
    {2, kCmdUnderline, kCheck},
    {3, kCmdStrikeout, kCheck},
    {4, kCmdTextColourMenu, kDropDown},
    {17, kCmdBackColourMenu, kDropDown},
    {-1, -1, kSeparator},
    {5, kCmdOrderedList, kPush},
    {6, kCmdUnorderedList, kPush},
    {8, kCmdOutdent, kPush},
    {7, kCmdIndent, kPush},
    {-1, -1, kSeparator},
    {9, kCmdJustifyLeft, kPush},
    {10, kCmdJustifyCenter, kPush},
    {11, kCmdJustifyRight, kPush},
    {-1, -1, kSeparator},
    {12, kCmdHorizontalRule, kPush},
    {13, kCmdHyperlink, kPush},
    {14, kCmdInsertImage, kPush},
    {15, kCmdRemoveFormat, kPush},
    {16, kCmdPastePlain, kPush},
};

UINT CommandButtonId(unsigned command) { return kCommandIdBase + command; }

int RowButtonId(const ToolbarButtonRow& row) {
    return row.command >= 0 ? static_cast<int>(CommandButtonId(static_cast<unsigned>(row.command))) : 0;
}

int ToolbarButtonSize(unsigned toolbarBig, int dpi) {
    switch (toolbarBig) {
        case 0:
            if (dpi < 144) return 16;
            if (dpi < 192) return 24;
            if (dpi < 288) return 32;
            if (dpi < 384) return 48;
            return 64;
        case 1: return 24;
        case 2: return 32;
        case 3: return 48;
        case 4: return 64;
        default: return 16;
    }
}

ToolbarMetrics ToolbarMetricsFor(int cxcy) {
    // The name box is 9.375 buttons wide and the size box a third of it; the separator adds
    // the two pixels between them.
    const int name = cxcy * 75 / 8;
    const int size = name / 3;
    return {cxcy, name, size, name + size + 2};
}
