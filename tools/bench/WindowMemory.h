// The browser memory an open editor window with a loaded mail costs, on each engine, against a
// bare client of the browser layer that opens one more page with the same mail.
#pragma once

#include <string>

namespace bench {

// Prints, per engine ("engine_library" for Engine 1, "ie_view" for Engine 2):
//   memory_per_window_vs_bare_page_ENGINE  the editor's added PSS per window / the bare client's
//   memory_per_window_mb_ENGINE            the editor's added PSS per window in megabytes
// and memory_per_window_mb_bare_page, each the PSS growth per window (page) from 1 to 8 windows
// (the least-squares slope of the eight settled readings), and the PSS and process count after each
// window (memory_pss_mb_and_processes_1_to_8_ENGINE "MB/count,..."). sampleDir holds the mail
// (header.txt, body.html and its pictures). 0 on success.
int PrintWindowMemory(const std::wstring& sampleDir);

}  // namespace bench
