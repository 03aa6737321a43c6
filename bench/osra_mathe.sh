#!/usr/bin/env bash
# The mathematics and vector words against mawk and gawk: a per-line sqrt and
# mod with running sums over 5 million numbers, and filling and summing a
# 1,000,000-element integer vector against an awk array. Checks that the
# outputs agree, then runs ours, mawk and gawk in turn, pinned to one CPU,
# seven times, and prints the median times with ours/theirs.
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="$BUILD/bench/osra_lauf"
zahlen="$DATA/osra_zahlen.txt"
if [ ! -s "$zahlen" ]; then
  mawk 'BEGIN { for (i = 0; i < 5000000; i++) print (i * 7919) % 1000003 }' > "$zahlen"
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cpu="${BENCH_CPU:-$(( $(nproc) - 1 ))}"

sekunden() { # command... -> wall seconds of one pinned run
  local t0 t1
  t0=$(date +%s.%N)
  taskset -c "$cpu" "$@" > /dev/null 2>&1
  t1=$(date +%s.%N)
  echo "$t1 - $t0" | bc
}
median() { sort -n | sed -n 4p; }

status=0
fall() { # name ostrivo-program awk-program input|-
  local name="$1" osra="$2" awkp="$3" in="$4"
  printf '%s' "$osra" > "$tmp/p.osra"
  local awk_in=()
  [ "$in" != "-" ] && awk_in=("$in")
  "$drv" "$tmp/p.osra" "$in" "$tmp/ours" 2> /dev/null || true
  mawk "$awkp" "${awk_in[@]}" > "$tmp/mawk"
  gawk "$awkp" "${awk_in[@]}" > "$tmp/gawk"
  if ! cmp -s "$tmp/ours" "$tmp/mawk" || ! cmp -s "$tmp/ours" "$tmp/gawk"; then
    echo "$name: outputs differ: $(cat "$tmp/ours") / $(cat "$tmp/mawk") / $(cat "$tmp/gawk")"
    status=1
    return
  fi
  : > "$tmp/t_ours"; : > "$tmp/t_mawk"; : > "$tmp/t_gawk"
  for _ in 1 2 3 4 5 6 7; do
    sekunden "$drv" "$tmp/p.osra" "$in" "$tmp/out" >> "$tmp/t_ours"
    sekunden mawk "$awkp" "${awk_in[@]}" >> "$tmp/t_mawk"
    sekunden gawk "$awkp" "${awk_in[@]}" >> "$tmp/t_gawk"
  done
  local ours mawk_t gawk_t
  ours=$(median < "$tmp/t_ours")
  mawk_t=$(median < "$tmp/t_mawk")
  gawk_t=$(median < "$tmp/t_gawk")
  printf '%-12s ours %6.2fs  mawk %6.2fs (%.2fx)  gawk %6.2fs (%.2fx)\n' \
    "$name" "$ours" "$mawk_t" "$(echo "$ours / $mawk_t" | bc -l)" \
    "$gawk_t" "$(echo "$ours / $gawk_t" | bc -l)"
}

fall sqrt_mod 'prolog { s = 0.0; m = 0; } x = int &; s += sqrt x; m += x mod 7; epilog $ = s + " " + m + "\n";' \
  '{ s += sqrt($1); m += $1 % 7 } END { print s, m }' "$zahlen"
fall ivector 'v Ivector 1000000; for (i = 0; i < 1000000; i++) v[i] = i * 3; s = 0; for (i = 0; i < 1000000; i++) s += v[i]; $ = s + "\n";' \
  'BEGIN { for (i = 0; i < 1000000; i++) a[i] = i * 3; s = 0; for (i = 0; i < 1000000; i++) s += a[i]; printf "%.0f\n", s }' -
exit $status
