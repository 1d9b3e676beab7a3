#!/usr/bin/env bash
# Fails when a source file includes one of our headers from a layer above its
# own, or from another layer of the same rank, or when a file lies in a folder
# that has no place in the layer order. Every form the compiler accepts is
# read: blanks before and after the '#', angle brackets as well as quotes, and
# paths relative to the including file ("../", "./"), resolved as the compiler
# resolves them (the file's own folder first, then the source root, which is
# the include path of every target). Headers that do not resolve to a file of
# the tree (Qt, the standard library, generated headers) are not ours.
#
# Layers, lowest first; a file may include its own layer and any lower one:
#   book < journal, accounts < ledger < companion < reports
#        < cli, gui/widgets < gui/<subsystem> < gui/app
# The windows of gui/book, gui/journal, gui/accounts and gui/reports are one
# layer (a window of one subsystem may open another's); every other pair of
# folders that share a rank is kept apart.
set -euo pipefail
src=${1:?source folder}
cd "$src"

# Prints "RANK LAYER" of a path relative to the source root, or nothing.
layer_of() {
    case $1 in
        book/*) echo "0 book" ;;
        journal/*) echo "1 journal" ;;
        accounts/*) echo "1 accounts" ;;
        ledger/*) echo "2 ledger" ;;
        companion/*) echo "3 companion" ;;
        reports/*) echo "4 reports" ;;
        cli/*) echo "5 cli" ;;
        gui/widgets/*) echo "5 gui/widgets" ;;
        gui/book/* | gui/journal/* | gui/accounts/* | gui/reports/*) echo "6 gui/windows" ;;
        gui/app/*) echo "7 gui/app" ;;
    esac
}

# Normalises a relative path: removes "." and resolves ".." against the
# components before it. A path that climbs out of the root keeps its "..".
normalise() {
    local IFS=/ part out=()
    for part in $1; do
        case $part in
            '' | .) ;;
            ..)
                if ((${#out[@]} > 0)) && [[ ${out[-1]} != .. ]]; then
                    unset 'out[-1]'
                else
                    out+=(..)
                fi
                ;;
            *) out+=("$part") ;;
        esac
    done
    echo "${out[*]}"
}

status=0
report() {
    echo "$1"
    status=1
}

mapfile -t files < <(find . -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' -o -name '*.cc' \
    -o -name '*.inl' \) | sed 's|^\./||' | sort)
for file in "${files[@]}"; do
    own=$(layer_of "$file")
    if [[ -z $own ]]; then
        report "$file lies in a folder that has no place in the layer order"
        continue
    fi
    own_rank=${own%% *} own_layer=${own#* }
    dir=$(dirname "$file")
    # "<delimiter> <name>" of every include line, whatever the blanks.
    while IFS=' ' read -r delim name; do
        target=
        if [[ $delim == '"' && -f "$dir/$name" ]]; then
            target=$(normalise "$dir/$name")
        elif [[ -f "$name" ]]; then
            target=$(normalise "$name")
        else
            continue  # not one of ours
        fi
        if [[ $target == ../* ]]; then
            report "$file includes $name, outside the source tree"
            continue
        fi
        theirs=$(layer_of "$target")
        if [[ -z $theirs ]]; then
            report "$file includes $target, which lies in a folder that has no place in the layer order"
            continue
        fi
        their_rank=${theirs%% *} their_layer=${theirs#* }
        if ((their_rank > own_rank)); then
            report "$file includes $target, a layer above it ($their_layer over $own_layer)"
        elif ((their_rank == own_rank)) && [[ $their_layer != "$own_layer" ]]; then
            report "$file includes $target, of $their_layer beside its own $own_layer"
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*\([<"]\)\([^">]*\)[">].*/\1 \2/p' "$file")
done
exit $status
