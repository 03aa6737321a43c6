#!/usr/bin/env bash
# RECSORT and TITSORT beside single-threaded GNU sort on the same data:
# (a) 5 million random lines: default key, a TAB column, a number key;
# (b) about 200 MB of title records: RECSORT against sort on its lines, and
# TITSORT by category 3000 against RECSORT on the same bytes; (c) Debian's
# package index (50 MB) and the same four times over (200 MB), and with
# PAKETE_MB="200 800" sixteen times over too (800 MB, about 20 minutes more
# on a busy machine; its file is removed again at the end). Both sides run
# pinned to core CPU, in turn. Prints the median time of RUNS runs, the
# ratios and the peak resident memory of each.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
CPU="${CPU:-3}"
PAKETE_MB="${PAKETE_MB:-200}"
drv="$BUILD/bench/sort_driver"
mkdir -p "$DATA"
for t in sort_driver gen_lines gen_titles; do
  [ -x "$BUILD/bench/$t" ] || { echo "sort.sh: $BUILD/bench/$t is not built" >&2; exit 1; }
done

lines="$DATA/sort_lines.txt"
[ -s "$lines" ] || "$BUILD/bench/gen_lines" "$lines"

# The title records of the selection benchmark.
titles="$DATA/titles_200.txt"
[ -s "$titles" ] || "$BUILD/bench/gen_titles" "$titles" 200

out="$DATA/sort_out.txt"
gout="$DATA/sort_out_gnu.txt"
stat_file="$(mktemp)"
pk16="$DATA/Packages_x16"
trap 'rm -f "$stat_file" "$out" "$gout" "$pk16"' EXIT

median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# once CMD...: one pinned run; sets E (seconds) and M (peak RSS in KB).
once() {
  /usr/bin/time -f "%e %M" -o "$stat_file" taskset -c "$CPU" "$@" >/dev/null 2>&1
  read -r E M <"$stat_file"
}

# measure CMD...: sets SECS (median of RUNS) and KB (largest peak RSS).
measure() {
  local times=() kb=0
  for _ in $(seq "$RUNS"); do
    once "$@"
    times+=("$E")
    [ "$M" -gt "$kb" ] && kb=$M
  done
  SECS=$(printf '%s\n' "${times[@]}" | median)
  KB=$kb
}

keys80() { LC_ALL=C cut -c1-80 "$1" | LC_ALL=C sed 's/ *$//' | md5sum; }

mb() { awk -v b="$1" 'BEGIN {printf "%.0f", b / 1048576}'; }
in_mb=$(mb "$(stat -c %s "$lines")")
tit_mb=$(mb "$(stat -c %s "$titles")")
TAB="$(printf '\t')"

printf '%-34s %8s %8s %7s %9s %9s %5s\n' case ours_s gnu_s ratio ours_MB gnu_MB same
# row NAME CHECK OURS THEIRS...: the two in turn; ours (one quoted string)
# writes $out, theirs $gout; CHECK "same": the outputs must be identical;
# "keys": the first 80 bytes of each line, trailing blanks cut, must come in
# the same order (lines equal in them keep their input order here, and a key
# shorter than 80 bytes is padded with blanks); "-": not compared.
row() {
  local name="$1" check="$2" ours_cmd="$3"
  shift 3
  local ot=() tt=() okb=0 tkb=0
  for _ in $(seq "$RUNS"); do
    eval "once $ours_cmd"
    ot+=("$E")
    [ "$M" -gt "$okb" ] && okb=$M
    once "$@"
    tt+=("$E")
    [ "$M" -gt "$tkb" ] && tkb=$M
  done
  local os ts
  os=$(printf '%s\n' "${ot[@]}" | median)
  ts=$(printf '%s\n' "${tt[@]}" | median)
  local same=-
  case "$check" in
    same) cmp -s "$out" "$gout" && same=yes || same=NO ;;
    keys) [ "$(keys80 "$out")" = "$(keys80 "$gout")" ] && same=yes || same=NO ;;
  esac
  printf '%-34s %8s %8s %7s %9s %9s %5s\n' "$name" "$os" "$ts" \
    "$(awk -v a="$os" -v b="$ts" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
    "$((okb / 1024))" "$((tkb / 1024))" "$same"
  LAST_RATIO=$(awk -v a="$os" -v b="$ts" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  LAST_KB=$okb
}

gnu=(env LC_ALL=C sort -S 50% --parallel=1)
row "recsort s=1,l=80 / sort" same "\"$drv\" recsort 's=1,l=80' \"$lines\" \"$out\"" \
  "${gnu[@]}" "$lines" -o "$gout"
default_ratio=$LAST_RATIO
default_mem=$(awk -v k="$LAST_KB" -v m="$in_mb" 'BEGIN {printf "%.2f", k / 1024 / m}')
row "recsort s=2,t=TAB,l=80 / -t -k2,2" - "\"$drv\" recsort 's=2,t=\\t,l=80' \"$lines\" \"$out\"" \
  "${gnu[@]}" -t "$TAB" -k2,2 "$lines" -o "$gout"
row "recsort z / sort -n" - "\"$drv\" recsort 'z' \"$lines\" \"$out\"" \
  "${gnu[@]}" -n "$lines" -o "$gout"

# The lines of the title records: short common prefixes ("3000 ", "4000 ").
row "titles recsort s=1,l=80 / sort" same "\"$drv\" recsort 's=1,l=80' \"$titles\" \"$out\"" \
  "${gnu[@]}" "$titles" -o "$gout"
titles_ratio=$LAST_RATIO

# Debian's package index (made by select.sh): lines with long common
# prefixes; concatenated, every line comes four or sixteen times.
pk="$DATA/Packages"
pk_ziele=()
if [ -s "$pk" ]; then
  for groesse in 50 $PAKETE_MB; do
    case "$groesse" in
      50) f="$pk" ;;
      200) f="$DATA/Packages_x4"
        [ -s "$f" ] || cat "$pk" "$pk" "$pk" "$pk" >"$f" ;;
      800) f="$pk16"
        [ -s "$DATA/Packages_x4" ] || cat "$pk" "$pk" "$pk" "$pk" >"$DATA/Packages_x4"
        [ -s "$f" ] || cat "$DATA/Packages_x4" "$DATA/Packages_x4" "$DATA/Packages_x4" \
          "$DATA/Packages_x4" >"$f" ;;
      *) echo "sort.sh: PAKETE_MB knows 200 and 800, not $groesse" >&2; exit 1 ;;
    esac
    row "Packages $(mb "$(stat -c %s "$f")") MB s=1,l=80 / sort" keys \
      "\"$drv\" recsort 's=1,l=80' \"$f\" \"$out\"" "${gnu[@]}" "$f" -o "$gout"
    pk_ziele+=("$(mb "$(stat -c %s "$f")") MB: ${LAST_RATIO}x, $(awk -v k="$LAST_KB" \
      -v b="$(stat -c %s "$f")" 'BEGIN {printf "%.2f", k * 1024 / b}')x memory")
  done
fi

measure "$drv" titsort 'kat=3000' "$titles" "$out"
ts=$SECS tkb=$KB
measure "$drv" recsort 's=1,l=80' "$titles" "$out"
rs=$SECS rkb=$KB
printf '%-34s %8s %8s %7s %9s %9s\n' "(b) same bytes" titsort_s recsort_s ratio titsort_MB recsort_MB
printf '%-34s %8s %8s %7s %9s %9s\n' "titsort kat=3000 / recsort" "$ts" "$rs" \
  "$(awk -v a="$ts" -v b="$rs" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
  "$((tkb / 1024))" "$((rkb / 1024))"
tit_ratio=$(awk -v a="$ts" -v b="$rs" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')

echo "input (a) ${in_mb} MB, (b) ${tit_mb} MB; median of $RUNS runs on core $CPU"
verdict() { awk -v x="$1" -v lim="$2" 'BEGIN {print (x <= lim) ? "met" : "NOT met"}'; }
echo "target recsort <= 0.7x sort: ${default_ratio}x, $(verdict "$default_ratio" 0.7)"
echo "target recsort <= 0.7x sort on the title lines: ${titles_ratio}x, $(verdict "$titles_ratio" 0.7)"
for z in "${pk_ziele[@]}"; do
  r=${z#*: }
  r=${r%%x,*}
  echo "target recsort <= 0.7x sort on Packages $z, $(verdict "$r" 0.7)"
done
echo "target peak memory <= 3x input: ${default_mem}x, $(verdict "$default_mem" 3.0)"
echo "target titsort <= 2x recsort on the same bytes: ${tit_ratio}x, $(verdict "$tit_ratio" 2.0)"
