#!/usr/bin/env bash
# Runs test programs again and again on a loaded machine, to bring out the
# timing faults that a quiet run hides:
#
#   scripts/stress_tests.sh [win32|win64] N [PROGRAM...]
#
# Each named test program (default: every test ctest knows in the tree, those
# in the subfolders of bin/ and the script checks included) runs N times in a
# row under ctest while one busy process per core loads the machine. A program
# that dies before its first test is not started a second time here: it
# counts as a failure, and as an early death; a run that ctest ended at the
# program's time-out counts as a failure and as a time-out. At the end one
# line per program gives its runs, failures, early deaths and time-outs,
# followed by the output of each program's first failure. Exits 1 if any run
# failed. Run ./test.sh (or scripts/build.sh) first: this script builds
# nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

tree=win64
case "${1:-}" in win32|win64) tree=$1; shift ;; esac
runs=${1:-}
[[ "$runs" =~ ^[1-9][0-9]*$ ]] || { echo "usage: $0 [win32|win64] N [PROGRAM...]" >&2; exit 2; }
shift
bits=${tree#win}
build="build/$tree"
[ -d "$build/bin" ] || { echo "stress: $build is not built (run ./test.sh or scripts/build.sh)" >&2; exit 2; }

# The tests ctest knows in this tree, or the ones named. The list comes from
# ctest itself, not from bin/: test programs live in its subfolders too.
programs=()
if [ $# -gt 0 ]; then
  for p in "$@"; do programs+=("${p%.exe}"); done
else
  while read -r name; do
    programs+=("$name")
  done < <(ctest --test-dir "$build" -N | sed -n 's/^ *Test *#[0-9]*: *//p')
  [ ${#programs[@]} -gt 0 ] || { echo "stress: ctest lists no test in $build" >&2; exit 2; }
fi
for p in "${programs[@]}"; do
  ctest --test-dir "$build" -N -R "^$p\$" | grep -q "Total Tests: 1" ||
    { echo "stress: no test program $p in $build" >&2; exit 2; }
done

source scripts/testwine.sh
work=$(mktemp -d "${TMPDIR:-/tmp}/ovk-stress.XXXXXX")
load_pids=()
# Whatever ends the script ends the load (by process id), the wineserver and
# with it every test process, and removes the scratch folder.
cleanup() {
  local pid
  for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  ovk_test_wine_stop
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

ovk_test_wine_start "$tree" "$bits"
# Early deaths count here; testrun would otherwise start such a program again.
export OVK_NO_SECOND_START=1
unset OVK_SECOND_STARTS

cores=$(nproc)
for ((i = 0; i < cores; i++)); do
  bash -c 'while :; do :; done' &
  load_pids+=($!)
done
echo "stress: $tree, ${#programs[@]} program(s) x $runs run(s), $cores busy process(es) as load"

declare -A failures deaths timeouts
for p in "${programs[@]}"; do
  failures[$p]=0 deaths[$p]=0 timeouts[$p]=0
  for ((r = 1; r <= runs; r++)); do
    log="$work/$p.$r"
    if ctest --test-dir "$build" -R "^$p\$" --output-on-failure >"$log" 2>&1; then
      rm -f "$log"
      continue
    fi
    failures[$p]=$((failures[$p] + 1))
    grep -q "ended before its first test" "$log" && deaths[$p]=$((deaths[$p] + 1))
    grep -q '\*\*\*Timeout' "$log" && timeouts[$p]=$((timeouts[$p] + 1))
    [ -f "$work/$p.first" ] || { mv "$log" "$work/$p.first"; echo "stress: $p failed in run $r"; }
  done
  echo "stress: $p done: ${failures[$p]} of $runs failed"
done

for pid in "${load_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
load_pids=()

total=0
echo
printf '%-32s %6s %9s %13s %10s\n' program runs failures "early deaths" time-outs
for p in "${programs[@]}"; do
  printf '%-32s %6d %9d %13d %10d\n' "$p" "$runs" "${failures[$p]}" "${deaths[$p]}" "${timeouts[$p]}"
  total=$((total + failures[$p]))
done
for p in "${programs[@]}"; do
  [ -f "$work/$p.first" ] || continue
  echo
  echo "=== $p: first failure"
  cat "$work/$p.first"
done
[ "$total" -eq 0 ]
