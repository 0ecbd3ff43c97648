# shellcheck shell=bash
# Sourced by test.sh and scripts/stress_tests.sh: starts the Wine of one
# build's test prefix for a run of its test programs, and ends it.

# The prefix whose wineserver ovk_test_wine_start started, if any.
ovk_test_wine_running=""

# ovk_test_wine_start TREE BITS: sets up build/TREE/wineprefix if needed and
# starts its wineserver, Wine's service processes and the desktop keeper.
ovk_test_wine_start() {
  local tree=$1 bits=$2 prefix="$PWD/build/$1/wineprefix"
  scripts/wineprefix.sh "$prefix" null "$bits" || return 1
  OVK_WINE_BITS=$bits
  source scripts/wineenv.sh
  export WINEPREFIX="$prefix"
  wineserver -k 2>/dev/null || true
  # One wineserver for the whole run: each test process then starts quickly.
  ovk_test_wine_running="$prefix"
  wineserver -p || return 1
  # Start Wine's own service processes now, away from ctest's output pipes:
  # started by the first test they would hold its pipe open to the end.
  wine wineboot >/dev/null 2>&1 </dev/null || { echo "test: wineboot failed in $prefix" >&2; return 1; }
  # Wine's desktop process ends when no window is left and comes back with
  # the next window, holding that test's output open: one hidden window stays
  # for the whole run (ended with the wineserver). No test starts before it
  # is up, or the first test's window would start the desktop process itself.
  local ready="$PWD/build/$tree/desktop-keeper.ready" i
  rm -f "$ready"
  wine "build/$tree/bin/ovk_desktop_keeper.exe" "Z:${ready//\//\\}" >/dev/null 2>&1 </dev/null &
  for i in $(seq 1 600); do
    [ -f "$ready" ] && return 0
    sleep 0.1
  done
  echo "test: the desktop keeper did not start in $prefix" >&2
  return 1
}

# Ends the wineserver ovk_test_wine_start started, and with it every Wine
# process of that prefix; safe to call twice.
ovk_test_wine_stop() {
  [ -z "$ovk_test_wine_running" ] || WINEPREFIX="$ovk_test_wine_running" "$WINESERVER" -k 2>/dev/null || true
  ovk_test_wine_running=""
}
