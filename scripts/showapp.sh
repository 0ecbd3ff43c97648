#!/usr/bin/env bash
# Starts a Windows program under Wine on $DISPLAY, waits (bounded) for its
# main window, a top-level window whose title begins with TITLE, and saves a
# picture of that window alone.
#   showapp.sh EXE TITLE SHOT LOG end|stay [ARGS...]
# end: the program is ended after the picture (a virtual display);
# stay: it keeps running until the user closes it.
# Wine comes from the caller's environment (wineenv.sh and WINEPREFIX); the
# program's own output goes to LOG. The program's folder is its current
# folder. Exit 1 when the window did not appear.
set -uo pipefail
exe="$1" title="$2" shot="$3" log="$4" mode="$5"
shift 5
name="${exe##*/}"
wait_s=30

# The program runs in its own folder: the files it writes to the current
# folder (the scan ranges, the first folder of its file dialogs) land beside
# it, never in the folder this script was started from.
(cd "$(dirname "$exe")" && exec "$WINELOADER" "$exe" "$@") >"$log" 2>&1 </dev/null &
pid=$!

# The id of a mapped top-level window titled TITLE..., or nothing.
find_window() {
  local id
  for id in $(xwininfo -root -tree 2>/dev/null |
                awk -v t="\"$title" 'index($0, t) && $1 ~ /^0x/ { print $1 }'); do
    xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable' && { echo "$id"; return; }
  done
}

id=""
for ((tick = 0; tick < wait_s * 2; tick++)); do
  id=$(find_window)
  [ -n "$id" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.5
done

rc=0
if [ -n "$id" ]; then
  # The demodulator docks into the window once the message loop runs, a
  # few seconds after the window appears under a virtual display.
  sleep 6
  if import -window "$id" "$shot" 2>/dev/null; then
    echo "Screenshot of the main window of $name: $shot"
  else
    echo "The main window of $name appeared, but it could not be captured."
    rc=1
  fi
elif ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid"
  echo "$name ended (exit code $?) before its main window appeared; its output is in $log."
  exit 1
else
  echo "The main window of $name did not appear within $wait_s s; its output is in $log."
  rc=1
fi

if [ "$mode" = end ]; then
  "$WINESERVER" -k 2>/dev/null
  wait "$pid" 2>/dev/null
else
  echo "$name runs on $DISPLAY; close its window (or press Ctrl-C) to end it."
  wait "$pid"
fi
exit $rc
