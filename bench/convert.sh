#!/usr/bin/env bash
# CHARCON, RECCON, MUSCON and ADDSUB on a 200 MB text beside tr, sed, iconv
# and tail: checks that the outputs agree, then prints ours/theirs (median of
# RUNS runs) and the peak memory of both. MUSCON has no classic twin: its
# line shows the time on 200 MB over the time on 100 MB (2.0 is linear).
set -euo pipefail
: "${BUILD:?release build tree}" "${DATA:?data directory}"
drv="$BUILD/bench/convert_driver"
RUNS="${RUNS:-5}"
MB="${MB:-200}"
in="$DATA/convert_${MB}mb.txt"
half="$DATA/convert_$((MB / 2))mb.txt"
[ -s "$in" ] || "$BUILD/bench/convert_gen" $((MB * 1000000)) "$in"
[ -s "$half" ] || "$BUILD/bench/convert_gen" $((MB * 500000)) "$half"
out="$DATA/convert_out"
export LC_ALL=C.UTF-8

# median seconds of RUNS runs of the command; the command writes to /dev/null
median() {
    local t=()
    for ((i = 0; i < RUNS; i++)); do
        local s e
        s=$(date +%s.%N)
        "$@" > /dev/null 2>&1
        e=$(date +%s.%N)
        t+=("$(awk -v s="$s" -v e="$e" 'BEGIN { print e - s }')")
    done
    printf '%s\n' "${t[@]}" | sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'
}
div() { awk -v a="$1" -v b="$2" 'BEGIN { print a / b }'; }
peak() { /usr/bin/time -f %M "$@" > /dev/null 2> "$out.time" || true; tail -n 1 "$out.time"; }

# ours: driver args; theirs: a shell command reading $1, writing stdout
compare() {
    local name=$1 ctl=$2 typ=$3 theirs=$4
    "$drv" "${ctl%%|*}" "${ctl#*|}" "$in" "$out.ours" $typ 2> /dev/null
    bash -c "$theirs" _ "$in" > "$out.theirs"
    if ! cmp -s "$out.ours" "$out.theirs"; then echo "$name: outputs differ"; return 1; fi
    local a b
    a=$(median "$drv" "${ctl%%|*}" "${ctl#*|}" "$in" /dev/null $typ)
    b=$(median bash -c "$theirs" _ "$in")
    printf '%-34s ours %6.3fs theirs %6.3fs ratio %5.2f  peak KB ours %7s theirs %7s\n' \
        "$name" "$a" "$b" "$(div "$a" "$b")" \
        "$(peak "$drv" "${ctl%%|*}" "${ctl#*|}" "$in" /dev/null $typ)" \
        "$(peak bash -c "$theirs" _ "$in")"
}

status=0
compare "charcon a=A vs tr" "charcon|a=A;" "" 'tr a A < "$1"' || status=1
compare "charcon 'ä'=ae vs sed" "charcon|'\\xC3\\xA4'=ae;" "" 'sed "s/ä/ae/g" "$1"' || status=1
compare "charcon typ 24 vs iconv" "charcon|" "24" 'iconv -f UTF-8 -t ISO-8859-15 "$1"' || status=1
compare "reccon '4000 '[t] vs sed -E" "reccon|'4000 '[t]\\n=4000\\s<[t]>\\n;" "" \
    'sed -E "s/^4000 (.*)\$/4000 <\\1>/" "$1"' || status=1
compare "muscon 'ä'=ae vs sed" "muscon|'ä'=ae;" "" 'sed "s/ä/ae/g" "$1"' || status=1
compare "addsub subanf=3 vs tail -c +4" "addsub|subanf=3" "" 'tail -c +4 "$1"' || status=1

m1=$(median "$drv" muscon '[x]END=<[x]>;' "$half" /dev/null)
m2=$(median "$drv" muscon '[x]END=<[x]>;' "$in" /dev/null)
printf '%-34s %dMB %6.3fs %dMB %6.3fs ratio %5.2f  peak KB %7s\n' "muscon [x]END linear" \
    $((MB / 2)) "$m1" "$MB" "$m2" "$(div "$m2" "$m1")" \
    "$(peak "$drv" muscon '[x]END=<[x]>;' "$in" /dev/null)"
rm -f "$out.ours" "$out.theirs" "$out.time"

# CHARCON's byte rules beside tr on Debian's package index, pinned and in turn.
. "$(dirname "$0")/lib/paar.sh"
charcon_a_A() { "${lauf[@]}" "$drv" charcon 'a=A;' "$pk" "$1"; }
tr_a_A() { "${lauf[@]}" tr a A <"$pk" >"$1"; }
auf_paketen "Packages charcon a=A vs tr a A" 0.6 charcon_a_A tr_a_A || status=1
exit $status
