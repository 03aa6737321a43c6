#!/usr/bin/env bash
# substr and find over one line of 800 KB, with a start that is computed
# (i + 0, p + 1) against one that is a plain variable: the text is read in
# place either way, so the two walks should cost about the same. Prints the
# median processor time of RUNS pinned runs of each walk and their ratio;
# the outputs of each pair must agree. OSRA_LAUF=path picks another driver
# (to compare two builds).
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="${OSRA_LAUF:-$BUILD/bench/osra_lauf}"
cpu="${CPU:-2}"
RUNS="${RUNS:-7}"
zeile="$DATA/texte_800k.txt"
# 800,000 bytes, an x at every twelfth (66,667 hits).
[ -s "$zeile" ] || awk 'BEGIN { s = "abcdefghijkx"; t = ""; for (i = 0; i < 66667; i++) t = t s; print substr(t, 1, 800000) }' > "$zeile"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sekunden() { # program -> user seconds of one pinned run
  /usr/bin/time -f %U -o "$tmp/zeit" taskset -c "$cpu" "$drv" "$1" "$zeile" "$tmp/out" > /dev/null 2>&1
  tail -1 "$tmp/zeit"
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
paar() { # name program-a program-b
  printf '%s' "$2" > "$tmp/a.osra"
  printf '%s' "$3" > "$tmp/b.osra"
  "$drv" "$tmp/a.osra" "$zeile" "$tmp/a.out" 2> /dev/null
  "$drv" "$tmp/b.osra" "$zeile" "$tmp/b.out" 2> /dev/null
  if ! cmp -s "$tmp/a.out" "$tmp/b.out"; then echo "$1: outputs differ"; exit 1; fi
  local ta tb
  ta=$(for _ in $(seq "$RUNS"); do sekunden "$tmp/a.osra"; done | median)
  tb=$(for _ in $(seq "$RUNS"); do sekunden "$tmp/b.osra"; done | median)
  printf '%-28s computed %7.2fs  plain %7.2fs  ratio %.2f  (%s)\n' "$1" "$ta" "$tb" \
    "$(echo "$ta / ($tb + 0.005)" | bc -l)" "$(tr -d '\n' < "$tmp/a.out")"
}
paar "substr walk" \
  'n = len &; k = 0; for (i = 0; i < n; i++) { c = & substr (i + 0, 1); if (c == "x") k++; } $ = k + "\n";' \
  'n = len &; k = 0; for (i = 0; i < n; i++) { c = & substr (i, 1); if (c == "x") k++; } $ = k + "\n";'
paar "find walk" \
  'k = 0; for (p = & find "x"; p >= 0; p = & find ("x", p + 1)) k++; $ = k + "\n";' \
  'k = 0; for (p = & find "x"; p >= 0; p = & find ("x", q)) { k++; q = p + 1; } $ = k + "\n";'
