#!/usr/bin/env python3
"""Checks a mail printed by the test host's print run (PmTestHost --print-mail) from the PDF the
test printer kept: the header lines in order above the body, the long To: line wrapped under its
hanging indent, the body, the attachment list after it, and characters outside code page 932.
Usage: check_printed.py PRINTED.pdf   (exit 0 when every check holds; one line per failure)"""
import html
import re
import subprocess
import sys

pdf = sys.argv[1]
text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True,
                      check=True).stdout
bbox = subprocess.run(["pdftotext", "-bbox", pdf, "-"], capture_output=True, text=True,
                      check=True).stdout
# The header block is on the first page; positions on later pages would mix with it.
first_page = bbox.split("</page>")[0]
words = [(float(x), float(y), html.unescape(w)) for x, y, w in
         re.findall(r'<word xMin="([\d.]+)" yMin="([\d.]+)"[^>]*>([^<]*)</word>', first_page)]
failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)


lines = [line.strip() for line in text.splitlines() if line.strip()]
order = ["From: 佐藤 花子", "To: 山田 太郎", "Subject: 東京散策のご報告", "Date: Sun, 13 Dec 2026",
         "本日は東京の街を散策してきました", "それでは、また。", "sakura.png (12 KB)",
         "tower.png (20 KB)"]
at = -1
for wanted in order:
    found = next((i for i, line in enumerate(lines) if i > at and wanted in line), None)
    expect(found is not None, "not in order: " + wanted)
    if found is not None:
        at = found
expect("café" in text, "café lost")
expect("𠮷野家" in text, "𠮷野家 lost")

# The To: line wraps; its continuation starts 2em (21 pt at 10.5 pt) further in than "To:".
first = next(((x, y) for x, y, w in words if w == "To:"), None)
subject = next(((x, y) for x, y, w in words if w == "Subject:"), None)
expect(first is not None and subject is not None, "no To: or Subject: word")
if first and subject:
    rows = sorted({round(y, 1) for x, y, w in words if first[1] < y < subject[1] - 1})
    expect(len(rows) >= 1, "the To: line did not wrap")
    for row in rows:
        x = min(wx for wx, wy, w in words if round(wy, 1) == row)
        expect(15 <= x - first[0] <= 30,
               "continuation at x %.1f, To: at %.1f (hanging indent 2em expected)" % (x, first[0]))
for failure in failures:
    print("FAIL", failure)
print("checked %s: %d failures" % (pdf, len(failures)))
sys.exit(1 if failures else 0)
