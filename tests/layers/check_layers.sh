#!/bin/bash
# check_layers.sh SOURCE_DIR - fails when a part of the panel host includes a
# header of a part above it. The parts, lowest first:
#   core     panelhost/*        the host: loader, variables, elements, drawing
#   drive    panelhost/drive/   the frame loop and its pacing
#   script   panelhost/script/  the script language
#   sources  panelhost/sources/ flight sources, the state mapper, flight commands
#   waypoints panelhost/waypoints/ the pilot's waypoint files (CUP) as ROUTICA.dat
#   live     panelhost/live/    live feeds
#   window   panelhost/window/  the SDL window
#   run      panelhost/run/     the commands: run, live runs, window
# main.cpp sits above them all. A part may include its own headers and
# those of the parts below it, never above: imports run downward only.
set -u
src=${1:?usage: check_layers.sh SOURCE_DIR}
host="$src/panelhost"
parts=(core drive script sources waypoints live window run)

rank_of_part() {
    local i
    for i in "${!parts[@]}"; do
        [ "${parts[$i]}" = "$1" ] && { echo "$i"; return; }
    done
    echo 99
}

# The part a file under panelhost/ belongs to.
part_of() {
    local rel=${1#"$host"/}
    case "$rel" in
        main.cpp) echo main ;;
        */*) echo "${rel%%/*}" ;;
        *) echo core ;;
    esac
}

# Where an include "NAME" written in FILE resolves inside panelhost/, or
# nothing for a header outside it (platform, host ABI, libraries).
resolve() {
    local file=$1 name=$2 dir
    dir=$(dirname "$file")
    if [ -f "$dir/$name" ]; then echo "$dir/$name"; return; fi
    if [ -f "$host/$name" ]; then echo "$host/$name"; return; fi
    local found
    found=$(find "$host" -path "*/$name" -type f | head -n 1)
    [ -n "$found" ] && echo "$found"
}

faults=0
checked=0
while IFS= read -r file; do
    own=$(part_of "$file")
    own_rank=$(rank_of_part "$own")
    [ "$own" = main ] && own_rank=100
    while IFS= read -r name; do
        target=$(resolve "$file" "$name")
        [ -z "$target" ] && continue
        checked=$((checked + 1))
        theirs=$(part_of "$target")
        their_rank=$(rank_of_part "$theirs")
        if [ "$their_rank" -gt "$own_rank" ]; then
            echo "${file#"$src"/}: includes \"$name\" of part '$theirs', above its own part '$own'"
            faults=$((faults + 1))
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$host" -name '*.h' -o -name '*.cpp' | sort)

if [ "$checked" -eq 0 ]; then
    echo "no includes found under $host"
    exit 1
fi
if [ "$faults" -ne 0 ]; then
    echo "$faults include(s) run upward"
    exit 1
fi
echo "$checked includes checked; every one runs downward"
