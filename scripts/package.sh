#!/usr/bin/env bash
# Builds the Debian package torivo_VERSION_ARCH.deb in build-package/ (or
# $TORIVO_PACKAGE_DIR): a release build for /usr without tests and benchmarks,
# then cpack. Install it with: sudo apt install ./build-package/torivo_*.deb
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${TORIVO_PACKAGE_DIR:-$root/build-package}
jobs=${TORIVO_JOBS:-$(( $(nproc) > 6 ? 6 : $(nproc) ))}
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX=/usr \
      -DTORIVO_BUILD_TESTS=OFF -DTORIVO_BUILD_BENCH=OFF -DTORIVO_WERROR=ON >/dev/null
ninja -C "$build" -j"$jobs"
(cd "$build" && cpack -G DEB >/dev/null)
ls "$build"/torivo_*.deb
