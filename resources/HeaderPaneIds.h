// Control ids of the header fields pane (dialog 129), shared by its template and its code.
#pragma once

#define IDD_HEADER_PANE 129

// Picker buttons, one per row from the top.
#define IDC_HEADER_BUTTON_0 1007
#define IDC_HEADER_BUTTON_1 1008
#define IDC_HEADER_BUTTON_2 1009
#define IDC_HEADER_BUTTON_3 1010
#define IDC_HEADER_BUTTON_4 1012

// Field edits, one per row from the top.
#define IDC_HEADER_EDIT_0 1013
#define IDC_HEADER_EDIT_1 1018
#define IDC_HEADER_EDIT_2 1015
#define IDC_HEADER_EDIT_3 1016
#define IDC_HEADER_EDIT_4 1017
