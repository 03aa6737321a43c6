#!/usr/bin/env bash
# The record editor engine on a file of 1 million records (about 100 MB):
# open, getid of the last identifier, a search that finds nothing and write,
# each against one mawk pass in paragraph mode over the same file (RS="",
# counting records). Prints ours/theirs (median of RUNS runs) and peak memory.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-5}"
COUNT="${COUNT:-1000000}"
driver="$BUILD/bench/kembo_driver"
mkdir -p "$DATA"
input="$DATA/kembo_${COUNT}.txt"
[ -s "$input" ] || "$BUILD/bench/gen_kembo" "$input" "$COUNT"
out="$DATA/kembo_out"
command -v mawk >/dev/null || { echo "mawk missing (scripts/install-deps --bench)"; exit 1; }

now() { date +%s.%N; }
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# mawk: one read of the file, records counted
theirs=()
for _ in $(seq "$RUNS"); do
  t0=$(now)
  n_awk=$(mawk 'BEGIN { RS = "" } END { print NR }' "$input")
  t1=$(now)
  theirs+=("$(echo "$t1 - $t0" | bc -l)")
done
tt=$(printf '%s\n' "${theirs[@]}" | median)

# ours: the driver prints the seconds of the phase it was asked for
phase() { # OP ARG -> median seconds of that phase
  local op=$1 arg=$2 times=()
  for _ in $(seq "$RUNS"); do
    "$driver" "$op" "$input" $arg >"$out.stdout" 2>"$out.stderr" || [ $? -eq 3 ]
    times+=("$(awk -v op="$op" '$1 == op { print $2 }' "$out.stdout")")
  done
  printf '%s\n' "${times[@]}" | median
}

report() { # NAME TARGET SECONDS
  printf '%-36s ours %7.3fs  mawk %7.3fs  ratio %5.2f%s\n' "$1" "$3" "$tt" \
    "$(echo "$3 / $tt" | bc -l)" "${2:+ (target <= $2)}"
}

last=$COUNT
echo "input: $input ($(stat -c %s "$input") bytes, mawk counts $n_awk records), median of $RUNS runs"
report "open" 2.0 "$(phase open "")"
grep -q "rec_anz = $n_awk" "$out.stderr" || echo "    record counts differ: $(head -1 "$out.stderr")"
report "getid $last" "" "$(phase getid "$last")"
report "suche xyzzy (finds nothing)" "" "$(phase suche xyzzy)"
grep -q "Dateiende" "$out.stderr" || echo "    search did not end at Dateiende: $(tail -2 "$out.stderr")"
report "write" 3.0 "$(phase write "$out.written")"
cmp -s "$input" "$out.written" && echo "    written file: same bytes as the input" ||
  echo "    written file DIFFERS from the input"

/usr/bin/time -f %M -o "$out.mem" "$driver" write "$input" "$out.written" >/dev/null 2>&1
mo=$(tail -1 "$out.mem")
/usr/bin/time -f %M -o "$out.mem" mawk 'BEGIN { RS = "" } END { print NR }' "$input" >/dev/null
mt=$(tail -1 "$out.mem")
echo "peak memory: ours (open + write) $mo KB, mawk $mt KB"
rm -f "$out".*
