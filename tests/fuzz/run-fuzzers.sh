#!/usr/bin/env bash
# Long fuzzing runs by hand: each target for SECONDS, from its committed seeds
# plus a growing work corpus kept in the build folder. Prints the executions
# and the findings (crash, leak, timeout or out-of-memory inputs) per target.
# Usage: tests/fuzz/run-fuzzers.sh SECONDS [TARGET...]   (targets: see corpus/)
# A finding is minimised with: build-fuzz/tests/fuzz/fuzz_T -minimize_crash=1 FILE
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${1:?usage: run-fuzzers.sh SECONDS [TARGET...]}
shift
BUILD_DIR=${TORIVO_FUZZ_BUILD_DIR:-build-fuzz}
case "$BUILD_DIR" in /*) build=$BUILD_DIR ;; *) build=$root/$BUILD_DIR ;; esac
JOBS=${TORIVO_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}

if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORIVO_FUZZ=ON -DTORIVO_BUILD_BENCH=OFF
fi
ninja -C "$build" -j"$JOBS" torivo_sanitizer_suite

if [ $# -eq 0 ]; then
    set -- $(ls "$here/corpus")
fi
total=0
found=0
for t in "$@"; do
    work=$build/fuzz-work/$t
    findings=$build/fuzz-findings/$t
    mkdir -p "$work" "$findings"
    log=$build/fuzz-findings/$t.log
    seeds=("$here/corpus/$t")
    # Seeds too slow for the smoke run (large_seeds/) join the long runs.
    if [ -d "$here/large_seeds/$t" ]; then
        seeds+=("$here/large_seeds/$t")
    fi
    set +e
    "$build/tests/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 -artifact_prefix="$findings/" "$work" "${seeds[@]}" \
        >"$log" 2>&1
    rc=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
    runs=${runs:-0}
    n=$(find "$findings" -type f | wc -l)
    total=$((total + runs))
    found=$((found + n))
    echo "fuzz_$t: $runs executions, exit $rc, $n finding(s) in $findings (log $log)"
done
echo "total: $total executions, $found finding(s)"
[ "$found" -eq 0 ]
