// The key-assignment page of the settings sheet (135): its template and its code share these ids.
#pragma once

#define IDD_KEY_ASSIGN 135
#define IDC_KEY_COMMANDS 1023
#define IDC_KEY_ENABLED 1024
#define IDC_KEY_CHOICE 1033
#define IDC_KEY_SHIFT 1034
#define IDC_KEY_CTRL 1035
#define IDC_KEY_ALT 1036
#define IDC_KEY_LABEL 1037
