#!/usr/bin/env bash
# Installs what is missing, builds Torivo and runs every test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_BUILD_DIR:-$root/build}
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh"
cd "$build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure -j"${TORIVO_JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}" "$@"
