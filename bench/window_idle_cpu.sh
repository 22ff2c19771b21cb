#!/usr/bin/env bash
# The idle window's cost: runs `panelhost window` with the default glider
# panel under its own Xvfb, switches the navigator on, lets it settle, then
# reads the CPU time the host (and the X server) used over SECONDS of wall
# time from /proc/PID/stat, as a share of one core.
#
#   bench/window_idle_cpu.sh BUILD_DIR [SECONDS]
set -euo pipefail

build=${1:?usage: window_idle_cpu.sh BUILD_DIR [SECONDS]}
seconds=${2:-10}
source_dir=$(cd "$(dirname "$0")/.." && pwd)
panelhost=$(cd "$build" && pwd)/panelhost/panelhost

work=$(mktemp -d)
trap 'kill $host_pid $xvfb_pid 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"' EXIT
cp "$source_dir/examples/ROUTICA.dat" "$work/"

# Xvfb tells the display it took on descriptor 3, once it is ready.
exec 3> >(cat > "$work/display")
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp -noreset 2>"$work/xvfb.log" &
xvfb_pid=$!
exec 3>&-
for _ in $(seq 600); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")"

(cd "$work" && exec "$panelhost" window >"$work/host.out" 2>"$work/host.err") &
host_pid=$!
window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$host_pid" | head -1)

# The navigator's ON button, from the layout (its middle is at 105, 30 of
# the navigator's own picture).
read -r nav_x nav_y nav_scale < <(awk '$1 == "gauge" && $2 == "routica_nav" { print $3, $4, ($5 == "" ? 1 : $5) }' \
    "$source_dir/examples/glider.panel")
on_x=$(awk -v x="$nav_x" -v s="$nav_scale" 'BEGIN { printf "%d", x + 105 * s }')
on_y=$(awk -v y="$nav_y" -v s="$nav_scale" 'BEGIN { printf "%d", y + 30 * s }')
xdotool mousemove --window "$window" "$on_x" "$on_y" click 1
xdotool mousemove 0 0
sleep 2

ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
hz=$(getconf CLK_TCK)
host_before=$(ticks $host_pid); x_before=$(ticks $xvfb_pid)
start=$(date +%s.%N)
sleep "$seconds"
host_after=$(ticks $host_pid); x_after=$(ticks $xvfb_pid)
end=$(date +%s.%N)

awk -v h=$((host_after - host_before)) -v x=$((x_after - x_before)) -v hz="$hz" -v s="$start" -v e="$end" 'BEGIN {
    wall = e - s
    printf "idle window, %.1f s: panelhost %.1f %% of one core, Xvfb %.1f %%\n", wall, 100 * h / hz / wall, 100 * x / hz / wall
}'
xdotool key --window "$window" Escape 2>/dev/null || true
wait $host_pid
