#!/usr/bin/env bash
# The interpreter against mawk and gawk, job by job: loops and calls without
# input, copying and counting lines, the text words over a tab-separated
# file, text joins and appends, a string-vector compare loop, a split per
# line of a package index (its last field keeps the line end). Each job first
# checks that the three outputs agree, then runs ours, mawk and gawk in turn
# on one pinned core, seven rounds, and prints the median processor times
# and their ratios (with the target where a job has one).
# OSRA_LAUF=path picks another driver (to compare two builds); CPU=n the core.
set -euo pipefail
: "${BUILD:?}" "${DATA:?}"
drv="${OSRA_LAUF:-$BUILD/bench/osra_lauf}"
cpu="${CPU:-2}"
runden=7
zeilen="$DATA/osra_zeilen.txt"
tabellen="$DATA/osra_tabellen.txt"
if [ ! -s "$zeilen" ]; then
  mawk 'BEGIN { for (i = 0; i < 5000000; i++) print i, i % 97, "wort" (i % 13) }' > "$zeilen"
fi
if [ ! -s "$tabellen" ]; then
  mawk 'BEGIN { OFS = "\t"; for (i = 0; i < 5000000; i++) print "id" i, "w" (i % 13), i % 1000, "k" (i % 7) "-" i }' > "$tabellen"
fi
# A package index as apt keeps it (the local list where there is one, else
# one made in its shape): field lines, indented continuations, blank lines.
pakete="$DATA/osra_pakete.txt"
if [ ! -s "$pakete" ]; then
  liste=$(ls -S /var/lib/apt/lists/*_main_binary-amd64_Packages.lz4 2> /dev/null | head -1 || true)
  if [ -n "$liste" ] && command -v lz4cat > /dev/null; then
    lz4cat "$liste" > "$pakete"
  else
    mawk 'BEGIN { for (i = 0; i < 60000; i++) { print "Package: paket" i; print "Version: 1." i % 17 "-" i % 5
      print "Depends: libc6 (>= 2.34), libpaket" i % 301; print "Description: Werkzeug Nummer " i
      for (j = 0; j < i % 7; j++) print " Zeile " j " der langen Beschreibung von paket" i; print "" } }' > "$pakete"
  fi
fi
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT

# The processor time the run took (task-clock, so the load of a shared
# machine does not count), in microseconds; wall time where perf is missing.
sekunden() { # command... -> microseconds of one pinned run, output thrown away
  if command -v perf > /dev/null 2>&1; then
    perf stat -x, -e task-clock -o "$tmp/stat" taskset -c "$cpu" "$@" > /dev/null 2>&1 || true
    awk -F, '$3 == "task-clock" { printf "%d\n", $1 * 1000 }' "$tmp/stat"
    return
  fi
  local t0 t1
  t0=$(date +%s%N)
  taskset -c "$cpu" "$@" > /dev/null 2>&1 || true
  t1=$(date +%s%N)
  echo "$(( (t1 - t0) / 1000 ))"
}
median() { sort -n | sed -n "$(( (runden + 1) / 2 ))p"; }

status=0
fall() { # name ostrivo-program awk-program input|- [awk field separator]
  local name="$1" osra="$2" awkp="$3" in="$4" fs="${5:-}"
  printf '%s' "$osra" > "$tmp/p.osra"
  local awkarg=() inarg=()
  [ -n "$fs" ] && awkarg=(-F "$fs")
  [ "$in" != "-" ] && inarg=("$in")
  "$drv" "$tmp/p.osra" "$in" "$tmp/ours" 2> /dev/null || true
  mawk "${awkarg[@]}" "$awkp" "${inarg[@]}" > "$tmp/mawk"
  gawk "${awkarg[@]}" "$awkp" "${inarg[@]}" > "$tmp/gawk"
  if ! cmp -s "$tmp/ours" "$tmp/mawk" || ! cmp -s "$tmp/ours" "$tmp/gawk"; then
    echo "$name: outputs differ"
    status=1
    return
  fi
  : > "$tmp/o"; : > "$tmp/m"; : > "$tmp/g"
  for _ in $(seq $runden); do
    sekunden "$drv" "$tmp/p.osra" "$in" "$tmp/out" >> "$tmp/o"
    sekunden mawk "${awkarg[@]}" "$awkp" "${inarg[@]}" >> "$tmp/m"
    sekunden gawk "${awkarg[@]}" "$awkp" "${inarg[@]}" >> "$tmp/g"
  done
  local o m g
  o=$(median < "$tmp/o"); m=$(median < "$tmp/m"); g=$(median < "$tmp/g")
  local ziel_text=""
  if [ -n "${ziel:-}" ]; then
    ziel_text=$(awk -v o="$o" -v m="$m" -v z="$ziel" \
      'BEGIN { printf "  (target <= %sx mawk: %s)", z, (o / m <= z ? "met" : "NOT met") }')
  fi
  printf '%-10s ours %7.3fs  mawk %7.3fs (%.2fx)  gawk %7.3fs (%.2fx)%s\n' "$name" \
    "$(echo "$o / 1000000" | bc -l)" "$(echo "$m / 1000000" | bc -l)" "$(echo "$o / $m" | bc -l)" \
    "$(echo "$g / 1000000" | bc -l)" "$(echo "$o / $g" | bc -l)" "$ziel_text"
}

nur() { [ -z "${JOBS_NUR:-}" ] || [[ " $JOBS_NUR " == *" $1 "* ]]; }

nur schleife && fall schleife 's = 0; for (i = 0; i < 10000000; i++) s += i; $ = s + "\n";' \
  'BEGIN { s = 0; for (i = 0; i < 10000000; i++) s += i; printf "%.0f\n", s }' -
nur fib27 && fall fib27 'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } $ = fib(27) + "\n";' \
  'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } BEGIN { print fib(27) }' -
nur fib30 && fall fib30 'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2); } $ = fib(30) + "\n";' \
  'function fib(n) { if (n < 2) return n; return fib(n - 1) + fib(n - 2) } BEGIN { print fib(30) }' -
nur kopie && ziel=0.8 fall kopie '$ = &;' '{ print }' "$zeilen"
nur zaehler && fall zaehler 'prolog n = 0; if (& < "5") n++; epilog $ = n + "\n";' \
  '$0 < "5" { n++ } END { print n }' "$zeilen"
nur split && fall split 'prolog s = 0; n = f split "\t"; s += len f[2]; epilog $ = s + "\n";' \
  '{ s += length($3) } END { print s }' "$tabellen" '\t'
nur pakete && fall pakete 'prolog s = 0; n = f split ":"; s += len f[0]; epilog $ = s + "\n";' \
  '{ s += length($1) + (index($0, ":") ? 0 : 1) } END { print s }' "$pakete" ':'
nur printf && fall printf 'n = f split "\t"; $ = "%-10s" printf f[0] + "%8s" printf f[2] + "\n";' \
  '{ printf "%-10s%8s\n", $1, $3 }' "$tabellen" '\t'
nur scanf && fall scanf 'if (scanf ([a] '"'"'\tw'"'"' [b, "0-9"])) $ = b + "\n";' \
  'match($0, /\tw[0-9]+/) { print substr($0, RSTART + 2, RLENGTH - 2) }' "$tabellen" '\t'
nur verbinden && fall verbinden 'a = "abc"; b = "defgh"; n = 0; for (i = 0; i < 3000000; i++) { t = a + b + i; n += len t; } $ = n + "\n";' \
  'BEGIN { a = "abc"; b = "defgh"; n = 0; for (i = 0; i < 3000000; i++) { t = a b i; n += length(t) } print n }' -
nur anhaengen && fall anhaengen 's = ""; for (i = 0; i < 100000; i++) s = s + "x"; $ = len s + "\n";' \
  'BEGIN { s = ""; for (i = 0; i < 100000; i++) s = s "x"; print length(s) }' -
nur vektor && fall vektor 'n = v split (",", "alpha,beta,gamma,delta,epsilon,zeta,eta,theta"); c = 0; for (k = 0; k < 1000000; k++) for (j = 0; j < 8; j++) if (v[j] == "delta") c++; $ = c + "\n";' \
  'BEGIN { n = split("alpha,beta,gamma,delta,epsilon,zeta,eta,theta", v, ","); c = 0; for (k = 0; k < 1000000; k++) for (j = 1; j <= 8; j++) if (v[j] == "delta") c++; print c }' -
exit $status
