#!/usr/bin/env bash
# Runs a gallery: a program that only shows windows of the system for a person
# to look at (not a test, so not run by ctest). The 64-bit build's program
# runs under the tree's display Wine prefix.
#   scripts/gallery.sh NAME [ARGS...]
#   e.g. scripts/gallery.sh views_gallery --gtest_filter='SmallWindowsGallery.*'
# On $DISPLAY it shows there. Without a display it runs under a virtual one
# and saves a picture of that screen, taken OVK_GALLERY_SHOT_S seconds
# (default 2) after its first gallery began, to build/NAME.png.
# OVK_GALLERY_MS sets how long the panel and engine galleries show each
# window.
set -euo pipefail
cd "$(dirname "$0")/.."
name="${1:?which gallery: toolkit_gallery, views_gallery, demod_panel_gallery or demod_engine_gallery}"
shift
exe=$(find build/win64/bin -name "$name.exe" -print -quit 2>/dev/null)
[ -n "$exe" ] || { echo "build/win64 holds no $name.exe: build it first (scripts/build.sh)." >&2; exit 1; }
prefix="$PWD/build/win64/wineprefix-x"
scripts/wineprefix.sh "$prefix" x11 64
OVK_WINE_BITS=64
source scripts/wineenv.sh
export WINEPREFIX="$prefix"
export OVK_BUILD_DIR="$PWD/build/win64"

if [ -n "${DISPLAY:-}" ]; then
  exec "$WINELOADER" "$exe" "$@"
fi
# Without a sound card the tests' ALSA set-up gives the galleries a wave-out
# device (it plays into a file).
export ALSA_CONFIG_PATH="$OVK_BUILD_DIR/asound.conf"
export OVK_GALLERY_PICTURE="$PWD/build/$name.png" OVK_GALLERY_SHOT_S="${OVK_GALLERY_SHOT_S:-2}"
# A wineserver started without a display keeps windows from opening later.
wineserver -k 2>/dev/null || true
echo "No display: $name runs under a virtual one; its screen is saved to build/$name.png."
# The program's output says when a gallery begins ("[ RUN ..."); Wine's
# start-up time varies too much to count from the start.
exec xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
  out=$(mktemp)
  "$WINELOADER" "$0" "$@" > >(tee "$out") 2>&1 &
  pid=$!
  for ((tick = 0; tick < 120; tick++)); do
    grep -q "^\[ RUN" "$out" && break
    kill -0 $pid 2>/dev/null || break
    sleep 0.25
  done
  sleep "$OVK_GALLERY_SHOT_S"
  import -window root "$OVK_GALLERY_PICTURE" || echo "The screen could not be captured."
  wait $pid
  rc=$?
  rm -f "$out"
  exit $rc' "$exe" "$@"
