#!/bin/bash
# check_layers.sh SOURCE_DIR - fails when a part of the panel host includes a
# header of a part above it. The parts, lowest first:
#   core     panelhost/*        the host: loader, variables, elements, drawing
#   drive    panelhost/drive/   the frame loop and its pacing
#   script   panelhost/script/  the script language
#   replay   panelhost/replay/  checkpoints of the whole panel, the time machine
#   sources  panelhost/sources/ flight sources, the state mapper, flight commands
#   waypoints panelhost/waypoints/ the pilot's waypoint files (ROUTICA.dat, CUP)
#   live     panelhost/live/    live feeds
#   nmea_out panelhost/nmea_out/ the NMEA output to glide computers
#   serve    panelhost/serve/   the panel streamed to browsers
#   window   panelhost/window/  the SDL window
#   run      panelhost/run/     the commands: run, live runs, window
# main.cpp sits above them all. A part may include its own headers and
# those of the parts below it, never above: imports run downward only.
# Inside the core, where the files have no parts of their own, a file's
# header and its sources (x.h, x.cpp) count as one piece, and no two pieces
# may include each other, however roundabout: the script also fails on an
# include cycle among the core's pieces.
set -u
src=${1:?usage: check_layers.sh SOURCE_DIR}
host="$src/panelhost"
parts=(core drive script replay sources waypoints live nmea_out serve window run)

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

# The core piece a file belongs to: its name without the extension.
piece_of() {
    local name=${1##*/}
    echo "${name%.*}"
}

faults=0
checked=0
core_edges=()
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
        if [ "$own" = core ] && [ "$theirs" = core ]; then
            core_edges+=("$(piece_of "$file") $(piece_of "$target")")
        fi
    done < <(sed -n 's/^[[:space:]]*#[[:space:]]*include[[:space:]]*"\([^"]*\)".*/\1/p' "$file")
done < <(find "$host" -name '*.h' -o -name '*.cpp' | sort)

if [ "$checked" -eq 0 ]; then
    echo "no includes found under $host"
    exit 1
fi
# tsort orders the pieces so that each comes before what it includes, and
# names the pieces of a loop when there is none.
if ! loop=$(printf '%s\n' "${core_edges[@]}" | tsort 2>&1 >/dev/null); then
    echo "an include cycle among the core's pieces:"
    echo "$loop" | sed -n 's/^tsort: \([^ ]*\)$/  \1/p'
    faults=$((faults + 1))
fi
if [ "$faults" -ne 0 ]; then
    echo "$faults fault(s) in the layers"
    exit 1
fi
echo "$checked includes checked; every one runs downward, and the core's pieces include each other in no cycle"
