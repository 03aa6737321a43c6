#!/usr/bin/env bash
# Kinship coefficients: an Ostrivo program loads a pedigree of 100,000 and of
# 200,000 persons (20 generations) and asks 100,000 coefficient questions,
# one per input line. A second program reads the same questions without
# asking, so the share of the kinship words shows. Prints the median wall
# time of RUNS pinned runs, the peak memory, and the ratio of the two sizes
# (linear growth keeps it near the loading's share of 2).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
CPU="${CPU:-2}"
drv="$BUILD/bench/osra_lauf"
gen="$BUILD/bench/veko_gen"
mkdir -p "$DATA"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

median_time() { # command... -> median wall seconds of RUNS pinned runs
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(date +%s.%N)
    taskset -c "$CPU" "$@" >/dev/null 2>&1
    t1=$(date +%s.%N)
    echo "$t1 - $t0" | bc -l
  done | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

declare -A zeit
for n in 100000 200000; do
  ped="$DATA/veko_${n}.txt"
  fragen="$DATA/veko_${n}_fragen.txt"
  [ -s "$ped" ] && [ -s "$fragen" ] || "$gen" "$n" "$ped" "$fragen" 100000
  printf '%s\n' "prolog { p Veko '$ped'; k = 0; }" 'n = x split ("\t", &);' \
    'if (p veko (x[0], x[1]) != 0) k++;' 'epilog $ = k + "\n";' > "$tmp/veko.osra"
  printf '%s\n' "prolog { k = 0; }" 'n = x split ("\t", &);' \
    'if (x[0] != x[1]) k++;' 'epilog $ = k + "\n";' > "$tmp/leer.osra"
  "$drv" "$tmp/veko.osra" "$fragen" "$tmp/out" 2>"$tmp/prot" || { cat "$tmp/prot"; exit 1; }
  verwandt=$(cat "$tmp/out")
  t=$(median_time "$drv" "$tmp/veko.osra" "$fragen" "$tmp/out")
  t0=$(median_time "$drv" "$tmp/leer.osra" "$fragen" "$tmp/out")
  mem=$( { /usr/bin/time -f %M "$drv" "$tmp/veko.osra" "$fragen" "$tmp/out" >/dev/null 2>"$tmp/err"; } 2>&1; tail -1 "$tmp/err")
  zeit[$n]=$t
  printf 'veko %6d persons: %6.3fs (questions read alone %6.3fs)  %s related  peak %s KB\n' \
    "$n" "$t" "$t0" "$verwandt" "$mem"
done
printf 'veko 200000/100000: %.2fx\n' "$(echo "${zeit[200000]} / ${zeit[100000]}" | bc -l)"
