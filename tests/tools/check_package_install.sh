#!/usr/bin/env bash
# The Debian package as a user gets it: made with cpack from this build,
# installed with `apt install ./torivo_VERSION_ARCH.deb` into a minimal Debian 12
# root (debootstrap), then, as an ordinary user in that root, torivo-report on
# the example book the package ships and torivo in a window on a virtual
# display. Only the package's Depends are installed (no Recommends): the
# programs must start with what the package itself pulls in.
#
# The minimal root is made once and kept under the build folder
# (package-root/); each run works on a fresh copy of it, and the packages apt
# fetched are kept beside it, so reruns need the network only for what is new.
# Skips (exit 77) when not root, without debootstrap, or without the network.
# Arguments: build-folder
set -euo pipefail
build=$(cd "${1:?build folder}" && pwd)
skip() {
    echo "SKIPPED: $*"
    exit 77
}
fail() {
    echo "FAIL: $*"
    exit 1
}

[[ $(id -u) -eq 0 ]] || skip "making a root with debootstrap and chroot needs root"
command -v debootstrap >/dev/null || skip "debootstrap is not installed (apt-get install debootstrap)"
command -v Xvfb >/dev/null || skip "Xvfb is not installed"
command -v xwininfo >/dev/null || skip "xwininfo is not installed (x11-utils)"
mirror=${TORIVO_DEBIAN_MIRROR:-http://deb.debian.org/debian}
wget -q -T 20 -t 1 --spider "$mirror/dists/bookworm/Release" ||
    skip "the Debian mirror $mirror cannot be reached"

cache=$build/package-root
base=$cache/bookworm
archives=$cache/archives
run=$cache/run
mkdir -p "$cache" "$archives"
log=$cache/log.txt
: >"$log"

mounted=()
cleanup() {
    local m
    for m in "${mounted[@]}"; do
        umount -l "$m" 2>/dev/null || true
    done
    if [[ -n ${xvfb_pid:-} ]]; then
        kill "$xvfb_pid" 2>/dev/null || true
    fi
}
trap cleanup EXIT

# The base root: made once, its package lists refreshed once a day.
if [[ ! -f $base/.torivo-complete ]]; then
    rm -rf "$base"
    echo "making a minimal Debian 12 root in $base"
    debootstrap --variant=minbase bookworm "$base" "$mirror" >>"$log" 2>&1 ||
        { tail -n 20 "$log"; fail "debootstrap failed (log: $log)"; }
    touch "$base/.torivo-complete"
fi
if [[ -z $(find "$base/var/lib/apt/lists" -maxdepth 1 -name '*Packages*' -mtime -1 2>/dev/null) ]]; then
    chroot "$base" apt-get update -q >>"$log" 2>&1 ||
        { tail -n 20 "$log"; fail "apt-get update in the minimal root failed (log: $log)"; }
fi

# A fresh copy for this run, with the packages fetched before.
rm -rf "$run"
cp -a "$base" "$run"
cp -a "$archives"/. "$run/var/cache/apt/archives/" 2>/dev/null || true
for m in proc dev/pts; do
    mount --bind "/$m" "$run/$m" || fail "cannot mount /$m in the root"
    mounted=("$run/$m" "${mounted[@]}")
done

# The package of this build.
out=$cache/deb
rm -rf "$out"
(cd "$cache" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >>"$log" 2>&1) ||
    fail "cpack failed (log: $log)"
debs=("$out"/torivo_*_*.deb)
[[ -f ${debs[0]} ]] || fail "cpack made no torivo_VERSION_ARCH.deb"
deb=$(basename "${debs[0]}")
cp "${debs[0]}" "$run/tmp/$deb"

echo "installing $deb into a minimal Debian 12"
if ! chroot "$run" env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q --no-install-recommends "/tmp/$deb" >>"$log" 2>&1; then
    tail -n 30 "$log"
    fail "apt install ./$deb failed in a minimal Debian 12 (log: $log)"
fi
cp -a "$run/var/cache/apt/archives/"*.deb "$archives/" 2>/dev/null || true
if chroot "$run" dpkg-query -W -f='${Package}\n' | grep -q '^libreoffice'; then
    fail "installing the package pulled in LibreOffice"
fi

# An ordinary user of that system, with a home of its own.
chroot "$run" useradd --create-home --uid 4242 clerk >>"$log" 2>&1 || fail "useradd failed"
as_user() {
    chroot --userspec=4242:4242 "$run" env -i HOME=/home/clerk PATH=/usr/bin:/bin \
        LANG=C.UTF-8 "$@"
}
example=/usr/share/doc/torivo/examples/example.trvo
[[ -f $run$example ]] || fail "the package ships no example book at $example"

report=$(as_user torivo-report pl "$example" 2>&1) ||
    fail "torivo-report pl on the example book: $report"
grep -q '当期純利益' <<<"$report" || fail "torivo-report printed no income statement: $report"
report=$(as_user torivo-report journal "$example" 2>&1) ||
    fail "torivo-report journal on the example book: $report"
(($(wc -l <<<"$report") > 10)) || fail "torivo-report journal printed too little: $report"
pdf=$(as_user torivo-report bs "$example" --pdf /home/clerk/bs.pdf 2>&1) ||
    fail "torivo-report bs --pdf on the example book: $pdf"
[[ -s $run/home/clerk/bs.pdf ]] || fail "torivo-report wrote no PDF"
if command -v pdftotext >/dev/null; then
    pdftotext "$run/home/clerk/bs.pdf" - | grep -q '資産の部' || fail "the PDF holds no balance sheet"
fi

# The window on a virtual display. The display's socket is in the abstract
# namespace, which a process in the root reaches as well.
display=:$((200 + $$ % 500))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >>"$log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    xwininfo -root -display "$display" >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -root -display "$display" >/dev/null 2>&1 || fail "Xvfb did not start"
as_user DISPLAY="$display" QT_QPA_PLATFORM=xcb torivo >"$cache/torivo.out" 2>&1 &
torivo_pid=$!
shown=
for _ in $(seq 200); do
    if ! kill -0 "$torivo_pid" 2>/dev/null; then
        break
    fi
    if xwininfo -root -tree -display "$display" 2>/dev/null | grep -q 'Torivo'; then
        shown=yes
        break
    fi
    sleep 0.1
done
kill "$torivo_pid" 2>/dev/null || true
wait "$torivo_pid" 2>/dev/null || true
[[ -n $shown ]] || fail "torivo showed no window: $(cat "$cache/torivo.out")"

echo "$deb: installed with its $(chroot "$run" dpkg-query -W -f='${Depends}' torivo | tr ',' '\n' | grep -c .) dependencies; torivo-report and torivo run"
