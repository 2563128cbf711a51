#!/usr/bin/env bash
# The converted pages as a real browser parses them: each source line must give exactly one DIV,
# and nothing but the page's own elements may appear (a "<" left raw behind a lead byte would
# open an element). Converts with the test host (slot 9 of the built library), then has Chromium
# dump the DOM.
#   browser_parse.sh PmTestHost.exe WORKDIR
set -euo pipefail
host_exe=$1
work=$2
repo=$(cd "$(dirname "$0")/../.." && pwd)
browser=${PMH_BROWSER:-/usr/bin/chromium}
export LC_ALL=C
rm -rf "$work"
mkdir -p "$work"

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# Lines of a text under the converter's rule: CR LF, CR CR LF, CR CR, CR and LF end one line
# each.
count_lines() {
  python3 - "$1" <<'PY'
import sys
data = open(sys.argv[1], 'rb').read()
i, breaks = 0, 0
while i < len(data):
    if data[i:i+3] == b'\r\r\n': i += 3; breaks += 1
    elif data[i:i+2] in (b'\r\n', b'\r\r'): i += 2; breaks += 1
    elif data[i:i+1] in (b'\r', b'\n'): i += 1; breaks += 1
    else: i += 1
print(breaks + 1)
PY
}

# The label a browser knows for a charset row's code page. The page names "iso-2022-jp" and
# "utf-8" for code page 932 text, and "ks_c_5601" is no label browsers know, so the test declares
# the code page the bytes are really in.
browser_label() {
  case $1 in
    0 | 8) echo shift_jis ;;
    2) echo gbk ;;
    3) echo big5 ;;
    4) echo euc-kr ;;
    *) echo "" ;;
  esac
}

# name row: converts WORK/name.txt with charset row, parses it, checks it.
check() {
  local name=$1 row=$2
  local src="$work/$name.txt" html="$work/$name.html" page="$work/$name.page.html"
  "$repo/tools/run-exe" "$host_exe" --convert-text "Z:$src" --html-out "Z:$html" \
    --charset "$row" >"$work/$name.host.log" 2>&1 || {
    fail "$name: the test host failed"
    cat "$work/$name.host.log"
    return
  }
  local label
  label=$(browser_label "$row")
  if [ -n "$label" ]; then
    sed "s/charset=[^\"]*\"/charset=$label\"/" "$html" >"$page"
  else
    cp "$html" "$page"
  fi
  timeout 120 "$browser" --headless --no-sandbox --disable-gpu --no-first-run \
    --disable-background-networking --user-data-dir="$work/profile" \
    --dump-dom "file://$page" >"$work/$name.dom" 2>"$work/$name.browser.log" || {
    fail "$name: the browser failed"
    tail -5 "$work/$name.browser.log"
    return
  }
  local want got unexpected
  want=$(count_lines "$src")
  got=$(grep -o '<div>' "$work/$name.dom" | wc -l)
  [ "$got" -eq "$want" ] || fail "$name: $got DIVs for $want lines"
  unexpected=$(grep -o '<[a-zA-Z][a-zA-Z0-9]*' "$work/$name.dom" | tr 'A-Z' 'a-z' | sort -u |
    grep -vxE '<(html|head|meta|body|div|a|br)' || true)
  [ -z "$unexpected" ] || fail "$name: unexpected elements: $(echo $unexpected)"
  echo "ok $name: $got lines"
}

# Every lead byte of a range, each on a line of its own, followed by the four special characters
# in ways that would open elements if left raw.
lead_lines() {
  local first=$1 last=$2 b
  for ((b = first; b <= last; b++)); do
    printf "$(printf '\\x%02x' "$b")<b>x\r\n"
    printf "$(printf '\\x%02x' "$b")\"><i>y\r\n"
    printf "$(printf '\\x%02x' "$b")&<p z=\"$(printf '\\x%02x' "$b")>\r\n"
  done
}

{ lead_lines 0x81 0x9F; lead_lines 0xE0 0xFC; } >"$work/sjis_leads.txt"
check sjis_leads 0
lead_lines 0x81 0xFE >"$work/gbk_leads.txt"
check gbk_leads 2
lead_lines 0x81 0xFE >"$work/big5_leads.txt"
check big5_leads 3
lead_lines 0x81 0xFE >"$work/uhc_leads.txt"
check uhc_leads 4
printf 'a\r\r\nb\rc\nd\r\re\n\r<f>\r\n\r\n' >"$work/breaks.txt"
check breaks 0
cp "$repo/tools/samples/sample-mail.txt" "$work/sample.txt"
check sample 0
printf 'x\xe9<y>\r\n\xfc\xfc<z>\r\n' >"$work/latin.txt"
check latin 1

[ "$failures" -eq 0 ] || { echo "$failures failure(s)"; exit 1; }
echo "all pages parsed as written"
