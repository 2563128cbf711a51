// The benchmarks' mail of a given size: Japanese paragraphs (code page 932) after a first
// paragraph "first words".
#pragma once

#include <string>

#include "testhost/HostFiles.h"

namespace bench {

inline std::string JapaneseMailBody(size_t bytes) {
    std::string text;
    for (int i = 0; i < 40; ++i)
        text += Narrow932(L"本日のお知らせです。新商品の入荷情報をご案内します。");
    // No caret drawn: its blinking changes pixels on its own, and a blink landing between a key
    // and its paint would be taken for the paint.
    std::string html =
        "<html><head><style>body{caret-color:transparent}</style></head>"
        "<body><div>first words</div>\r\n";
    while (html.size() + text.size() + 32 < bytes) html += "<p>" + text + "</p>\r\n";
    return html + "</body></html>\r\n";
}

}  // namespace bench
