#!/usr/bin/env bash
# Sets up the machine, builds everything and runs every test under Wine.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
prefix="$PWD/build/win64/wineprefix"
scripts/wineprefix.sh "$prefix" null

# One wineserver for the whole run: each test process then starts quickly.
source scripts/wineenv.sh
export WINEPREFIX="$prefix"
wineserver -k 2>/dev/null || true
wineserver -p
# Start Wine's own service processes now, away from ctest's output pipes:
# started by the first test they would hold its pipe open to the end.
wine wineboot >/dev/null 2>&1 </dev/null
trap 'WINEPREFIX="$prefix" "$WINESERVER" -k 2>/dev/null || true' EXIT

ctest --test-dir build/win64 --output-on-failure -j "$(nproc)"
