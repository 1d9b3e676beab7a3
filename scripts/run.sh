#!/usr/bin/env bash
# Installs what is missing, builds Torivo and opens the example book.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
book=${1:-$root/examples/example.trvo}
# Until the main window exists, show the book's summary and its journal's start.
"$build/src/app/torivo-report" info "$book"
echo
journal=$("$build/src/app/torivo-report" journal "$book")
sed -n 1,11p <<<"$journal"
