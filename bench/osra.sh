#!/usr/bin/env bash
# The interpreter against mawk and gawk: a counting loop, a recursive
# function, copying every line, and counting lines by a comparison.
# Prints ours/theirs (median of 3 runs) and our peak memory.
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="$BUILD/bench/osra_lauf"
lines="$DATA/osra_zeilen.txt"
if [ ! -s "$lines" ]; then
  mawk 'BEGIN { for (i = 0; i < 5000000; i++) print i, i % 97, "wort" (i % 13) }' > "$lines"
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

median() { sort -n | sed -n 2p; }
zeit() { # command... -> seconds of the median of three runs
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N); "$@" > /dev/null 2>&1 || true; t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc
  done | median
}

fall() { # name ostrivo-program awk-program input
  local name="$1" osra="$2" awkp="$3" in="$4"
  printf '%s' "$osra" > "$tmp/p.osra"
  local ours mawk_t gawk_t mem
  ours=$(zeit "$drv" "$tmp/p.osra" "$in" "$tmp/out")
  if [ "$in" = "-" ]; then
    mawk_t=$(zeit mawk "$awkp")
    gawk_t=$(zeit gawk "$awkp")
  else
    mawk_t=$(zeit mawk "$awkp" "$in")
    gawk_t=$(zeit gawk "$awkp" "$in")
  fi
  mem=$( { /usr/bin/time -f %M "$drv" "$tmp/p.osra" "$in" "$tmp/out" > /dev/null 2> "$tmp/err"; } 2>&1; tail -1 "$tmp/err")
  printf '%-12s ours %6.2fs  mawk %6.2fs (%.2fx)  gawk %6.2fs (%.2fx)  peak %s KB\n' \
    "$name" "$ours" "$mawk_t" "$(echo "$ours / $mawk_t" | bc -l)" \
    "$gawk_t" "$(echo "$ours / $gawk_t" | bc -l)" "$mem"
}

fall schleife 's = 0; for (i = 0; i < 10000000; i++) s += i; $ = s + "\n";' \
  'BEGIN { s = 0; for (i = 0; i < 10000000; i++) s += i; print s }' -
fall fib27 'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } $ = fib(27) + "\n";' \
  'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } BEGIN { print fib(27) }' -
fall kopie '$ = &;' '{ print }' "$lines"
fall zaehler 'prolog n = 0; if (& < "5") n++; epilog $ = n + "\n";' \
  '$0 < "5" { n++ } END { print n }' "$lines"
