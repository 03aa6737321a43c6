#!/usr/bin/env bash
# The text words against mawk and gawk on a 5-million-line tab-separated
# file: summing over a column cut by split (the lengths of the third field,
# as long as no word turns a text into a number), reformatting two fields with
# printf, and a scanf extraction against match/substr. Checks that the outputs agree, then
# prints ours/theirs (median of 3 runs) and our peak memory.
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="$BUILD/bench/osra_lauf"
lines="$DATA/osra_tabellen.txt"
if [ ! -s "$lines" ]; then
  mawk 'BEGIN { OFS = "\t"; for (i = 0; i < 5000000; i++) print "id" i, "w" (i % 13), i % 1000, "k" (i % 7) "-" i }' > "$lines"
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

median() { sort -n | sed -n 2p; }
zeit() { # command... -> seconds of the median of three runs
  for _ in 1 2 3; do
    local t0 t1
    t0=$(date +%s.%N)
    "$@" > /dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc
  done | median
}

status=0
fall() { # name ostrivo-program awk-program
  local name="$1" osra="$2" awkp="$3"
  printf '%s' "$osra" > "$tmp/p.osra"
  "$drv" "$tmp/p.osra" "$lines" "$tmp/ours" 2> /dev/null || true
  mawk -F'\t' "$awkp" "$lines" > "$tmp/theirs"
  if ! cmp -s "$tmp/ours" "$tmp/theirs"; then
    echo "$name: outputs differ"
    status=1
    return
  fi
  local ours mawk_t gawk_t mem
  ours=$(zeit "$drv" "$tmp/p.osra" "$lines" "$tmp/out")
  mawk_t=$(zeit mawk -F'\t' "$awkp" "$lines")
  gawk_t=$(zeit gawk -F'\t' "$awkp" "$lines")
  mem=$( { /usr/bin/time -f %M "$drv" "$tmp/p.osra" "$lines" "$tmp/out" > /dev/null 2> "$tmp/err"; } 2>&1; tail -1 "$tmp/err")
  printf '%-12s ours %6.2fs  mawk %6.2fs (%.2fx)  gawk %6.2fs (%.2fx)  peak %s KB\n' \
    "$name" "$ours" "$mawk_t" "$(echo "$ours / $mawk_t" | bc -l)" \
    "$gawk_t" "$(echo "$ours / $gawk_t" | bc -l)" "$mem"
}

fall split 'prolog s = 0; n = f split "\t"; s += len f[2]; epilog $ = s + "\n";' \
  '{ s += length($3) } END { print s }'
fall printf 'n = f split "\t"; $ = "%-10s" printf f[0] + "%8s" printf f[2] + "\n";' \
  '{ printf "%-10s%8s\n", $1, $3 }'
fall scanf 'if (scanf ([a] '"'"'\tw'"'"' [b, "0-9"])) $ = b + "\n";' \
  'match($0, /\tw[0-9]+/) { print substr($0, RSTART + 2, RLENGTH - 2) }'
exit $status
