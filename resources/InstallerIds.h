// Dialogs and controls of the installer's wizard.
#pragma once

#define IDD_INST_CHOICE_JA 113
#define IDD_INST_COPY_JA 103
#define IDD_INST_CHOICE_EN 213
#define IDD_INST_COPY_EN 203

#define IDC_INST_PROGRESS 1003
#define IDC_INST_COPY_TEXT 1008
#define IDC_INST_CHOICE_TEXT 1021
#define IDC_INST_CHECK32 1022
#define IDC_INST_CHECK64 1023
