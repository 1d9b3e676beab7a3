#!/usr/bin/env bash
# A print queue for the tests: a CUPS server of their own, with its files and
# its socket in FOLDER (the machine's printers and other runs stay untouched),
# holding one queue, TorivoTestPDF, on cups-pdf. Tests that need a queue look
# for it by that name through TORIVO_TEST_CUPS_SERVER and skip without it.
#
#   test-printer.sh start FOLDER   prints the socket to use; nothing when this
#                                  machine cannot (not root, no cups or cups-pdf)
#   test-printer.sh stop FOLDER    ends the server start left running
#
# Idempotent: a server already running in FOLDER is kept, as is its queue.
set -euo pipefail
action=${1:?start or stop}
dir=$(mkdir -p "${2:?folder}" && cd "$2" && pwd)
sock=$dir/cups.sock
queue=TorivoTestPDF

running() {
    [[ -S "$sock" ]] && CUPS_SERVER=$sock lpstat -r >/dev/null 2>&1
}

if [[ "$action" == stop ]]; then
    if [[ -f "$dir/cupsd.pid" ]]; then
        kill "$(cat "$dir/cupsd.pid")" 2>/dev/null || true
        rm -f "$dir/cupsd.pid"
    fi
    exit 0
fi

ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
if [[ $(id -u) -ne 0 ]] || ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null ||
    [[ ! -e /usr/lib/cups/backend/cups-pdf || ! -f "$ppd" ]]; then
    echo "test-printer: no print queue for the tests (needs root, cups and printer-driver-cups-pdf)" >&2
    exit 0
fi

if ! running; then
    mkdir -p "$dir/etc" "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/tmp"
    chmod 0755 "$dir" "$dir/etc"
    cat >"$dir/etc/cupsd.conf" <<CONF
Listen $sock
LogLevel warn
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
    cat >"$dir/etc/cups-files.conf" <<CONF
ServerRoot $dir/etc
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/tmp
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
SystemGroup root
CONF
    rm -f "$sock"
    cupsd -f -c "$dir/etc/cupsd.conf" -s "$dir/etc/cups-files.conf" </dev/null >/dev/null 2>&1 &
    echo $! >"$dir/cupsd.pid"
    for _ in $(seq 100); do
        running && break
        sleep 0.1
    done
    if ! running; then
        echo "test-printer: the tests' CUPS server did not start (see $dir/log/error_log)" >&2
        exit 0
    fi
fi

if ! CUPS_SERVER=$sock lpstat -p "$queue" >/dev/null 2>&1; then
    # (lpadmin says PPD drivers are deprecated; that is no fault of the queue.)
    CUPS_SERVER=$sock lpadmin -p "$queue" -E -v cups-pdf:/ -P "$ppd" -D "Torivo tests" \
        2>>"$dir/log/lpadmin.log"
fi
echo "$sock"
