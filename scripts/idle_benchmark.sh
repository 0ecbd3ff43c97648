#!/usr/bin/env bash
# Measures what the application costs when left alone: it starts
# OVK7510.exe on the demo receiver (with the demodulator docked, as ./run.sh
# does) under a virtual display, lets it settle, then prints the CPU time the
# program and the prefix's wineserver used over a stretch of wall time, as a
# share of one core, and saves two pictures of the window half a second apart
# at the end (and how many pixels differ between them).
#   scripts/idle_benchmark.sh [win32|win64] [SETTLE_S] [MEASURE_S]
# Run after ./run.sh or ./test.sh has set up and built the tree.
set -euo pipefail
cd "$(dirname "$0")/.."

# Under the virtual display: start, settle, measure, picture, end.
if [ "${1:-}" = --inner ]; then
  app="$2" settle="$3" measure="$4" shot="$5" log="$6"
  "$WINELOADER" "$app" "/#demo" >"$log" 2>&1 </dev/null &
  program=$!  # the loader becomes the program's own process
  id=""
  for ((i = 0; i < 60; i++)); do
    id=$(xwininfo -root -tree 2>/dev/null | awk 'index($0, "\"Orvantis K751") && $1 ~ /^0x/ { print $1; exit }')
    [ -n "$id" ] && break
    sleep 0.5
  done
  if [ -z "$id" ]; then
    echo "idle: the main window did not appear (see $log)"
    wineserver -k
    exit 1
  fi
  sleep "$settle"
  # The wineserver of this prefix works in a folder named after the prefix's
  # device and inode.
  server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
  server=""
  for p in $(pgrep wineserver); do
    [[ "$(readlink "/proc/$p/cwd")" == *"/$server_dir" ]] && server=$p
  done
  if [ -z "$program" ] || [ -z "$server" ]; then
    echo "idle: the program's or the wineserver's process was not found"
    wineserver -k
    exit 1
  fi
  ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
  p0=$(ticks "$program") s0=$(ticks "$server") t0=$(date +%s.%N)
  sleep "$measure"
  p1=$(ticks "$program") s1=$(ticks "$server") t1=$(date +%s.%N)
  # Two pictures half a second apart: what moves on its own (the spectrum,
  # the S-meter when the level changes) differs between them.
  import -window "$id" "$shot" 2>/dev/null
  sleep 0.5
  import -window "$id" "${shot%.png}-later.png" 2>/dev/null
  moved=$(compare -metric AE "$shot" "${shot%.png}-later.png" null: 2>&1 || true)
  awk -v p=$((p1 - p0)) -v s=$((s1 - s0)) -v hz="$(getconf CLK_TCK)" -v t0="$t0" -v t1="$t1" 'BEGIN {
    wall = t1 - t0
    printf "idle over %.1f s: program %.1f%%, wineserver %.1f%%, together %.1f%% of one core\n",
      wall, 100 * p / hz / wall, 100 * s / hz / wall, 100 * (p + s) / hz / wall }'
  echo "pictures: $shot and ${shot%.png}-later.png, $moved pixels differ between them"
  wineserver -k
  exit 0
fi

source scripts/host32.sh
tree="${1:-}"
if [ -z "$tree" ]; then
  if [ -z "$(ovk_no32_reason)" ]; then tree=win32; else tree=win64; fi
fi
settle="${2:-8}" measure="${3:-10}"
bits=64; [ "$tree" = win32 ] && bits=32
bin="$PWD/build/$tree/bin"
[ -f "$bin/OVK7510.exe" ] || { echo "idle: $bin/OVK7510.exe is not built" >&2; exit 1; }

source scripts/appprefix.sh
ovk_app_prefix $tree $bits "$bin"
wineserver -k 2>/dev/null || true
exec xvfb-run -a -s "-screen 0 1280x1024x24" "$0" --inner "$bin/OVK7510.exe" "$settle" "$measure" \
  "$PWD/build/idle.png" "$PWD/build/idle.log"
