#!/usr/bin/env bash
# Gives a build a project-local Wine prefix, once.
#   wineprefix.sh DIR null [BITS]   headless: Wine's null graphics driver (tests)
#   wineprefix.sh DIR x11 [BITS]    for runs on a display
# BITS is 64 (the default) or 32 (a 32-bit prefix for the shipped build).
# Audio goes through ALSA in both, so a wave-out device exists wherever ALSA
# has a default one.
set -euo pipefail
dir="$1"; driver="$2"; OVK_WINE_BITS="${3:-64}"
stamp="$dir/.ovk-$driver"
[ -f "$stamp" ] && exit 0

source "$(dirname "$0")/wineenv.sh"
export WINEPREFIX="$dir"
echo "setup: creating the $OVK_WINE_BITS-bit Wine prefix $dir ($driver)"
rm -rf "$dir"
mkdir -p "$dir"
# The prefix is judged by what it holds afterwards, not by wineboot's status.
env -u DISPLAY "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
wineserver -w
[ -f "$dir/system.reg" ] || { echo "setup: the Wine prefix could not be created" >&2; exit 1; }
if [ "$driver" = null ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
fi
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
wineserver -w
touch "$stamp"
