#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Torivo need.
# Idempotent: with everything present it does nothing. As root it runs apt-get;
# otherwise it prints the exact command to run.
set -euo pipefail

packages=(
    # build
    build-essential cmake ninja-build pkg-config
    # Qt 6 and its Japanese translations
    qt6-base-dev qt6-translations-l10n
    # compressed backups (gzip) and the companion file beside a book (SQLite's C API)
    zlib1g-dev libsqlite3-dev
    # the SVG icons of the toolbar, the window and the desktop entry
    libqt6svg6
    # the trend chart window and its PNG output
    qt6-charts-dev libqt6opengl6-dev
    # tests and benchmarks
    libgtest-dev libgmock-dev libbenchmark-dev
    # Japanese fonts for screen and print
    fonts-ipafont-gothic fonts-ipafont-mincho
    # headless windows, screenshots, PDF checks
    xvfb xauth poppler-utils imagemagick
    # spreadsheet output through LibreOffice (UNO), and reading .xls back in tests
    libreoffice-calc libreoffice-dev libreoffice-dev-common python3-xlrd
    # the package: its dependencies from the programs, its checks, and a
    # minimal Debian 12 to install it into
    dpkg-dev appstream lintian debootstrap x11-utils
    # sanitizer and memory-check builds
    clang libclang-rt-14-dev valgrind
    # cross-checking ledger figures
    ledger
    # access lists on books in the save tests (setfacl)
    acl
    # a print queue of the tests' own (scripts/test-printer.sh)
    cups printer-driver-cups-pdf
)

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
    if [[ "$status" != "installed" ]]; then
        missing+=("$p")
    fi
done

if [[ ${#missing[@]} -eq 0 ]]; then
    exit 0
fi

cmd=(apt-get install -y --no-install-recommends "${missing[@]}")
if [[ $(id -u) -eq 0 ]]; then
    echo "install-deps: installing ${missing[*]}" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -q
    "${cmd[@]}"
else
    echo "install-deps: missing packages: ${missing[*]}" >&2
    echo "install-deps: run as root:" >&2
    echo "  sudo apt-get update && sudo ${cmd[*]}" >&2
    exit 1
fi
