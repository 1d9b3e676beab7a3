#!/usr/bin/env bash
# Installs what is missing, builds Torivo and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
export QT_QPA_PLATFORM=offscreen
# The print tests' queue, on a CUPS server of this run only.
printer_sock=$("$root/scripts/test-printer.sh" start "$build/test-printer")
trap '"$root/scripts/test-printer.sh" stop "$build/test-printer"' EXIT
if [[ -n "$printer_sock" ]]; then
    export TORIVO_TEST_CUPS_SERVER=$printer_sock
fi
ctest --output-on-failure -j"${TORIVO_JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}" "$@"
