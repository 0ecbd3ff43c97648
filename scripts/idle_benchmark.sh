#!/usr/bin/env bash
# Measures what the application costs when left alone: it starts
# OVK7510.exe on the demo receiver (with the demodulator docked, as ./run.sh
# does) under a virtual display, lets it settle, then prints the CPU time the
# program and the prefix's wineserver used over a stretch of wall time, as a
# share of one core, and saves a picture of the window at the end.
#   scripts/idle_benchmark.sh [win32|win64] [SETTLE_S] [MEASURE_S]
# Run after ./run.sh or ./test.sh has set up and built the tree.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/host32.sh
tree="${1:-}"
if [ -z "$tree" ]; then
  if [ -z "$(ovk_no32_reason)" ]; then tree=win32; else tree=win64; fi
fi
settle="${2:-8}" measure="${3:-10}"
bits=64; [ "$tree" = win32 ] && bits=32
bin="$PWD/build/$tree/bin"
[ -f "$bin/OVK7510.exe" ] || { echo "idle: $bin/OVK7510.exe is not built" >&2; exit 1; }

prefix="$PWD/build/$tree/wineprefix-x"
scripts/wineprefix.sh "$prefix" x11 $bits
OVK_WINE_BITS=$bits
source scripts/wineenv.sh
export WINEPREFIX="$prefix"
folder="$(wine winepath -w "$bin" 2>/dev/null | tr -d '\r')"
wine reg add 'HKLM\Software\QLX' /v SearchPath /d "$folder" /f >/dev/null 2>&1
wineserver -k 2>/dev/null || true
export OVK_IDLE_APP="$bin/OVK7510.exe" OVK_IDLE_SETTLE="$settle" OVK_IDLE_MEASURE="$measure"
export OVK_IDLE_SHOT="$PWD/build/idle.png" OVK_IDLE_LOG="$PWD/build/idle.log"
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  set -uo pipefail
  "$WINELOADER" "$OVK_IDLE_APP" "/#demo" >"$OVK_IDLE_LOG" 2>&1 </dev/null &
  # The main window, then the docked demodulator a few seconds later.
  for ((i = 0; i < 60; i++)); do
    id=$(xwininfo -root -tree 2>/dev/null | awk "index(\$0, \"\\\"Orvantis K751\") && \$1 ~ /^0x/ { print \$1; exit }")
    [ -n "$id" ] && break
    sleep 0.5
  done
  [ -n "$id" ] || { echo "idle: the main window did not appear (see $OVK_IDLE_LOG)"; wineserver -k; exit 1; }
  sleep "$OVK_IDLE_SETTLE"
  # The wineserver of this prefix works in a folder named after the
  # prefix'"'"'s device and inode.
  server_dir=$(printf "server-%x-%x" $(stat -c "%d %i" "$WINEPREFIX"))
  app=$(pgrep -f "OVK7510.exe" | head -1)
  server=""
  for p in $(pgrep -x wineserver); do
    [[ "$(readlink /proc/$p/cwd)" == *"/$server_dir" ]] && server=$p
  done
  ticks() { awk "{ print \$14 + \$15 }" "/proc/$1/stat"; }
  hz=$(getconf CLK_TCK)
  a0=$(ticks "$app"); s0=$(ticks "$server"); t0=$(date +%s.%N)
  sleep "$OVK_IDLE_MEASURE"
  a1=$(ticks "$app"); s1=$(ticks "$server"); t1=$(date +%s.%N)
  import -window "$id" "$OVK_IDLE_SHOT" 2>/dev/null
  awk -v a=$((a1 - a0)) -v s=$((s1 - s0)) -v hz="$hz" -v t0="$t0" -v t1="$t1" "BEGIN {
    wall = t1 - t0
    printf \"idle over %.1f s: program %.1f%%, wineserver %.1f%%, together %.1f%% of one core\n\",
      wall, 100 * a / hz / wall, 100 * s / hz / wall, 100 * (a + s) / hz / wall }"
  echo "picture: $OVK_IDLE_SHOT"
  wineserver -k
'
