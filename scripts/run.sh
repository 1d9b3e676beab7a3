#!/usr/bin/env bash
# Installs what is missing, builds Torivo and opens the example book.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
book=${1:-$root/examples/example.trvo}
# The main window on the book. Without a display (a terminal over ssh, a
# container) the window cannot show; say so instead of failing obscurely.
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
    echo "画面（DISPLAY）がありません。デスクトップの端末から実行してください。" >&2
    echo "No display: run this from a desktop session (or under xvfb-run)." >&2
    exit 1
fi
exec "$build/src/gui/app/torivo" "$book"
