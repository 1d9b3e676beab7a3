#!/usr/bin/env bash
# The programs must start and work without LibreOffice: neither links the UNO
# runtime, and torivo-report without the backend module still reports, while
# its workbook output says what to install; an .xlsx needs no office at all.
# Arguments: torivo torivo-report example-book
set -euo pipefail
torivo=$1 report=$2 book=$3
fail() { echo "FAIL: $*"; exit 1; }

for program in "$torivo" "$report"; do
    if readelf -d "$program" | grep -i 'NEEDED.*libuno'; then
        fail "$program links the UNO runtime"
    fi
    if ldd "$program" | grep -i 'libuno'; then
        fail "$program loads the UNO runtime at start"
    fi
done

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/bin"
# A copy outside the build tree finds no module beside it.
cp "$report" "$scratch/bin/torivo-report"
"$scratch/bin/torivo-report" info "$book" > "$scratch/info.txt" || fail "info without the backend"
grep -q . "$scratch/info.txt" || fail "info printed nothing"
"$scratch/bin/torivo-report" pl "$book" > "$scratch/pl.tsv" || fail "pl without the backend"

set +e
"$scratch/bin/torivo-report" pl "$book" --xls "$scratch/pl.xls" 2> "$scratch/err.txt"
code=$?
set -e
[ "$code" -eq 1 ] || fail "--xls without the backend exited with $code, not 1"
grep -q 'apt install libreoffice-calc' "$scratch/err.txt" || fail "no install hint: $(cat "$scratch/err.txt")"
grep -q 'LibreOffice Calcがインストールされていない' "$scratch/err.txt" || fail "no missing-office message"
[ ! -e "$scratch/pl.xls" ] || fail "a workbook was written"

# An .xlsx is written by the program itself from the flat templates beside it.
cp "$(dirname "$0")"/../../templates/*.fods "$scratch/bin/"
TORIVO_OFFICE_PROGRAM=/nonexistent "$scratch/bin/torivo-report" ledger "$book" --all \
    --xls "$scratch/all.xlsx" 2> "$scratch/err.txt" || fail "--xls .xlsx without the office: $(cat "$scratch/err.txt")"
[ "$(head -c 4 "$scratch/all.xlsx" | od -An -c | tr -d ' ')" = 'PK003004' ] || fail "the .xlsx is no ZIP archive"
echo "the programs start and report without the office; --xls .xls says what to install, .xlsx is written"
