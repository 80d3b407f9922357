#!/usr/bin/env bash
# What moving the pointer over the window costs: starts the program on a
# private Xvfb server, waits for the main screen, moves the pointer MOVES
# times through xdotool and prints the program's CPU time per second of
# moving, with its resident memory and thread count at the main screen.
#
#   bench/pointer_cost.sh [PROGRAM] [MOVES]      (default build/mirvolt, 1000)
#
# Extra environment for the program goes in PROGRAM_ENV, for example
# PROGRAM_ENV="SDL_RENDER_DRIVER=opengl SDL_FRAMEBUFFER_ACCELERATION=1" to
# measure SDL's OpenGL renderer instead of the software one.
set -euo pipefail
program=$(realpath "${1:-build/mirvolt}")
moves=${2:-1000}
work=$(mktemp -d)
mkdir -p "$work/tmp" "$work/pictures"
exec 3> "$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -nolisten tcp > "$work/xvfb.log" 2>&1 &
server=$!
exec 3>&-
trap 'kill "$server" 2> /dev/null || true; rm -rf "$work"' EXIT
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
(cd "$work/pictures" && TMPDIR="$work/tmp" XDG_CONFIG_HOME="$work/config" exec env ${PROGRAM_ENV:-} "$program" > /dev/null 2>&1) &
pid=$!
sleep 3  # past the start-up, at the main screen
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
rss_kb=$(awk '/VmRSS/ {print $2}' "/proc/$pid/status")
threads=$(awk '/Threads/ {print $2}' "/proc/$pid/status")
ticks_per_second=$(getconf CLK_TCK)
before=$(cpu_ticks)
start=$(date +%s.%N)
for i in $(seq 1 "$moves"); do
  xdotool mousemove $((300 + (i * 7) % 900)) $((250 + (i * 13) % 700))
done
end=$(date +%s.%N)
after=$(cpu_ticks)
kill "$pid"
wait "$pid" || true
awk -v moves="$moves" -v ticks=$((after - before)) -v hz="$ticks_per_second" \
    -v start="$start" -v end="$end" -v rss="$rss_kb" -v threads="$threads" 'BEGIN {
  seconds = end - start; cpu = ticks / hz
  printf "main screen: %d kB resident, %d threads\n", rss, threads
  printf "%d pointer moves in %.2f s: %.2f s of CPU, %.1f%% of one core\n",
         moves, seconds, cpu, 100 * cpu / seconds
}'
