#!/usr/bin/env bash
# RECSEL and TITSEL against the classic tools on one 200 MB title file:
# a single literal against grep -F, "a+b-c" against awk, and an "="-anchored
# record selection against awk in paragraph mode. Prints ours/theirs
# (median of RUNS runs) and the peak memory of each side.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-5}"
SIZE_MB="${SIZE_MB:-200}"
driver="$BUILD/bench/select_driver"
mkdir -p "$DATA"
input="$DATA/titles_${SIZE_MB}.txt"
[ -s "$input" ] || "$BUILD/bench/gen_titles" "$input" "$SIZE_MB"
out="$DATA/select_out"
command -v mawk >/dev/null || { echo "mawk missing (scripts/install-deps --bench)"; exit 1; }

now() { date +%s.%N; }

# median of the wall times of RUNS runs of "$@" (output to $out)
median_time() {
  local times=()
  for _ in $(seq "$RUNS"); do
    local t0 t1
    t0=$(now)
    "$@" >"$out.stdout" 2>"$out.stderr"
    t1=$(now)
    times+=("$(echo "$t1 - $t0" | bc -l)")
  done
  printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'
}

# the commands run under $timer, which is empty for the timed runs
timer=()
peak_kb() {
  timer=(/usr/bin/time -f %M -o "$out.mem")
  "$@" >/dev/null 2>&1
  timer=()
  tail -1 "$out.mem"
}

ours_recsel() { "${timer[@]}" "$driver" recsel "$1" "$input" "$out.ours"; }
ours_titsel() { "${timer[@]}" "$driver" titsel "$1" "$input" "$out.ours"; }
grep_f() { LC_ALL=C "${timer[@]}" grep -F -- "$1" "$input" >"$out.theirs"; }
awk_lines() { "${timer[@]}" mawk "$1" "$input" >"$out.theirs"; }
awk_paragraphs() { "${timer[@]}" mawk 'BEGIN { RS = ""; ORS = "\n\n" } '"$1" "$input" >"$out.theirs"; }

# case NAME TARGET OURS_FN OURS_ARG THEIRS_FN THEIRS_ARG CHECK
#   CHECK: same (identical bytes) or lines (ours has an empty line after each)
case_() {
  local name=$1 target=$2 ofn=$3 oarg=$4 tfn=$5 targ=$6 check=$7
  local to tt
  to=$(median_time "$ofn" "$oarg")
  local prot; prot=$(cat "$out.stderr")
  tt=$(median_time "$tfn" "$targ")
  local ok=yes
  if [ "$check" = same ]; then
    cmp -s "$out.ours" "$out.theirs" || ok=NO
  else
    [ "$(grep -c . "$out.ours" || true)" = "$(wc -l <"$out.theirs")" ] || ok=NO
  fi
  local mo mt
  mo=$(peak_kb "$ofn" "$oarg")
  mt=$(peak_kb "$tfn" "$targ")
  printf '%-34s ours %6.3fs  theirs %6.3fs  ratio %5.2f (target <= %s)  peak %6d KB vs %6d KB  same result: %s\n' \
    "$name" "$to" "$tt" "$(echo "$to / $tt" | bc -l)" "$target" "$mo" "$mt" "$ok"
  echo "    $prot"
}

echo "input: $input ($(stat -c %s "$input") bytes), median of $RUNS runs"
case_ "RECSEL Goethe vs grep -F" 1.5 ours_recsel "Goethe" grep_f "Goethe" lines
case_ "RECSEL a+b-c vs mawk" 1.0 ours_recsel "3000+Mann-Thomas" \
  awk_lines '/3000/ && /Mann/ && !/Thomas/ { print $0 "\n" }' same
case_ "TITSEL 4000=Krieg vs mawk RS=\"\"" 1.0 ours_titsel "4000=Krieg" \
  awk_paragraphs '/(^|\n)4000[^\n]*Krieg/' same

# Debian's package index, decompressed from apt's lists where the machine has
# them, else a generated record file of the same line kinds and prefixes.
pk="$DATA/Packages"
if [ ! -s "$pk" ]; then
  lst=$(ls -S /var/lib/apt/lists/*_Packages* 2>/dev/null | head -1 || true)
  case "$lst" in
    *.lz4) lz4cat "$lst" >"$pk" ;;
    *.xz) xzcat "$lst" >"$pk" ;;
    *.gz) zcat "$lst" >"$pk" ;;
    "") mawk 'BEGIN { srand(7); for (i = 0; i < 63000; i++) {
          printf "Package: lib%s%d\nVersion: %d.%d-%d\nInstalled-Size: %d\n", \
            substr("abcdefghij", i % 10 + 1, 3), i, i % 9, i % 13, i % 4, i * 7 % 9000
          printf "Maintainer: Team %d <t%d@example.org>\nArchitecture: amd64\n", i % 300, i % 300
          printf "Depends: libc6 (>= 2.%d), libgcc-s1 (>= 3.0)\n", 28 + i % 8
          printf "Description: tool number %d for the %s\n", i, (i % 40 ? "shell" : "editors")
          printf "Section: %s\nPriority: optional\nDescription-md5: %032x\n\n", \
            (i % 190 ? "utils" : "editors"), i * 2654435761 % 4294967296 } }' >"$pk" ;;
    *) cp "$lst" "$pk" ;;
  esac
fi
input="$pk"
echo "input: $input ($(stat -c %s "$input") bytes), median of $RUNS runs"
case_ "Packages RECSEL libc6 vs grep -F" 1.0 ours_recsel "libc6" grep_f "libc6" lines
case_ "Packages RECSEL Description (1/9 lines)" 1.0 ours_recsel "Description" grep_f "Description" lines
if command -v grep-dctrl >/dev/null; then
  dctrl() { "${timer[@]}" grep-dctrl -F Section "$1" "$input" >"$out.theirs"; }
  case_ "Packages TITSEL Section=editors vs grep-dctrl" 0.5 ours_titsel "Section=editors" \
    dctrl "editors" same
fi
rm -f "$out".*
