#!/usr/bin/env bash
# The record editor engine in a user's session, each session in one driver
# process: on a file of COUNT records (about 100 bytes each, 1 million by
# default: about 100 MB) open, GetNr of the first and middle record, Write to
# another file, Write again, Write over the open file, a search from the
# first record that finds nothing, GetId of the last, ROUNDS walks of GetNr
# (last, first, middle), GetId again, then Write over the open file, the
# search and Write once more. On a
# second file of BIG_COUNT small records with a record of BIG_MB MB (in
# BIG_LINES lines) and one of LONG_LINES short lines among them: GetNr of
# both large records after open, after a Write, after a search, after a
# Write over the open file and after a second Write.
# Every action's time (median of RUNS runs) stands beside the time of its
# first run in the session (x first: how much dearer it got) and against one
# mawk pass in paragraph mode over the same file (RS="", counting records),
# the sessions and mawk pinned to core CPU, run in turn. Every written file
# must hold the bytes of the input, every GetNr the record mawk finds there.
# An action that takes longer than TIMEOUT seconds ends its session (the
# driver's deadline); it shows as "> TIMEOUT s" and is left out of the
# session from then on, so the actions behind it are still measured.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
CPU="${CPU:-3}"
COUNT="${COUNT:-1000000}"
ROUNDS="${ROUNDS:-3}"
BIG_COUNT="${BIG_COUNT:-20000}"
BIG_MB="${BIG_MB:-30}"
BIG_LINES="${BIG_LINES:-30000}"
LONG_LINES="${LONG_LINES:-200000}"
LONG_BYTES="${LONG_BYTES:-$((LONG_LINES * 40))}"
TIMEOUT="${TIMEOUT:-10}"
export LC_NUMERIC=C # EPOCHREALTIME and awk print their fraction after a "."
driver="$BUILD/bench/kembo_driver"
command -v mawk >/dev/null || { echo "mawk missing (scripts/install-deps --bench)"; exit 1; }
mkdir -p "$DATA"
# The sessions write next to the file they open (a write over the open file
# goes through a temporary beside it), so on the disk, not in memory.
work="$DATA/kembo_sitzung"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp" "$work"' EXIT

median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# The session being built: label and driver token of each action; action 0
# is the open. Actions with the same label are the same action.
labels=() tokens=()
neu() { labels=(open) tokens=(open); writes=0; }
act() { labels+=("$1"); tokens+=("$2"); }
write_other() { writes=$((writes + 1)); act "write (other file)" "write:$work/w$writes"; }

# The bytes of the records NR... of FILE as the engine hands them out: the
# record's lines, then an empty line.
record_bytes() {
  local f=$1
  shift
  mawk -v want="$*" 'BEGIN { RS = ""; n = split(want, w, " "); for (i = 1; i <= n; i++) q[w[i]] = 1 }
    NR in q { print NR, length($0) + 2 }' "$f"
}

# One session over a fresh copy of FILE; the driver's lines go to
# $tmp/ours.out and .err. Returns the driver's status.
one_session() {
  local file=$1 skip=$2
  rm -rf "$work"
  mkdir -p "$work"
  cp "$file" "$work/open.txt"
  local x=()
  [ -n "$skip" ] && x=(-x "$skip")
  local rc=0 limit
  # The deadline is the driver's; timeout only catches a driver that ignores it.
  limit=$(awk -v t="$TIMEOUT" -v n="${#tokens[@]}" 'BEGIN { print int(t * n + 60) }')
  timeout -k 5 "$limit" taskset -c "$CPU" "$driver" -t "$TIMEOUT" \
    "${x[@]}" "$work/open.txt" "${tokens[@]:1}" >"$tmp/ours.out" 2>"$tmp/ours.err" || rc=$?
  return $rc
}

# session TITLE FILE: RUNS runs of the session built by neu/act and of mawk,
# in turn; then one row per action and the checks of the first run.
session() {
  local title=$1 file=$2 n=${#tokens[@]}
  local -A times=() status=() slow=()
  local skip="" theirs=() n_awk="" checked=no problems=()
  for _ in $(seq "$RUNS"); do
    local rc
    while :; do
      rc=0
      one_session "$file" "$skip" || rc=$?
      local late
      late=$(awk '$1 == "x" { print $2 }' "$tmp/ours.out")
      [ -n "$late" ] || break
      slow[$late]=1
      skip="${skip:+$skip,}$late"
      [ "$late" = 0 ] && break # no session without the open
    done
    if [ -n "${slow[0]:-}" ] || [ "$rc" -ne 0 ]; then
      problems+=("driver ended with status $rc: $(tail -2 "$tmp/ours.err" | tr '\n' ' ')")
      break
    fi
    while read -r _ i s st; do
      times[$i]+=" $s"
      status[$i]=$st
    done < <(awk '$1 == "t"' "$tmp/ours.out")
    [ "$checked" = yes ] || { check_session "$file"; checked=yes; }
    local t0 t1
    t0=$EPOCHREALTIME
    n_awk=$(taskset -c "$CPU" mawk 'BEGIN { RS = "" } END { print NR }' "$file")
    t1=$EPOCHREALTIME
    theirs+=("$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.6f", b - a }')")
  done
  local tt=""
  [ ${#theirs[@]} -gt 0 ] && tt=$(printf '%s\n' "${theirs[@]}" | median)

  echo "$title: $file ($(stat -c %s "$file") bytes, mawk counts ${n_awk:-?} records in ${tt:-?} s)"
  local -A first=() seen=()
  local i
  for ((i = 0; i < n; i++)); do
    local l=${labels[$i]} med="" shown
    seen[$l]=$((${seen[$l]:-0} + 1))
    if [ -n "${slow[$i]:-}" ]; then
      med=">$TIMEOUT"
    elif [ -n "${times[$i]:-}" ]; then
      med=$(tr " " "\n" <<<"${times[$i]}" | grep . | median)
    fi
    [ -n "${first[$l]:-}" ] || first[$l]=$med
    shown=$l
    [ "$(printf '%s\n' "${labels[@]}" | grep -cxF -- "$l")" -gt 1 ] && shown="$l #${seen[$l]}"
    local target=""
    case $l in
      open) target=2.0 ;;
      write*) target=3.0 ;;
    esac
    awk -v n="$shown" -v o="$med" -v f="${first[$l]}" -v k="${seen[$l]}" -v m="$tt" -v z="$target" '
      function secs(v) { return v == "" ? "-" : (v ~ /^>/ ? "> " substr(v, 2) " s" : sprintf("%.6f s", v)) }
      function ratio(a, b) {
        if (a == "" || b == "" || b ~ /^>/ || b + 0 == 0) return "-"
        if (a ~ /^>/) return "> " sprintf("%.3g", substr(a, 2) / b)
        return sprintf("%.3g", a / b)
      }
      BEGIN {
        fs = k > 1 ? sprintf("first %12s  x first %8s", secs(f), ratio(o, f)) : sprintf("%39s", "")
        v = ""
        if (z != "" && o != "" && m != "") {
          if (o ~ /^>/) v = " (target <= " z " MISSED)"
          else v = sprintf(" (target <= %s %s)", z, (o / m <= z + 0 ? "met" : "MISSED"))
        }
        printf "  %-32s ours %12s  %s  mawk %s  ratio %8s%s\n", n, secs(o), fs, secs(m), ratio(o, m), v
      }'
  done
  if [ ${#problems[@]} -eq 0 ]; then
    echo "    checks${slow[*]:+ (of the actions that finished)}: records counted as mawk does, searches ended at Dateiende, every GetNr/GetId the record mawk finds, every written file the input's bytes"
  else
    printf '    %s\n' "${problems[@]}"
  fi
  [ ${#slow[@]} -eq 0 ] || echo "    > $TIMEOUT s: the action passed its deadline (TIMEOUT) and was left out of the session from then on (the actions behind it follow the one before it)"

  rm -rf "$work"
  mkdir -p "$work"
  cp "$file" "$work/open.txt"
  local x=()
  [ -n "$skip" ] && x=(-x "$skip")
  /usr/bin/time -f %M -o "$tmp/mem" "$driver" -t "$TIMEOUT" "${x[@]}" "$work/open.txt" \
    "${tokens[@]:1}" >/dev/null 2>&1 || true
  local mo mt
  mo=$(tail -1 "$tmp/mem")
  /usr/bin/time -f %M -o "$tmp/mem" mawk 'BEGIN { RS = "" } END { print NR }' "$file" >/dev/null
  mt=$(tail -1 "$tmp/mem")
  echo "    peak memory: ours (the whole session) $mo KB, mawk $mt KB"
}

# The first complete run's results against mawk's view of the file; adds
# to the caller's problems.
check_session() {
  local file=$1 i
  local -A nr_of=() bytes_of=() ende_of=() want=()
  # Per action: the number and size of the current record and whether its
  # messages hold the search's end.
  while read -r i nr b e; do
    nr_of[$i]=$nr bytes_of[$i]=$b ende_of[$i]=$e
  done < <(awk '/Dateiende/ { e = 1 } /^= / { print $2, $4, $8, e + 0; e = 0 }' "$tmp/ours.err")
  local nrs=()
  for ((i = 1; i < ${#tokens[@]}; i++)); do
    # An identifier of the generated files is its record's number.
    case ${tokens[$i]} in getnr:* | getid:*) nrs+=("${tokens[$i]#*:}") ;; esac
  done
  while read -r i b; do want[$i]=$b; done < <(record_bytes "$file" "${nrs[@]}")
  local recs
  recs=$(mawk 'BEGIN { RS = "" } END { print NR }' "$file")
  grep -q "^rec_anz = $recs\$" "$tmp/ours.err" ||
    problems+=("record counts differ: $(grep -m1 rec_anz "$tmp/ours.err" || echo none), mawk $recs")
  for ((i = 1; i < ${#tokens[@]}; i++)); do
    [ -n "${status[$i]:-}" ] || continue # left out: past its deadline
    local tok=${tokens[$i]} l=${labels[$i]} st=${status[$i]}
    case $tok in
      suche:*)
        [ "$st" = 1 ] && [ "${ende_of[$i]}" = 1 ] || problems+=("$l (action $i) did not end at Dateiende (status $st)") ;;
      getnr:* | getid:*)
        local n=${tok#*:}
        [ "$st" = 0 ] && [ "${nr_of[$i]}" = "$n" ] && [ "${bytes_of[$i]}" = "${want[$n]:-}" ] ||
          problems+=("$l (action $i): status $st, Nr ${nr_of[$i]}, ${bytes_of[$i]} bytes, mawk's record $n has ${want[$n]:-?} bytes") ;;
      write:*)
        [ "$st" = 0 ] && cmp -s "$file" "${tok#write:}" ||
          problems+=("$l (action $i): status $st, the written file DIFFERS from the input") ;;
      write_here)
        [ "$st" = 0 ] || problems+=("$l (action $i): status $st") ;;
    esac
  done
  case " ${tokens[*]} " in
    *" write_here "*) cmp -s "$file" "$work/open.txt" ||
      problems+=("the open file DIFFERS from the input after the writes over it") ;;
  esac
}

# The file of small records.
input="$DATA/kembo_${COUNT}.txt"
[ -s "$input" ] || "$BUILD/bench/gen_kembo" "$input" "$COUNT"
last=$COUNT mid=$(((COUNT + 1) / 2))
# Nothing before the first Write reads to the end of the file (as GetNr of
# the last record does), so its time is that of a fresh open.
neu
act "getnr 1 (first)" "getnr:1"
act "getnr $mid (middle)" "getnr:$mid"
write_other
write_other
act "write over the open file" write_here
act "getnr 1 (first)" "getnr:1"
act "suche xyzzy (finds nothing)" "suche:xyzzy"
act "getid $last (last)" "getid:$last"
for _ in $(seq "$ROUNDS"); do
  act "getnr $last (last)" "getnr:$last"
  act "getnr 1 (first)" "getnr:1"
  act "getnr $mid (middle)" "getnr:$mid"
done
act "getid $last (last)" "getid:$last"
act "write over the open file" write_here
act "getnr 1 (first)" "getnr:1"
act "suche xyzzy (finds nothing)" "suche:xyzzy"
write_other
echo "one session a run, median of $RUNS runs, pinned to core $CPU, at most $TIMEOUT s an action"
session "records" "$input"

# The file with the large records: the first behind a third of the small
# ones, the second behind two thirds.
big="$DATA/kembo_${BIG_COUNT}_${BIG_MB}mb_${BIG_LINES}_${LONG_LINES}_${LONG_BYTES}.txt"
[ -s "$big" ] || "$BUILD/bench/gen_kembo" "$big" "$BIG_COUNT" $((BIG_MB * 1048576)) "$BIG_LINES" \
  "$LONG_BYTES" "$LONG_LINES"
nb=$((BIG_COUNT / 3 + 1)) nl=$((BIG_COUNT * 2 / 3 + 2))
lb="getnr $nb ($BIG_MB MB)" ll="getnr $nl ($LONG_LINES lines)"
# Each large record is fetched right after an action that read to the end
# of the file, the one after a Write, the other after a search.
neu
act "$lb" "getnr:$nb"
act "$ll" "getnr:$nl"
act "getnr 1 (first)" "getnr:1"
write_other
act "$lb" "getnr:$nb"
act "$ll" "getnr:$nl"
act "getnr 1 (first)" "getnr:1"
act "suche xyzzy (finds nothing)" "suche:xyzzy"
act "$ll" "getnr:$nl"
act "$lb" "getnr:$nb"
act "write over the open file" write_here
act "$lb" "getnr:$nb"
act "$ll" "getnr:$nl"
write_other
act "$ll" "getnr:$nl"
act "$lb" "getnr:$nb"
session "large records" "$big"
