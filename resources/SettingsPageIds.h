// The settings sheet's pages: their templates and their code share these ids.
#pragma once

// Page templates, in the order the sheet shows them (the key assignment page 135 is its own).
#define IDD_PAGE_GENERAL 133
#define IDD_PAGE_FONTS 140
#define IDD_PAGE_ENGINE 143
#define IDD_PAGE_VERSION 132
#define IDD_PAGE_DEBUG 144

// General page.
#define IDC_STYLE_SHEET 1014
#define IDC_STYLE_RESET 1015
#define IDC_MULTI_TO 1038
#define IDC_MULTI_CC 1039
#define IDC_MULTI_BCC 1040
#define IDC_INLINE_VIEWABLE 1041
#define IDC_SENT_VIEWABLE 1042
#define IDC_MULTI_COUNT 1043
#define IDC_MULTI_COUNT_SPIN 1044
#define IDC_DESELECT_AFTER_COPY 1048
#define IDC_TOOLBAR_SIZE 1053
#define IDC_AUTO_URL 1064

// Font list page.
#define IDC_USE_FONT_LIST 1049
#define IDC_FONT_LIST 1050

// Version page.
#define IDC_VERSION_TEXT 1045
#define IDC_SUPPORT_LINK 1021
#define IDC_DOWNLOAD_LINK 1022

// Browser engine page.
#define IDC_ENGINE_COMBO 3000
#define IDC_ENGINE_NOW 3001
#define IDC_BLANK_LINE_COMBO 1062

// Debug page.
#define IDC_TEMPLATE_FIX 1063
#define IDC_REUSE_WINDOW 1046
#define IDC_REUSE_MORE 1047
#define IDC_EDGE_DESIGN_MODE 3003
