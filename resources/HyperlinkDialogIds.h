// The hyperlink dialog (3002): its template and its code share these ids.
#pragma once

#define IDD_HYPERLINK 3002
#define IDC_HYPERLINK_URL 3000
#define IDC_HYPERLINK_LABEL 3001
