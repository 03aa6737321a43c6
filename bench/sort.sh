#!/usr/bin/env bash
# RECSORT and TITSORT beside single-threaded GNU sort on the same data:
# (a) 5 million random lines: default key, a TAB column, a number key;
# (b) about 200 MB of title records: TITSORT by category 3000 against RECSORT
# on the same bytes. Prints the median time of RUNS runs, the ratios and the
# peak resident memory of each.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-3}"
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
stat_file="$(mktemp)"
trap 'rm -f "$stat_file" "$out"' EXIT

# measure CMD...: sets SECS (median of RUNS) and KB (largest peak RSS).
measure() {
  local times=() kb=0 e m
  for _ in $(seq "$RUNS"); do
    /usr/bin/time -f "%e %M" -o "$stat_file" "$@" >/dev/null 2>&1
    read -r e m <"$stat_file"
    times+=("$e")
    [ "$m" -gt "$kb" ] && kb=$m
  done
  SECS=$(printf '%s\n' "${times[@]}" | sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}')
  KB=$kb
}

mb() { awk -v b="$1" 'BEGIN {printf "%.0f", b / 1048576}'; }
in_mb=$(mb "$(stat -c %s "$lines")")
tit_mb=$(mb "$(stat -c %s "$titles")")
TAB="$(printf '\t')"

printf '%-34s %8s %8s %7s %9s %9s\n' case ours_s gnu_s ratio ours_MB gnu_MB
row() {  # name, our command (quoted), their command
  local name="$1"
  shift
  local ours_cmd="$1"
  shift
  eval "measure $ours_cmd"
  local os=$SECS okb=$KB
  measure "$@"
  local ts=$SECS tkb=$KB
  printf '%-34s %8s %8s %7s %9s %9s\n' "$name" "$os" "$ts" \
    "$(awk -v a="$os" -v b="$ts" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
    "$((okb / 1024))" "$((tkb / 1024))"
  LAST_RATIO=$(awk -v a="$os" -v b="$ts" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')
  LAST_KB=$okb
}

gnu=(env LC_ALL=C sort -S 50% --parallel=1)
row "recsort s=1,l=80 / sort" "\"$drv\" recsort 's=1,l=80' \"$lines\" \"$out\"" \
  "${gnu[@]}" "$lines" -o "$out"
default_ratio=$LAST_RATIO
default_mem=$(awk -v k="$LAST_KB" -v m="$in_mb" 'BEGIN {printf "%.2f", k / 1024 / m}')
row "recsort s=2,t=TAB,l=80 / -t -k2,2" "\"$drv\" recsort 's=2,t=\\t,l=80' \"$lines\" \"$out\"" \
  "${gnu[@]}" -t "$TAB" -k2,2 "$lines" -o "$out"
row "recsort z / sort -n" "\"$drv\" recsort 'z' \"$lines\" \"$out\"" \
  "${gnu[@]}" -n "$lines" -o "$out"

# Debian's package index (made by select.sh): lines with long common prefixes.
pk="$DATA/Packages"
[ -s "$pk" ] && row "Packages recsort s=1,l=80 / sort" \
  "\"$drv\" recsort 's=1,l=80' \"$pk\" \"$out\"" "${gnu[@]}" "$pk" -o "$out"

measure "$drv" titsort 'kat=3000' "$titles" "$out"
ts=$SECS tkb=$KB
measure "$drv" recsort 's=1,l=80' "$titles" "$out"
rs=$SECS rkb=$KB
printf '%-34s %8s %8s %7s %9s %9s\n' "(b) same bytes" titsort_s recsort_s ratio titsort_MB recsort_MB
printf '%-34s %8s %8s %7s %9s %9s\n' "titsort kat=3000 / recsort" "$ts" "$rs" \
  "$(awk -v a="$ts" -v b="$rs" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')" \
  "$((tkb / 1024))" "$((rkb / 1024))"
tit_ratio=$(awk -v a="$ts" -v b="$rs" 'BEGIN {printf "%.2f", (b > 0 ? a / b : 0)}')

echo "input (a) ${in_mb} MB, (b) ${tit_mb} MB; median of $RUNS runs"
verdict() { awk -v x="$1" -v lim="$2" 'BEGIN {print (x <= lim) ? "met" : "NOT met"}'; }
echo "target recsort <= 1.0x sort: ${default_ratio}x, $(verdict "$default_ratio" 1.0)"
echo "target peak memory <= 3x input: ${default_mem}x, $(verdict "$default_mem" 3.0)"
echo "target titsort <= 2x recsort on the same bytes: ${tit_ratio}x, $(verdict "$tit_ratio" 2.0)"
