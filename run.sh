#!/usr/bin/env bash
# Sets up the machine, builds everything and starts the application on the
# demo receiver: the shipped 32-bit build where this machine runs 32-bit code,
# the 64-bit build otherwise. Without a display it runs under a virtual one,
# saves a picture of the main window and ends the application.
set -euo pipefail
cd "$(dirname "$0")"
scripts/setup.sh
scripts/build.sh
source scripts/host32.sh

why=$(ovk_no32_reason)
if [ -z "$why" ]; then tree=win32 bits=32; else tree=win64 bits=64; fi
bin="$PWD/build/$tree/bin"
app="$bin/OVK7510.exe"
if [ ! -f "$app" ]; then
  echo "Built everything (deliverables in build/win32/bin). The application OVK7510.exe is not built yet, so nothing was started."
  exit 0
fi
if [ $bits = 32 ]; then
  echo "Starting the shipped 32-bit build: build/win32/bin/OVK7510.exe"
else
  echo "Starting the 64-bit build build/win64/bin/OVK7510.exe (the shipped 32-bit build does not run here: $why)"
fi

source scripts/appprefix.sh
ovk_app_prefix $tree $bits "$bin"
shot="$PWD/build/screenshot.png"
log="$PWD/build/run.log"
rm -f "$shot"
# The main window's caption begins with the application title.
title="Orvantis K751"

if [ -n "${DISPLAY:-}" ]; then
  exec scripts/showapp.sh "$app" "$title" "$shot" "$log" stay "/#demo"
fi
# A wineserver started without a display keeps windows from opening later.
wineserver -k 2>/dev/null || true
echo "No display: the application runs under a virtual one and is ended after the picture."
exec xvfb-run -a -s "-screen 0 1280x1024x24" scripts/showapp.sh "$app" "$title" "$shot" "$log" end "/#demo"
