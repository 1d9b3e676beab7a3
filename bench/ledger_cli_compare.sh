#!/bin/sh
# Times `torivo-report bs` (loading the book included) against ledger-cli's
# `ledger bal ^Assets ^Liabilities ^Equity` on the same generated book, one run
# each, and prints both times and their ratio. The book's amounts look like a
# real book's (torivo-generate's default: about 220,000 distinct amount texts per
# million entries, most not round), which is what ledger-cli's parser meets in
# practice; "--amounts round" books flatter both sides.
#
#   bench/ledger_cli_compare.sh [BUILD_DIR] [ENTRIES] [ACCOUNTS]
#
# Needs the build's torivo-generate, ledger_cli_export and torivo-report, and
# the Debian package "ledger".
set -eu

build=${1:-build}
entries=${2:-1000000}
accounts=${3:-990}

for tool in "$build/bench/torivo-generate" "$build/bench/ledger_cli_export" \
    "$build/src/cli/torivo-report"; do
    [ -x "$tool" ] || { echo "missing $tool (build first)" >&2; exit 2; }
done
command -v ledger >/dev/null || { echo "ledger-cli is not installed (apt-get install ledger)" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM

"$build/bench/torivo-generate" --entries "$entries" --accounts "$accounts" "$work/book.trvo"
"$build/bench/ledger_cli_export" "$work/book.trvo" "$work/book.ledger"
echo "book: $entries entries, $accounts accounts;" \
    "$(du -k "$work/book.trvo" | cut -f1) KiB as .trvo, $(du -k "$work/book.ledger" | cut -f1) KiB as ledger journal"

# Seconds, with nanoseconds, that a command takes; its output goes to a file.
elapsed() {
    out=$1
    shift
    start=$(date +%s.%N)
    "$@" >"$out" 2>"$out.err"
    end=$(date +%s.%N)
    echo "$end - $start" | bc -l
}

t_torivo=$(elapsed "$work/bs.tsv" "$build/src/cli/torivo-report" bs "$work/book.trvo")
t_ledger=$(elapsed "$work/bal.txt" ledger -f "$work/book.ledger" bal ^Assets ^Liabilities ^Equity)

printf 'torivo-report bs:   %8.3f s  (資産合計 %s)\n' "$t_torivo" \
    "$(grep -m1 '資産合計' "$work/bs.tsv" | awk -F'\t' '{print $6}')"
printf 'ledger bal:         %8.3f s  (Assets %s)\n' "$t_ledger" \
    "$(grep -m1 'Assets$' "$work/bal.txt" | awk '{print $1}')"
printf 'ratio ledger/torivo: %7.1f x\n' "$(echo "$t_ledger / $t_torivo" | bc -l)"
