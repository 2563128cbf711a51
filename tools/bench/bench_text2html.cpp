// Speed of the plain-text-to-HTML slot on mail-like text against copying the same bytes.
// Prints "name value" lines:
//   text2html_10mb_vs_memcpy    slot 9 on a 10 MB text / one 10 MB memcpy
//   text2html_1mb_vs_memcpy     slot 9 on a 1 MB text / one 1 MB memcpy
//   text2html_scaling_10_over_1 slot 9 time on 10 MB / on 1 MB (10 when it grows linearly)
//   conditional_comments_10mb_vs_memcpy  removing conditional comments from a 10 MB body dense
//                               with markers (closed, unclosed, hidden blocks) / one memcpy
// Before the last figure, the removal's time on 1.25, 2.5, 5 and 10 MB goes to stderr: each
// doubling should about double it.
// Link detection is on and the host's character classes are the test host's, as in a session.
// Each figure compares the best of several runs on the same data.
#include <windows.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "document/MailBodyPrep.h"
#include "host/EditorTable.h"
#include "process/ProcessState.h"
#include "process/Settings.h"
#include "testhost/TestHost.h"
#include "text/ExtSjis.h"

#include "bench/BenchClock.h"

namespace {

constexpr int kRepeats = 15;

template <typename F>
double Best(F run) {
    return bench::Best(kRepeats, run);
}

// A plain-text Japanese mail, over and over: greetings and prose, quoted lines, URLs and
// addresses beside full-width punctuation, indented columns, empty lines and a signature; a
// link in every 150 bytes or so.
std::string MailText(size_t wantBytes) {
    const wchar_t* lines[] = {
        L"株式会社サンプル\r\n営業部 田中様\r\n\r\n",
        L"いつもお世話になっております。山田です。\r\n",
        L"先日の打ち合わせでは、貴重なお時間をいただきありがとうございました。\r\n",
        L"資料を「https://www.example.co.jp/docs/2024/plan.html」に置きました。\r\n",
        L"ご指摘いただいた点について、社内で検討した結果を以下にまとめます。\r\n",
        L"ご不明な点は、担当（sato.hanako@example.co.jp）までご連絡ください。\r\n",
        L"納期につきましては、来月末を目処に調整を進めております。\r\n",
        L"> 明日の会議は午後三時から第二会議室で行います。\r\n",
        L">> 参加者：鈴木、佐藤、高橋 <takahashi@example.ne.jp>\r\n",
        L"> 当日は筆記用具と前回の議事録をご持参ください。\r\n",
        L"  項目        金額      備考\r\n  設計費    120,000円   税別\r\n",
        L"Please see http://example.com/a?b=1&c=2 for the English version.\r\n",
        L"なお、見積書の有効期限は発行日から三十日間となっておりますのでご注意ください。\r\n",
        L"引き続きどうぞよろしくお願いいたします。\r\n\r\n",
        L"-- \r\n山田 太郎 <yamada@example.jp>\r\nURL：http://example.jp/\r\n",
    };
    std::string text;
    std::vector<char> piece;
    for (size_t i = 0; text.size() < wantBytes; ++i) {
        const wchar_t* line = lines[(i * 7 + i / 3) % (sizeof lines / sizeof *lines)];
        size_t units = wcslen(line);
        piece.resize(units * kEscapeLength);
        char* end = WideToText(piece.data(), line, static_cast<int>(units));
        text.append(piece.data(), end - piece.data());
    }
    text.resize(wantBytes);
    return text;
}

struct Figure {
    double slot;
    double copy;
};

Figure Measure(size_t bytes, const PmEditorFunctionTable& table) {
    std::string text = MailText(bytes);
    int length = table.ConvertTextToHtmlPage(text.c_str(), nullptr, 0, 0);
    std::vector<char> html(static_cast<size_t>(length) + 1);
    int got = 0;
    double slot =
        Best([&] { got = table.ConvertTextToHtmlPage(text.c_str(), html.data(), length + 1, 0); });
    if (got != length || strstr(html.data(), "<a href=\"mailto:sato.hanako@") == nullptr) {
        fprintf(stderr, "the slot gave %d bytes of %d, or no links\n", got, length);
        exit(1);
    }
    std::vector<char> target(bytes);
    double copy = Best([&] { memcpy(target.data(), text.data(), bytes); });
    if (memcmp(target.data(), text.data(), bytes) != 0) exit(1);
    return {slot, copy};
}

// An HTML body dense with conditional-comment markers of every kind: revealed pairs that
// close, markers whose ">" has no "]" before it, markers with no ">" for a long way, hidden
// blocks, and text between them.
std::string MarkerBody(size_t wantBytes) {
    const char* pieces[] = {
        "<![if !vml]><img src=\"a.png\"><![endif]>",   "<![if a",    "<p>text</p>",
        "<!--[if gte mso 9]><xml>x</xml><![endif]-->", "<![endif x", "<![if b>c",
    };
    std::string body;
    for (size_t i = 0; body.size() < wantBytes; ++i) body += pieces[(i * 5 + i / 7) % 6];
    body.resize(wantBytes);
    return body;
}

double ConditionalCommentSeconds(const std::string& body) {
    return bench::Best(3, [&] {
        CAddBuffer html;
        if (!html.Append(body.data(), static_cast<int>(body.size()))) exit(1);
        RemoveConditionalComments(html);
        if (html.Length() <= 0 || html.Length() > static_cast<int>(body.size())) exit(1);
    });
}

}  // namespace

int main() {
    TestHost host;
    Process().services = host.Services();
    Settings().autoUrlDetect = 1;
    Settings().returnConv = 1;
    const PmEditorFunctionTable& table = EditorFunctionTables().table;

    Figure ten = Measure(10u << 20, table);
    Figure one = Measure(1u << 20, table);
    fprintf(stderr, "slot 10 MB %.2f ms, memcpy %.3f ms; slot 1 MB %.2f ms, memcpy %.3f ms\n",
            ten.slot * 1e3, ten.copy * 1e3, one.slot * 1e3, one.copy * 1e3);
    printf("text2html_10mb_vs_memcpy %.2f\n", ten.slot / ten.copy);
    printf("text2html_1mb_vs_memcpy %.2f\n", one.slot / one.copy);
    printf("text2html_scaling_10_over_1 %.2f\n", ten.slot / one.slot);

    std::string markers;
    for (size_t bytes = 10u << 20 >> 3; bytes <= 10u << 20; bytes *= 2) {
        markers = MarkerBody(bytes);
        fprintf(stderr, "conditional comments %zu bytes: %.2f ms\n", bytes,
                ConditionalCommentSeconds(markers) * 1e3);
    }
    // The removal copies the body into a buffer of its own first, as a load does: the figure
    // is that whole step against copying the same bytes once.
    const double removal = ConditionalCommentSeconds(markers);
    std::vector<char> target(markers.size());
    const double copy = Best([&] { memcpy(target.data(), markers.data(), markers.size()); });
    printf("conditional_comments_10mb_vs_memcpy %.2f\n", removal / copy);
    return 0;
}
