#!/usr/bin/env bash
# The parser over program texts of every shape that once cost the square of
# their length: operator chains, long sums and joins, postfix runs, brackets,
# nested ifs, loops and blocks (also failing at the depth limit), many names,
# and brackets that do not nest pair by pair (in a nest, after a nest, a sum,
# a list or an index), which always fail.
# Each shape is made at about 256 KB and at 1 MB of text; prints the median
# processor time of RUNS pinned runs at each size and the growth for 4x the
# text (linear is about 4, the square 16). A text of 1 MB should end, with
# its result or its message, within a second or two.
# OSRA_LAUF=path picks another driver (to compare two builds); CPU=n the core.
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="${OSRA_LAUF:-$BUILD/bench/osra_lauf}"
cpu="${CPU:-2}"
RUNS="${RUNS:-3}"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

sekunden() { # program -> user+system seconds of one pinned run
  /usr/bin/time -f '%U %S' -o "$tmp/zeit" taskset -c "$cpu" "$drv" "$1" - "$tmp/out" > /dev/null 2>&1 || true
  awk '{ print $1 + $2 }' "$tmp/zeit" | tail -1
}
median() { sort -g | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

# form bytes -> the program: kopf, n pieces (a "#" in a piece is its number),
# mitte, n closers, fuss.
text() {
  local k s m z f
  case "$1" in
    nicht)        k='x = ';   s='! ';          m='1';      z='';   f='; $ = x;' ;;
    minus)        k='x = ';   s='- ';          m='1';      z='';   f='; $ = x;' ;;
    summe)        k='x = 0';  s=' + 1';        m='';       z='';   f='; $ = x;' ;;
    verbinden)    k='$ = ""'; s=' + "a"';      m='';       z='';   f=';' ;;
    nachgestellt) k='x = y';  s=' ++';         m='';       z='';   f=';' ;;
    klammern)     k='x = ';   s='(1 + ';       m='1';      z=')';  f='; $ = x;' ;;
    ifs)          k='';       s='if (1) { ';   m='x = 1;'; z=' }'; f=' $ = x;' ;;
    fors)         k='';       s='for (;0;) { '; m='x = 1;'; z=' }'; f=" $ = 'f';" ;;
    bloecke)      k='';       s='{ ';          m='x = (;'; z=' }'; f='' ;;
    namen)        k='';       s='a# = 1; ';    m='';       z='';   f='$ = a1;' ;;
    verdreht)     k='x = ';   s='(1 + ';       m='([)]';   z=')';  f='; $ = x;' ;;
    nest_verdreht) k='x = ';  s='(';           m='1';      z=')';  f=' + [(]); $ = x;' ;;
    summe_verdreht) k='x = (0'; s=' + 1';      m=')';      z='';   f=' + ([)]; $ = x;' ;;
    liste_verdreht) k='x = '; s='(1, ';        m='[(])';   z=')';  f='; $ = x;' ;;
    index_verdreht) k='x = '; s='a[';          m='1';      z=']';  f=' + ([)]; $ = x;' ;;
  esac
  local n=$(( $2 / (${#s} + ${#z}) ))
  printf '%s' "$k"
  if [[ "$s" == *"#"* ]]; then
    seq 0 $((n - 1)) | sed "s/.*/${s/\#/\&}/" | tr -d '\n'
  else
    yes -- "$s" | head -n "$n" | tr -d '\n' || true # yes ends by SIGPIPE
  fi
  printf '%s' "$m"
  if [ -n "$z" ]; then yes -- "$z" | head -n "$n" | tr -d '\n' || true; fi
  printf '%s' "$f"
}

printf '%-15s %9s %9s %7s  %s\n' form "256 KB" "1 MB" x4 "end of the 1 MB run"
for form in nicht minus summe verbinden nachgestellt klammern ifs fors bloecke namen \
  verdreht nest_verdreht summe_verdreht liste_verdreht index_verdreht; do
  text "$form" 262144 > "$tmp/klein.osra"
  text "$form" 1048576 > "$tmp/gross.osra"
  tk=$(for _ in $(seq "$RUNS"); do sekunden "$tmp/klein.osra"; done | median)
  tg=$(for _ in $(seq "$RUNS"); do sekunden "$tmp/gross.osra"; done | median)
  ende=$("$drv" "$tmp/gross.osra" - "$tmp/out" 2>&1 | head -1 | cut -c1-40 || true)
  [ -n "$ende" ] || ende="output $(head -c 20 "$tmp/out")"
  printf '%-15s %8.2fs %8.2fs %7.1f  %s\n' "$form" "$tk" "$tg" \
    "$(echo "$tg / ($tk + 0.005)" | bc -l)" "$ende"
done
