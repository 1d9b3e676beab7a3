#!/usr/bin/env bash
# The Debian package of this build: made with cpack, unpacked into a scratch
# root with dpkg -x, its file list and control fields checked, and the
# unpacked torivo-report run from there.
# Arguments: build-folder example-book
set -euo pipefail
build=$1 book=$2
fail() { echo "FAIL: $*"; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
(cd "$scratch" && cpack -G DEB --config "$build/CPackConfig.cmake" -B "$scratch/out" >/dev/null) \
    || fail "cpack failed"
debs=("$scratch"/out/torivo_*_*.deb)
[ -f "${debs[0]}" ] || fail "no torivo_VERSION_ARCH.deb"
deb=${debs[0]}
dpkg -x "$deb" "$scratch/root"

expected=(
    usr/bin/torivo
    usr/bin/torivo-report
    usr/share/applications/torivo.desktop
    usr/share/mime/packages/torivo.xml
    usr/share/icons/hicolor/scalable/apps/torivo.svg
    usr/share/icons/hicolor/scalable/mimetypes/application-x-torivo-book.svg
    usr/share/metainfo/io.github.torivo.metainfo.xml
    usr/share/man/man1/torivo.1.gz
    usr/share/man/man1/torivo-report.1.gz
    usr/share/doc/torivo/copyright
    usr/share/doc/torivo/changelog.gz
    usr/share/doc/torivo/examples/example.trvo
    usr/share/torivo/trvoprintfile.xls
    usr/share/torivo/plfile.xls
    usr/share/torivo/bsfile.xls
    usr/share/torivo/siwake.xls
    usr/share/torivo/trvoprintfile.fods
    usr/share/torivo/plfile.fods
    usr/share/torivo/charts/corporation.tsv
    usr/share/torivo/charts/sole-proprietor.tsv
)
for f in "${expected[@]}"; do
    [ -f "$scratch/root/$f" ] || fail "missing /$f"
done
module=$(cd "$scratch/root" && find usr/lib -name torivo-libreoffice.so)
[ -n "$module" ] || fail "missing the spreadsheet backend module"
# Nothing outside /usr, no cache of the desktop's databases, no test program.
unexpected=$(cd "$scratch/root" && find . -type f | grep -v '^\./usr/' || true)
[ -z "$unexpected" ] || fail "files outside /usr: $unexpected"
if (cd "$scratch/root" && find . -name 'mime.cache' -o -name '*_tests' | grep -q .); then
    fail "caches or tests in the package"
fi

fields() { dpkg-deb -f "$deb" "$1"; }
# Depends come from the programs' libraries (Qt Charts among them) plus the
# plug-ins and fonts loaded at run time.
for dep in libqt6widgets6 libqt6printsupport6 libqt6charts6 libsqlite3-0 qt6-qpa-plugins \
    fonts-ipafont-gothic; do
    fields Depends | grep -q "$dep" || fail "Depends lacks $dep"
done
if fields Depends | grep -qi 'libreoffice\|uno'; then
    fail "LibreOffice must not be a hard dependency"
fi
fields Recommends | grep -q 'libreoffice-calc' || fail "Recommends lacks libreoffice-calc"
grep -q 'GPL-3' "$scratch/root/usr/share/doc/torivo/copyright" || fail "no licence in copyright"
fields Maintainer | grep -q '@localhost' && fail "the maintainer field has no real address"
if find "$scratch/root/usr/bin" "$scratch/root/usr/lib" -type f -name 'torivo*' -exec readelf -d {} + |
    grep -i 'R.*PATH' | grep -q 'libreoffice'; then
    fail "a search path into the office's folder"
fi
if command -v lintian >/dev/null; then
    lintian_out=$(lintian --fail-on error "$deb" 2>&1) || fail "lintian: $lintian_out"
fi
grep -q '^Exec=torivo' "$scratch/root/usr/share/applications/torivo.desktop" || fail "menu entry"
if command -v appstreamcli >/dev/null; then
    appstreamcli validate --no-net "$scratch/root/usr/share/metainfo/io.github.torivo.metainfo.xml" \
        >/dev/null || fail "AppStream metadata does not validate"
fi

# The unpacked program runs and finds its templates and backend where the
# package puts them.
"$scratch/root/usr/bin/torivo-report" info "$book" >/dev/null || fail "unpacked torivo-report"
if [ -x /usr/lib/libreoffice/program/soffice.bin ]; then
    "$scratch/root/usr/bin/torivo-report" pl "$book" --xls "$scratch/pl.xls" \
        || fail "unpacked torivo-report cannot write a workbook"
    [ -s "$scratch/pl.xls" ] || fail "no workbook"
fi
# An .xlsx needs no office: the unpacked program writes one from its flat templates.
TORIVO_OFFICE_PROGRAM=/nonexistent "$scratch/root/usr/bin/torivo-report" pl "$book" \
    --xls "$scratch/pl.xlsx" || fail "unpacked torivo-report cannot write an .xlsx"
[ -s "$scratch/pl.xlsx" ] || fail "no .xlsx workbook"
echo "package $(basename "$deb"): $(dpkg-deb -c "$deb" | wc -l) entries, all in place"
