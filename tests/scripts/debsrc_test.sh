#!/usr/bin/env bash
# The deb-src entries that set-up derives from a machine's own apt sources,
# over sample apt folders in both formats.
#   debsrc_test.sh PATH/TO/debsrc.sh
set -uo pipefail
debsrc="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

# check NAME RC EXPECTED: runs debsrc.sh over $work/NAME (filled by the caller).
check() {
  local name=$1 want_rc=$2 want=$3 out rc
  out=$("$debsrc" "$work/$name" bookworm 2>"$work/$name.err") && rc=0 || rc=$?
  if [ "$rc" != "$want_rc" ] || [ "$out" != "$want" ]; then
    echo "FAIL $name: exit $rc (want $want_rc)"
    diff <(echo "$want") <(echo "$out")
    failures=$((failures + 1))
  fi
  if [ "$want_rc" = 1 ] && ! grep -q "no apt source for the bookworm archive" "$work/$name.err"; then
    echo "FAIL $name: no message says what is missing"
    failures=$((failures + 1))
  fi
}
# stanza URI SUITES [KEY]: one expected deb-src entry.
stanza() {
  printf 'Types: deb-src\nURIs: %s\nSuites: %s\nComponents: main' "$1" "$2"
  [ -z "${3:-}" ] || printf '\nSigned-By: %s' "$3"
}
# file NAME PATH: the sample file's text from stdin.
file() { mkdir -p "$(dirname "$work/$1/$2")"; cat >"$work/$1/$2"; }

# deb822: the archive's stanza is taken, the security archive is not.
file deb822 sources.list.d/debian.sources <<'T'
Types: deb
# a comment inside the stanza
URIs: http://archive.invalid/debian
Suites: bookworm bookworm-updates
Components: main contrib
Signed-By: /usr/share/keyrings/archive.gpg

Types: deb
URIs: http://archive.invalid/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/archive.gpg
T
check deb822 0 "$(stanza http://archive.invalid/debian "bookworm bookworm-updates" /usr/share/keyrings/archive.gpg)"

# One-line entries: options, one address on two lines, other repositories.
file oneline sources.list <<'T'
deb [arch=amd64 signed-by=/usr/share/keyrings/a.gpg] http://archive.invalid/debian bookworm main
deb http://archive.invalid/debian bookworm-updates main contrib # trailing comment
# deb http://commented.invalid/debian bookworm main
deb http://other.invalid/repo bookworm stable
deb http://archive.invalid/debian-security bookworm-security main
T
check oneline 0 "$(stanza http://archive.invalid/debian "bookworm bookworm-updates" /usr/share/keyrings/a.gpg)"

# Both formats, two archives: one entry each, in the order found.
file both sources.list <<'T'
deb http://first.invalid/debian bookworm main
T
file both sources.list.d/second.sources <<'T'
Types: deb
URIs: http://second.invalid/debian http://first.invalid/debian
Suites: bookworm
Components: main
T
check both 0 "$(stanza http://first.invalid/debian bookworm)

$(stanza http://second.invalid/debian bookworm)"

# The machine lists the archive's sources already: nothing to add.
file present sources.list.d/debian.sources <<'T'
Types: deb deb-src
URIs: http://archive.invalid/debian
Suites: bookworm
Components: main
T
check present 2 ""

# Nothing usable: a disabled stanza, another release, no folder at all.
file disabled sources.list.d/debian.sources <<'T'
Types: deb
URIs: http://archive.invalid/debian
Suites: bookworm
Components: main
Enabled: no
T
check disabled 1 ""
file otherrelease sources.list <<'T'
deb http://archive.invalid/debian bullseye main
T
check otherrelease 1 ""
check missing 1 ""

[ "$failures" -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
