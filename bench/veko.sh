#!/usr/bin/env bash
# Kinship coefficients: an Ostrivo program loads a pedigree of 100,000 and of
# 200,000 persons (20 generations) and asks 100,000 coefficient questions,
# one per input line. A second program reads the same questions without
# asking, so the share of the kinship words shows. Prints the median wall
# time of RUNS pinned runs, the peak memory, and the ratio of the two sizes
# (linear growth keeps it near the loading's share of 2).
# Then the hard pedigrees, each question in the program itself: one connected
# population of 20,000 (two questions) and of 200,000 persons (one; an answer
# or message 5914 within its memory), and a chain of 100,000 generations
# with a founder married in at each (four questions): processor time, wall
# time and peak memory of the median of HARD_RUNS runs, each under a limit
# of LIMIT_KB of address space so no run can take the machine; the pedigree
# loaded alone is the baseline. OSRA_LAUF=path picks another driver (to
# compare two builds).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
CPU="${CPU:-2}"
drv="${OSRA_LAUF:-$BUILD/bench/osra_lauf}"
gen="$BUILD/bench/veko_gen"
bev="$BUILD/bench/veko_bevoelkerung"
HARD_RUNS="${HARD_RUNS:-3}"
LIMIT_KB="${LIMIT_KB:-4194304}"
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

# One run under the limit: "user wall peakKB status" on one line.
hart_lauf() { # program -> figures of one pinned run
  local st=0
  ( ulimit -v "$LIMIT_KB"; exec /usr/bin/time -f '%U %e %M' -o "$tmp/zeit" \
      taskset -c "$CPU" "$drv" "$1" - "$tmp/hart_out" ) > /dev/null 2> "$tmp/hart_prot" || st=$?
  echo "$(cat "$tmp/zeit" | tail -1) $st"
}
hart() { # name pedigree questions...
  local name="$1" ped="$2"
  shift 2
  { echo "p Veko '$ped';"
    for f in "$@"; do echo "\$ = (p veko ($f)) + \"\\n\";"; done; } > "$tmp/hart.osra"
  echo "p Veko '$ped'; \$ = len p + \"\\n\";" > "$tmp/laden.osra"
  local reihe=() r
  for _ in $(seq "$HARD_RUNS"); do reihe+=("$(hart_lauf "$tmp/hart.osra")"); done
  r=$(printf '%s\n' "${reihe[@]}" | sort -g | awk '{a[NR]=$0} END {print a[int((NR+1)/2)]}')
  local antwort; antwort=$(tr '\n' ' ' < "$tmp/hart_out")
  local meldung; meldung=$(grep -o 'src/osra59[0-9][0-9].*' "$tmp/hart_prot" | head -1 || true)
  local l; l=$(hart_lauf "$tmp/laden.osra")
  set -- $r
  printf '%-34s cpu %7.2fs wall %7.2fs peak %8d KB status %s (loading alone cpu %.2fs, %d KB)  %s%s\n' \
    "$name" "$1" "$2" "$3" "$4" "$(echo "$l" | cut -d' ' -f1)" "$(echo "$l" | cut -d' ' -f3)" \
    "$antwort" "$meldung"
}
netz20="$DATA/veko_netz_1000x20.txt"
netz200="$DATA/veko_netz_10000x20.txt"
kette="$DATA/veko_kette_100000.txt"
[ -s "$netz20" ] || "$bev" netz 1000 20 "$netz20"
[ -s "$netz200" ] || "$bev" netz 10000 20 "$netz200"
[ -s "$kette" ] || "$bev" kette 100000 "$kette"
hart "connected 20,000, 2 questions" "$netz20" "'G19-0', 'G19-999'" "'G19-1', 'G19-600'"
HARD_RUNS=1 hart "connected 200,000, 1 question" "$netz200" "'G19-0', 'G19-9999'"
hart "chain 100,000, 4 questions" "$kette" "'K99999', 'K99998'" "'K99999', 'K99950'" \
  "'K99999', 'S99990'" "'K50000', 'K49999'"
