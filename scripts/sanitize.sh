#!/usr/bin/env bash
# Builds the core library, the core and reliability tests and the fuzz targets
# with clang, AddressSanitizer and UndefinedBehaviorSanitizer in build-fuzz/,
# then runs the core suite, the reliability tests and each fuzz target's short
# smoke run. Any leak, out-of-bounds access or undefined behaviour fails it.
# Usage: scripts/sanitize.sh [extra ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD_DIR=${TORIVO_FUZZ_BUILD_DIR:-build-fuzz}
# Two jobs in CI (its machines may have only two cores).
if [[ -n "${CI:-}" ]]; then
    JOBS=${TORIVO_JOBS:-2}
else
    JOBS=${TORIVO_JOBS:-$(( $(nproc) < 6 ? $(nproc) : 6 ))}
fi

if ! command -v clang++ >/dev/null; then
    echo "sanitize.sh: clang++ is missing (apt-get install clang libclang-rt-14-dev)" >&2
    exit 1
fi

if [ ! -f "$BUILD_DIR/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD_DIR" -G Ninja \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTORIVO_FUZZ=ON -DTORIVO_BUILD_BENCH=OFF
fi
ninja -C "$BUILD_DIR" -j"$JOBS" torivo_sanitizer_suite

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# The main build kills saves many times already; a few rounds suffice here.
export TORIVO_CRASH_ROUNDS=${TORIVO_CRASH_ROUNDS:-6}
(cd "$BUILD_DIR" && ctest --output-on-failure -j"$JOBS" -L 'core|reliability|fuzz' "$@")
