#!/usr/bin/env bash
# The application that run.sh starts writes its scan ranges and the first
# folder of its file dialogs into its current folder: that folder must be the
# program's own, never the folder run.sh was started from (the repository),
# and the repository tracks no such file.
#   showapp_test.sh PATH/TO/showapp.sh REPOSITORY
set -uo pipefail
showapp=$(realpath "$1") repo=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

mkdir -p "$work/prog" "$work/caller"
# A stand-in for Wine's loader: notes its current folder and writes a ranges
# file there, as the program does at its close, then ends without a window.
cat >"$work/loader.sh" <<'STUB'
#!/usr/bin/env bash
pwd >"$OVK_TEST_CWD"
: >demo.k7r
STUB
chmod +x "$work/loader.sh"

(cd "$work/caller" &&
  OVK_TEST_CWD="$work/cwd" WINELOADER="$work/loader.sh" WINESERVER=true DISPLAY= \
    bash "$showapp" "$work/prog/OVK7510.exe" "No such window" "$work/shot.png" "$work/log" end) >"$work/out" 2>&1
[ "$(cat "$work/cwd" 2>/dev/null)" = "$work/prog" ] ||
  fail "the program ran in '$(cat "$work/cwd" 2>/dev/null)', not in its own folder $work/prog"
[ -f "$work/prog/demo.k7r" ] || fail "the ranges file is not beside the program"
[ -z "$(ls -A "$work/caller")" ] || fail "files landed in the caller's folder: $(ls -A "$work/caller")"
grep -q "ended (exit code" "$work/out" || fail "a program that ended without a window was not reported: $(cat "$work/out")"

# Outside a git checkout (an unpacked archive) there is nothing to track.
if git -C "$repo" rev-parse --git-dir >/dev/null 2>&1; then
  tracked=$(git -C "$repo" ls-files '*.k7r')
  [ -z "$tracked" ] || fail "the repository tracks $tracked"
  git -C "$repo" check-ignore -q demo.k7r || fail "a demo.k7r at the repository's top is not ignored"
fi

[ $failures -eq 0 ] && echo "showapp: the program runs in its own folder"
exit $((failures > 0))
