#!/usr/bin/env bash
# Configures and builds Torivo in build/ (or $TORIVO_BUILD_DIR).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_BUILD_DIR:-$root/build}
# Two jobs in CI (its machines may have only two cores); all cores but a few locally.
if [[ -n "${CI:-}" ]]; then
    jobs=2
else
    jobs=$(( $(nproc) > 6 ? 6 : $(nproc) ))
fi
jobs=${TORIVO_JOBS:-$jobs}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORIVO_WERROR=ON >/dev/null
# Ninja's automoc step can miss Q_OBJECT headers that arrive with a merge into an
# existing build folder (the link then fails on missing vtables): let it rescan.
find "$build" -path '*_autogen/timestamp' -delete
ninja -C "$build" -j"$jobs"
