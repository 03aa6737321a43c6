# Sourced by the bench scripts (bench/run runs only bench/*.sh): Debian's
# package index as $pk, and rows of ours against theirs on it, both pinned
# to core CPU and run in turn, PAAR_RUNS times each (7).
export LC_NUMERIC=C # EPOCHREALTIME and awk print their fraction after a "."
CPU="${CPU:-3}"
pk="$DATA/Packages"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# pakete FILE: the package index from apt's lists (about 50 MB); false
# where the machine has none.
pakete() {
  [ -s "$1" ] && return 0
  local liste
  liste=$(ls -S /var/lib/apt/lists/*_Packages.lz4 2>/dev/null | head -1 || true)
  [ -n "$liste" ] && command -v lz4cat >/dev/null || return 1
  lz4cat "$liste" >"$1"
}

# The sides of a row are functions that run their command through
# "${lauf[@]}" and write their output to the file $1.
lauf=()

# einmal FN: one pinned run with the output thrown away; sets C (processor
# milliseconds, task-clock, where perf is there) and W (wall milliseconds).
einmal() {
  local t0 t1
  if command -v perf >/dev/null 2>&1; then
    lauf=(perf stat -x, -e task-clock -o "$tmp/paar.stat" taskset -c "$CPU")
  else
    lauf=(taskset -c "$CPU")
  fi
  t0=$EPOCHREALTIME
  "$1" /dev/null >/dev/null 2>&1 || true
  t1=$EPOCHREALTIME
  lauf=()
  W=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
  C=$W
  [ -s "$tmp/paar.stat" ] && C=$(awk -F, '$3 == "task-clock" { print $1 }' "$tmp/paar.stat")
  rm -f "$tmp/paar.stat"
}

mitte() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

# paar NAME TARGET OURS THEIRS: both outputs compared once, then PAAR_RUNS
# runs of each in turn; prints the medians and ours/theirs. The verdict is
# on the processor time, which the load of a shared machine moves least;
# TARGET "-" makes theirs a yardstick without one. False when the outputs
# differ.
paar() {
  local name=$1 ziel=$2 ours=$3 theirs=$4
  "$ours" "$tmp/paar.ours" 2>/dev/null || true
  "$theirs" "$tmp/paar.theirs" 2>/dev/null || true
  local gleich=yes
  cmp -s "$tmp/paar.ours" "$tmp/paar.theirs" || gleich=NO
  rm -f "$tmp/paar.ours" "$tmp/paar.theirs"
  local oc=() ow=() tc=() tw=()
  for _ in $(seq "${PAAR_RUNS:-7}"); do
    einmal "$ours"
    oc+=("$C") ow+=("$W")
    einmal "$theirs"
    tc+=("$C") tw+=("$W")
  done
  local a b c d
  a=$(printf '%s\n' "${oc[@]}" | mitte) b=$(printf '%s\n' "${tc[@]}" | mitte)
  c=$(printf '%s\n' "${ow[@]}" | mitte) d=$(printf '%s\n' "${tw[@]}" | mitte)
  awk -v n="$name" -v a="$a" -v b="$b" -v c="$c" -v d="$d" -v z="$ziel" -v g="$gleich" 'BEGIN {
    r = a / b
    v = z == "-" ? "yardstick" : sprintf("target <= %s %s", z, (r <= z + 0 ? "met" : "MISSED"))
    printf "%-34s cpu ours %7.1f ms theirs %7.1f ms ratio %5.2f (%s)  wall ratio %5.2f  same output: %s\n",
           n, a, b, r, v, c / d, g }'
  [ "$gleich" = yes ]
}

# auf_paketen NAME TARGET OURS THEIRS: paar on the package index, or a line
# that says why the row is missing.
auf_paketen() {
  if pakete "$pk"; then
    paar "$@"
  else
    echo "$1: no package index in apt's lists, skipped"
  fi
}
