#!/usr/bin/env bash
# Statistics tools beside the classic tools on the same 200 MB file:
# CHARSTA / wc -l, HEXDUMP of 50 MB / xxd, KATSTA / cut|sort|uniq -c,
# RECSTA / cut -f2|uniq -c. Prints ours/theirs (median of RUNS runs) and
# the peak memory of each side.
set -euo pipefail
: "${BUILD:?release build tree}" "${DATA:?data directory}"
RUNS=${RUNS:-5}
drv="$BUILD/bench/stats_driver"
gen="$BUILD/bench/stats_gen"
in="$DATA/stats_200m.txt"
[ -s "$in" ] || "$gen" 200 "$in"
cat "$in" >/dev/null # into the page cache for both sides

# Median wall time in seconds of RUNS runs of the shell command $1.
median() {
    local t=()
    for _ in $(seq "$RUNS"); do
        local a b
        a=$(date +%s%N)
        bash -c "$1" >/dev/null 2>&1
        b=$(date +%s%N)
        t+=($(((b - a) / 1000)))
    done
    printf '%s\n' "${t[@]}" | sort -n | awk '{v[NR]=$1} END {printf "%.3f", v[int((NR+1)/2)]/1e6}'
}

# Peak resident memory in MB of one run of $1 (largest process of it).
peak() {
    local f
    f=$(mktemp)
    /usr/bin/time -o "$f" -f %M bash -c "$1" >/dev/null 2>&1
    awk '{printf "%.1f", $1/1024}' "$f"
    rm -f "$f"
}

compare() {
    local name=$1 ours=$2 theirs=$3 target=$4
    local to tt
    to=$(median "$ours")
    tt=$(median "$theirs")
    awk -v n="$name" -v o="$to" -v t="$tt" -v g="$target" -v mo="$(peak "$ours")" \
        -v mt="$(peak "$theirs")" 'BEGIN {
        r = o / t
        printf "%-8s ours %7.3fs  theirs %7.3fs  ratio %5.2f (target <= %.1f %s)  peak MB %s / %s\n",
               n, o, t, r, g, (r <= g ? "met" : "MISSED"), mo, mt }'
}

q() { printf '%q' "$1"; }
compare CHARSTA "$drv charsta '' $(q "$in") /dev/null" "wc -l < $(q "$in")" 2.0
compare HEXDUMP "$drv hexdump len=52428800 $(q "$in") /dev/null" \
    "xxd -l 52428800 $(q "$in") > /dev/null" 1.0
compare KATSTA "$drv katsta '' $(q "$in") /dev/null" \
    "cut -c1-4 $(q "$in") | LC_ALL=C sort | uniq -c > /dev/null" 1.0
compare RECSTA "$drv recsta 't=\\t,s=2' $(q "$in") /dev/null" \
    "cut -f2 $(q "$in") | uniq -c > /dev/null" 1.0

# CHARSTA beside the plainest fast byte count on Debian's package index,
# pinned and in turn: how far CHARSTA is from its limit.
. "$(dirname "$0")/lib/paar.sh"
charsta_pk() { "${lauf[@]}" "$drv" charsta '' "$pk" "$1"; }
histogramm_pk() { "${lauf[@]}" "$BUILD/bench/bytehistogramm" "$pk" "$1"; }
auf_paketen "Packages CHARSTA vs byte histogram" - charsta_pk histogramm_pk
