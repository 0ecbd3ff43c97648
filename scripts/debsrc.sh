#!/usr/bin/env bash
# Prints deb822 "deb-src" entries for the distribution archive that this
# machine already uses, taken from its own apt sources (deb822 *.sources files
# and one-line sources.list entries alike): same addresses, the release's own
# suites and its "-updates", component main, the same signing key.
#   debsrc.sh [APT_DIR [CODENAME]]   (default /etc/apt and the running release)
# Exit 0: entries printed; 2: the archive has deb-src entries already;
# 1: no archive entry found (a message on stderr says what is missing).
set -euo pipefail
dir="${1:-/etc/apt}"
codename="${2:-$(. /etc/os-release 2>/dev/null && echo "${VERSION_CODENAME:-}")}"
if [ -z "$codename" ]; then
  echo "setup: the release's code name is unknown (no VERSION_CODENAME in /etc/os-release)" >&2
  exit 1
fi
files=()
for f in "$dir"/sources.list "$dir"/sources.list.d/*.list "$dir"/sources.list.d/*.sources; do
  [ -f "$f" ] && files+=("$f")
done
rc=0
[ ${#files[@]} -eq 0 ] || awk -v release="$codename" '
  function wanted(suite) { return suite == release || suite == release "-updates" }
  # One archive entry: kept when it is the release archive with component main.
  function entry(type, uris, suites, comps, key,    n, u, s, i, j, picked) {
    if (enabled == "no" || (" " comps " ") !~ / main /) return
    n = split(suites, s, " ")
    picked = ""
    for (i = 1; i <= n; i++) if (wanted(s[i])) picked = picked (picked ? " " : "") s[i]
    if (picked == "") return
    split(uris, u, " ")
    for (j in u) {
      if (type == "deb-src") { hassrc[u[j]] = 1; continue }
      if (!(u[j] in suitesof)) { order[++count] = u[j]; suitesof[u[j]] = ""; keyof[u[j]] = key }
      for (i = 1; i <= n; i++)
        if (wanted(s[i]) && (" " suitesof[u[j]] " ") !~ (" " s[i] " "))
          suitesof[u[j]] = suitesof[u[j]] (suitesof[u[j]] ? " " : "") s[i]
    }
  }
  function flush(    t, n, i) {
    n = split(f["types"], t, " ")
    for (i = 1; i <= n; i++)
      if (t[i] == "deb" || t[i] == "deb-src") entry(t[i], f["uris"], f["suites"], f["components"], f["signed-by"])
    delete f; enabled = ""
  }
  FNR == 1 { flush() }
  FILENAME ~ /\.sources$/ {
    if ($0 ~ /^#/) next
    if ($0 ~ /^[ \t]*$/) { flush(); next }
    if ($0 ~ /^[ \t]/) next  # continuation lines (an embedded key) are not needed
    k = tolower(substr($0, 1, index($0, ":") - 1)); v = substr($0, index($0, ":") + 1)
    gsub(/^[ \t]+|[ \t]+$/, "", v)
    f[k] = v
    if (k == "enabled") enabled = tolower(v)
    next
  }
  {
    sub(/#.*/, "")
    if ($1 != "deb" && $1 != "deb-src") next
    type = $1; key = ""; i = 2
    if ($2 ~ /^\[/) {  # [option=value ...]
      opts = ""
      for (; i <= NF; i++) { opts = opts " " $i; if ($i ~ /\]$/) { i++; break } }
      gsub(/[\[\]]/, "", opts)
      n = split(opts, o, " ")
      for (j = 1; j <= n; j++) if (o[j] ~ /^signed-by=/) key = substr(o[j], 11)
    }
    comps = ""
    for (j = i + 2; j <= NF; j++) comps = comps " " $j
    enabled = ""
    entry(type, $i, $(i + 1), comps, key)
  }
  END {
    flush()
    printed = 0; known = 0
    for (i = 1; i <= count; i++) {
      u = order[i]
      if (u in hassrc) { known++; continue }
      if (printed++) print ""
      print "Types: deb-src"; print "URIs: " u; print "Suites: " suitesof[u]; print "Components: main"
      if (keyof[u] != "") print "Signed-By: " keyof[u]
    }
    exit printed ? 0 : known ? 2 : 1
  }' "${files[@]}" || rc=$?
if [ ${#files[@]} -eq 0 ] || [ "$rc" -eq 1 ]; then
  echo "setup: no apt source for the $codename archive (component main) found in $dir/sources.list or $dir/sources.list.d/: add the distribution's package source to apt first" >&2
  exit 1
fi
exit "$rc"
