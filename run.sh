#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the application on the
# demo receiver. Without a display it runs under a virtual one, saves a
# screenshot of the main window and ends the application.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh

bin="$PWD/build/win64/bin"
app="$bin/OVK7510.exe"
if [ ! -f "$app" ]; then
  echo "Built everything (deliverables in build/win32/bin). The application OVK7510.exe is not built yet, so nothing was started."
  exit 0
fi

prefix="$PWD/build/win64/wineprefix-x"
scripts/wineprefix.sh "$prefix" x11
source scripts/wineenv.sh
export WINEPREFIX="$prefix"
export QLX_PLUGIN_PATH="$(wine winepath -w "$bin" 2>/dev/null | tr -d '\r')"
shot="$PWD/build/screenshot.png"
rm -f "$shot"

if [ -n "${DISPLAY:-}" ]; then
  wine "$app" "/#demo" &
  pid=$!
  sleep 8
  import -window root "$shot" 2>/dev/null && echo "Screenshot of the main window: $shot"
  echo "The application runs on $DISPLAY with the demo receiver; close its window to end."
  wait $pid || true
else
  # A wineserver started without a display keeps windows from opening later.
  wineserver -k 2>/dev/null || true
  xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    "$WINELOADER" "$1" "/#demo" &
    pid=$!
    sleep 12
    import -window root "$2"
    "$WINESERVER" -k
    wait $pid 2>/dev/null || true
  ' _ "$app" "$shot" >/dev/null 2>&1 || true
  if [ -f "$shot" ]; then
    echo "Started OVK7510.exe on the demo receiver under a virtual display; screenshot of the main window: $shot"
  else
    echo "Started OVK7510.exe under a virtual display, but no screenshot could be taken."
  fi
fi
