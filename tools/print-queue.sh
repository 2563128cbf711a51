# The test printer: a CUPS scheduler of the project's own (its own configuration, spool and
# socket, nothing of the machine's CUPS touched) with two queues whose backend keeps every job's
# document as it came, one file per job: "PmhPdf" (the default printer) and "PmhPdfSecond", which
# keeps its jobs in a folder of its own, so that a test can tell which printer a user chose. The editor prints PDF documents, so a job
# of the queue is the PDF the browser laid out. Wine's printing (winspool) reaches the scheduler
# through CUPS_SERVER, so the prefix sees "PmhPdf" as a printer.
# Sourced, not run: pmh_print_queue_open starts the scheduler unless it runs, exports
# CUPS_SERVER and PMH_PRINT_OUT (the folder where printed jobs land as job-<id>.pdf; the second
# printer's land in its subfolder "second");
# pmh_print_queue_close ends the scheduler it started.

PMH_PRINT_QUEUE=${PMH_PRINT_QUEUE:-PmhPdf}
PMH_PRINT_QUEUE_SECOND=${PMH_PRINT_QUEUE_SECOND:-PmhPdfSecond}
PMH_PRINT_STARTED=""

pmh_print_queue_write_config() {
  local dir=$1
  mkdir -p "$dir"/{etc/ppd,spool/tmp,cache,state,log,bin/backend,out/second}
  chmod 0755 "$dir" "$dir/bin" "$dir/bin/backend"
  chmod 1777 "$dir/out" "$dir/out/second" "$dir/spool/tmp"
  # The scheduler's programs are the machine's; only the backend is ours.
  local sub
  for sub in cgi-bin daemon filter monitor notifier driver; do
    [ -e "/usr/lib/cups/$sub" ] && ln -sfn "/usr/lib/cups/$sub" "$dir/bin/$sub"
  done
  cat >"$dir/bin/backend/pmhpdf" <<'BACKEND'
#!/bin/sh
# pmhpdf:/folder — writes the job's document to /folder/job-<id>.pdf, whole or not at all.
if [ $# -eq 0 ]; then
  echo 'file pmhpdf "Unknown" "PmHtmlEdit test printer"'
  exit 0
fi
out=${DEVICE_URI#pmhpdf:}
[ -d "$out" ] || { echo "ERROR: no folder $out" >&2; exit 1; }
part="$out/.job-$1.part"
if [ $# -ge 6 ]; then cat "$6" >"$part" || exit 1; else cat >"$part" || exit 1; fi
chmod 0644 "$part"
mv -f "$part" "$out/job-$1.pdf"
exit 0
BACKEND
  # Owner-only: a scheduler running as root runs it as root, so it reaches the output folder
  # inside a session folder that only its owner may enter.
  chmod 0700 "$dir/bin/backend/pmhpdf"
  cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
TempDir $dir/spool/tmp
CacheDir $dir/cache
StateDir $dir/state
ServerBin $dir/bin
DataDir /usr/share/cups
AccessLog $dir/log/access_log
ErrorLog $dir/log/error_log
PageLog $dir/log/page_log
FileDevice No
Sandboxing Relaxed
CONF
  cat >"$dir/cupsd.conf" <<CONF
Listen $dir/cups.sock
Browsing No
WebInterface No
LogLevel warn
DefaultAuthType None
MaxJobs 0
PreserveJobFiles No
<Location />
  Order allow,deny
  Allow all
</Location>
<Location /admin>
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
}

pmh_print_queue_ready() {
  lpstat -h "$PMH_CUPS_DIR/cups.sock" -p "$PMH_PRINT_QUEUE" >/dev/null 2>&1 &&
    lpstat -h "$PMH_CUPS_DIR/cups.sock" -p "$PMH_PRINT_QUEUE_SECOND" >/dev/null 2>&1
}

pmh_print_queue_open() {
  command -v cupsd >/dev/null && command -v lpadmin >/dev/null || {
    echo "print-queue: cupsd or lpadmin missing (tools/install-deps installs them)" >&2; return 1; }
  export PMH_CUPS_DIR=${PMH_CUPS_DIR:-/tmp/pmh-cups-$(id -u)}
  export CUPS_SERVER="$PMH_CUPS_DIR/cups.sock"
  export PMH_PRINT_OUT="$PMH_CUPS_DIR/out"
  if [ -S "$CUPS_SERVER" ] && [ -f "$PMH_CUPS_DIR/cupsd.pid" ] &&
     kill -0 "$(cat "$PMH_CUPS_DIR/cupsd.pid")" 2>/dev/null && pmh_print_queue_ready; then
    return 0
  fi
  pmh_print_queue_write_config "$PMH_CUPS_DIR"
  rm -f "$CUPS_SERVER"
  cupsd -f -c "$PMH_CUPS_DIR/cupsd.conf" -s "$PMH_CUPS_DIR/cups-files.conf" \
    </dev/null >>"$PMH_CUPS_DIR/log/cupsd.out" 2>&1 &
  echo $! >"$PMH_CUPS_DIR/cupsd.pid"
  PMH_PRINT_STARTED=1
  local i
  for i in $(seq 1 100); do
    [ -S "$CUPS_SERVER" ] && lpstat -h "$CUPS_SERVER" -r >/dev/null 2>&1 && break
    kill -0 "$(cat "$PMH_CUPS_DIR/cupsd.pid")" 2>/dev/null || break
    sleep 0.1
  done
  # A raw queue: the document goes to the backend as the program sent it.
  lpadmin -h "$CUPS_SERVER" -p "$PMH_PRINT_QUEUE" -E -v "pmhpdf:$PMH_PRINT_OUT" -m raw \
    -D "PmHtmlEdit test printer" >/dev/null 2>&1
  lpadmin -h "$CUPS_SERVER" -p "$PMH_PRINT_QUEUE_SECOND" -E -v "pmhpdf:$PMH_PRINT_OUT/second" \
    -m raw -D "PmHtmlEdit second test printer" >/dev/null 2>&1
  lpadmin -h "$CUPS_SERVER" -d "$PMH_PRINT_QUEUE" >/dev/null 2>&1
  pmh_print_queue_ready || {
    echo "print-queue: the queue did not come up; see $PMH_CUPS_DIR/log" >&2; return 1; }
}

pmh_print_queue_close() {
  [ -n "$PMH_PRINT_STARTED" ] || return 0
  local pid
  pid=$(cat "$PMH_CUPS_DIR/cupsd.pid" 2>/dev/null)
  if [ -n "$pid" ] && kill "$pid" 2>/dev/null; then wait "$pid" 2>/dev/null; fi
  rm -f "$PMH_CUPS_DIR/cupsd.pid"
  PMH_PRINT_STARTED=""
}
