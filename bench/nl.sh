#!/usr/bin/env bash
# Record reload: 1,000,000 lookups of random keys through a 1,000,000-entry
# sorted index into its data file, each found record written out, against
# an awk program that loads the records into an array by key and looks the
# keys up (mawk and gawk; the outputs must be identical), and against mawk
# loading only the index and writing the offsets (the same number of hits).
# Pinned to one processor, ours and theirs in turn, median of RUNS runs.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
BUILD="${BUILD:-$here/../build/release}"
DATA="${DATA:-$here/data}"
RUNS="${RUNS:-7}"
CPU="${CPU:-1}"
drv="$BUILD/bench/osra_lauf"
mkdir -p "$DATA"
dat="$DATA/nl_daten.txt"
idx="$DATA/nl_index.txt"
keys="$DATA/nl_schluessel.txt"
command -v mawk >/dev/null || { echo "mawk missing (scripts/install-deps --bench)"; exit 1; }

if [ ! -s "$dat" ] || [ ! -s "$idx" ] || [ ! -s "$keys" ]; then
  # Records in an order other than the keys', so the index is really sorted.
  mawk -v idx="$idx.unsortiert" 'BEGIN {
    off = 0
    for (i = 0; i < 1000000; i++) {
      k = sprintf("k%07d", (i * 7919) % 1000000)
      rec = "1000 " k "\n2000 Titel " i "\n3000 Autor " (i % 977) "\n"
      printf "%s\n", rec
      printf "%d\t%s\n", off, k > idx
      off += length(rec) + 1
    }
  }' > "$dat"
  LC_ALL=C sort -t "$(printf '\t')" -k2,2 "$idx.unsortiert" > "$idx"
  rm -f "$idx.unsortiert"
  # About one key in twenty is not in the index.
  mawk 'BEGIN { srand(15); for (i = 0; i < 1000000; i++) printf "k%07d\n", int(rand() * 1050000) }' > "$keys"
fi

tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
cat > "$tmp/nl.osra" <<OSRA
prolog h = '$dat' nldat '$idx';
r = scanf ([k, 'a-z0-9']);
if (h nl k) \$ = TA;
OSRA
awkp='BEGIN {
  RS = ""
  while ((getline rec < DAT) > 0) { r[substr(rec, 6, 8)] = rec }
  RS = "\n"
}
$0 in r { print r[$0] "\n" }'

ours() { taskset -c "$CPU" "$drv" "$tmp/nl.osra" "$keys" "$tmp/ours" 2>/dev/null; }
mawk_run() { taskset -c "$CPU" mawk -v DAT="$dat" "$awkp" "$keys" > "$tmp/mawk"; }
index_run() { taskset -c "$CPU" mawk -F '\t' 'NR == FNR { o[$2] = $1; next } $0 in o { print o[$0] }' "$idx" "$keys" > "$tmp/index"; }
gawk_run() { taskset -c "$CPU" gawk -v DAT="$dat" "$awkp" "$keys" > "$tmp/gawk"; }

secs() { local t0 t1; t0=$(date +%s.%N); "$@"; t1=$(date +%s.%N); echo "$t1 - $t0" | bc -l; }
median() { sort -g | awk '{ a[NR] = $1 } END { print a[int((NR + 1) / 2)] }'; }

: > "$tmp/t_ours"; : > "$tmp/t_mawk"; : > "$tmp/t_gawk"; : > "$tmp/t_index"
for _ in $(seq "$RUNS"); do
  secs ours >> "$tmp/t_ours"
  secs mawk_run >> "$tmp/t_mawk"
  secs gawk_run >> "$tmp/t_gawk"
  secs index_run >> "$tmp/t_index"
done
treffer=$(grep -c '^1000 ' "$tmp/ours" || true)
[ "$treffer" = "$(wc -l < "$tmp/index")" ] || { echo "nl: hit count differs from the index lookup's"; exit 1; }
cmp -s "$tmp/ours" "$tmp/mawk" || { echo "nl: output differs from mawk's"; exit 1; }
cmp -s "$tmp/ours" "$tmp/gawk" || { echo "nl: output differs from gawk's"; exit 1; }
o=$(median < "$tmp/t_ours"); m=$(median < "$tmp/t_mawk"); g=$(median < "$tmp/t_gawk")
x=$(median < "$tmp/t_index")
mem=$( { /usr/bin/time -f %M "$drv" "$tmp/nl.osra" "$keys" "$tmp/ours" > /dev/null 2> "$tmp/err"; } 2>&1; tail -1 "$tmp/err")
printf 'nl lookups   ours %6.2fs  mawk %6.2fs (%.2fx)  gawk %6.2fs (%.2fx)  peak %s KB\n' \
  "$o" "$m" "$(echo "$o / $m" | bc -l)" "$g" "$(echo "$o / $g" | bc -l)" "$mem"
printf 'nl lookups   ours %6.2fs  mawk on the index alone %6.2fs (%.2fx)\n' "$o" "$x" "$(echo "$o / $x" | bc -l)"
