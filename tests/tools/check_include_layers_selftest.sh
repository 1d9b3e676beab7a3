#!/usr/bin/env bash
# The include-layer check against a small tree of its own: the clean tree
# passes, and each planted violation, planted alone, fails it and is named.
# Arguments: the check
set -euo pipefail
check=${1:?the include-layer check}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

# A clean tree: every form of include that points down, system headers,
# the file's own folder, and a window of one subsystem opening another's.
clean=$scratch/clean
put() {  # put FILE LINE...
    mkdir -p "$(dirname "$1")"
    local f=$1
    shift
    printf '%s\n' "$@" >"$f"
}
for h in book/book.h journal/entry_check.h accounts/class_table.h ledger/ledger.h \
    companion/history_store.h reports/print/page_device.h reports/spreadsheet/spreadsheet.h \
    cli/report_cli.h gui/widgets/prompts.h gui/accounts/account_list_window.h \
    gui/book/new_book_window.h gui/app/main_window.h; do
    put "$clean/$h" '#pragma once'
done
put "$clean/book/book.cpp" '#include "book/book.h"' '#include <QString>' '#include <vector>'
put "$clean/journal/entry_check.cpp" '#include "entry_check.h"' '#include "../book/book.h"'
put "$clean/ledger/ledger.cpp" '#  include <book/book.h>' '#include "accounts/class_table.h"'
put "$clean/companion/history_store.cpp" '#include "ledger/ledger.h"'
put "$clean/reports/spreadsheet/spreadsheet.cpp" '#include "../print/page_device.h"' \
    '#include "companion/history_store.h"' '#include "com/sun/star/uno/Any.hxx"'
put "$clean/cli/report_cli.cpp" '#include "reports/spreadsheet/spreadsheet.h"'
put "$clean/gui/widgets/prompts.cpp" '#include "reports/print/page_device.h"'
put "$clean/gui/book/new_book_window.cpp" '#include "gui/accounts/account_list_window.h"' \
    '#include "../widgets/prompts.h"'
put "$clean/gui/app/main_window.cpp" '#include "gui/book/new_book_window.h"' '#include "cli/report_cli.h"'

if ! out=$("$check" "$clean" 2>&1); then
    echo "FAIL: the clean tree is refused:"
    echo "$out"
    failures=$((failures + 1))
fi

# name | file | line planted into it | a word the message must hold
planted=(
    "an include of a higher layer|book/book.cpp|#include \"ledger/ledger.h\"|ledger/ledger.h"
    "blanks after the hash|journal/entry_check.cpp|#   include \"gui/app/main_window.h\"|gui/app/main_window.h"
    "blanks before the hash|ledger/ledger.cpp|  #include \"cli/report_cli.h\"|cli/report_cli.h"
    "a path up from the file's folder|ledger/ledger.cpp|#include \"../gui/widgets/prompts.h\"|gui/widgets/prompts.h"
    "a path up inside the windows|gui/widgets/prompts.cpp|#include \"../app/main_window.h\"|gui/app/main_window.h"
    "angle brackets around our own header|book/book.cpp|#include <reports/print/page_device.h>|reports/print/page_device.h"
    "no blank before the name|accounts/class_table.h|#include\"ledger/ledger.h\"|ledger/ledger.h"
    "the companion under the reports|companion/history_store.cpp|#include \"reports/spreadsheet/spreadsheet.h\"|reports/spreadsheet/spreadsheet.h"
    "journal beside accounts|journal/entry_check.cpp|#include \"accounts/class_table.h\"|accounts/class_table.h"
    "accounts beside journal|accounts/class_table.h|#include \"../journal/entry_check.h\"|journal/entry_check.h"
    "the command line beside the widgets|cli/report_cli.cpp|#include \"gui/widgets/prompts.h\"|gui/widgets/prompts.h"
    "the widgets beside the command line|gui/widgets/prompts.cpp|#include <cli/report_cli.h>|cli/report_cli.h"
    "a window under the main window|gui/accounts/account_list_window.h|#include \"gui/app/main_window.h\"|gui/app/main_window.h"
    "a file of an unknown folder|misc/helper.cpp|#include \"book/book.h\"|misc/helper.cpp"
    "an include of an unknown folder|book/book.cpp|#include \"tools/extra.h\"|tools/extra.h"
    "a path out of the tree|book/book.cpp|#include \"../../outside.h\"|outside"
)
for row in "${planted[@]}"; do
    IFS='|' read -r name file line word <<<"$row"
    tree=$scratch/planted
    rm -rf "$tree"
    cp -r "$clean" "$tree"
    mkdir -p "$tree/tools" "$(dirname "$tree/$file")"
    : >"$tree/tools/extra.h"
    : >"$scratch/outside.h"
    echo "$line" >>"$tree/$file"
    if out=$("$check" "$tree" 2>&1); then
        echo "FAIL: not caught: $name ($file: $line)"
        failures=$((failures + 1))
    elif [[ $out != *"$word"* ]]; then
        echo "FAIL: $name caught without naming $word: $out"
        failures=$((failures + 1))
    fi
done
rm -f "$scratch/outside.h"

total=$((${#planted[@]} + 1))
echo "$((total - failures)) passed, $failures failed"
((failures == 0))
