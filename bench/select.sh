#!/usr/bin/env bash
# RECSEL and TITSEL against the classic tools: on one 200 MB title file a
# single literal and a literal on about every tenth line against grep -F,
# "a+b-c" against awk and an "="-anchored record selection against awk in
# paragraph mode; on Debian's package index and on a 200 MB file of its shape
# RECSEL against grep -F and TITSEL against grep-dctrl. Both sides run pinned
# to core CPU, in turn; prints ours/theirs (medians of RUNS runs) and the
# peak memory of each side.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
SIZE_MB="${SIZE_MB:-200}"
CPU="${CPU:-3}"
export LC_NUMERIC=C # the clock below prints its fraction after a "."
driver="$BUILD/bench/select_driver"
mkdir -p "$DATA"
input="$DATA/titles_${SIZE_MB}.txt"
[ -s "$input" ] || "$BUILD/bench/gen_titles" "$input" "$SIZE_MB"
out="$DATA/select_out"
command -v mawk >/dev/null || { echo "mawk missing (scripts/install-deps --bench)"; exit 1; }

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# the wall time of one run of "$@" (output to $out.stdout); the clock is
# read without starting a process, which would weigh on both sides alike
# and pull every ratio towards 1
one_time() {
  local t0 t1
  t0=$EPOCHREALTIME
  "$@" >"$out.stdout" 2>"$out.stderr"
  t1=$EPOCHREALTIME
  echo "$t1 - $t0" | bc -l
}

# the commands run under $timer: taskset for the timed runs, /usr/bin/time
# for the memory run
timer=(taskset -c "$CPU")
peak_kb() {
  timer=(/usr/bin/time -f %M -o "$out.mem")
  "$@" >/dev/null 2>&1
  timer=(taskset -c "$CPU")
  tail -1 "$out.mem"
}

ours_recsel() { "${timer[@]}" "$driver" recsel "$1" "$input" "$out.ours"; }
ours_titsel() { "${timer[@]}" "$driver" titsel "$1" "$input" "$out.ours"; }
grep_f() { LC_ALL=C "${timer[@]}" grep -F -- "$1" "$input" >"$out.theirs"; }
awk_lines() { "${timer[@]}" mawk "$1" "$input" >"$out.theirs"; }
awk_paragraphs() { "${timer[@]}" mawk 'BEGIN { RS = ""; ORS = "\n\n" } '"$1" "$input" >"$out.theirs"; }
dctrl() { "${timer[@]}" grep-dctrl -F Section "$1" "$input" >"$out.theirs"; }

# case NAME TARGET OURS_FN OURS_ARG THEIRS_FN THEIRS_ARG CHECK
#   CHECK: same (identical bytes) or lines (ours has an empty line after each)
case_() {
  local name=$1 target=$2 ofn=$3 oarg=$4 tfn=$5 targ=$6 check=$7
  local ours=() theirs=() prot
  for _ in $(seq "$RUNS"); do
    ours+=("$(one_time "$ofn" "$oarg")")
    prot=$(cat "$out.stderr")
    theirs+=("$(one_time "$tfn" "$targ")")
  done
  local to tt
  to=$(printf '%s\n' "${ours[@]}" | median)
  tt=$(printf '%s\n' "${theirs[@]}" | median)
  local ok=yes
  if [ "$check" = same ]; then
    cmp -s "$out.ours" "$out.theirs" || ok=NO
  else
    [ "$(grep -c . "$out.ours" || true)" = "$(wc -l <"$out.theirs")" ] || ok=NO
  fi
  local mo mt
  mo=$(peak_kb "$ofn" "$oarg")
  mt=$(peak_kb "$tfn" "$targ")
  printf '%-44s ours %6.3fs  theirs %6.3fs  ratio %5.2f (target <= %s)  peak %6d KB vs %6d KB  same result: %s\n' \
    "$name" "$to" "$tt" "$(echo "$to / $tt" | bc -l)" "$target" "$mo" "$mt" "$ok"
  echo "    $prot"
}

echo "input: $input ($(stat -L -c %s "$input") bytes), median of $RUNS runs on core $CPU"
case_ "RECSEL Goethe vs grep -F" 1.0 ours_recsel "Goethe" grep_f "Goethe" lines
case_ "RECSEL 3000 (every 11th line) vs grep -F" 1.0 ours_recsel "3000" grep_f "3000" lines
case_ "RECSEL a+b-c vs mawk" 1.0 ours_recsel "3000+Mann-Thomas" \
  awk_lines '/3000/ && /Mann/ && !/Thomas/ { print $0 "\n" }' same
case_ "TITSEL 4000=Krieg vs mawk RS=\"\"" 1.0 ours_titsel "4000=Krieg" \
  awk_paragraphs '/(^|\n)4000[^\n]*Krieg/' same

# N records of the package index's shape: its line kinds and prefixes, a
# description of some continuation lines, "editors" in every 190th section.
packages_like() {
  mawk -v N="$1" 'BEGIN { srand(7); nw = split("the a tool for and of files data text " \
      "shell library network editor with to from runtime support package", w, " ")
    for (i = 0; i < N; i++) {
      printf "Package: lib%s%d\nVersion: %d.%d-%d\nInstalled-Size: %d\n", \
        substr("abcdefghij", i % 10 + 1, 3), i, i % 9, i % 13, i % 4, i * 7 % 9000
      printf "Maintainer: Team %d <t%d@example.org>\nArchitecture: amd64\n", i % 300, i % 300
      printf "Depends: libc6 (>= 2.%d), libgcc-s1 (>= 3.0)\n", 28 + i % 8
      printf "Description: tool number %d for the %s\n", i, (i % 40 ? "shell" : "editors")
      for (k = i % 5; k > 0; k--) {
        s = ""
        for (j = 0; j < 11; j++) s = s " " w[1 + int(rand() * nw)]
        print s
      }
      printf "Section: %s\nPriority: optional\nDescription-md5: %08x%08x\n\n", \
        (i % 190 ? "utils" : "editors"), i * 7919 % 4294967296, i }
  }'
}

# Debian's package index, decompressed from apt's lists where the machine has
# them, else a generated record file of the same shape.
pk="$DATA/Packages"
if [ ! -s "$pk" ]; then
  lst=$(ls -S /var/lib/apt/lists/*_Packages* 2>/dev/null | head -1 || true)
  case "$lst" in
    *.lz4) lz4cat "$lst" >"$pk" ;;
    *.xz) xzcat "$lst" >"$pk" ;;
    *.gz) zcat "$lst" >"$pk" ;;
    "") packages_like 63000 >"$pk" ;;
    *) cp "$lst" "$pk" ;;
  esac
fi
pk200="$DATA/packages_${SIZE_MB}.txt"
[ -s "$pk200" ] || packages_like $((SIZE_MB * 2500)) >"$pk200"
for input in "$pk" "$pk200"; do
  echo "input: $input ($(stat -L -c %s "$input") bytes), median of $RUNS runs on core $CPU"
  n=$(basename "$input")
  case_ "$n RECSEL libc6 vs grep -F" 1.0 ours_recsel "libc6" grep_f "libc6" lines
  case_ "$n RECSEL Description vs grep -F" 1.0 ours_recsel "Description" grep_f "Description" lines
  if command -v grep-dctrl >/dev/null; then
    case_ "$n TITSEL Section=editors vs grep-dctrl" 0.5 ours_titsel "Section=editors" \
      dctrl "editors" same
  else
    echo "grep-dctrl missing (scripts/install-deps --bench): no TITSEL row"
  fi
done
rm -f "$out".*
