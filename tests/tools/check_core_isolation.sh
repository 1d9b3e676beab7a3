#!/usr/bin/env bash
# The core library must stay QtCore-only: no window, font, painter or printer
# header may be reachable from it. Ninja's dependency log lists every header each
# core object really included, so this catches indirect includes too.
set -euo pipefail
build_dir=$1
deps=$(ninja -C "$build_dir" -t deps 2>/dev/null | awk '
    /^[^ ].*torivo_core\.dir.*\.o:/ { core = 1; obj = $1; next }
    /^[^ ]/ { core = 0; next }
    core && /\/(QtGui|QtWidgets|QtPrintSupport)\// { print obj " includes " $1 }')
if [ -n "$deps" ]; then
    echo "core objects include GUI headers:"
    echo "$deps"
    exit 1
fi
count=$(ninja -C "$build_dir" -t deps 2>/dev/null | grep -c 'torivo_core\.dir.*\.o:' || true)
if [ "$count" -eq 0 ]; then
    echo "no core objects in the dependency log of $build_dir (build first)"
    exit 1
fi
echo "$count core objects, none includes a GUI header"
