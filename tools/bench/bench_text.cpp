// Throughput of the text converters and of CAddBuffer against what the system does in one call.
// Prints "name value" lines:
//   text_to_wide_vs_system  our TextToWide throughput / one MultiByteToWideChar(932) call
//   wide_to_text_vs_system  our WideToText throughput / one WideCharToMultiByte(932) call
//   append_vs_memcpy        time of 100-byte Appends of 10 MB / time of one 10 MB memcpy
// Each figure compares the best of several runs on the same data.
#include <windows.h>

#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "text/AddBuffer.h"
#include "text/ExtSjis.h"

#include "bench/BenchClock.h"

namespace {

constexpr int kRepeats = 7;
constexpr size_t kTextBytes = 8 << 20;
constexpr size_t kAppendBytes = 10 << 20;
constexpr int kPiece = 100;

template <typename F>
double Best(F run) {
    return bench::Best(kRepeats, run);
}

// Mail-like text: Japanese sentences (kana, kanji, full-width punctuation) mixed with ASCII
// words, addresses and line ends, all of it inside code page 932.
std::wstring MixedText(size_t wantBytes) {
    const wchar_t* pieces[] = {
        L"いつもお世話になっております。",
        L"Hello, this is a plain ASCII line with some words.\r\n",
        L"明日の会議は午後三時から第二会議室で行います。",
        L"user@example.co.jp ",
        L"カタカナとＡＢＣ全角英字、ｶﾀｶﾅ半角も混ざります。\r\n",
        L"Subject: Re: 見積書の件について (2024/05/01)\r\n",
        L"よろしくお願いいたします。\r\n",
    };
    std::wstring text;
    size_t bytes = 0;
    for (size_t i = 0; bytes < wantBytes; ++i) {
        const wchar_t* piece = pieces[(i * 5 + i / 7) % (sizeof pieces / sizeof *pieces)];
        text += piece;
        bytes += WideCharToMultiByte(932, 0, piece, -1, nullptr, 0, nullptr, nullptr) - 1;
    }
    return text;
}

}  // namespace

int main() {
    std::wstring wide = MixedText(kTextBytes);
    int wideCount = int(wide.size());
    int textCount =
        WideCharToMultiByte(932, 0, wide.data(), wideCount, nullptr, 0, nullptr, nullptr);
    std::vector<char> text(textCount);
    WideCharToMultiByte(932, 0, wide.data(), wideCount, text.data(), textCount, nullptr, nullptr);

    std::vector<wchar_t> wideOut(textCount + 1);
    double systemToWide = Best(
        [&] { MultiByteToWideChar(932, 0, text.data(), textCount, wideOut.data(), textCount); });
    double ourToWide = Best([&] { TextToWide(wideOut.data(), text.data(), textCount); });
    if (std::wstring(wideOut.data(), wideCount) != wide) {
        fprintf(stderr, "TextToWide gave a different text\n");
        return 1;
    }

    std::vector<char> textOut(4 * size_t(wideCount) + 1);
    double systemToText = Best([&] {
        BOOL usedDefault = FALSE;
        WideCharToMultiByte(932, WC_NO_BEST_FIT_CHARS, wide.data(), wideCount, textOut.data(),
                            int(textOut.size()), nullptr, &usedDefault);
    });
    char* end = nullptr;
    double ourToText = Best([&] { end = WideToText(textOut.data(), wide.data(), wideCount); });
    if (end - textOut.data() != textCount || memcmp(textOut.data(), text.data(), textCount) != 0) {
        fprintf(stderr, "WideToText gave a different text\n");
        return 1;
    }

    std::vector<char> source(kAppendBytes, 'x'), target(kAppendBytes, 0);
    double copy = Best([&] { memcpy(target.data(), source.data(), kAppendBytes); });
    int appended = 0;
    double append = Best([&] {
        CAddBuffer buffer;
        for (size_t at = 0; at < kAppendBytes; at += kPiece) {
            buffer.Append(source.data() + at, int(std::min<size_t>(kPiece, kAppendBytes - at)));
        }
        appended = buffer.Length();
    });
    if (size_t(appended) != kAppendBytes || target[kAppendBytes - 1] != 'x') {
        fprintf(stderr, "Append gave %d bytes\n", appended);
        return 1;
    }

    printf("text_to_wide_vs_system %.2f\n", systemToWide / ourToWide);
    printf("wide_to_text_vs_system %.2f\n", systemToText / ourToText);
    printf("append_vs_memcpy %.2f\n", append / copy);
    return 0;
}
