#!/usr/bin/env bash
# Gives the build a project-local Wine prefix, once.
#   wineprefix.sh DIR null   headless: Wine's null graphics driver (tests)
#   wineprefix.sh DIR x11    for runs on a display
# Audio goes through ALSA in both, so a wave-out device exists wherever ALSA
# has a default one.
set -euo pipefail
dir="$1"; driver="$2"
stamp="$dir/.ovk-$driver"
[ -f "$stamp" ] && exit 0

source "$(dirname "$0")/wineenv.sh"
export WINEPREFIX="$dir"
echo "setup: creating Wine prefix $dir ($driver)"
rm -rf "$dir"
mkdir -p "$dir"
env -u DISPLAY "$WINELOADER" wineboot -i >/dev/null 2>&1 || true
wineserver -w
[ -f "$dir/system.reg" ] || { echo "setup: the Wine prefix could not be created" >&2; exit 1; }
if [ "$driver" = null ]; then
  wine reg add 'HKCU\Software\Wine\Drivers' /v Graphics /d null /f >/dev/null 2>&1
fi
wine reg add 'HKCU\Software\Wine\Drivers' /v Audio /d alsa /f >/dev/null 2>&1
wineserver -w
touch "$stamp"
