#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine: the
# 64-bit build's suite, then, where this machine runs 32-bit code, the same
# suite in the shipped 32-bit build. A failure in either fails the command.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
source scripts/host32.sh

source scripts/testwine.sh
trap ovk_test_wine_stop EXIT

# Runs the suite of one tree in that tree's own headless Wine prefix.
run_suite() {
  local tree=$1 bits=$2
  ovk_test_wine_start "$tree" "$bits" || return 1
  echo "test: the $bits-bit suite (build/$tree)"
  local rc=0
  # A failing test program fails the suite. Only a program that died before
  # its first test (no start line: seen now and then under a loaded Wine) is
  # started a second time, by testrun, which notes it here.
  export OVK_SECOND_STARTS="$PWD/build/$tree/second-starts.txt"
  : >"$OVK_SECOND_STARTS"
  (cd "build/$tree" && ctest --output-on-failure -j "$(nproc)") || rc=$?
  local name
  while read -r name; do second_starts+=("$name in the $bits-bit suite"); done <"$OVK_SECOND_STARTS"
  ovk_test_wine_stop
  return $rc
}

failed=()
second_starts=()
run_suite win64 64 || failed+=("64-bit")
why=$(ovk_no32_reason)
if [ -z "$why" ]; then
  run_suite win32 32 || failed+=("32-bit")
else
  echo "test: 32-bit run skipped: $why"
fi
if [ ${#second_starts[@]} -gt 0 ]; then
  echo "test: started a second time after dying before their first test:"
  printf '  %s\n' "${second_starts[@]}"
else
  echo "test: no program needed a second start"
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "test: FAILED in the ${failed[*]} suite" >&2
  exit 1
fi
