#!/usr/bin/env bash
# Fails when a source file includes a header of a layer above its own, so that
# every include keeps pointing down: the main window, then the windows, then the
# blocks they use, then the renderers, the computations and the book.
set -euo pipefail
src=${1:?source folder}
rank() {
    case $1 in
        book/*) echo 0 ;;
        journal/* | accounts/*) echo 1 ;;
        ledger/*) echo 2 ;;
        reports/* | companion/*) echo 3 ;;
        cli/* | gui/widgets/*) echo 4 ;;
        gui/book/* | gui/journal/* | gui/accounts/* | gui/reports/*) echo 5 ;;
        gui/app/*) echo 6 ;;
        *) echo -1 ;;
    esac
}
status=0
cd "$src"
while IFS= read -r file; do
    own=$(rank "$file")
    while IFS= read -r header; do
        theirs=$(rank "$header")
        if (( theirs > own )); then
            echo "$file includes $header, a layer above it"
            status=1
        fi
    done < <(sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file")
done < <(find . -name '*.h' -o -name '*.cpp' | sed 's|^\./||')
exit $status
