# Shared by tools/run-exe and tools/run-tests: the project's Wine setup.
# A session is one Wine prefix, one display and one warm wineserver; whoever opens it closes it.
# Sourced, not run.

PMH_REPO=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
export WINEPREFIX=${WINEPREFIX:-$PMH_REPO/build/wineprefix}
export WINEDEBUG=${WINEDEBUG:--all}
# Keep Wine from offering to download Mono and Gecko when the prefix is made.
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
export PMH_BROWSER=${PMH_BROWSER:-/usr/bin/chromium}
PMH_SESSION_DIR=""
. "$PMH_REPO/tools/print-queue.sh"

pmh_locale_env() {
  export PMH_LOCALE=${PMH_LOCALE:-ja}
  case "$PMH_LOCALE" in
    ja) export LC_ALL=ja_JP.UTF-8 ;;
    c) export LC_ALL=C.UTF-8 ;;
    *) echo "unknown PMH_LOCALE '${PMH_LOCALE}' (ja or c)" >&2; return 1 ;;
  esac
}

pmh_ensure_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      echo "run-exe: creating Wine prefix $WINEPREFIX" >&2
      LC_ALL=ja_JP.UTF-8 wineboot -i >/dev/null 2>&1
      # Xvfb has no window manager; an unmanaged Wine closes dialogs at once instead of waiting
      # for one.
      LC_ALL=ja_JP.UTF-8 wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f \
        >/dev/null 2>&1
      LC_ALL=ja_JP.UTF-8 wineserver -w
    fi
  ) 9>"$WINEPREFIX.lock"
}

# Windows links its user-interface fonts to a Japanese font on every system locale (the
# FontLink\SystemLink values), so Japanese text shows in dialogs and controls of a
# non-Japanese Windows too. The session does the same with the Japanese font install-deps brings
# (Noto Sans CJK JP): the Windows UI faces, and the stand-in Wine draws them with here, are
# linked to it. Wine rewrites some of these values whenever the prefix runs under another code
# page than the time before, so they are set once the session's first program has started.
pmh_link_japanese_font() {
  local file reg
  file=$(fc-match -f '%{file}' 'Noto Sans CJK JP:lang=ja' 2>/dev/null)
  case "$file" in *NotoSansCJK*|*NotoSansJP*) ;; *) return 0 ;; esac
  reg="$PMH_SESSION_DIR/fontlink.reg"
  python3 - "$(basename "$file")" "$reg" <<'PY' || return 0
import sys
link = sys.argv[1] + ",Noto Sans CJK JP"
faces = ["Tahoma", "Segoe UI", "Microsoft Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
         "MS UI Gothic", "Lucida Sans Unicode", "Arial", "DejaVu Sans"]
data = ",".join("%02x" % b for b in (link + "\0\0").encode("utf-16-le"))
lines = ["Windows Registry Editor Version 5.00", "",
         "[HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows NT\\CurrentVersion\\FontLink\\SystemLink]"]
lines += ['"%s"=hex(7):%s' % (face, data) for face in faces]
with open(sys.argv[2], "w", encoding="utf-16") as out:
    out.write("\r\n".join(lines) + "\r\n")
PY
  wine regedit /S "$(winepath -w "$reg" 2>/dev/null)" </dev/null >/dev/null 2>&1
}

pmh_display_works() {
  [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1
}

pmh_start_display() {
  pmh_display_works && return 0
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    echo $! >"$PMH_SESSION_DIR/xvfb.pid"
    export DISPLAY=":$n"
    local i
    for i in $(seq 1 50); do
      xdpyinfo >/dev/null 2>&1 && return 0
      kill -0 "$(cat "$PMH_SESSION_DIR/xvfb.pid")" 2>/dev/null || break
      sleep 0.1
    done
  done
  echo "run-exe: could not start Xvfb" >&2
  return 1
}

# Opens a session unless one is open already (nested runs share the outer one).
pmh_session_open() {
  if [ -n "${PMH_WINE_SESSION:-}" ]; then return 0; fi
  PMH_SESSION_DIR=$(mktemp -d /tmp/pmh-session.XXXXXX)
  export PMH_PID_DIR="$PMH_SESSION_DIR/pids"   # programs record browsers they start here
  mkdir -p "$PMH_PID_DIR"
  pmh_ensure_prefix || return 1
  pmh_start_display || return 1
  # The test printer, before any Wine program loads the printing library and lists printers.
  export PMH_CUPS_DIR="$PMH_SESSION_DIR/cups"
  pmh_print_queue_open || echo "run-exe: no test printer in this session" >&2
  wineserver -p
  # The first program of a session starts Wine's background services, which would inherit and
  # hold that program's output pipes open; start them here with no pipes to hold.
  wine cmd.exe /c exit </dev/null >/dev/null 2>&1
  pmh_link_japanese_font
  export PMH_WINE_SESSION="$PMH_SESSION_DIR"
}

pmh_session_close() {
  [ -n "$PMH_SESSION_DIR" ] || return 0
  local f pid
  # Browsers run as Unix processes that Wine cannot end: end them by their recorded ids.
  for f in "$PMH_PID_DIR"/*; do
    [ -f "$f" ] || continue
    pid=$(cat "$f")
    # Only a browser: an id whose browser already ended may have been given to another process.
    [ -n "$pid" ] && grep -qa chrom "/proc/$pid/cmdline" 2>/dev/null && kill "$pid" 2>/dev/null
  done
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
  pmh_print_queue_close
  if [ -f "$PMH_SESSION_DIR/xvfb.pid" ]; then
    pid=$(cat "$PMH_SESSION_DIR/xvfb.pid"); kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  fi
  rm -rf "$PMH_SESSION_DIR"
  PMH_SESSION_DIR=""
  unset PMH_WINE_SESSION
}
