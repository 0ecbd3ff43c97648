#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine: the
# 64-bit build's suite, then, where this machine runs 32-bit code, the same
# suite in the shipped 32-bit build. A failure in either fails the command.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
source scripts/host32.sh

# The wineserver this script started, ended however the script ends.
running=""
stop_wineserver() {
  [ -z "$running" ] || WINEPREFIX="$running" "$WINESERVER" -k 2>/dev/null || true
  running=""
}
trap stop_wineserver EXIT

# Runs the suite of one tree in that tree's own headless Wine prefix.
run_suite() {
  local tree=$1 bits=$2 prefix="$PWD/build/$1/wineprefix"
  scripts/wineprefix.sh "$prefix" null "$bits" || return 1
  OVK_WINE_BITS=$bits
  source scripts/wineenv.sh
  export WINEPREFIX="$prefix"
  wineserver -k 2>/dev/null || true
  # One wineserver for the whole run: each test process then starts quickly.
  running="$prefix"
  wineserver -p || return 1
  # Start Wine's own service processes now, away from ctest's output pipes:
  # started by the first test they would hold its pipe open to the end.
  wine wineboot >/dev/null 2>&1 </dev/null || { echo "test: wineboot failed in $prefix" >&2; return 1; }
  # Wine's desktop process ends when no window is left and comes back with
  # the next window, holding that test's output open: one hidden window stays
  # for the whole run (ended with the wineserver).
  wine "build/$tree/bin/ovk_desktop_keeper.exe" >/dev/null 2>&1 </dev/null &
  echo "test: the $bits-bit suite (build/$tree)"
  local rc=0
  # A test program that fails is run once more before the suite fails: under
  # Wine on a loaded machine a program now and then ends at start-up, before
  # its first test and without a word. The first failure stays in the output;
  # a program that fails twice fails the run.
  (cd "build/$tree" && ctest --output-on-failure --repeat until-pass:2 -j "$(nproc)") || rc=$?
  stop_wineserver
  return $rc
}

failed=()
run_suite win64 64 || failed+=("64-bit")
why=$(ovk_no32_reason)
if [ -z "$why" ]; then
  run_suite win32 32 || failed+=("32-bit")
else
  echo "test: 32-bit run skipped: $why"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: FAILED in the ${failed[*]} suite" >&2
  exit 1
fi
