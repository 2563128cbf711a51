#!/usr/bin/env python3
"""Checks a print preview run of the test host (PmTestHost --print-mail --preview): the preview
showed every page of the print (its page count is the printed PDF's), paging forward showed
another picture and paging back the first again, closing it printed nothing, and its Print button
printed the mail (header lines, body and attachment list: check_printed.py) through one dialog.
Usage: check_preview.py REPORT   (exit 0 when every check holds; one line per failure)"""
import subprocess
import sys

report = {}
for line in open(sys.argv[1], encoding="utf-8", errors="replace"):
    name, _, value = line.rstrip("\n").partition(" ")
    report.setdefault(name, value)
failures = []


def expect(ok, what):
    if not ok:
        failures.append(what)


pages = int(report.get("preview_pages", "0") or 0)
expect(pages >= 2, "the preview shows %d pages; the mail needs two or more" % pages)
expect(report.get("preview_labels") == "1 / %d|2 / %d|1 / %d" % (pages, pages, pages),
       "page labels while paging: %r" % report.get("preview_labels"))
expect(report.get("preview_next_differs") == "1", "the next page looked like the first")
expect(report.get("preview_back_same") == "1", "back on the first page, it looked different")
expect(report.get("preview_dialogs_after_close") == "0", "closing the preview opened a print dialog")
expect(report.get("preview_pages_again") == "1 / %d" % pages,
       "the preview opened with Shift showed %r" % report.get("preview_pages_again"))
expect(report.get("new_jobs") == "1", "jobs printed: %r (closing must print none)" % report.get("new_jobs"))
expect(report.get("print_dialogs") == "1", "print dialogs: %r" % report.get("print_dialogs"))
pdf = report.get("printed_pdf")
expect(bool(pdf), "no printed document")
if pdf:
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True).stdout
    printed = next((int(l.split()[1]) for l in info.splitlines() if l.startswith("Pages:")), -1)
    expect(printed == pages, "the printer got %d pages, the preview showed %d" % (printed, pages))
    check = subprocess.run([sys.executable, sys.path[0] + "/check_printed.py", pdf],
                           capture_output=True, text=True)
    expect(check.returncode == 0, "printed mail: " + check.stdout.strip())
for failure in failures:
    print("FAIL:", failure)
sys.exit(1 if failures else 0)
